// The TCP transport on real sockets: the port line, the listening address,
// block framing both ways, hostile framing, lost peers, the access token and
// its generated file, and peers without it, dropped while the server waits for
// the token holder. The framing tests run an
// open server (TAVIX_DEBUG_OPEN=1). The debugger side is a plain socket that
// frames its packets itself.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/TempDir.h"
#include "vm/debug/protocol/DebuggerAdmission.h"
#include "vm/debug/protocol/TCPStream.h"

namespace {

using namespace tavix::vm;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr int kWaitMillis = 20000; // bound of every wait

// Standard output goes to a pipe the test reads line by line; what is left
// (gtest's own messages among it) is copied back when the capture ends.
class StdoutPipe {
public:
    StdoutPipe() {
        std::cout.flush();
        std::fflush(stdout);
        if (pipe2(fds_, O_CLOEXEC) != 0)
            std::abort();
        saved_ = dup(STDOUT_FILENO);
        dup2(fds_[1], STDOUT_FILENO);
    }
    ~StdoutPipe() {
        std::cout.flush();
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
        close(fds_[1]);
        const std::string rest = buffered_ + drain(0);
        std::fwrite(rest.data(), 1, rest.size(), stdout);
        close(fds_[0]);
    }
    // The next line without its line end; none when no line comes in time.
    std::optional<std::string> line() {
        for (size_t end; (end = buffered_.find('\n')) == std::string::npos;) {
            const std::string more = drain(kWaitMillis);
            if (more.empty())
                return std::nullopt;
            buffered_ += more;
        }
        const size_t end = buffered_.find('\n');
        std::string text = buffered_.substr(0, end);
        buffered_.erase(0, end + 1);
        return text;
    }
    // What has been printed and not read yet, without waiting.
    std::string rest() {
        std::string text = buffered_ + drain(0);
        buffered_.clear();
        return text;
    }

private:
    // What arrives within `millis` (all that is there when 0).
    std::string drain(int millis) {
        std::string text;
        pollfd ready{fds_[0], POLLIN, 0};
        while (poll(&ready, 1, text.empty() ? millis : 0) > 0) {
            char chunk[4096];
            const ssize_t n = read(fds_[0], chunk, sizeof chunk);
            if (n <= 0)
                break;
            text.append(chunk, static_cast<size_t>(n));
        }
        return text;
    }
    int fds_[2];
    int saved_;
    std::string buffered_;
};

// Sets or removes an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() { unsetenv(name_); }

private:
    const char* name_;
};

// A packet as a debugger frames it: header, body, zero padding to whole blocks.
std::vector<uint8_t> frame(uint8_t identifier, const std::string& body, std::optional<int32_t> total_chunk = {}) {
    std::vector<uint8_t> packet(19);
    packet[0] = identifier;
    putLE32(&packet[11], static_cast<uint32_t>(body.size()));
    packet.insert(packet.end(), body.begin(), body.end());
    const size_t blocks = packet.size() / 1024 + 1;
    packet.resize(blocks * 1024, 0);
    putLE32(&packet[5], static_cast<uint32_t>(total_chunk.value_or(static_cast<int32_t>(blocks))));
    return packet;
}

bool sendAll(int socket, const std::vector<uint8_t>& bytes, size_t segment) {
    for (size_t at = 0; at < bytes.size(); at += segment) {
        const size_t n = std::min(segment, bytes.size() - at);
        if (send(socket, bytes.data() + at, n, MSG_NOSIGNAL) != static_cast<ssize_t>(n))
            return false;
    }
    return true;
}

// Exactly n bytes, or none when the connection ends first or nothing comes in time.
std::optional<std::vector<uint8_t>> receive(int socket, size_t n) {
    std::vector<uint8_t> bytes(n);
    for (size_t got = 0; got < n;) {
        const ssize_t r = recv(socket, bytes.data() + got, n - got, 0);
        if (r <= 0)
            return std::nullopt;
        got += static_cast<size_t>(r);
    }
    return bytes;
}

