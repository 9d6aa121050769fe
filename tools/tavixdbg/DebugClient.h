#pragma once
// One TCP connection to a program stopped by the debug server.
// Every wait is bounded by the timeout given; nothing raises SIGPIPE.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "DebugWire.h"

namespace tavix::dbg {

class DebugClient {
public:
    DebugClient() = default;
    ~DebugClient();
    DebugClient(const DebugClient&) = delete;
    DebugClient& operator=(const DebugClient&) = delete;

    // Connects to an IPv4 host name or address; false with error() set.
    bool connect(const std::string& host, int port, int timeoutMs);
    // The token the server asks for before anything else.
    bool sendToken(const std::string& token);
    bool sendCommand(const std::string& text);
    // Bytes as they stand (no framing added).
    bool sendRaw(const std::vector<uint8_t>& bytes);
    // One whole packet; nothing when the connection closed (closed() true),
    // the wait ran out or the framing is broken (error() tells).
    // timeoutMs < 0 waits without a limit.
    std::optional<Packet> receive(int timeoutMs);
    // True when the server closes the connection within timeoutMs (packets
    // that still arrive are dropped).
    bool waitClosed(int timeoutMs);
    void close();

    bool closed() const { return peerClosed; }
    const std::string& error() const { return lastError; }

private:
    // 1: all bytes, 0: the peer closed, -1: timeout or failure.
    int readFully(uint8_t* into, std::size_t size, int timeoutMs);

    int fd = -1;
    bool peerClosed = false;
    std::string lastError;
};

} // namespace tavix::dbg
