#pragma once
// The TCP transport: one listening socket, one accepted debugger.
//
// Binds to 127.0.0.1 unless TAVIX_DEBUG_ADDRESS names another IPv4 address.
// When TAVIX_DEBUG_TOKEN is set, the debugger's first request must carry it
// as its body before anything is sent.
#include <atomic>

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
    int server_socket = -1;
    int client_socket = -1;
    std::atomic<int> tcp_port{0};
};

} // namespace tavix::vm
