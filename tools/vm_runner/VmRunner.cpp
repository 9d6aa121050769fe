// vm_runner PROGRAM [ENTRY] [options]
//
// Calls TAVIX_VM_ENTRY for PROGRAM (the three-argument form when no ENTRY is
// given) with the parameters built from the options, then prints "RC=<n>" and
// one line "P<i>=<hex bytes>" per parameter after each run. STEPLIB,
// TAVIX_HOME and TAVIX_LOG come from the environment. The exit status is the
// return code of the last run cut to its low 8 bits, as a shell cuts it; an
// abend ends the process with its own status, and output the step lost (its
// console lines, these lines) with 255 (common/LostOutput.h).
//
// Buffers and parameters (numbered in the order given):
//   --param-hex HEX        a parameter with its own buffer holding the bytes
//   --param-text TEXT      a parameter with its own buffer holding the text (no NUL)
//   --param-len N          a parameter with its own buffer of N zero bytes
//   --buffer-hex HEX       a buffer that is not passed itself (for --param-in)
//   --param-in B OFF LEN   a parameter of LEN bytes inside buffer B at offset OFF
//   --param-null LEN       a parameter with a null buffer
// Runs:
//   --runs N               run N times (N >= 1, default 1), same buffers every time
//   --clear                TAVIX_VM_CLEAR between runs
//   --dump-reg             print TAVIX_VM_DUMP_REG after each run
//   --push-pop HEX         before each run: TAVIX_PUSH_PARAM of a buffer twice,
//                          modify nothing, TAVIX_POP_PARAM twice; prints the
//                          pushed address and the pop results
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/LostOutput.h"
#include "common/StandardOutputFailure.h"
#include "vm/TavixVM.h"

namespace {

struct Buffer {
    std::vector<char> bytes;
};

struct Param {
    int buffer = -1; // -1: null
    std::size_t offset = 0;
    int64_t length = 0;
};

[[noreturn]] void usage(const std::string& why) {
    std::fprintf(stderr, "vm_runner: %s\n", why.c_str());
    std::fprintf(stderr,
                 "usage: vm_runner PROGRAM [ENTRY] [--param-hex HEX] [--param-text TEXT] [--param-len N]\n"
                 "       [--buffer-hex HEX] [--param-in B OFF LEN] [--param-null LEN]\n"
                 "       [--runs N] [--clear] [--dump-reg]\n");
    std::exit(2);
}

std::vector<char> parseHex(const std::string& hex) {
    if (hex.size() % 2 != 0) usage("odd number of hex digits: " + hex);
    std::vector<char> out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        char* end = nullptr;
        const std::string two = hex.substr(i, 2);
        const long v = std::strtol(two.c_str(), &end, 16);
        if (end != two.c_str() + 2) usage("not hex: " + hex);
        out.push_back(static_cast<char>(v));
    }
    return out;
}

long long parseNumber(const std::string& text) {
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 0);
    if (text.empty() || *end != '\0') usage("not a number: " + text);
    return v;
}

std::string hexLine(const std::string& label, const char* bytes, int64_t length) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string line = label + "=";
    for (int64_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        line += kDigits[byte >> 4];
        line += kDigits[byte & 0xF];
    }
    return line + "\n";
}

