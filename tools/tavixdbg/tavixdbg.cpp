// tavixdbg [--host H] [--token-file F | --token T] PORT
//
// Connects to a program stopped by the debug server, sends the access token
// (from F, T or TAVIX_DEBUG_TOKEN) when there is one, prints the packets of
// the first stop, then sends each line of standard input as a command and
// prints the reply; after a successful next, step or run it prints the
// packets of the next stop, or "program ended" when the connection closes.
// Output that cannot be written ends it with status 1 and the cause.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "DebugClient.h"
#include "TokenFile.h"
#include "common/StandardDescriptors.h"

using namespace tavix::dbg;

namespace {

constexpr int kConnectTimeoutMs = 10000;

[[noreturn]] void usage(const std::string& why) {
    std::fprintf(stderr, "tavixdbg: %s\nusage: tavixdbg [--host H] [--token-file F | --token T] PORT\n", why.c_str());
    std::exit(2);
}

// Writes `text` to standard output at once; ends tavixdbg when it cannot.
void show(const std::string& text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return;
    const int error = errno;
    std::fprintf(stderr, "tavixdbg: cannot write standard output: %s\n", std::strerror(error));
    std::exit(1);
}

// Prints packets up to the last one of a stop (the symbol-watch packet).
// False when the connection is gone.
bool printStop(DebugClient& client) {
    for (;;) {
        const std::optional<Packet> packet = client.receive(-1);
        if (!packet) {
            show(client.closed() ? "program ended\n" : "error: " + client.error() + "\n");
            return false;
        }
        show(describe(*packet));
        if (packet->isResponse() && packet->status == NONE && packet->type == R_SYMBOL) return true;
    }
}

bool resumes(const std::string& line) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    std::string more;
    return !(in >> more) && (word == "next" || word == "n" || word == "step" || word == "s" || word == "run" ||
                             word == "r");
}

// The token from the option given, else from TAVIX_DEBUG_TOKEN; empty when none.
std::string accessToken(const std::optional<std::string>& tokenFile, const std::optional<std::string>& token) {
    if (tokenFile) {
        std::string error;
        const std::optional<std::string> read = readTokenFile(*tokenFile, error);
        if (!read) {
            std::fprintf(stderr, "tavixdbg: %s\n", error.c_str());
            std::exit(1);
        }
        return *read;
    }
    if (token) return *token;
    const char* fromEnvironment = std::getenv("TAVIX_DEBUG_TOKEN");
    return fromEnvironment != nullptr ? fromEnvironment : "";
}

} // namespace

int main(int argc, char** argv) {
    // Before any socket or file opens: neither may become standard output.
    tavix::holdStandardDescriptors();
    // A reader of standard output gone is a failed write, told like the others.
    std::signal(SIGPIPE, SIG_IGN);
    std::string host = "127.0.0.1";
    std::optional<std::string> token;
    std::optional<std::string> tokenFile;
    int port = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--host" || arg == "--token" || arg == "--token-file") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--host") host = value;
            else if (arg == "--token") token = value;
            else tokenFile = value;
        } else if (port < 0 && !arg.empty() && arg[0] != '-') {
            char* end = nullptr;
            const long v = std::strtol(arg.c_str(), &end, 10);
            if (*end != '\0' || v < 1 || v > 65535) usage("bad port " + arg);
            port = static_cast<int>(v);
        } else {
            usage("unexpected " + arg);
        }
    }
    if (port < 0) usage("no port");
    if (token && tokenFile) usage("--token and --token-file exclude each other");
    const std::string accessText = accessToken(tokenFile, token);

    DebugClient client;
    if (!client.connect(host, port, kConnectTimeoutMs)) {
        std::fprintf(stderr, "tavixdbg: %s\n", client.error().c_str());
        return 1;
    }
    if (!accessText.empty() && !client.sendToken(accessText)) {
        std::fprintf(stderr, "tavixdbg: %s\n", client.error().c_str());
        return 1;
    }
    // A program closes the connection without a packet when it wants a token
    // and gets none in time, or another; and when it has no debug information
    // it ends there. Which of these, only its own output tells.
    const std::optional<Packet> first = client.receive(-1);
    if (!first && !client.closed()) {
        std::fprintf(stderr, "tavixdbg: %s\n", client.error().c_str());
        return 1;
    }
    if (!first) {
        std::fprintf(stderr,
                     "tavixdbg: the program closed the connection before its first packet: %s, or it has no debug "
                     "information (assembled without -g); see the program's output\n",
                     accessText.empty() ? "it wants an access token (--token-file F with the file it printed, or "
                                          "TAVIX_DEBUG_TOKEN)"
                                        : "it refused the access token");
        return 1;
    }
    show(describe(*first));
    if (!printStop(client)) return 0;

    for (std::string line; std::getline(std::cin, line);) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        if (!client.sendCommand(line)) {
            show("program ended\n");
            return 0;
        }
        const std::optional<Packet> reply = client.receive(-1);
        if (!reply) {
            show(client.closed() ? "program ended\n" : "error: " + client.error() + "\n");
            return 0;
        }
        show(describe(*reply));
        if (reply->isResponse() && reply->status == COMMAND_SUCCESS && resumes(line) && !printStop(client)) return 0;
    }
    return 0;
}