// True when the server has closed its end: the next receive sees the end of
// the stream, or a reset when it closed with bytes of ours unread.
bool closedByServer(int socket) {
    char byte;
    const ssize_t n = recv(socket, &byte, 1, 0);
    return n == 0 || (n < 0 && errno == ECONNRESET);
}

// Descriptors this process has open.
size_t openDescriptors() {
    return static_cast<size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{}));
}

// Listening sockets on `port` in /proc/net/tcp, as their hex local addresses.
std::vector<std::string> listeners(int port) {
    std::ifstream table("/proc/net/tcp");
    std::string row;
    std::getline(table, row);
    std::vector<std::string> found;
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, ":%04X", port);
    while (std::getline(table, row)) {
        std::istringstream fields(row);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (state == "0A" && local.size() > 5 && local.substr(local.size() - 5) == suffix)
            found.push_back(local.substr(0, local.size() - 5));
    }
    return found;
}

// A new debugger socket connected to `port` on 127.0.0.1 (receives and sends bounded).
int connectTo(int port) {
    const int peer = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const timeval timeout{kWaitMillis / 1000, 0};
    setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(peer, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        ADD_FAILURE() << "connect to port " << port;
    return peer;
}

// One server with Init running on its own thread and one debugger socket.
class Session {
public:
    Session() : init_(std::async(std::launch::async, [this] { return stream.Init(); })) {
        const char* set = std::getenv("TAVIX_DEBUG_TOKEN");
        token = set != nullptr ? set : "";
        const std::optional<std::string> line = out.line();
        if (!line || line->empty() || line->find_first_not_of("0123456789") != std::string::npos) {
            ADD_FAILURE() << "port line: " << line.value_or("(none)");
            return;
        }
        port = std::stoi(*line);
        listening = listeners(port);
        client = connectTo(port);
    }
    ~Session() {
        if (init_.valid())
            release();
        close(client);
    }
    // Init's result; a debugger that needs to send first does so before asking.
    bool initResult() {
        if (init_.wait_for(std::chrono::milliseconds(kWaitMillis)) != std::future_status::ready) {
            ADD_FAILURE() << "Init did not return";
            release();
        }
        return init_.get();
    }
    // True while Init still waits for its debugger.
    bool waiting() { return init_.wait_for(0ms) != std::future_status::ready; }
    // The token holder takes the place of `client` (closed): it connects and sends the token.
    void attachHolder() {
        close(client);
        client = connectTo(port);
        EXPECT_TRUE(sendAll(client, frame(0, token), 1024));
    }

    StdoutPipe out;
    TCPStream stream;
    std::string token; // TAVIX_DEBUG_TOKEN, or the generated one once a test has read it
    int port = 0;
    int client = -1;
    std::vector<std::string> listening; // listeners on the port before accept

private:
    // Ends an Init still waiting: the current peer goes, the token holder comes.
    void release() {
        shutdown(client, SHUT_RDWR);
        const int holder = connectTo(port);
        sendAll(holder, frame(0, token), 1024);
        init_.wait();
        close(holder);
    }

    std::future<bool> init_;
};

// A debugger gone, however it went: later stops read and send nothing, and
// print nothing either.
void expectGone(Session& session) {
    for (int stop = 0; stop < 2; ++stop) {
        uint8_t packet[19] = {1};
        EXPECT_FALSE(session.stream.Write(packet, 19));
        EXPECT_FALSE(session.stream.Read());
    }
    EXPECT_EQ(session.out.rest(), "");
}

TEST(TCPStream, PortLineThenListenOnTheChosenAddressClosedAfterAccept) {
    const ScopedEnv open("TAVIX_DEBUG_OPEN", "1");
    struct Case { const char* address; std::string listener; };
    for (const Case& c : {Case{nullptr, "0100007F"}, Case{"127.0.0.1", "0100007F"}, Case{"0.0.0.0", "00000000"}}) {
        SCOPED_TRACE(c.address ? c.address : "(default)");
        const ScopedEnv address("TAVIX_DEBUG_ADDRESS", c.address);
        Session session;
        ASSERT_TRUE(session.initResult());
        EXPECT_EQ(session.stream.GetPort(), session.port);
        EXPECT_EQ(session.listening, std::vector<std::string>{c.listener});
        EXPECT_TRUE(listeners(session.port).empty());
        EXPECT_TRUE(session.stream.IsInit());
    }
}

TEST(TCPStream, UnreadableAddressFailsInit) {
    for (const char* text : {"localhost", "1.2.3", "", "::1", "127.0.0.1 "}) {
        SCOPED_TRACE(text);
        const ScopedEnv address("TAVIX_DEBUG_ADDRESS", text);
        TCPStream stream;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(stream.Init());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("invalid TAVIX_DEBUG_ADDRESS: ") + text + "\n");
        EXPECT_FALSE(stream.IsInit());
        EXPECT_EQ(stream.GetPort(), 0);
    }
}

