#include "vm/debug/protocol/DebuggerAdmission.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <deque>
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
enum class DropCause { REFUSED, LATE, LEFT, UNFRAMED, CROWDED, WAITING };
constexpr size_t kDropCauses = 6;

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
        case DropCause::CROWDED:
            return "debugger sent no access token before other peers needed its place";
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
        case DropCause::CROWDED:
            return "sent none before other peers needed their place";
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
    Clock::time_point taken;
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

// Descriptors left free for the rest of the process once it has run out of
// them while peers wait.
constexpr size_t kSpareDescriptors = 8;

// The peers taken and not settled yet, in the order taken: the first to
// reach its deadline, and the first to make room, is in front.
using WaitingPeers = std::deque<Peer>;

void drop(const Peer& peer, DropCause cause, int32_t blocks, DropTally& tally) {
    ::close(peer.socket);
    tally.Count(cause, blocks);
}

enum class Outcome { WAITING, ADMITTED, DROPPED };

// Where `peer` stands after `reading` at `now`; a peer dropped is closed and counted.
Outcome settle(const Peer& peer, Reading reading, Clock::time_point now, const std::string& token,
               DropTally& tally) {
    if (reading.progress == Progress::WHOLE && carriesToken(peer, token))
        return Outcome::ADMITTED;
    if (reading.progress == Progress::WHOLE)
        reading = {Progress::DROPPED, DropCause::REFUSED};
    if (reading.progress == Progress::READING && now >= peer.deadline)
        reading = {Progress::DROPPED, DropCause::LATE};
    if (reading.progress != Progress::DROPPED)
        return Outcome::WAITING;
    drop(peer, reading.cause, reading.blocks, tally);
    return Outcome::DROPPED;
}

// When the peer in front may give its place to a new one.
Clock::time_point makesRoomAt(const WaitingPeers& peers) { return peers.front().taken + kLeastPeerWait; }

// True when a new peer can be taken at `now`: there is room, or the peer in front can make it.
bool canTake(const WaitingPeers& peers, size_t room, Clock::time_point now) {
    return peers.size() < room || (!peers.empty() && now >= makesRoomAt(peers));
}

// Milliseconds until the first deadline or, with no room, until the peer in
// front can make room (rounded up); -1 when no peer waits.
int pollTimeout(const WaitingPeers& peers, size_t room) {
    if (peers.empty())
        return -1;
    Clock::time_point until = peers.front().deadline;
    if (peers.size() >= room)
        until = std::min(until, makesRoomAt(peers));
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 1000 * 3600));
}

bool connectionPending(int server) {
    pollfd listening{server, POLLIN, 0};
    return ::poll(&listening, 1, 0) == 1;
}

// Reads the peers that have sent something (`ready` from poll, in the order of
// `peers`) and drops those past their deadline. The debugger's socket when one
// is let in, else -1.
int readWaitingPeers(WaitingPeers& peers, const std::vector<pollfd>& ready, const std::string& token,
                     DropTally& tally) {
    const Clock::time_point now = Clock::now();
    WaitingPeers waiting;
    int debugger = -1;
    for (size_t i = 0; i < peers.size(); ++i) {
        Peer& peer = peers[i];
        const Outcome outcome =
            debugger >= 0 ? Outcome::WAITING
                          : settle(peer, ready[i].revents != 0 ? readAvailable(peer) : Reading{}, now, token, tally);
        if (outcome == Outcome::ADMITTED)
            debugger = peer.socket;
        else if (outcome == Outcome::WAITING)
            waiting.push_back(std::move(peer));
    }
    peers = std::move(waiting);
    return debugger;
}

// Takes every connection waiting on `server` while there is room or the peers
// in front can make it, and reads what each new peer has sent already. When
// the process runs out of descriptors, `room` shrinks to the peers it holds
// less kSpareDescriptors.
// The debugger's socket when one is let in, else -1; `failed` when the
// listening socket fails.
int takeNewPeers(int server, const std::string& token, std::chrono::seconds wait, WaitingPeers& peers,
                 size_t& room, DropTally& tally, bool& failed) {
    for (;;) {
        while (peers.size() >= room) {
            const Clock::time_point now = Clock::now();
            if (!canTake(peers, room, now) || !connectionPending(server))
                return -1;
            // The peer in front gives its place, unless its token has come in the meantime.
            Peer& front = peers.front();
            const Outcome outcome = settle(front, readAvailable(front), now, token, tally);
            const int admitted = outcome == Outcome::ADMITTED ? front.socket : -1;
            if (outcome == Outcome::WAITING)
                drop(front, DropCause::CROWDED, 0, tally);
            peers.pop_front();
            if (admitted >= 0)
                return admitted;
        }
        const int socket = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return -1;
        if (socket < 0 && peerOnlyFault(errno))
            continue;
        if (socket < 0 && (errno == EMFILE || errno == ENFILE) && !peers.empty()) {
            room = peers.size() > kSpareDescriptors ? peers.size() - kSpareDescriptors : 1;
            continue;
        }
        if (socket < 0) {
            failed = true;
            return -1;
        }
        if (token.empty())
            return socket;
        const Clock::time_point now = Clock::now();
        Peer peer{socket, now, now + wait};
        const Outcome outcome = settle(peer, readAvailable(peer), now, token, tally);
        if (outcome == Outcome::ADMITTED)
            return socket;
        if (outcome == Outcome::WAITING)
            peers.push_back(std::move(peer));
    }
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
    WaitingPeers peers;
    size_t room = kMaxWaitingPeers;
    int debugger = -1;
    bool failed = false;
    while (debugger < 0 && !failed) {
        std::vector<pollfd> ready;
        for (const Peer& peer : peers)
            ready.push_back({peer.socket, POLLIN, 0});
        ready.push_back({server, POLLIN, 0});
        // While no peer can be taken, new connections wait in the listen queue.
        const nfds_t watched = canTake(peers, room, Clock::now()) ? ready.size() : peers.size();
        if (::poll(ready.data(), watched, pollTimeout(peers, room)) < 0 && errno != EINTR) {
            failed = true;
            break;
        }
        debugger = readWaitingPeers(peers, ready, token, tally);
        if (debugger < 0)
            debugger = takeNewPeers(server, token, wait, peers, room, tally, failed);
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
