#pragma once
// The TCP transport: one listening socket, one accepted debugger.
//
// Binds to 127.0.0.1 unless TAVIX_DEBUG_ADDRESS names another IPv4 address.
// The debugger's first request must carry the access token as its body
// before anything is sent: TAVIX_DEBUG_TOKEN when set, else a generated token
// whose file (DebugTokenFile) is named on the line after the port and removed
// once its holder is in. Only TAVIX_DEBUG_OPEN=1 lets the first peer debug
// without a token. A peer that sends another first packet, leaves, or sends
// no whole packet within TAVIX_DEBUG_TOKEN_TIMEOUT seconds (default 5) is
// dropped with one line on standard output, and the next peer is waited for.
// Once the debugger is in, the listening socket is closed.
#include <atomic>
#include <chrono>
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
    // One whole packet received before `deadline` (when given); none when the
    // connection is lost or the time is up (`timed_out`), and it is closed.
    std::optional<std::vector<uint8_t>> ReadPacket(std::optional<std::chrono::steady_clock::time_point> deadline,
                                                   bool& timed_out);
    // False, with the connection closed, when the first packet is not a
    // request carrying `token`.
    bool ReceiveToken(const std::string& token, std::chrono::seconds wait);

    int server_socket = -1;
    int client_socket = -1;
    std::atomic<int> tcp_port{0};
};

} // namespace tavix::vm