TEST(TCPStream, WriteSendsWholeZeroPaddedBlocks) {
    const ScopedEnv open("TAVIX_DEBUG_OPEN", "1");
    Session session;
    ASSERT_TRUE(session.initResult());
    for (const int32_t length : {19, 1005, 1023, 1024, 1025, 2048, 3000}) {
        SCOPED_TRACE(length);
        std::vector<uint8_t> packet(static_cast<size_t>(length));
        for (size_t i = 0; i < packet.size(); ++i)
            packet[i] = static_cast<uint8_t>(i * 7 + 1);
        packet[1] = packet[2] = packet[3] = packet[4] = 0; // current_chunk
        ASSERT_TRUE(session.stream.Write(packet.data(), length));

        const uint32_t blocks = static_cast<uint32_t>(length / 1024 + 1);
        EXPECT_EQ(getLE32(&packet[5]), blocks); // written into the caller's packet too
        const std::optional<std::vector<uint8_t>> received = receive(session.client, blocks * 1024);
        ASSERT_TRUE(received);
        EXPECT_EQ(getLE32(&(*received)[1]), 0u);
        EXPECT_EQ(getLE32(&(*received)[5]), blocks);
        EXPECT_TRUE(std::equal(packet.begin(), packet.end(), received->begin()));
        EXPECT_TRUE(std::all_of(received->begin() + length, received->end(), [](uint8_t b) { return b == 0; }));
    }
}

TEST(TCPStream, ReadJoinsBlocksWhateverTheSegments) {
    const ScopedEnv open("TAVIX_DEBUG_OPEN", "1");
    Session session;
    ASSERT_TRUE(session.initResult());
    struct Case { size_t body_size; size_t segment; };
    for (const Case& c : {Case{4, 1024}, Case{4, 1}, Case{1005, 100}, Case{2100, 333}}) {
        SCOPED_TRACE(testing::Message() << c.body_size << " in segments of " << c.segment);
        const std::vector<uint8_t> packet = frame(0, std::string(c.body_size, 'b'));
        ASSERT_TRUE(sendAll(session.client, packet, c.segment));
        const std::optional<std::vector<uint8_t>> read = session.stream.Read();
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, packet);
    }
}

TEST(TCPStream, TotalChunkOutsideTheLimitClosesTheConnection) {
    const ScopedEnv open("TAVIX_DEBUG_OPEN", "1");
    struct Case { int32_t total_chunk; bool accepted; };
    const Case cases[] = {{0, false}, {-1, false}, {INT32_MIN, false}, {kDebugMaxReceiveBlocks + 1, false},
                          {INT32_MAX, false}, {kDebugMaxReceiveBlocks, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total_chunk);
        Session session;
        ASSERT_TRUE(session.initResult());
        std::vector<uint8_t> packet = frame(0, "run", c.total_chunk);
        if (c.accepted)
            packet.resize(static_cast<size_t>(c.total_chunk) * 1024, 0);
        auto sent = std::async(std::launch::async, [&] { return sendAll(session.client, packet, packet.size()); });
        const std::optional<std::vector<uint8_t>> read = session.stream.Read();
        EXPECT_TRUE(sent.get());
        if (c.accepted) {
            ASSERT_TRUE(read);
            EXPECT_EQ(read->size(), packet.size());
            continue;
        }
        EXPECT_FALSE(read);
        EXPECT_EQ(session.out.line(), "invalid packet from debugger: total_chunk " + std::to_string(c.total_chunk));
        EXPECT_TRUE(closedByServer(session.client));
        expectGone(session);
    }
}

