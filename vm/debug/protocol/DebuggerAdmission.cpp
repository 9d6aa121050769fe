#include "vm/debug/protocol/DebuggerAdmission.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <iostream>
#include <vector>

#include "vm/debug/protocol/DataParser.h"
#include "vm/debug/protocol/DebugPacketTypes.h"

namespace tavix::vm {

namespace {

using Clock = std::chrono::steady_clock;

void printLine(const std::string& text) { std::cout << text << std::endl; }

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

// Errors of accept that belong to the one connection being accepted (it
// failed or was reset before it was taken): the next one is taken.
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

// Why a peer was dropped.
enum class DropCause { REFUSED, LATE, LEFT, UNFRAMED, WAITING };
constexpr size_t kDropCauses = 5;

// Tells the first drop by its own line (none for a peer still waiting when
// the debugger is let in) and counts every drop for one closing line.
class DropTally {
public:
    explicit DropTally(std::chrono::seconds wait) : wait_(wait) {}

    void Count(DropCause cause, int32_t blocks) {
        if (total_ == 0 && cause != DropCause::WAITING) {
            printLine(causeText(cause, blocks));
            told_ = 1;
        }
        ++counts_[static_cast<size_t>(cause)];
        ++total_;
    }

    // One line for the drops not told by a line of their own.
    void PrintSummary() const {
        if (total_ == told_)
            return;
        std::string parts;
        for (size_t cause = 0; cause < kDropCauses; ++cause)
            if (counts_[cause] != 0)
                parts += (parts.empty() ? "" : ", ") + std::to_string(counts_[cause]) + " " +
                         causeSummary(static_cast<DropCause>(cause));
        printLine("refused " + std::to_string(total_) + (total_ == 1 ? " peer" : " peers") +
                  " without the access token (" + parts + ")");
    }

private:
    // The line of a single drop.
    std::string causeText(DropCause cause, int32_t blocks) const {
        switch (cause) {
        case DropCause::REFUSED:
            return "debugger access token refused";
        case DropCause::LATE:
            return "debugger sent no access token within " + std::to_string(wait_.count()) + " s";
        case DropCause::LEFT:
            return kLostPeerLine;
        case DropCause::UNFRAMED:
            return unframedPacketLine(blocks);
        case DropCause::WAITING:
            break;
        }
        return {};
    }

    // How the closing line names the peers dropped for `cause`.
    std::string causeSummary(DropCause cause) const {
        switch (cause) {
        case DropCause::REFUSED:
            return "sent another token";
        case DropCause::LATE:
            return "sent none within " + std::to_string(wait_.count()) + " s";
        case DropCause::LEFT:
            return "left before sending it";
        case DropCause::UNFRAMED:
            return "sent a packet that cannot be framed";
        case DropCause::WAITING:
            break;
        }
        return "still waiting when the debugger was let in";
    }

    std::chrono::seconds wait_;
    std::array<size_t, kDropCauses> counts_{};
    size_t total_ = 0;
    size_t told_ = 0;
};

// A taken connection whose first packet is being read.
struct Peer {
    int socket = -1;
    Clock::time_point deadline;
    std::vector<uint8_t> packet = std::vector<uint8_t>(kDebugBlockSize);
    size_t received = 0;
};

enum class Progress { READING, WHOLE, DROPPED };

struct Reading {
    Progress progress = Progress::READING;
    DropCause cause = DropCause::LEFT;
    int32_t blocks = 0;
};

// Reads what `peer` has sent so far, never past its first packet.
Reading readAvailable(Peer& peer) {
    while (peer.received < peer.packet.size()) {
        const ssize_t n =
            ::recv(peer.socket, peer.packet.data() + peer.received, peer.packet.size() - peer.received, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return {};
        if (n <= 0)
            return {Progress::DROPPED, DropCause::LEFT};
        peer.received += static_cast<size_t>(n);
        if (peer.received == kDebugBlockSize) {
            const int32_t blocks = static_cast<int32_t>(getLE32(&peer.packet[kOffTotalChunk]));
            if (blocks < 1 || blocks > kDebugMaxReceiveBlocks)
                return {Progress::DROPPED, DropCause::UNFRAMED, blocks};
            peer.packet.resize(static_cast<size_t>(blocks) * kDebugBlockSize);
        }
    }
    return {Progress::WHOLE};
}

bool carriesToken(const Peer& peer, const std::string& token) {
    const InternalDataWrapper first = TavixParser().ParseData(peer.packet.data(), peer.packet.size());
    return first.identifier == PacketIdentifier::REQUEST && sameSecret(first.CommandText(), token);
}

// Milliseconds until the earliest deadline (rounded up), -1 when no peer waits.
int pollTimeout(const std::vector<Peer>& peers) {
    if (peers.empty())
        return -1;
    Clock::time_point earliest = peers.front().deadline;
    for (const Peer& peer : peers)
        earliest = std::min(earliest, peer.deadline);
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(earliest - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 1000 * 3600));
}

} // namespace

std::string unframedPacketLine(int32_t blocks) {
    return "invalid packet from debugger: total_chunk " + std::to_string(blocks);
}

int admitDebugger(int server, const std::string& token, std::chrono::seconds wait) {
    // Taking connections without blocking lets all that wait be taken at once.
    const int flags = ::fcntl(server, F_GETFL);
    if (flags < 0 || ::fcntl(server, F_SETFL, flags | O_NONBLOCK) != 0)
        return -1;
    DropTally tally(wait);
    std::vector<Peer> peers;
    int debugger = -1;
    bool failed = false;
    while (debugger < 0 && !failed) {
        std::vector<pollfd> ready;
        for (const Peer& peer : peers)
            ready.push_back({peer.socket, POLLIN, 0});
        ready.push_back({server, POLLIN, 0});
        // With no room, new connections wait in the listen queue.
        const nfds_t watched = peers.size() < kMaxWaitingPeers ? ready.size() : peers.size();
        const int events = ::poll(ready.data(), watched, pollTimeout(peers));
        if (events < 0 && errno != EINTR) {
            failed = true;
            break;
        }

        std::vector<Peer> waiting;
        const Clock::time_point now = Clock::now();
        for (size_t i = 0; i < peers.size(); ++i) {
            Peer& peer = peers[i];
            Reading reading;
            if (events > 0 && ready[i].revents != 0)
                reading = readAvailable(peer);
            if (reading.progress == Progress::WHOLE && debugger < 0 && carriesToken(peer, token)) {
                debugger = peer.socket;
                continue;
            }
            if (reading.progress == Progress::WHOLE && debugger < 0)
                reading = {Progress::DROPPED, DropCause::REFUSED};
            if (reading.progress == Progress::READING && now >= peer.deadline)
                reading = {Progress::DROPPED, DropCause::LATE};
            if (reading.progress == Progress::DROPPED) {
                ::close(peer.socket);
                tally.Count(reading.cause, reading.blocks);
                continue;
            }
            waiting.push_back(std::move(peer));
        }
        peers = std::move(waiting);

        while (debugger < 0 && peers.size() < kMaxWaitingPeers) {
            const int peer = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            if (peer < 0 && peerOnlyFault(errno))
                continue;
            if (peer < 0) {
                failed = true;
                break;
            }
            if (token.empty())
                debugger = peer;
            else
                peers.push_back(Peer{peer, Clock::now() + wait});
        }
    }
    for (const Peer& peer : peers) {
        ::close(peer.socket);
        if (debugger >= 0)
            tally.Count(DropCause::WAITING, 0);
    }
    tally.PrintSummary();
    return debugger;
}

} // namespace tavix::vm
