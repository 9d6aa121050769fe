#include "vm/debug/protocol/TCPStream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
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

#include "vm/debug/protocol/DataParser.h"
#include "vm/debug/protocol/DebugTokenFile.h"

namespace tavix::vm {

namespace {

using Clock = std::chrono::steady_clock;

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

enum class Received { ALL, LOST, TIMED_OUT };

// Receives exactly `size` bytes, all before `deadline` when one is given.
Received receiveAll(int socket, uint8_t* bytes, size_t size, std::optional<Clock::time_point> deadline) {
    size_t received = 0;
    while (received < size) {
        if (deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
            pollfd ready{socket, POLLIN, 0};
            const int n = left.count() > 0 ? ::poll(&ready, 1, static_cast<int>(left.count())) : 0;
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0)
                return Received::TIMED_OUT;
            if (n < 0)
                return Received::LOST;
        }
        const ssize_t n = ::recv(socket, bytes + received, size - received, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Received::LOST;
        received += static_cast<size_t>(n);
    }
    return Received::ALL;
}

// Compares in time that does not depend on where the texts differ.
bool sameSecret(const std::string& given, const std::string& expected) {
    unsigned difference = given.size() == expected.size() ? 0 : 1;
    const size_t length = std::max(given.size(), expected.size());
    for (size_t i = 0; i < length; ++i) {
        const unsigned char a = i < given.size() ? given[i] : 0;
        const unsigned char b = i < expected.size() ? expected[i] : 0;
        difference |= a ^ b;
    }
    return difference == 0;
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

// Errors of accept that belong to the one connection being accepted (it
// failed or was reset before it was taken): the next one is waited for.
bool peerOnlyFault(int error) {
    switch (error) {
    case EINTR:
    case ECONNABORTED:
    case EPROTO:
    case ENETDOWN:
    case ENOPROTOOPT:
    case EHOSTDOWN:
    case ENONET:
    case EHOSTUNREACH:
    case EOPNOTSUPP:
    case ENETUNREACH:
    case ETIMEDOUT:
        return true;
    default:
        return false;
    }
}

// The next connection on `server`; -1 when the listening socket fails.
int acceptPeer(int server) {
    for (;;) {
        const int peer = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer >= 0 || !peerOnlyFault(errno))
            return peer;
    }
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
    if (::listen(server_socket, 5) != 0)
        return fail("fail to listen");
    // Printed once listening: a front end that connects on reading it is never refused.
    tcp_port = ntohs(address.sin_port);
    std::cout << tcp_port.load() << std::endl;
    if (access->file)
        printLine("debugger token file: " + access->file->Path());

    // Peers are taken one at a time; one without the token is dropped and the
    // next is waited for, so only the token holder ends the wait.
    for (;;) {
        client_socket = acceptPeer(server_socket);
        if (client_socket < 0)
            return fail("fail to connect with client program (debugger)");
        if (access->token.empty() || ReceiveToken(access->token, access->wait))
            break;
    }
    // Only this one debugger is ever served.
    closeSocket(server_socket);
    init_flag = true;
    return true;
}

bool TCPStream::ReceiveToken(const std::string& token, std::chrono::seconds wait) {
    // The first packet must be a request that carries the token; it gets no reply.
    bool timed_out = false;
    const std::optional<std::vector<uint8_t>> packet = ReadPacket(Clock::now() + wait, timed_out);
    if (!packet) {
        // ReadPacket has closed the connection and, unless the time ran out, said why.
        if (timed_out)
            printLine("debugger sent no access token within " + std::to_string(wait.count()) + " s");
        return false;
    }
    const InternalDataWrapper first = TavixParser().ParseData(packet->data(), packet->size());
    if (first.identifier == PacketIdentifier::REQUEST && sameSecret(first.CommandText(), token))
        return true;
    printLine("debugger access token refused");
    closeSocket(client_socket);
    return false;
}

std::optional<std::vector<uint8_t>> TCPStream::Read() {
    bool timed_out = false;
    return ReadPacket(std::nullopt, timed_out);
}

std::optional<std::vector<uint8_t>> TCPStream::ReadPacket(std::optional<Clock::time_point> deadline,
                                                          bool& timed_out) {
    auto lost = [this, &timed_out](Received received) {
        timed_out = received == Received::TIMED_OUT;
        if (!timed_out)
            printLine("fail to receive message from sending client");
        closeSocket(client_socket);
        return std::nullopt;
    };
    std::vector<uint8_t> packet(kDebugBlockSize);
    if (client_socket < 0)
        return lost(Received::LOST);
    const Received first = receiveAll(client_socket, packet.data(), kDebugBlockSize, deadline);
    if (first != Received::ALL)
        return lost(first);
    const int32_t total_chunk = static_cast<int32_t>(getLE32(&packet[kOffTotalChunk]));
    if (total_chunk < 1 || total_chunk > kDebugMaxReceiveBlocks) {
        printLine("invalid packet from debugger: total_chunk " + std::to_string(total_chunk));
        closeSocket(client_socket);
        return std::nullopt;
    }
    packet.resize(static_cast<size_t>(total_chunk) * kDebugBlockSize);
    const Received rest =
        receiveAll(client_socket, packet.data() + kDebugBlockSize, packet.size() - kDebugBlockSize, deadline);
    if (rest != Received::ALL)
        return lost(rest);
    return packet;
}

bool TCPStream::Write(uint8_t* bytes, int32_t length) {
    if (length < 0)
        length = 0;
    const int32_t total_chunk = debugBlockCount(static_cast<size_t>(length));
    if (length >= static_cast<int32_t>(kOffTotalChunk + 4))
        putLE32(bytes + kOffTotalChunk, static_cast<uint32_t>(total_chunk));

    bool sent = client_socket >= 0;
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
        printLine("fail to send message to client");
        closeSocket(client_socket);
        return false;
    }
    return true;
}

} // namespace tavix::vm