TEST(TCPStream, PeerClosingMidPacketIsALostConnection) {
    const ScopedEnv open("TAVIX_DEBUG_OPEN", "1");
    std::vector<uint8_t> twoAndAHalfBlocks = frame(0, "next", 3);
    twoAndAHalfBlocks.resize(2 * 1024 + 500, 'x');
    struct Case { const char* what; std::vector<uint8_t> sent; };
    const Case cases[] = {
        {"within the first block", std::vector<uint8_t>(twoAndAHalfBlocks.begin(), twoAndAHalfBlocks.begin() + 500)},
        {"after whole blocks", std::vector<uint8_t>(twoAndAHalfBlocks.begin(), twoAndAHalfBlocks.begin() + 2048)},
        {"within a later block", twoAndAHalfBlocks},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session session;
        ASSERT_TRUE(session.initResult());
        ASSERT_TRUE(sendAll(session.client, c.sent, c.sent.size()));
        shutdown(session.client, SHUT_WR);
        EXPECT_FALSE(session.stream.Read());
        EXPECT_EQ(session.out.line(), "fail to receive message from sending client");
        expectGone(session);
    }
}

// A debugger that closes the connection between packets has ended its
// session: no line, and a later stop sends and reads nothing, silently.
TEST(TCPStream, ADebuggerClosingBetweenPacketsEndsItsSessionWithoutAMessage) {
    const ScopedEnv open("TAVIX_DEBUG_OPEN", "1");
    struct Case { const char* what; bool replyUnread; bool shutsOnly; };
    const Case cases[] = {
        {"closes", false, false},
        {"shuts its sending side", false, true},
        {"closes with a reply unread (a reset)", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session session;
        ASSERT_TRUE(session.initResult());
        ASSERT_TRUE(sendAll(session.client, frame(0, "next"), 1024));
        ASSERT_TRUE(session.stream.Read());
        uint8_t reply[19] = {1};
        if (c.replyUnread) {
            ASSERT_TRUE(session.stream.Write(reply, 19));
        }
        if (c.shutsOnly) {
            shutdown(session.client, SHUT_WR);
        } else {
            close(session.client);
            session.client = -1;
        }
        EXPECT_FALSE(session.stream.Read());
        expectGone(session);
    }
}

TEST(TCPStream, SendingToAClosedPeerFailsWithoutEndingTheProcess) {
    const ScopedEnv open("TAVIX_DEBUG_OPEN", "1");
    Session session;
    ASSERT_TRUE(session.initResult());
    close(session.client);
    session.client = -1;
    std::vector<uint8_t> packet(3000, 1);
    bool sent = true;
    for (int attempt = 0; sent && attempt < 100; ++attempt)
        sent = session.stream.Write(packet.data(), static_cast<int32_t>(packet.size()));
    EXPECT_FALSE(sent);
    EXPECT_EQ(session.out.line(), "fail to send message to client");
    expectGone(session);
}

// A peer whose first packet is not a request with the token is refused, and
// the server waits on for the token holder.
TEST(TCPStream, AccessTokenMustOpenTheConnection) {
    const std::string token = "s3cret-token";
    struct Case { uint8_t identifier; std::string body; bool accepted; };
    const Case cases[] = {
        {0, token, true},
        {0, token + std::string(1, '\0') + "ignored", true},
        {0, "s3cret-toke", false},
        {0, token + "!", false},
        {0, "", false},
        {1, token, false}, // a response never opens
    };
    const ScopedEnv env("TAVIX_DEBUG_TOKEN", token.c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.identifier) << " " << c.body);
        Session session;
        ASSERT_TRUE(sendAll(session.client, frame(c.identifier, c.body), 1024));
        if (!c.accepted) {
            EXPECT_EQ(session.out.line(), "debugger access token refused");
            EXPECT_TRUE(closedByServer(session.client));
            EXPECT_TRUE(session.waiting());
            EXPECT_FALSE(session.stream.IsInit());
            session.attachHolder();
        }
        ASSERT_TRUE(session.initResult());
        EXPECT_TRUE(session.stream.IsInit());
        EXPECT_EQ(session.out.rest(), "");
        // No reply to the token: the first bytes the debugger gets are the next packet.
        uint8_t packet[19] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 4};
        ASSERT_TRUE(session.stream.Write(packet, 19));
        const std::optional<std::vector<uint8_t>> first = receive(session.client, 1024);
        ASSERT_TRUE(first);
        EXPECT_EQ((*first)[9], 4);
        // The token packet is not handed on as a command.
        ASSERT_TRUE(sendAll(session.client, frame(0, "next"), 1024));
        const std::optional<std::vector<uint8_t>> next = session.stream.Read();
        ASSERT_TRUE(next);
        EXPECT_EQ(std::string(next->begin() + 19, next->begin() + 23), "next");
        EXPECT_TRUE(listeners(session.port).empty()) << "no second debugger";
    }
}

