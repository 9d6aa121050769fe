#pragma once
// The TCP transport: one listening socket, one admitted debugger.
//
// Binds to 127.0.0.1 unless TAVIX_DEBUG_ADDRESS names another IPv4 address.
// The debugger's first request must carry the access token as its body
// before anything is sent: TAVIX_DEBUG_TOKEN when set, else a generated token
// whose file (DebugTokenFile) is named on the line after the port and removed
// once its holder is in. Only TAVIX_DEBUG_OPEN=1 lets the first peer debug
// without a token. Peers are checked side by side, each with
// TAVIX_DEBUG_TOKEN_TIMEOUT seconds (default 5) for its token packet
// (DebuggerAdmission); once the debugger is in, the listening socket is closed.
// A debugger that goes is gone for the rest of the process, however it went:
// closing the connection between packets ends its session without a message;
// leaving within a packet, a packet that cannot be framed or a failed send
// is told by one line. Later stops send, read and print nothing.
#include <atomic>
#include <string>

#include "vm/debug/protocol/CommsInterface.h"

namespace tavix::vm {

class TCPStream final : public CommsInterface {
public:
    static TCPStream* GetInstance();

    // Public for tests; the server uses the single instance.
    TCPStream();
    ~TCPStream();
    TCPStream(const TCPStream&) = delete;
    TCPStream& operator=(const TCPStream&) = delete;

    bool Init() override;
    std::optional<std::vector<uint8_t>> Read() override;
    bool Write(uint8_t* bytes, int32_t length) override;

    int GetClientSocket() const { return client_socket; }
    // The bound port, 0 until Init has bound the socket.
    int GetPort() const { return tcp_port.load(); }

private:
    // Prints `line` (empty: a clean leave) and closes the connection for good.
    std::nullopt_t debuggerGone(const std::string& line);

    int server_socket = -1;
    int client_socket = -1; // -1 before Init and once the debugger is gone
    std::atomic<int> tcp_port{0};
};

} // namespace tavix::vm
