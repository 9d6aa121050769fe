#include "S390xReference.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/ProgramRunner.h"
#include "support/TavixaRun.h"
#include "support/TempDir.h"
#include "vm/TavixVM.h"

namespace tavix::test {
namespace {

// Layout of one captured record: 16 registers, condition code, mode probe,
// data-area address, sequence address, then the data area.
constexpr size_t kRegsOffset = 0;
constexpr size_t kCcOffset = 128;
constexpr size_t kModeOffset = 136;
constexpr size_t kDataAddrOffset = 144;
constexpr size_t kSeqAddrOffset = 152;
constexpr size_t kHeaderSize = 160;
// Largest displacement of an RXY store from the start of the buffer.
constexpr size_t kMaxBuffer = 524287;
// Absolute storage where our side parks register 15 during the capture.
constexpr int kParkAddress = 8184;
const char* const kProgramName = "TVREF";

size_t dataSizeOf(const RefCase& c) {
    if (c.dataSize != 0) return (c.dataSize + 7) / 8 * 8;
    return std::max<size_t>(32, (c.data.size() + 7) / 8 * 8);
}

size_t recordSizeOf(const RefCase& c) {
    return kHeaderSize + dataSizeOf(c);
}

std::vector<size_t> recordOffsets(const std::vector<RefCase>& cases, size_t& total) {
    std::vector<size_t> offsets;
    total = 0;
    for (const RefCase& c : cases) {
        offsets.push_back(total);
        total += recordSizeOf(c);
    }
    return offsets;
}

std::string hex(uint64_t value, int digits) {
    static const char* kDigits = "0123456789ABCDEF";
    std::string text(static_cast<size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        text[static_cast<size_t>(i)] = kDigits[value & 0xF];
    return text;
}

std::string showValue(uint64_t value) {
    return "0x" + hex(value, 16);
}

uint64_t initialRegister(const RefCase& c, int n) {
    const auto found = c.regs.find(n);
    return found != c.regs.end() ? found->second : defaultRegister(n);
}

std::vector<uint8_t> initialData(const RefCase& c) {
    std::vector<uint8_t> bytes = c.data;
    bytes.resize(dataSizeOf(c), 0);
    return bytes;
}

// A statement split into its parts.
struct Statement {
    std::string label;
    std::string op;
    std::string operands;
};

std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

Statement splitStatement(const std::string& line) {
    Statement s;
    std::string rest = trim(line);
    const size_t firstBlank = rest.find_first_of(" \t");
    const std::string firstWord = rest.substr(0, firstBlank);
    if (!firstWord.empty() && firstWord.back() == ':') {
        s.label = firstWord.substr(0, firstWord.size() - 1);
        rest = firstBlank == std::string::npos ? std::string() : trim(rest.substr(firstBlank));
    }
    const size_t opEnd = rest.find_first_of(" \t");
    s.op = rest.substr(0, opEnd);
    s.operands = opEnd == std::string::npos ? std::string() : trim(rest.substr(opEnd));
    return s;
}

bool isNameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '@' || c == '#' || c == '$' || c == '_';
}
bool isNameChar(char c) {
    return isNameStart(c) || std::isdigit(static_cast<unsigned char>(c));
}

std::string caseLabel(size_t index, const std::string& name) {
    return "U" + std::to_string(index) + "_" + name;
}
std::string internalLabel(size_t index, const std::string& name) {
    return "Z" + std::to_string(index) + "_" + name;
}

// The statements of one side of a line ("\n" separates several).
std::vector<Statement> statementsOf(const std::string& text) {
    std::vector<Statement> statements;
    std::stringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (!trim(line).empty()) statements.push_back(splitStatement(line));
    return statements;
}

// The case's own labels; SEQ and DATA are the harness's.
std::set<std::string> labelsOf(const RefCase& c) {
    std::set<std::string> labels;
    for (const Line& line : c.code)
        for (const Statement& s : statementsOf(line.ours))
            if (!s.label.empty()) labels.insert(s.label);
    return labels;
}

// Renames the case's labels and, for the GNU side, writes X'..' and B'..' terms
// as 0x.. and 0b...
std::string rewriteOperands(const std::string& operands, const std::set<std::string>& labels, size_t index, bool gnu) {
    std::string out;
    size_t i = 0;
    while (i < operands.size()) {
        const char c = operands[i];
        if (isNameStart(c) && (i == 0 || !isNameChar(operands[i - 1]))) {
            size_t end = i;
            while (end < operands.size() && isNameChar(operands[end]))
                ++end;
            const std::string name = operands.substr(i, end - i);
            if (end < operands.size() && operands[end] == '\'' && name.size() == 1) {
                const size_t close = operands.find('\'', end + 1);
                const size_t stop = close == std::string::npos ? operands.size() : close + 1;
                const std::string body = operands.substr(end + 1, stop - end - 2);
                const char type = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
                if (gnu && type == 'X')
                    out += "0x" + body;
                else if (gnu && type == 'B')
                    out += "0b" + body;
                else
                    out += operands.substr(i, stop - i);
                i = stop;
                continue;
            }
            if (name == "SEQ" || name == "DATA")
                out += internalLabel(index, name);
            else if (labels.count(name) != 0)
                out += caseLabel(index, name);
            else
                out += name;
            i = end;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

std::string lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// One statement in the fixed columns of an intermediate source.
std::string asmi(const std::string& label, const std::string& op, const std::string& operands) {
    std::string line = label;
    line.resize(std::max<size_t>(9, label.size() + 1), ' ');
    line += op;
    if (!operands.empty()) {
        line.resize(std::max(line.size() + 1, size_t{15}), ' ');
        line += operands;
    }
    return line + "\n";
}

// DC statements of bytes, sixteen a line.
std::string asmiBytes(const std::string& label, const std::vector<uint8_t>& bytes) {
    std::string text;
    for (size_t at = 0; at < bytes.size(); at += 16) {
        const size_t n = std::min<size_t>(16, bytes.size() - at);
        std::string digits;
        for (size_t k = 0; k < n; ++k)
            digits += hex(bytes[at + k], 2);
        text += asmi(at == 0 ? label : "", "DC", "XL" + std::to_string(n) + "'" + digits + "'");
    }
    return text;
}

int ccWordOffset(int cc) {
    return cc == 1 ? 4 : cc == 2 ? 8 : 0;
}

std::string gnuLine(const std::string& label, const std::string& text) {
    return (label.empty() ? std::string("        ") : label + ":\n        ") + text + "\n";
}

uint64_t readBig(const std::string& bytes, size_t at) {
    uint64_t v = 0;
    for (size_t k = 0; k < 8; ++k)
        v = (v << 8) | static_cast<uint8_t>(bytes[at + k]);
    return v;
}

bool parseStates(const std::vector<RefCase>& cases, const std::string& bytes, BatchRun& run) {
    size_t total = 0;
    const std::vector<size_t> offsets = recordOffsets(cases, total);
    if (bytes.size() != total) {
        run.diagnostics +=
            "captured " + std::to_string(bytes.size()) + " bytes, expected " + std::to_string(total) + "\n";
        return false;
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        const size_t at = offsets[i];
        CapturedState state;
        for (size_t n = 0; n < 16; ++n)
            state.gpr[n] = readBig(bytes, at + kRegsOffset + 8 * n);
        state.cc = readBig(bytes, at + kCcOffset);
        state.modeProbe = readBig(bytes, at + kModeOffset);
        state.dataAddress = readBig(bytes, at + kDataAddrOffset);
        state.seqAddress = readBig(bytes, at + kSeqAddrOffset);
        const size_t size = dataSizeOf(cases[i]);
        state.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at + kHeaderSize),
                          bytes.begin() + static_cast<std::ptrdiff_t>(at + kHeaderSize + size));
        run.states.push_back(std::move(state));
    }
    return true;
}

std::string showMode(uint64_t probe) {
    if (probe == 0xFFFFFF) return "24-bit";
    if (probe == 0x7FFFFFFF) return "31-bit";
    if (probe == ~uint64_t{0}) return "64-bit";
    return "probe " + showValue(probe);
}

uint64_t probeOf(uint64_t bits) {
    return bits == 24 ? 0xFFFFFF : bits == 31 ? 0x7FFFFFFF : ~uint64_t{0};
}

std::string listing(const RefCase& c) {
    std::string text = "  sequence of '" + c.name + "' (mode " +
                       (c.mode == Amode::A24   ? "24"
                        : c.mode == Amode::A31 ? "31"
                                               : "64") +
                       ", cc " + std::to_string(c.cc) + "):\n";
    for (const Line& line : c.code)
        text += "    " + line.ours + "\n";
    return text;
}

bool covers(const Expected& field, const Expected& other) {
    if (field.kind != other.kind) return false;
    if (field.kind == Expected::Kind::Register) return field.reg == other.reg;
    if (field.kind == Expected::Kind::Storage)
        return other.offset < field.offset + field.bytes.size() && field.offset < other.offset + other.bytes.size();
    return true;
}

const Deviation* deviationFor(const RefCase& c, const Expected& field) {
    for (const Deviation& d : c.deviations)
        if (covers(d.ours, field)) return &d;
    return nullptr;
}

// Empty when the state holds the expected value, else a description of the mismatch.
std::string mismatch(const Expected& e, const CapturedState& s) {
    switch (e.kind) {
    case Expected::Kind::Register: {
        uint64_t want = e.value;
        if (e.anchor == Anchor::Sequence) want += s.seqAddress;
        if (e.anchor == Anchor::Data) want += s.dataAddress;
        const uint64_t have = s.gpr[static_cast<size_t>(e.reg)];
        if (have == want) return {};
        return "R" + std::to_string(e.reg) + " is " + showValue(have) + ", expected " + showValue(want);
    }
    case Expected::Kind::ConditionCode:
        if (s.cc == e.value) return {};
        return "condition code is " + std::to_string(s.cc) + ", expected " + std::to_string(e.value);
    case Expected::Kind::Mode:
        if (s.modeProbe == probeOf(e.value)) return {};
        return "addressing mode is " + showMode(s.modeProbe) + ", expected " + showMode(probeOf(e.value));
    case Expected::Kind::Storage:
        for (size_t k = 0; k < e.bytes.size(); ++k) {
            const size_t at = e.offset + k;
            if (at >= s.data.size() || s.data[at] != e.bytes[k])
                return "data byte " + std::to_string(at) + " is " +
                       (at < s.data.size() ? "X'" + hex(s.data[at], 2) + "'" : std::string("outside the area")) +
                       ", expected X'" + hex(e.bytes[k], 2) + "'";
        }
        return {};
    }
    return {};
}

// Our state against the case's deviations and expectations.
void checkOurExpectations(const RefCase& c, const CapturedState& o, std::string& problems) {
    for (const Deviation& d : c.deviations) {
        const std::string miss = mismatch(d.ours, o);
        if (!miss.empty()) problems += "  ours (deliberate difference: " + d.why + "): " + miss + "\n";
    }
    for (const Expected& e : c.expect) {
        if (deviationFor(c, e) != nullptr) continue;
        const std::string miss = mismatch(e, o);
        if (!miss.empty()) problems += "  ours: " + miss + "\n";
    }
}

void compareCase(const RefCase& c, const CapturedState& q, const CapturedState& o) {
    std::string problems;
    auto note = [&](const std::string& text) { problems += "  " + text + "\n"; };

    if (q.seqAddress != o.seqAddress || q.dataAddress != o.dataAddress)
        note("layout differs: sequence " + showValue(q.seqAddress) + " / " + showValue(o.seqAddress) + ", data " +
             showValue(q.dataAddress) + " / " + showValue(o.dataAddress));
    for (int n = 0; n < 16; ++n) {
        Expected field = gpr(n, 0);
        if (deviationFor(c, field) == nullptr && q.gpr[static_cast<size_t>(n)] != o.gpr[static_cast<size_t>(n)])
            note("R" + std::to_string(n) + ": qemu " + showValue(q.gpr[static_cast<size_t>(n)]) + ", ours " +
                 showValue(o.gpr[static_cast<size_t>(n)]));
    }
    if (deviationFor(c, condition(0)) == nullptr && q.cc != o.cc)
        note("condition code: qemu " + std::to_string(q.cc) + ", ours " + std::to_string(o.cc));
    if (deviationFor(c, amode(Amode::A64)) == nullptr && q.modeProbe != o.modeProbe)
        note("addressing mode: qemu " + showMode(q.modeProbe) + ", ours " + showMode(o.modeProbe));
    for (size_t at = 0; at < q.data.size() && at < o.data.size(); ++at) {
        if (deviationFor(c, storage(at, {0})) == nullptr && q.data[at] != o.data[at]) {
            note("data byte " + std::to_string(at) + ": qemu X'" + hex(q.data[at], 2) + "', ours X'" +
                 hex(o.data[at], 2) + "'");
        }
    }
    for (const Expected& e : c.expect) {
        const std::string onQemu = mismatch(e, q);
        if (!onQemu.empty()) note("qemu: " + onQemu);
    }
    checkOurExpectations(c, o, problems);
    if (!problems.empty()) ADD_FAILURE() << "case '" << c.name << "':\n" << problems << listing(c);
}

void checkOursAlone(const RefCase& c, const CapturedState& o) {
    std::string problems;
    checkOurExpectations(c, o, problems);
    if (!problems.empty()) ADD_FAILURE() << "case '" << c.name << "':\n" << problems << listing(c);
}

} // namespace

Expected gpr(int reg, uint64_t value, Anchor anchor) {
    Expected e;
    e.kind = Expected::Kind::Register;
    e.reg = reg;
    e.value = value;
    e.anchor = anchor;
    return e;
}

Expected condition(int cc) {
    Expected e;
    e.kind = Expected::Kind::ConditionCode;
    e.value = static_cast<uint64_t>(cc);
    return e;
}

Expected amode(Amode mode) {
    Expected e;
    e.kind = Expected::Kind::Mode;
    e.value = mode == Amode::A24 ? 24 : mode == Amode::A31 ? 31 : 64;
    return e;
}

Expected storage(size_t offset, std::vector<uint8_t> bytes) {
    Expected e;
    e.kind = Expected::Kind::Storage;
    e.offset = offset;
    e.bytes = std::move(bytes);
    return e;
}

uint64_t defaultRegister(int n) {
    return 0xA5A5A5A500000000ull | (static_cast<uint64_t>(n) * 0x11111111ull);
}

bool S390xReference::referenceAvailable() {
    return !findInPath("s390x-linux-gnu-as").empty() && !findInPath("s390x-linux-gnu-ld").empty() &&
           !findInPath("qemu-s390x").empty();
}

std::string S390xReference::oursSource(const std::vector<RefCase>& cases, const std::string& programName) {
    size_t total = 0;
    const std::vector<size_t> offsets = recordOffsets(cases, total);
    std::string src = "* Reference batch: each case sets mode, condition code and registers,\n"
                      "* runs its sequence and stores what it left into the parameter buffer.\n";
    src += asmi(programName, "CSECT", "");
    src += asmi("", "LLGT", "2,0(0,1)");
    src += asmi("", "LARL", "3,ZPBUF");
    src += asmi("", "STG", "2,0(0,3)");
    for (size_t i = 0; i < cases.size(); ++i) {
        const RefCase& c = cases[i];
        const std::set<std::string> labels = labelsOf(c);
        const std::string seq = internalLabel(i, "SEQ");
        const std::string data = internalLabel(i, "DATA");
        const auto off = [&](size_t k) { return std::to_string(offsets[i] + k); };
        src += "* case " + std::to_string(i) + ": " + c.name + "\n";
        // Addressing mode through BSM: bit 0 selects 64-bit, bit 32 31-bit.
        src += asmi("", "LGHI", "3,0");
        src += asmi("", "LARL", "3," + internalLabel(i, "M"));
        if (c.mode == Amode::A31) {
            src += asmi("", "LARL", "4,ZTMPW");
            src += asmi("", "ST", "3,0(0,4)");
            src += asmi("", "MVI", "0(4),X'80'");
            src += asmi("", "L", "3,0(0,4)");
        } else if (c.mode == Amode::A64) {
            src += asmi("", "IIHH", "3,X'8000'");
        }
        src += asmi("", "BSM", "0,3");
        src += asmi(internalLabel(i, "M"), "LARL", "3,ZCCW");
        if (c.cc == 3) {
            src += asmi("", "L", "4,12(0,3)");
            src += asmi("", "LHI", "5,1");
            src += asmi("", "AR", "4,5");
        } else {
            src += asmi("", "LT", "4," + std::to_string(ccWordOffset(c.cc)) + "(0,3)");
        }
        src += asmi("", "LARL", "1," + internalLabel(i, "R"));
        for (int n = 0; n < 16; ++n)
            if (n != 1) src += asmi("", "LG", std::to_string(n) + "," + std::to_string(8 * n) + "(0,1)");
        src += asmi("", "LG", "1,8(0,1)");
        if (c.dataReg >= 0) src += asmi("", "LARL", std::to_string(c.dataReg) + "," + data);
        if (c.seqReg >= 0) src += asmi("", "LARL", std::to_string(c.seqReg) + "," + seq);
        src += asmi("", "BRC", "15," + seq);
        src += asmiBytes(data, initialData(c));
        src += asmi(seq, "DS", "0H");
        for (const Line& line : c.code)
            for (const Statement& s : statementsOf(line.ours))
                src += asmi(s.label.empty() ? "" : caseLabel(i, s.label), s.op,
                            rewriteOperands(s.operands, labels, i, false));
        src += asmi("", "BRC", "15," + internalLabel(i, "CAP"));
        // Capture: park R15, address the buffer with it, store everything.
        src += asmi(internalLabel(i, "CAP"), "STG", "15," + std::to_string(kParkAddress) + "(0,0)");
        src += asmi("", "LARL", "15,ZPBUF");
        src += asmi("", "LG", "15,0(0,15)");
        for (int n = 0; n < 15; ++n)
            src += asmi("", "STG", std::to_string(n) + "," + off(8 * static_cast<size_t>(n)) + "(0,15)");
        src += asmi("", "LG", "14," + std::to_string(kParkAddress) + "(0,0)");
        src += asmi("", "STG", "14," + off(120) + "(0,15)");
        const std::string ccDone = internalLabel(i, "K");
        src += asmi("", "LGHI", "2,0");
        src += asmi("", "BRC", "8," + ccDone);
        src += asmi("", "LGHI", "2,1");
        src += asmi("", "BRC", "4," + ccDone);
        src += asmi("", "LGHI", "2,2");
        src += asmi("", "BRC", "2," + ccDone);
        src += asmi("", "LGHI", "2,3");
        src += asmi(ccDone, "STG", "2," + off(kCcOffset) + "(0,15)");
        src += asmi("", "LGHI", "3,-1");
        src += asmi("", "LA", "3,0(0,3)");
        src += asmi("", "STG", "3," + off(kModeOffset) + "(0,15)");
        src += asmi("", "LGHI", "3,0");
        src += asmi("", "LARL", "3," + data);
        src += asmi("", "STG", "3," + off(kDataAddrOffset) + "(0,15)");
        src += asmi("", "LGHI", "3,0");
        src += asmi("", "LARL", "3," + seq);
        src += asmi("", "STG", "3," + off(kSeqAddrOffset) + "(0,15)");
        src += asmi("", "LARL", "1," + data);
        for (size_t k = 0; k < dataSizeOf(c); k += 8) {
            src += asmi("", "LG", "2," + std::to_string(k) + "(0,1)");
            src += asmi("", "STG", "2," + off(kHeaderSize + k) + "(0,15)");
        }
    }
    src += asmi("", "LGHI", "14,8192");
    src += asmi("", "BCR", "15,14");
    src += asmi("ZPBUF", "DC", "XL8'00'");
    src += asmi("ZTMPW", "DC", "XL4'00'");
    src += asmi("ZCCW", "DC", "XL16'00000000FFFFFFFF000000017FFFFFFF'");
    for (size_t i = 0; i < cases.size(); ++i) {
        for (int n = 0; n < 16; ++n) {
            const bool setLater = n == cases[i].dataReg || n == cases[i].seqReg;
            src += asmi(n == 0 ? internalLabel(i, "R") : "", "DC",
                        "XL8'" + hex(setLater ? 0 : initialRegister(cases[i], n), 16) + "'");
        }
    }
    src += asmi("", "END", "");
    return src;
}

std::string S390xReference::gnuSource(const std::vector<RefCase>& cases, const BatchRun* vm,
                                      uint64_t firstDataAddress) {
    size_t total = 0;
    const std::vector<size_t> offsets = recordOffsets(cases, total);
    const uint64_t base = vm != nullptr && !vm->states.empty() ? vm->states[0].dataAddress : firstDataAddress;
    std::string blk = "        .section .blk,\"awx\"\n";
    std::string text = "        .text\n        .globl _start\n_start:\n";
    std::string data = "        .data\n        .balign 8\n";
    for (size_t i = 0; i < cases.size(); ++i) {
        const RefCase& c = cases[i];
        const std::set<std::string> labels = labelsOf(c);
        const std::string seq = internalLabel(i, "SEQ");
        const std::string dataLabel = internalLabel(i, "DATA");
        const std::string out = internalLabel(i, "O");
        const std::string cap = internalLabel(i, "CAP");
        if (vm != nullptr && i < vm->states.size())
            blk += "        .org " + std::to_string(vm->states[i].dataAddress - base) + "\n";
        else
            blk += "        .balign 8\n";
        std::string bytes;
        for (const uint8_t b : initialData(c))
            bytes += (bytes.empty() ? "" : ",") + std::string("0x") + hex(b, 2);
        blk += dataLabel + ":\n        .byte " + bytes + "\n" + seq + ":\n";
        for (const Line& line : c.code) {
            for (const Statement& s : statementsOf(line.gnu.empty() ? line.ours : line.gnu)) {
                const std::string operands = rewriteOperands(s.operands, labels, i, line.gnu.empty());
                blk += gnuLine(s.label.empty() ? "" : caseLabel(i, s.label), lower(s.op) + " " + operands);
            }
        }
        blk += gnuLine("", "jg " + cap);

        text += "# case " + std::to_string(i) + ": " + c.name + "\n";
        text += gnuLine("", c.mode == Amode::A24 ? "sam24" : c.mode == Amode::A31 ? "sam31" : "sam64");
        text += gnuLine("", "llilh 2," + std::to_string(c.cc << 12));
        text += gnuLine("", "spm 2");
        text += gnuLine("", "larl 1," + internalLabel(i, "R"));
        text += gnuLine("", "lmg 0,15,0(1)");
        text += gnuLine("", "jg " + seq);
        text += cap + ":\n";
        for (int n = 0; n < 16; ++n)
            text += gnuLine("", "stgrl " + std::to_string(n) + "," + out + "+" + std::to_string(8 * n));
        text += gnuLine("", "ipm 2");
        text += gnuLine("", "llgfr 2,2");
        text += gnuLine("", "srlg 2,2,28");
        text += gnuLine("", "stgrl 2," + out + "+" + std::to_string(kCcOffset));
        text += gnuLine("", "lghi 3,-1");
        text += gnuLine("", "la 3,0(0,3)");
        text += gnuLine("", "stgrl 3," + out + "+" + std::to_string(kModeOffset));
        text += gnuLine("", "sam64");
        text += gnuLine("", "larl 3," + dataLabel);
        text += gnuLine("", "stgrl 3," + out + "+" + std::to_string(kDataAddrOffset));
        text += gnuLine("", "larl 3," + seq);
        text += gnuLine("", "stgrl 3," + out + "+" + std::to_string(kSeqAddrOffset));
        text += gnuLine("", "larl 1," + dataLabel);
        text += gnuLine("", "larl 2," + out + "+" + std::to_string(kHeaderSize));
        for (size_t left = dataSizeOf(c); left > 0;) {
            const size_t n = std::min<size_t>(256, left);
            text += gnuLine("", "mvc 0(" + std::to_string(n) + ",2),0(1)");
            text += gnuLine("", "la 1,256(0,1)");
            text += gnuLine("", "la 2,256(0,2)");
            left -= n;
        }

        std::string regs;
        for (int n = 0; n < 16; ++n) {
            uint64_t value = initialRegister(c, n);
            if (vm != nullptr && i < vm->states.size()) {
                if (n == c.dataReg) value = vm->states[i].dataAddress;
                if (n == c.seqReg) value = vm->states[i].seqAddress;
            }
            regs += (regs.empty() ? "" : ",") + std::string("0x") + hex(value, 16);
        }
        data += internalLabel(i, "R") + ":\n        .quad " + regs + "\n";
    }
    // Without our machine's addresses the data and sequence registers follow
    // the GNU layout: set them after the registers are loaded.
    if (vm == nullptr) {
        std::string patched;
        std::stringstream lines(text);
        size_t index = 0;
        for (std::string line; std::getline(lines, line);) {
            patched += line + "\n";
            if (line.rfind("        lmg 0,15,0(1)", 0) == 0) {
                const RefCase& c = cases[index];
                if (c.dataReg >= 0)
                    patched += gnuLine("", "larl " + std::to_string(c.dataReg) + "," + internalLabel(index, "DATA"));
                if (c.seqReg >= 0)
                    patched += gnuLine("", "larl " + std::to_string(c.seqReg) + "," + internalLabel(index, "SEQ"));
                ++index;
            }
        }
        text = patched;
    }
    text += gnuLine("", "lghi 2,1");
    text += gnuLine("", "larl 3,ZOUT");
    text += gnuLine("", "lgfi 4," + std::to_string(total));
    text += gnuLine("", "svc 4");
    text += gnuLine("", "lghi 2,0");
    text += gnuLine("", "svc 1");
    data += "        .balign 8\nZOUT:\n";
    for (size_t i = 0; i < cases.size(); ++i)
        data += internalLabel(i, "O") + ":\n        .fill " + std::to_string(recordSizeOf(cases[i])) + ",1,0\n";
    return blk + text + data;
}

BatchRun S390xReference::runQemu(const std::vector<RefCase>& cases, const BatchRun* vm, uint64_t firstDataAddress) {
    BatchRun run;
    if (!referenceAvailable()) {
        run.diagnostics = "s390x-linux-gnu-as, s390x-linux-gnu-ld or qemu-s390x is missing";
        return run;
    }
    uint64_t highest = firstDataAddress;
    if (vm != nullptr)
        for (const CapturedState& s : vm->states)
            highest = std::max(highest, s.dataAddress);
    const uint64_t base = vm != nullptr && !vm->states.empty() ? vm->states[0].dataAddress : firstDataAddress;
    // Code and buffers go above the blocks and stay below 16 MiB, so that
    // every case can run in 24-bit mode.
    const uint64_t textAddress = (highest + 0x200000) & ~uint64_t{0xFFFFF};
    const uint64_t dataAddress = textAddress + 0x100000;
    if (dataAddress + 0x100000 > 0x1000000) {
        run.diagnostics = "the blocks lie too high for a 24-bit layout";
        return run;
    }
    TempDir dir;
    const std::string source = gnuSource(cases, vm, firstDataAddress);
    const auto input = dir.write("ref.s", source);
    const auto object = dir.path() / "ref.o";
    const auto program = dir.path() / "ref";
    const RunResult as =
        runProgram(findInPath("s390x-linux-gnu-as"), {"-march=z13", "-o", object.string(), input.string()});
    if (as.status != 0) {
        run.diagnostics = "s390x-linux-gnu-as failed:\n" + as.err + "source:\n" + source;
        return run;
    }
    const RunResult ld = runProgram(findInPath("s390x-linux-gnu-ld"),
                                    {"--no-warn-rwx-segments", "-o", program.string(), object.string(),
                                     "--section-start=.blk=0x" + hex(base, 8), "-Ttext=0x" + hex(textAddress, 8),
                                     "-Tdata=0x" + hex(dataAddress, 8)});
    if (ld.status != 0) {
        run.diagnostics = "s390x-linux-gnu-ld failed:\n" + ld.err;
        return run;
    }
    RunOptions options;
    options.timeoutSeconds = 60;
    const RunResult q = runProgram(findInPath("qemu-s390x"), {program.string()}, options);
    if (q.status != 0) {
        run.diagnostics = "qemu-s390x ended with status " + std::to_string(q.status) + " (signal " +
                          std::to_string(q.signal) + (q.timedOut ? ", timed out" : "") + "):\n" + q.err + "source:\n" +
                          source;
        return run;
    }
    run.ok = parseStates(cases, q.out, run);
    return run;
}

BatchRun S390xReference::runOurs(const std::vector<RefCase>& cases) const {
    BatchRun run;
    size_t total = 0;
    recordOffsets(cases, total);
    if (total > kMaxBuffer) {
        run.diagnostics = "batch too large for one capture buffer: split it";
        return run;
    }
    TempDir dir;
    const std::string source = oursSource(cases, kProgramName);
    const std::string name = kProgramName;
    dir.write(name + ".asmi", source);
    const RunResult as = runTavixa({"-i", name + ".asmi", "-o", name + ".asmo"}, dir.path());
    if (as.status != 0 || !dir.exists(name + ".asmo")) {
        run.diagnostics = "tavixa failed:\n" + as.out + as.err + "source:\n" + source;
        return run;
    }
    const std::string outFile = (dir.path() / "vm.out").string();
    const std::string stateFile = (dir.path() / "state.bin").string();
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        run.diagnostics = "fork failed";
        return run;
    }
    if (pid == 0) {
        const int fd = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        alarm(60);
        setenv("STEPLIB", dir.path().c_str(), 1);
        std::vector<char> buffer(total, 0);
        tavix_param param{static_cast<int64_t>(total), 0, buffer.data(), nullptr};
        entry_(kProgramName, &param, 1);
        FILE* state = std::fopen(stateFile.c_str(), "wb");
        if (state == nullptr || std::fwrite(buffer.data(), 1, total, state) != total) _exit(3);
        std::fclose(state);
        std::fflush(nullptr);
        _exit(0);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const std::string output = readFile(outFile);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        run.diagnostics = "our machine " +
                          (WIFSIGNALED(status) ? "was killed by signal " + std::to_string(WTERMSIG(status))
                                               : "ended with status " + std::to_string(WEXITSTATUS(status))) +
                          ":\n" + output + "source:\n" + source;
        return run;
    }
    run.ok = parseStates(cases, readFile(stateFile), run);
    if (!run.ok) run.diagnostics += output;
    return run;
}

// The cases of a failed batch that fail alone, for the failure message.
template <typename Run> std::string failingCases(const std::vector<RefCase>& cases, Run run) {
    std::string names;
    for (const RefCase& c : cases)
        if (!run(c)) names += "  '" + c.name + "'\n";
    return names.empty() ? std::string("  none alone\n") : names;
}

void S390xReference::check(const std::vector<RefCase>& cases) const {
    const BatchRun ours = runOurs(cases);
    if (!ours.ok) {
        ADD_FAILURE() << "the batch did not run in our machine; failing cases:\n"
                      << failingCases(cases, [&](const RefCase& c) { return runOurs({c}).ok; }) << ours.diagnostics;
        return;
    }
    const BatchRun qemu = runQemu(cases, &ours);
    if (!qemu.ok) {
        ADD_FAILURE() << "the batch did not run under qemu; failing cases:\n"
                      << failingCases(cases,
                                      [&](const RefCase& c) {
                                          const BatchRun alone = runOurs({c});
                                          return alone.ok && runQemu({c}, &alone).ok;
                                      })
                      << qemu.diagnostics;
        return;
    }
    for (size_t i = 0; i < cases.size(); ++i)
        compareCase(cases[i], qemu.states[i], ours.states[i]);
}

void S390xReference::checkOurs(const std::vector<RefCase>& cases) const {
    const BatchRun ours = runOurs(cases);
    if (!ours.ok) {
        ADD_FAILURE() << "the batch did not run in our machine; failing cases:\n"
                      << failingCases(cases, [&](const RefCase& c) { return runOurs({c}).ok; }) << ours.diagnostics;
        return;
    }
    for (size_t i = 0; i < cases.size(); ++i)
        checkOursAlone(cases[i], ours.states[i]);
}

} // namespace tavix::test