// Peers that leave, send a packet that cannot be framed, or send no whole
// token packet in time (the time counts for the whole packet) are dropped with
// one line each; the token holder is still let in afterwards.
TEST(TCPStream, PeersWithoutTheTokenAreDroppedUntilItsHolderConnects) {
    const ScopedEnv token("TAVIX_DEBUG_TOKEN", "token");
    const ScopedEnv wait("TAVIX_DEBUG_TOKEN_TIMEOUT", "1");
    const std::string lost = "fail to receive message from sending client";
    const std::string late = "debugger sent no access token within 1 s";
    std::vector<uint8_t> half = frame(0, "token");
    half.resize(512);
    struct Case {
        const char* what;
        std::vector<uint8_t> sent;
        bool closes;   // shuts its sending side after that
        bool trickles; // sends its bytes one every 100 ms
        std::string line;
    };
    const Case cases[] = {
        {"connects and closes", {}, true, false, lost},
        {"half a block, then closes", half, true, false, lost},
        {"total_chunk 0", frame(0, "token", 0), false, false, "invalid packet from debugger: total_chunk 0"},
        {"total_chunk 2^31-1", frame(0, "token", INT32_MAX), false, false,
         "invalid packet from debugger: total_chunk 2147483647"},
        {"silent", {}, false, false, late},
        {"half a block, then stalls", half, false, false, late},
        {"two blocks announced, one sent", frame(0, "token", 2), false, false, late},
        {"one byte every 100 ms", frame(0, "token"), false, true, late},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session session;
        std::thread stranger([&] {
            for (size_t at = 0; c.trickles && at < c.sent.size(); ++at) {
                if (send(session.client, &c.sent[at], 1, MSG_NOSIGNAL) != 1)
                    break;
                std::this_thread::sleep_for(100ms);
            }
        });
        if (!c.trickles) {
            EXPECT_TRUE(sendAll(session.client, c.sent, 1024));
        }
        if (c.closes)
            shutdown(session.client, SHUT_WR);
        EXPECT_EQ(session.out.line(), c.line);
        stranger.join();
        EXPECT_TRUE(closedByServer(session.client));
        EXPECT_TRUE(session.waiting()) << "the server waits on";
        EXPECT_FALSE(session.stream.IsInit());

        session.attachHolder();
        ASSERT_TRUE(session.initResult());
        EXPECT_EQ(session.out.rest(), "") << "one line for the dropped peer";
        uint8_t packet[19] = {1};
        ASSERT_TRUE(session.stream.Write(packet, 19));
        EXPECT_TRUE(receive(session.client, 1024));
    }
}

// True when this process may hold `count` descriptors (the soft limit raised when it must).
bool mayHoldDescriptors(rlim_t count) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_max < count)
        return false;
    limit.rlim_cur = std::max(limit.rlim_cur, count);
    return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

