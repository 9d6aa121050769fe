/*
 * Moves framed packets over one TCP socket, with poll() bounding the waits for the connection and
 * for incoming data. Once connect() has set fd, requests leave through sendRaw(), and receive()
 * reads one block, takes the packet's block count from it and fetches the rest through
 * readFully(). The end of the connection is kept in peerClosed, which outlives close() and is
 * cleared by the next connect().
 */
#include "DebugClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace tavix::dbg {

namespace {

using Clock = std::chrono::steady_clock;

// Stops at 0 because poll() takes a negative timeout as no limit at all.
int remainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

} // namespace

DebugClient::~DebugClient() { close(); }

void DebugClient::close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

bool DebugClient::connect(const std::string& host, int port, int timeoutMs) {
    close();
    peerClosed = false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || found == nullptr) {
        lastError = "cannot resolve " + host;
        return false;
    }
    // Non-blocking, so that connect() returns at once with EINPROGRESS and poll() can apply the
    // timeout; blocking mode is restored once the connection stands.
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        freeaddrinfo(found);
        lastError = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    int rc = ::connect(fd, found->ai_addr, found->ai_addrlen);
    freeaddrinfo(found);
    if (rc != 0 && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        rc = ::poll(&p, 1, timeoutMs) == 1 ? 0 : -1;
        // A writable socket says that the attempt has ended, not that it succeeded; SO_ERROR holds
        // the outcome.
        int soError = 0;
        socklen_t len = sizeof soError;
        if (rc == 0 && (getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0 || soError != 0)) {
            errno = soError;
            rc = -1;
        }
        // When poll() runs out of time it sets no errno, so one is supplied for the message below.
        if (rc != 0 && soError == 0) errno = ETIMEDOUT;
    }
    if (rc != 0) {
        // The text is built before close(), which may change errno.
        lastError = std::string("connect: ") + std::strerror(errno);
        close();
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return true;
}

bool DebugClient::sendRaw(const std::vector<uint8_t>& bytes) {
    if (fd < 0) return false;
    std::size_t sent = 0;
    // send() may accept just part of the bytes, so the loop goes on from the first one not yet
    // taken.
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            lastError = std::string("send: ") + std::strerror(errno);
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool DebugClient::sendCommand(const std::string& text) { return sendRaw(frameRequest(text, COMMAND)); }

bool DebugClient::sendToken(const std::string& token) { return sendRaw(frameRequest(token, PLAIN_TEXT)); }

int DebugClient::readFully(uint8_t* into, std::size_t size, int timeoutMs) {
    // One deadline covers the whole read, however many pieces it arrives in: with 1000 ms, a first
    // piece after 700 ms leaves 300 ms for the rest.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    std::size_t got = 0;
    while (got < size) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, timeoutMs < 0 ? -1 : remainingMs(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            lastError = ready == 0 ? "timed out" : std::string("poll: ") + std::strerror(errno);
            return -1;
        }
        const ssize_t n = ::recv(fd, into + got, size - got, 0);
        if (n < 0 && errno == EINTR) continue;
        // A reset counts as a close, so callers see 0 for both and closed() becomes true.
        if (n == 0 || (n < 0 && errno == ECONNRESET)) {
            peerClosed = true;
            lastError = "connection closed";
            return 0;
        }
        if (n < 0) {
            lastError = std::string("recv: ") + std::strerror(errno);
            return -1;
        }
        got += static_cast<std::size_t>(n);
    }
    return 1;
}

std::optional<Packet> DebugClient::receive(int timeoutMs) {
    if (fd < 0) return std::nullopt;
    std::vector<uint8_t> blocks(kBlockSize);
    if (readFully(blocks.data(), kBlockSize, timeoutMs) != 1) return std::nullopt;
    // Bytes 5-8, lowest first: 02 00 00 00 means 2 blocks, so 1024 more bytes are read.
    const int32_t total = static_cast<int32_t>(blocks[5] | blocks[6] << 8 | blocks[7] << 16 |
                                               static_cast<uint32_t>(blocks[8]) << 24);
    // Checked before the resize, which bounds the buffer to 65536 blocks, or 64 MiB.
    if (total < 1 || total > kMaxBlocks) {
        lastError = "bad total_chunk " + std::to_string(total);
        return std::nullopt;
    }
    blocks.resize(static_cast<std::size_t>(total) * kBlockSize);
    // The remaining blocks get a fresh timeout, so one call can take up to about twice timeoutMs.
    if (total > 1 && readFully(blocks.data() + kBlockSize, blocks.size() - kBlockSize, timeoutMs) != 1)
        return std::nullopt;
    return decodePacket(blocks);
}

bool DebugClient::waitClosed(int timeoutMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    uint8_t sink[4096];
    while (fd >= 0 && !peerClosed) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, remainingMs(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t n = ::recv(fd, sink, sizeof sink, 0);
        // A receive error other than EINTR also counts as closed.
        if (n == 0 || (n < 0 && errno != EINTR)) peerClosed = true;
    }
    return peerClosed;
}

} // namespace tavix::dbg
