#include "vm/debug/protocol/TCPStream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "vm/debug/protocol/DebuggerAdmission.h"
#include "vm/debug/protocol/DebugTokenFile.h"

namespace tavix::vm {

namespace {

constexpr std::chrono::seconds kDefaultTokenWait{5};
constexpr long kMaxTokenWaitSeconds = 3600;

void printLine(const std::string& text) { std::cout << text << std::endl; }

void closeSocket(int& socket) {
    if (socket >= 0)
        ::close(socket);
    socket = -1;
}

// Sends all `size` bytes; false when the connection fails (never SIGPIPE).
bool sendAll(int socket, const uint8_t* bytes, size_t size) {
    size_t sent = 0;
    while (sent < size) {
        const ssize_t n = ::send(socket, bytes + sent, size - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

enum class Received { ALL, CLOSED, LOST };

// Receives exactly `size` bytes. CLOSED: the peer ended the connection (or
// reset it) before the first byte; LOST: it did so later, or receiving failed.
Received receiveAll(int socket, uint8_t* bytes, size_t size) {
    size_t received = 0;
    while (received < size) {
        const ssize_t n = ::recv(socket, bytes + received, size - received, 0);
        if (n < 0 && errno == EINTR)
            continue;
        const bool closed = n == 0 || (n < 0 && errno == ECONNRESET);
        if (n <= 0)
            return closed && received == 0 ? Received::CLOSED : Received::LOST;
        received += static_cast<size_t>(n);
    }
    return Received::ALL;
}

// The address to listen on: loopback unless TAVIX_DEBUG_ADDRESS names another.
bool listenAddress(in_addr& address) {
    const char* text = std::getenv("TAVIX_DEBUG_ADDRESS");
    if (text == nullptr) {
        address.s_addr = htonl(INADDR_LOOPBACK);
        return true;
    }
    if (inet_pton(AF_INET, text, &address) != 1) {
        printLine(std::string("invalid TAVIX_DEBUG_ADDRESS: ") + text);
        return false;
    }
    return true;
}

// Seconds a debugger has for its token packet: TAVIX_DEBUG_TOKEN_TIMEOUT or 5.
std::optional<std::chrono::seconds> tokenWait() {
    const char* text = std::getenv("TAVIX_DEBUG_TOKEN_TIMEOUT");
    if (text == nullptr)
        return kDefaultTokenWait;
    char* end = nullptr;
    errno = 0;
    const long seconds = std::strtol(text, &end, 10);
    if (*text < '0' || *text > '9' || *end != '\0' || errno != 0 || seconds < 1 || seconds > kMaxTokenWaitSeconds) {
        printLine(std::string("invalid TAVIX_DEBUG_TOKEN_TIMEOUT: ") + text + " (seconds, 1 to " +
                  std::to_string(kMaxTokenWaitSeconds) + ")");
        return std::nullopt;
    }
    return std::chrono::seconds(seconds);
}

// Who may debug: the holder of `token`, or anyone when it is empty.
struct Access {
    std::string token;
    std::unique_ptr<DebugTokenFile> file; // a generated token
    std::chrono::seconds wait{kDefaultTokenWait};
};

// TAVIX_DEBUG_TOKEN, else anyone with TAVIX_DEBUG_OPEN=1, else a generated token.
std::optional<Access> accessFromEnvironment() {
    Access access;
    const std::optional<std::chrono::seconds> wait = tokenWait();
    if (!wait)
        return std::nullopt;
    access.wait = *wait;
    const char* token = std::getenv("TAVIX_DEBUG_TOKEN");
    if (token != nullptr && *token != '\0') {
        access.token = token;
        return access;
    }
    const char* open_text = std::getenv("TAVIX_DEBUG_OPEN");
    const std::string open = open_text != nullptr ? open_text : "";
    if (open == "1")
        return access;
    if (!open.empty() && open != "0") {
        printLine("invalid TAVIX_DEBUG_OPEN: " + open + " (1 lets every local user debug without a token)");
        return std::nullopt;
    }
    access.file = DebugTokenFile::Create();
    if (!access.file)
        return std::nullopt;
    access.token = access.file->Token();
    return access;
}

} // namespace

TCPStream* TCPStream::GetInstance() {
    static TCPStream* instance = new TCPStream();
    return instance;
}

TCPStream::TCPStream() : CommsInterface(CommsType::SOCKET) {}

TCPStream::~TCPStream() {
    closeSocket(client_socket);
    closeSocket(server_socket);
}

bool TCPStream::Init() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = 0; // the system picks a free port
    if (!listenAddress(address.sin_addr))
        return false;
    // A generated token's file lasts until the token holder is in (or Init fails).
    const std::optional<Access> access = accessFromEnvironment();
    if (!access)
        return false;

    server_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (server_socket < 0) {
        printLine("fail to create server socket");
        return false;
    }
    auto fail = [this](const char* message) {
        printLine(message);
        closeSocket(server_socket);
        return false;
    };
    if (::bind(server_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return fail("fail to bind");
    socklen_t length = sizeof address;
    if (::getsockname(server_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return fail("fail to lookup");
    // A full listen queue would turn a debugger away while other peers come and go.
    if (::listen(server_socket, SOMAXCONN) != 0)
        return fail("fail to listen");
    // Printed once listening: a front end that connects on reading it is never refused.
    tcp_port = ntohs(address.sin_port);
    std::cout << tcp_port.load() << std::endl;
    if (access->file)
        printLine("debugger token file: " + access->file->Path());

    client_socket = admitDebugger(server_socket, access->token, access->wait);
    if (client_socket < 0)
        return fail("fail to connect with client program (debugger)");
    // Only this one debugger is ever served.
    closeSocket(server_socket);
    init_flag = true;
    return true;
}

std::optional<std::vector<uint8_t>> TCPStream::Read() {
    if (client_socket < 0)
        return std::nullopt; // no debugger
    std::vector<uint8_t> packet(kDebugBlockSize);
    const Received first = receiveAll(client_socket, packet.data(), kDebugBlockSize);
    if (first == Received::CLOSED)
        return debuggerGone(""); // between packets: the end of its session
    if (first == Received::LOST)
        return debuggerGone(kLostPeerLine);
    const int32_t total_chunk = static_cast<int32_t>(getLE32(&packet[kOffTotalChunk]));
    if (total_chunk < 1 || total_chunk > kDebugMaxReceiveBlocks)
        return debuggerGone(unframedPacketLine(total_chunk));
    packet.resize(static_cast<size_t>(total_chunk) * kDebugBlockSize);
    if (receiveAll(client_socket, packet.data() + kDebugBlockSize, packet.size() - kDebugBlockSize) != Received::ALL)
        return debuggerGone(kLostPeerLine);
    return packet;
}

bool TCPStream::Write(uint8_t* bytes, int32_t length) {
    if (client_socket < 0)
        return false; // no debugger
    if (length < 0)
        length = 0;
    const int32_t total_chunk = debugBlockCount(static_cast<size_t>(length));
    if (length >= static_cast<int32_t>(kOffTotalChunk + 4))
        putLE32(bytes + kOffTotalChunk, static_cast<uint32_t>(total_chunk));

    bool sent = true;
    for (int32_t k = 0; sent && k < total_chunk; ++k) {
        uint8_t block[kDebugBlockSize] = {};
        const size_t from = static_cast<size_t>(k) * kDebugBlockSize;
        const size_t count = std::min(kDebugBlockSize, static_cast<size_t>(length) - from);
        if (count > 0)
            std::memcpy(block, bytes + from, count);
        if (k == 0)
            putLE32(block + kOffTotalChunk, static_cast<uint32_t>(total_chunk));
        sent = sendAll(client_socket, block, kDebugBlockSize);
    }
    if (!sent) {
        debuggerGone("fail to send message to client");
        return false;
    }
    return true;
}

std::nullopt_t TCPStream::debuggerGone(const std::string& line) {
    if (!line.empty())
        printLine(line);
    closeSocket(client_socket);
    return std::nullopt;
}

} // namespace tavix::vm