// Peers are checked side by side: the token holder is let in while silent
// peers still have their time (an hour here), whether they came first or
// fill every place for waiting peers (then each peer beyond the places, the
// holder last, takes the place of the one taken first once that one has had
// kLeastPeerWait). Those still waiting are closed once it is in and counted
// on one line.
TEST(TCPStream, SilentPeersDoNotHoldUpTheTokenHolder) {
    const ScopedEnv token("TAVIX_DEBUG_TOKEN", "token");
    const ScopedEnv wait("TAVIX_DEBUG_TOKEN_TIMEOUT", "3600");
    const std::string waiting = " still waiting when the debugger was let in)";
    const size_t crowd = kMaxWaitingPeers + 6;
    struct Case { size_t silent; std::vector<std::string> lines; };
    const Case cases[] = {
        {1, {"refused 1 peer without the access token (1" + waiting}},
        {20, {"refused 20 peers without the access token (20" + waiting}},
        {crowd,
         {"debugger sent no access token before other peers needed its place",
          "refused " + std::to_string(crowd) +
              " peers without the access token (7 sent none before other peers needed their place, " +
              std::to_string(crowd - 7) + waiting}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.silent << " silent peers");
        // Both ends of every connection are in this process.
        if (!mayHoldDescriptors(2 * c.silent + 64))
            GTEST_SKIP() << "cannot hold " << 2 * c.silent + 64 << " descriptors";
        Session session;
        std::vector<int> silent = {session.client};
        while (silent.size() < c.silent)
            silent.push_back(connectTo(session.port));
        session.client = connectTo(session.port);
        ASSERT_TRUE(sendAll(session.client, frame(0, "token"), 1024));
        ASSERT_TRUE(session.initResult());
        for (const std::string& expected : c.lines)
            EXPECT_EQ(session.out.line().value_or("(none)"), expected);
        for (const int peer : silent) {
            EXPECT_TRUE(closedByServer(peer));
            close(peer);
        }
        uint8_t packet[19] = {1};
        ASSERT_TRUE(session.stream.Write(packet, 19));
        EXPECT_TRUE(receive(session.client, 1024));
    }
}

// The first peer dropped is told by its own line; the others, whatever their
// cause, by one line once the token holder is in.
TEST(TCPStream, DroppedPeersAfterTheFirstAreCountedOnOneLine) {
    const ScopedEnv token("TAVIX_DEBUG_TOKEN", "token");
    const ScopedEnv wait("TAVIX_DEBUG_TOKEN_TIMEOUT", "1");
    Session session;
    auto drop = [&session](int peer, const std::vector<uint8_t>& sent, bool closes) {
        EXPECT_TRUE(sendAll(peer, sent, 1024));
        if (closes)
            shutdown(peer, SHUT_WR);
        EXPECT_TRUE(closedByServer(peer));
        close(peer);
    };
    drop(session.client, frame(0, "guess"), false);
    session.client = -1;
    EXPECT_EQ(session.out.line(), "debugger access token refused");
    drop(connectTo(session.port), frame(0, "guess"), false);
    drop(connectTo(session.port), {}, true);
    drop(connectTo(session.port), frame(0, "token", 0), false);
    drop(connectTo(session.port), {}, false);
    drop(connectTo(session.port), {}, true);
    EXPECT_EQ(session.out.rest(), "") << "one line only until the holder is in";
    EXPECT_TRUE(session.waiting());
    session.attachHolder();
    ASSERT_TRUE(session.initResult());
    EXPECT_EQ(session.out.line(), "refused 6 peers without the access token (2 sent another token, 1 sent none "
                                  "within 1 s, 2 left before sending it, 1 sent a packet that cannot be framed)");
    EXPECT_EQ(session.out.rest(), "");
}

// Every dropped peer's socket is closed: many in a row leave no descriptor behind.
TEST(TCPStream, ManyDroppedPeersLeaveNoDescriptorBehind) {
    const ScopedEnv token("TAVIX_DEBUG_TOKEN", "token");
    Session session;
    auto dropStranger = [](int stranger) {
        EXPECT_TRUE(sendAll(stranger, frame(0, "guess"), 1024));
        EXPECT_TRUE(closedByServer(stranger));
        close(stranger);
    };
    dropStranger(session.client);
    session.client = -1;
    EXPECT_EQ(session.out.line(), "debugger access token refused");
    const size_t open = openDescriptors();
    for (int n = 0; n < 100; ++n)
        dropStranger(connectTo(session.port));
    EXPECT_EQ(openDescriptors(), open);
    EXPECT_TRUE(session.waiting());
    session.attachHolder();
    EXPECT_TRUE(session.initResult());
    EXPECT_EQ(session.out.line(), "refused 101 peers without the access token (101 sent another token)");
}