// Writes `lines` to standard output behind what the program wrote there. Lines
// that do not reach it are named on standard error, and the step's end fails.
void say(const std::string& lines) {
    errno = 0;
    if (std::fwrite(lines.data(), 1, lines.size(), stdout) != lines.size()) tavix::noteStandardOutputFailure(errno);
    if (tavix::flushStandardOutput()) return;
    const std::string cause = "cannot write standard output: " + tavix::standardOutputFailure();
    for (std::size_t at = 0, end = 0; at < lines.size(); at = end + 1) {
        end = lines.find('\n', at);
        if (end == std::string::npos) end = lines.size();
        tavix::lineLost("vm_runner: line", cause, std::string_view(lines).substr(at, end - at));
    }
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> positional;
    std::vector<Buffer> buffers;
    std::vector<Param> params;
    std::vector<std::vector<char>> pushPops;
    long long runs = 1;
    int lastRc = 0;
    bool clearBetween = false;
    bool dumpReg = false;

    auto next = [&](int& i) -> std::string {
        if (i + 1 >= argc) usage(std::string("missing value after ") + argv[i]);
        return argv[++i];
    };
    auto ownBuffer = [&](std::vector<char> bytes) {
        buffers.push_back({std::move(bytes)});
        params.push_back({static_cast<int>(buffers.size() - 1), 0, static_cast<int64_t>(buffers.back().bytes.size())});
    };

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--param-hex") {
            ownBuffer(parseHex(next(i)));
        } else if (arg == "--param-text") {
            const std::string text = next(i);
            ownBuffer(std::vector<char>(text.begin(), text.end()));
        } else if (arg == "--param-len") {
            const long long n = parseNumber(next(i));
            if (n < 0 || n > (1 << 24)) usage("bad length");
            ownBuffer(std::vector<char>(static_cast<std::size_t>(n), 0));
        } else if (arg == "--buffer-hex") {
            buffers.push_back({parseHex(next(i))});
        } else if (arg == "--param-in") {
            const long long b = parseNumber(next(i));
            const long long off = parseNumber(next(i));
            const long long len = parseNumber(next(i));
            if (b < 0 || b >= static_cast<long long>(buffers.size())) usage("no such buffer");
            if (off < 0 || len < 0 || off + len > static_cast<long long>(buffers[b].bytes.size()))
                usage("range outside the buffer");
            params.push_back({static_cast<int>(b), static_cast<std::size_t>(off), len});
        } else if (arg == "--param-null") {
            params.push_back({-1, 0, parseNumber(next(i))});
        } else if (arg == "--runs") {
            const std::string count = next(i);
            runs = parseNumber(count);
            if (runs < 1) usage("--runs needs a count of at least 1, not " + count);
        } else if (arg == "--clear") {
            clearBetween = true;
        } else if (arg == "--dump-reg") {
            dumpReg = true;
        } else if (arg == "--push-pop") {
            pushPops.push_back(parseHex(next(i)));
        } else if (arg.rfind("--", 0) == 0) {
            usage("unknown option " + arg);
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.empty() || positional.size() > 2) usage("give PROGRAM and optionally ENTRY");

    // Buffers are in place now: take the pointers.
    std::vector<tavix_param> records(params.size());
    for (std::size_t i = 0; i < params.size(); ++i) {
        records[i].length = params[i].length;
        records[i].elemCnt = 0;
        records[i].addr = params[i].buffer < 0 ? nullptr : buffers[params[i].buffer].bytes.data() + params[i].offset;
        records[i].elemListAddr = nullptr;
    }

    for (long long run = 0; run < runs; ++run) {
        if (run > 0 && clearBetween) TAVIX_VM_CLEAR();
        std::string lines;
        for (auto& bytes : pushPops) {
            const int len = static_cast<int>(bytes.size());
            const unsigned int a1 = TAVIX_PUSH_PARAM(bytes.data(), len);
            const unsigned int a2 = TAVIX_PUSH_PARAM(bytes.data(), len);
            const char* p1 = TAVIX_POP_PARAM(a2);
            const char* p2 = TAVIX_POP_PARAM(a1);
            char line[64];
            std::snprintf(line, sizeof line, "PUSH=%08X %s POP=%s,%s\n", a1, a1 == a2 ? "SAME" : "DIFF",
                          p1 == nullptr ? "null" : "ptr", p2 == bytes.data() ? "buffer" : "other");
            lines += line;
        }
        if (!lines.empty()) say(lines);
        const int rc = positional.size() == 2
                           ? TAVIX_VM_ENTRY(positional[0].c_str(), positional[1].c_str(), records.data(),
                                            static_cast<int>(records.size()))
                           : TAVIX_VM_ENTRY(positional[0].c_str(), records.data(), static_cast<int>(records.size()));
        lines = "RC=" + std::to_string(rc) + "\n";
        lastRc = rc;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const std::string label = "P" + std::to_string(i);
            lines += records[i].addr == nullptr ? label + "=null\n"
                                                : hexLine(label, records[i].addr, records[i].length);
        }
        if (const char* registers = dumpReg ? TAVIX_VM_DUMP_REG() : nullptr) lines += registers;
        // Also flushes a SYSOUT data set the program did not close, whose failure is kept.
        say(lines);
    }
    return static_cast<int>(static_cast<unsigned int>(lastRc) & 0xFFu);
}
