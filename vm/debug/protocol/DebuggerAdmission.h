#pragma once
// Lets the debugger in through a listening socket while other peers come and
// go, on the caller's thread.
//
// Every connection waiting on the socket is taken at once, and the first
// packets of all peers taken are read side by side, each peer against its own
// deadline, so that no peer holds up another: the token holder is let in as
// soon as its token packet is whole, whatever the number of peers before it.
// Up to kMaxWaitingPeers peers wait at a time (fewer when the process runs
// out of descriptors); when more come, the peer taken first makes room once
// it has had kLeastPeerWait. A peer that sends another first packet, leaves,
// sends a packet that cannot be framed or no whole packet before its deadline
// (or before its place is needed) is dropped. The first drop is told by its
// own line on standard output; the rest are counted and told by one line once
// the debugger is in (or the listening socket fails).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tavix::vm {

constexpr size_t kMaxWaitingPeers = 512;
// The time a peer keeps its place whatever the peers that come after it.
constexpr std::chrono::milliseconds kLeastPeerWait{100};

// The line for a peer that leaves, or whose connection fails, within a packet.
inline const char* const kLostPeerLine = "fail to receive message from sending client";
// The line for a packet whose first block announces `blocks` outside 1 to kDebugMaxReceiveBlocks.
std::string unframedPacketLine(int32_t blocks);

// The connected socket of the peer whose first packet is a request carrying
// `token`, or of the first peer when `token` is empty; -1 when the listening
// socket `server` fails. Every other peer taken is closed.
int admitDebugger(int server, const std::string& token, std::chrono::seconds wait);

} // namespace tavix::vm