// Where a token file is expected: in a folder, or in a folder of the run's own
// (tavix-debug-XXXXXX, this user's, mode 0700) made in it.
enum class TokenPlace { In, InOwnFolder };

// The token file named on the line after the port, checked: in `dir` (as
// `place` says), a regular file of this user with mode 0600 holding 64 hex
// digits and a line end. Its token becomes the session's.
std::optional<std::string> checkedTokenFile(Session& session, const fs::path& dir,
                                            TokenPlace place = TokenPlace::In) {
    const std::string prefix = "debugger token file: ";
    const std::optional<std::string> line = session.out.line();
    if (!line || line->rfind(prefix, 0) != 0) {
        ADD_FAILURE() << "token file line: " << line.value_or("(none)");
        return std::nullopt;
    }
    const fs::path path = line->substr(prefix.size());
    if (place == TokenPlace::In) {
        EXPECT_EQ(path.parent_path(), dir);
    } else {
        const fs::path folder = path.parent_path();
        EXPECT_EQ(folder.parent_path(), dir);
        EXPECT_EQ(folder.filename().string().rfind("tavix-debug-", 0), 0u) << folder;
        struct stat st{};
        EXPECT_EQ(lstat(folder.c_str(), &st), 0) << folder;
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        EXPECT_EQ(st.st_uid, geteuid());
    }
    const std::string stem = "tavix-debug-" + std::to_string(getpid()) + "-";
    const std::string name = path.filename().string();
    EXPECT_EQ(name.rfind(stem, 0), 0u) << name;
    EXPECT_EQ(name.size(), stem.size() + 8 + 6) << name;
    struct stat st{};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_uid, geteuid());
    const std::string text = tavix::test::readFile(path);
    if (text.size() != 65 || text.back() != '\n' ||
        text.find_first_not_of("0123456789abcdef") != 64) {
        ADD_FAILURE() << "token file content: " << text;
        return std::nullopt;
    }
    session.token = text.substr(0, 64);
    return session.token;
}

// The file stays while peers without the token are refused.
TEST(TCPStream, WithoutATokenSetOneIsGeneratedIntoAPrivateFileRemovedOnceItsHolderIsIn) {
    const tavix::test::TempDir runtime;
    const ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.path().c_str());
    const ScopedEnv none("TAVIX_DEBUG_TOKEN", nullptr);
    std::string previous;
    for (const bool right : {true, false}) {
        SCOPED_TRACE(right ? "the token of the file" : "another text first");
        Session session;
        const std::optional<std::string> token = checkedTokenFile(session, runtime.path());
        ASSERT_TRUE(token);
        EXPECT_NE(*token, previous) << "a new token for each server";
        previous = *token;
        ASSERT_TRUE(sendAll(session.client, frame(0, right ? *token : "next"), 1024));
        if (!right) {
            EXPECT_EQ(session.out.line(), "debugger access token refused");
            EXPECT_TRUE(session.waiting());
            EXPECT_FALSE(fs::is_empty(runtime.path())) << "the token file stays for its holder";
            session.attachHolder();
        }
        EXPECT_TRUE(session.initResult());
        EXPECT_TRUE(fs::is_empty(runtime.path())) << "the token file is removed";
    }
}

// Elsewhere it goes to a folder made for the run under TMPDIR, removed with it.
TEST(TCPStream, TheTokenFileGoesToTheRuntimeDirectoryOnlyWhenItIsPrivate) {
    const tavix::test::TempDir base;
    const tavix::test::TempDir tmp;
    const fs::path own = base.path() / "own";
    const fs::path shared = base.path() / "shared";
    const fs::path link = base.path() / "link";
    const fs::path file = base.write("file", "");
    ASSERT_EQ(mkdir(own.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(chmod(shared.c_str(), 0755), 0);
    fs::create_directory_symlink(own, link);
    struct Case { std::optional<std::string> runtime; bool inRuntime; };
    const Case cases[] = {{own.string(), true}, {std::nullopt, false}, {"", false}, {shared.string(), false},
                          {link.string(), false}, {file.string(), false}, {"own", false}};
    const ScopedEnv none("TAVIX_DEBUG_TOKEN", nullptr);
    const ScopedEnv tmpdir("TMPDIR", tmp.path().c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runtime.value_or("(unset)"));
        const ScopedEnv xdg("XDG_RUNTIME_DIR", c.runtime ? c.runtime->c_str() : nullptr);
        Session session;
        const std::optional<std::string> token = c.inRuntime
                                                      ? checkedTokenFile(session, own)
                                                      : checkedTokenFile(session, tmp.path(), TokenPlace::InOwnFolder);
        ASSERT_TRUE(token);
        ASSERT_TRUE(sendAll(session.client, frame(0, *token), 1024));
        EXPECT_TRUE(session.initResult());
        EXPECT_TRUE(fs::is_empty(tmp.path())) << "the run's folder is removed with its token file";
    }
}

// TAVIX_DEBUG_TOKEN wins; only TAVIX_DEBUG_OPEN=1 without it lets the first
// packet through as a command.
TEST(TCPStream, OnlyAnOpenServerWithoutATokenTakesAnyPeer) {
    const tavix::test::TempDir runtime;
    const ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.path().c_str());
    struct Case { const char* open; const char* token; bool tokenFile; bool accepted; };
    const Case cases[] = {{"1", nullptr, false, true}, {"1", "token", false, false}, {"0", nullptr, true, false},
                          {"", nullptr, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "TAVIX_DEBUG_OPEN=" << c.open << " token " << (c.token ? c.token : "-"));
        const ScopedEnv open("TAVIX_DEBUG_OPEN", c.open);
        const ScopedEnv token("TAVIX_DEBUG_TOKEN", c.token);
        Session session;
        if (c.tokenFile) {
            ASSERT_TRUE(checkedTokenFile(session, runtime.path()));
        }
        ASSERT_TRUE(sendAll(session.client, frame(0, "next"), 1024));
        if (!c.accepted) {
            EXPECT_EQ(session.out.line(), "debugger access token refused");
            session.attachHolder();
            EXPECT_TRUE(session.initResult());
            continue;
        }
        ASSERT_TRUE(session.initResult());
        EXPECT_EQ(session.out.rest(), "");
        const std::optional<std::vector<uint8_t>> next = session.stream.Read();
        ASSERT_TRUE(next);
        EXPECT_EQ(std::string(next->begin() + 19, next->begin() + 23), "next");
    }
}

TEST(TCPStream, UnreadableAccessSettingsFailInit) {
    const std::string timeout = " (seconds, 1 to 3600)";
    const std::string open = " (1 lets every local user debug without a token)";
    struct Case { const char* name; const char* value; std::string why; };
    const Case cases[] = {
        {"TAVIX_DEBUG_TOKEN_TIMEOUT", "0", timeout},   {"TAVIX_DEBUG_TOKEN_TIMEOUT", "-1", timeout},
        {"TAVIX_DEBUG_TOKEN_TIMEOUT", "", timeout},    {"TAVIX_DEBUG_TOKEN_TIMEOUT", "5s", timeout},
        {"TAVIX_DEBUG_TOKEN_TIMEOUT", " 5", timeout},  {"TAVIX_DEBUG_TOKEN_TIMEOUT", "3601", timeout},
        {"TAVIX_DEBUG_TOKEN_TIMEOUT", "99999999999999999999", timeout},
        {"TAVIX_DEBUG_OPEN", "yes", open},             {"TAVIX_DEBUG_OPEN", "2", open},
        {"TAVIX_DEBUG_OPEN", " 1", open},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << "=" << c.value);
        const ScopedEnv env(c.name, c.value);
        TCPStream stream;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(stream.Init());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("invalid ") + c.name + ": " + c.value + c.why + "\n");
        EXPECT_FALSE(stream.IsInit());
        EXPECT_EQ(stream.GetPort(), 0);
    }
}

} // namespace
