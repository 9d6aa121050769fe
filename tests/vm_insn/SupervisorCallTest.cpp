// The SVC instruction and the supervisor-call service: storage requests in
// their list, register and RU/RC forms, the trivial services, ABEND and the
// numbers that are not served. Programs are assembled by tavixa and run in our
// machine in a child process (every fatal path ends the process); results are
// stored by the program into its parameter buffer. No reference machine runs
// supervisor calls: expected values are worked out by hand from the heap's
// rules (the lowest free block of a class is handed out first).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/Marl.h"
#include "support/ChildProcess.h"
#include "support/TavixaRun.h"
#include "support/TempDir.h"
#include "vm/Runtime/SVCRuntime.h"
#include "vm/TavixVM.h"

using namespace tavix::vm;

namespace tavix::test {
namespace {

// The programs' fixed offsets and run's hex dump both depend on this size. Each offset a program
// stores to must lie below it; the highest one the tests name is 0x7F0. The dump in the child's
// output is two hex digits a byte, so 4096 characters.
constexpr size_t kParamSize = 0x800;

// Gives the assembler's hexadecimal literal, with eight digits whatever the value: 100 becomes
// X'00000064'. The text takes 12 bytes with its terminator, so the array of 16 is enough.
std::string hex32(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "X'%08X'", v);
    return text;
}

// Copies the operands and replaces each 0x number by its decimal value, so that "1,0x210(0,12)"
// becomes "1,528(0,12)". A number ends at the first character that is no hex digit, here the
// parenthesis. At least one digit must follow the 0x, because std::stoul throws on empty text.
// Literals such as X'80' hold no "0x" and pass through unchanged.
std::string decimalOffsets(const std::string& operands) {
    std::string out;
    size_t at = 0;
    while (at < operands.size()) {
        const size_t hex = operands.find("0x", at);
        if (hex == std::string::npos) break;
        size_t end = hex + 2;
        while (end < operands.size() && std::isxdigit(static_cast<unsigned char>(operands[end]))) ++end;
        out += operands.substr(at, hex - at) + std::to_string(std::stoul(operands.substr(hex + 2, end - hex - 2), nullptr, 16));
        at = end;
    }
    return out + operands.substr(at);
}

// An .asmi program that holds its parameter buffer's address in register 12
// and returns 0.
class Source {
public:
    // The name labels the CSECT and is also the one run passes to the entry call, so the two
    // agree. LLGT takes the first word of the list at register 1 and clears everything above its
    // low 31 bits, which leaves a clean 64-bit base address. Every buffer access of the helpers
    // goes through register 12, so no program may change it.
    explicit Source(std::string name) : name_(std::move(name)) {
        op(name_, "CSECT", "");
        op(name_, "AMODE", "31");
        op("", "LLGT", "12,0(0,1)");
    }
    // Operands may write offsets as 0x..; they reach tavixa in decimal.
    Source& op(const std::string& label, const std::string& op, const std::string& operands) {
        std::string line = label;
        // The label field is 12 columns wide, or one more than a longer label, so that a blank is
        // left before the operation. The operation field below is padded to 10 in the same way.
        line.resize(std::max<size_t>(12, label.size() + 1), ' ');
        std::string opField = op;
        opField.resize(std::max<size_t>(10, op.size() + 1), ' ');
        text_ += line + opField + decimalOffsets(operands) + "\n";
        return *this;
    }
    // The parameter op hides the member functions of that name, hence the call through this.
    Source& op(const std::string& op, const std::string& operands) { return this->op("", op, operands); }
    // All sixteen registers, eight bytes each, at `offset` of the buffer.
    Source& snapshot(int offset) {
        // Sixteen registers of eight bytes fill 0x80 bytes, so snapshots at 0x000 and 0x080 lie
        // next to each other without overlap. STG changes no register, so a snapshot can stand
        // directly before and after an SVC.
        for (int n = 0; n < 16; ++n) op("STG", std::to_string(n) + "," + std::to_string(offset + 8 * n) + "(0,12)");
        return *this;
    }
    // Distinct 64-bit values in every register but 12.
    Source& fillRegisters() {
        for (int n = 0; n < 16; ++n) {
            // Register 12 is the base of the stores that follow and must keep the buffer's
            // address.
            if (n == 12) continue;
            // IIHF sets the high half and IILF the low half, so register 3 becomes
            // X'A5A5A5A503030303'. With a nonzero high half, a service that clears or overwrites
            // the upper 32 bits shows up in the comparison.
            op("IIHF", std::to_string(n) + ",X'A5A5A5A5'");
            op("IILF", std::to_string(n) + "," + hex32(0x01010101u * static_cast<uint32_t>(n)));
        }
        return *this;
    }
    // A word at `offset` of the buffer (register 2 is used).
    Source& word(int offset, uint32_t value) {
        // IILF replaces only the low half of register 2. ST stores just that half, so whatever the
        // high half held does not matter.
        op("IILF", "2," + hex32(value));
        return op("ST", "2," + std::to_string(offset) + "(0,12)");
    }
    // The address of `target` in the buffer, as a word at `offset`.
    Source& addressOf(int offset, int target) {
        // The displacement of LA is 12 bits, so a target must lie below 4096; the whole buffer is
        // within reach.
        op("LA", "2," + std::to_string(target) + "(0,12)");
        return op("ST", "2," + std::to_string(offset) + "(0,12)");
    }
    // Stores all 64 bits, so the checks also see what a service left in the high half. A 32-bit
    // value is found four bytes further on, at offset + 4.
    Source& store(int reg, int offset) { return op("STG", std::to_string(reg) + "," + std::to_string(offset) + "(0,12)"); }
    // LGHI takes a signed 16-bit value and extends it over all 64 bits, so small values also clear
    // the high half. Values outside -32768 to 32767 need IILF, as hex32 users do.
    Source& set(int reg, int value) { return op("LGHI", std::to_string(reg) + "," + std::to_string(value)); }
    Source& svc(int number) { return op("SVC", std::to_string(number)); }
    std::string text() const {
        // The closing instructions go into a copy. Calling text() again, as run does for its
        // failure message, therefore gives the same program and not one with two endings.
        Source end = *this;
        // Register 14 is loaded here and not expected to survive from entry, because fillRegisters
        // overwrites it. Register 15 is cleared last of all uses by the tests, so the values they
        // left there do not become the return code.
        end.op("LGHI", "15,0").op("LGHI", "14,8192").op("BCR", "15,14").op("END", "");
        return end.text_;
    }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    std::string text_;
};

struct Outcome {
    // Stays -1 when the program did not assemble, so a check for status 0 or 255 fails instead of
    // passing on a run that never took place.
    int status = -1;
    std::string output;
    std::vector<uint8_t> param; // empty when the run did not return

    // Builds the value from the most significant byte down, the order in which STG writes it. The
    // access is checked: an offset too near the end, or an empty param, throws, which is why the
    // tests assert that param is filled first.
    uint64_t u64(size_t offset) const {
        uint64_t v = 0;
        for (size_t i = 0; i < 8; ++i) v = (v << 8) | param.at(offset + i);
        return v;
    }
    // Reads eight bytes and keeps the first four, so the word at 0x310 comes from 0x310 to 0x317
    // with the last four dropped. The offset must therefore leave eight bytes in the buffer, not
    // four.
    uint32_t u32(size_t offset) const { return static_cast<uint32_t>(u64(offset) >> 32); }
    // The "TAVIX:" lines of the output, in order.
    std::vector<std::string> machineLines() const {
        std::vector<std::string> lines;
        size_t at = 0;
        while (at < output.size()) {
            const size_t end = output.find('\n', at);
            // Without a final newline the rest of the output counts as the last line, so a message
            // cut off by the end of the process is still collected.
            const std::string line = output.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (line.rfind("TAVIX:", 0) == 0) lines.push_back(line);
            if (end == std::string::npos) break;
            at = end + 1;
        }
        return lines;
    }
};

// Runs as an exit handler in the child, so the code is also printed when a fatal path ends the
// process through exit and the entry call never returns. Nothing is printed unless the query
// returns 0. A user code of 1912 appears as EXTRC=U1912.
void printExternalRc() {
    char kind = 0;
    int code = 0;
    if (marl_get_external_rc(&kind, &code) == 0) std::printf("EXTRC=%c%d\n", kind, code);
}

// Assembles the program and runs it in a child with a zeroed buffer of
// kParamSize bytes; `env` is set (or unset) in the child first.
Outcome run(const Source& source, const std::map<std::string, std::optional<std::string>>& env = {}) {
    Outcome outcome;
    // The directory holds the assembled module and must outlive the child, whose STEPLIB points to
    // it; it is therefore declared before both steps.
    TempDir dir;
    const RunResult as = assemble(dir, source.name(), source.text()).run;
    // A program that does not assemble is reported with its source, and the outcome is returned
    // with its defaults, without starting a child.
    if (as.status != 0) {
        ADD_FAILURE() << "tavixa failed:\n" << as.out << as.err << source.text();
        return outcome;
    }
    const ChildResult child = runInChild(
        [&] {
            // The settings are made inside the child, so one case's job names cannot leak into the
            // next. The caller's entries are applied after these defaults and can replace them.
            setenv("STEPLIB", dir.path().c_str(), 1);
            unsetenv("TAVIX_HOME");
            unsetenv("TAVIX_LOG");
            for (const auto& [name, value] : env) {
                // An entry without a value removes the variable. That differs from setting it to
                // empty text, and it hides a value inherited from the shell that runs the tests.
                if (value)
                    setenv(name.c_str(), value->c_str(), 1);
                else
                    unsetenv(name.c_str());
            }
            std::atexit(printExternalRc);
            std::vector<char> buffer(kParamSize, 0);
            tavix_param param{static_cast<int64_t>(buffer.size()), 0, buffer.data(), nullptr};
            const int rc = TAVIX_VM_ENTRY(source.name().c_str(), &param, 1);
            std::printf("RC=%d\nP0=", rc);
            // Without the cast a byte such as X'A5' could be sign-extended and printed as eight
            // digits, and every later byte would be read from the wrong position.
            for (char c : buffer) std::printf("%02X", static_cast<unsigned char>(c));
            std::printf("\n");
            std::fflush(stdout);
        },
        60);
    outcome.status = child.status;
    outcome.output = child.output;
    const size_t at = child.output.find("P0=");
    // The dump is taken only when it is complete: 3 characters for the marker and 4096 digits. A
    // shorter one leaves param empty, which the tests report before they read a value.
    if (at != std::string::npos && child.output.size() >= at + 3 + 2 * kParamSize) {
        // Byte i stands at two digits from at + 3 + 2 * i, so byte 0x10 begins 35 characters after
        // the start of the marker.
        for (size_t i = 0; i < kParamSize; ++i)
            outcome.param.push_back(static_cast<uint8_t>(std::stoul(child.output.substr(at + 3 + 2 * i, 2), nullptr, 16)));
    }
    return outcome;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The entry call returned (the child printed its return code).
bool ranToTheEnd(const std::string& output) { return output.rfind("RC=", 0) == 0 || contains(output, "\nRC="); }

// The first address that does not fit in 24 bits. An area below it counts as a 24-bit one, and the
// 31-bit area of SVC 120 must lie at or above it.
constexpr uint64_t k16M = 0x1000000;

// ---- SVC 1, 24, 10

TEST(SupervisorCallTest, WaitDevtypeAndRegisterFormGetmainFreemain) {
    Source s("SVCREG");
    // SVC 1 changes nothing; SVC 24 only register 15.
    s.fillRegisters().snapshot(0x000).svc(1).snapshot(0x080);
    // Register 15 is set to 77 first, so that the 0 left by SVC 24 is a visible change.
    s.set(15, 77).snapshot(0x100).svc(24).snapshot(0x180);
    // SVC 10: allocate 100 bytes; free them with the sign bit of register 1
    // set; allocate again (the freed block comes back); any other address
    // allocates; length 0 fails.
    s.set(0, 100).set(1, 0).svc(10).store(1, 0x200).store(15, 0x208);
    // Sets the sign bit by way of storage: the address is below 16M, so its top byte is zero and
    // MVI loses nothing by writing X'80' there. L reloads only the low half of register 1 and
    // leaves the high half zero.
    s.op("ST", "1,0x210(0,12)").op("MVI", "0x210(12),X'80'").op("L", "1,0x210(0,12)");
    // 99 is a value the service does not return, so the 0 found later was written by the call and
    // not left from the one before. The other calls preset register 15 to 99 for the same reason.
    s.set(0, 100).set(15, 99).svc(10).store(1, 0x218).store(15, 0x220);
    s.set(0, 100).set(1, 0).svc(10).store(1, 0x228).store(15, 0x230);
    // Register 1 points into the parameter buffer, which did not come from the heap. The sign bit
    // is clear, so the call must allocate and replace the address.
    s.set(0, 100).op("LA", "1,0x700(0,12)").svc(10).store(1, 0x238).store(15, 0x240);
    s.set(0, 0).set(1, 0).set(15, 99).svc(10).store(1, 0x248).store(15, 0x250);
    // Register 0 above 24 bits: only the low 24 bits are the length.
    s.op("IILF", "0,X'7F000010'").set(1, 0).svc(10).store(1, 0x258).store(15, 0x260);
    // Register 1 still holds the area from the call above, while register 0 is loaded again.
    // X'7F000010' has the low 24 bits X'000010', a length of 16.
    s.op("IILF", "0,X'7F000010'").svc(10).store(15, 0x268);
    const Outcome o = run(s);
    ASSERT_EQ(o.status, 0) << o.output;
    ASSERT_FALSE(o.param.empty()) << o.output;
    for (int n = 0; n < 16; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(o.u64(0x080 + 8 * n), o.u64(0x000 + 8 * n)) << "SVC 1";
        // Register 15 is the one exception: its slot at 0x1F8 must hold 0, while the other fifteen
        // must equal the snapshot taken before the call.
        EXPECT_EQ(o.u64(0x180 + 8 * n), n == 15 ? 0 : o.u64(0x100 + 8 * n)) << "SVC 24";
    }
    // Slot 12 of the first snapshot is the buffer's own address, needed to work out what 0x700 in
    // the buffer was at run time.
    const uint64_t buffer = o.u64(0x000 + 8 * 12);
    const uint64_t first = o.u64(0x200);
    EXPECT_NE(first, 0u);
    EXPECT_LT(first, k16M);
    EXPECT_EQ(o.u64(0x208), 0u);
    EXPECT_EQ(o.u64(0x218), first | 0x80000000u) << "FREEMAIN leaves register 1";
    EXPECT_EQ(o.u64(0x220), 0u) << "FREEMAIN with the sign bit set";
    EXPECT_EQ(o.u64(0x228), first) << "the freed block is handed out again";
    EXPECT_EQ(o.u64(0x230), 0u);
    const uint64_t other = o.u64(0x238);
    EXPECT_NE(other, buffer + 0x700) << "an address that is no GETMAIN area allocates";
    EXPECT_NE(other, first);
    EXPECT_LT(other, k16M);
    EXPECT_EQ(o.u64(0x240), 0u);
    EXPECT_EQ(o.u64(0x248), 0u) << "a failed GETMAIN leaves register 1";
    EXPECT_EQ(o.u64(0x250), 4u);
    EXPECT_NE(o.u64(0x258), 0u);
    EXPECT_EQ(o.u64(0x260), 0u);
    EXPECT_EQ(o.u64(0x268), 0u) << "a 24-bit length of 16 frees the area";
    const std::vector<std::string> expected = {"TAVIX: SIZE 0 MEMORY ALLOCATION REQUESTED, IGNORING",
                                               "TAVIX: GETMAIN FAILED"};
    // The full list is compared, so a message from one of the calls that should succeed fails the
    // test too.
    EXPECT_EQ(o.machineLines(), expected) << o.output;
}

// ---- SVC 4 and 5

// A list-form GETMAIN at `list` of the buffer: length words at `lengths`,
// address words at `addresses`.
void listForm(Source& s, int list, int lengths, int addresses, const std::vector<uint32_t>& words) {
    // The end bit is the caller's task: the last length must carry X'80000000' on top of its
    // value, so 48 bytes as the last element is X'80000030'.
    for (size_t i = 0; i < words.size(); ++i) s.word(lengths + 4 * static_cast<int>(i), words[i]);
    // The parameter list is two address words and a form byte at offset 8, where X'80' selects the
    // list form. The single form leaves that byte zero, and the variable form uses X'40'.
    s.addressOf(list, lengths).addressOf(list + 4, addresses).op("MVI", std::to_string(list + 8) + "(12),X'80'");
    s.op("LA", "1," + std::to_string(list) + "(0,12)").set(15, 99).svc(4);
}

TEST(SupervisorCallTest, GetmainListFormsAndFreemain) {
    Source s("SVCLIST");
    // Single form: 64 bytes, address into the word at 0x310.
    s.word(0x300, 64).addressOf(0x304, 0x310).op("LA", "1,0x300(0,12)").set(15, 99).svc(4).store(15, 0x318);
    // Single form of length 0 fails; the target word stays 0.
    s.word(0x320, 0).addressOf(0x324, 0x330).op("LA", "1,0x320(0,12)").set(15, 99).svc(4).store(15, 0x338);
    // Variable form: (16, 200) gives 200 bytes, address in register 1.
    s.addressOf(0x340, 0x350).op("MVI", "0x348(12),X'40'").word(0x350, 16).word(0x354, 200);
    // The whole of register 1 goes to 0x358, so the 32-bit address lies in the word at 0x35C. The
    // FREEMAIN further down names that word as its address word.
    s.op("LA", "1,0x340(0,12)").set(15, 99).svc(4).store(1, 0x358).store(15, 0x360);
    // List form: 22 elements, the last with the end bit.
    std::vector<uint32_t> lengths;
    // The lengths run from 16 to 352 in steps of 16. The 22 words take 0x58 bytes, so lengths from
    // 0x400 end before the addresses at 0x460, and those end before the next list at 0x4C0.
    for (uint32_t i = 0; i < 22; ++i) lengths.push_back(16 * (i + 1));
    lengths.back() |= 0x80000000u;
    listForm(s, 0x380, 0x400, 0x460, lengths);
    s.store(15, 0x390);
    // A failing element, then two that succeed: register 15 reports the last.
    listForm(s, 0x3A0, 0x4C0, 0x4D0, {0, 32, 0x80000030u});
    s.store(15, 0x3B0);
    // The last element fails.
    listForm(s, 0x3C0, 0x4E0, 0x4F0, {32, 0x80000000u});
    s.store(15, 0x3D0);
    // FREEMAIN (SVC 5): the single-form area, then the same again, then the
    // variable-form area, then an area that no GETMAIN gave.
    s.word(0x500, 64).addressOf(0x504, 0x310).op("LA", "1,0x500(0,12)").set(15, 99).svc(5).store(15, 0x510);
    // The parameter list is still in place and the word at 0x310 still holds the address, so only
    // registers 1 and 15 need setting for the second attempt.
    s.op("LA", "1,0x500(0,12)").set(15, 99).svc(5).store(15, 0x518);
    s.word(0x520, 200).addressOf(0x524, 0x35C).op("LA", "1,0x520(0,12)").set(15, 99).svc(5).store(15, 0x530);
    // The word at 0x540 gets the address of 0x7F0 in the buffer and then serves as the address
    // word of the list at 0x548.
    s.addressOf(0x540, 0x7F0).word(0x548, 16).addressOf(0x54C, 0x540);
    s.op("LA", "1,0x548(0,12)").set(15, 99).svc(5).store(15, 0x550);
    // The single-form area comes back for the next 64-byte request.
    s.word(0x560, 64).addressOf(0x564, 0x570).op("LA", "1,0x560(0,12)").svc(4).store(15, 0x578);
    const Outcome o = run(s);
    ASSERT_EQ(o.status, 0) << o.output;
    ASSERT_FALSE(o.param.empty()) << o.output;

    const uint32_t single = o.u32(0x310);
    EXPECT_NE(single, 0u);
    EXPECT_LT(single, k16M);
    EXPECT_EQ(o.u64(0x318), 0u);
    EXPECT_EQ(o.u32(0x330), 0u);
    EXPECT_EQ(o.u64(0x338), 4u);
    const uint64_t variable = o.u64(0x358);
    EXPECT_NE(variable, 0u);
    EXPECT_LT(variable, k16M);
    EXPECT_EQ(o.u64(0x360), 0u);

    std::vector<uint32_t> areas;
    for (int i = 0; i < 22; ++i) {
        const uint32_t a = o.u32(0x460 + 4 * i);
        EXPECT_NE(a, 0u) << "element " << i;
        EXPECT_LT(a, k16M) << "element " << i;
        // Each address is compared with all earlier ones, so an area handed out twice within the
        // list is found.
        for (uint32_t b : areas) EXPECT_NE(a, b) << "element " << i;
        areas.push_back(a);
    }
    EXPECT_EQ(o.u64(0x390), 0u);
    EXPECT_EQ(o.u32(0x4D0), 0u) << "the failed element leaves its word";
    EXPECT_NE(o.u32(0x4D4), 0u);
    EXPECT_NE(o.u32(0x4D8), 0u);
    EXPECT_EQ(o.u64(0x3B0), 0u) << "an early failure, the last element served";
    EXPECT_NE(o.u32(0x4F0), 0u);
    EXPECT_EQ(o.u64(0x3D0), 4u) << "the last element failed";

    EXPECT_EQ(o.u64(0x510), 0u) << "FREEMAIN of a GETMAIN area";
    EXPECT_EQ(o.u64(0x518), 4u) << "FREEMAIN of the same area again";
    EXPECT_EQ(o.u64(0x530), 0u) << "FREEMAIN of the variable-form area";
    EXPECT_EQ(o.u64(0x550), 4u) << "FREEMAIN of an area no GETMAIN gave";
    EXPECT_EQ(o.u32(0x570), single) << "the freed block is handed out again";
    EXPECT_EQ(o.u64(0x578), 0u);

    const std::string size0 = "TAVIX: SIZE 0 MEMORY ALLOCATION REQUESTED, IGNORING";
    // Three requests of length 0 give a pair of lines each: the single form, the first element of
    // the second list and the last element of the third. The two FREEMAIN lines belong to the
    // repeated release and to the buffer address.
    const std::vector<std::string> expected = {size0,
                                               "TAVIX: GETMAIN FAILED",
                                               size0,
                                               "TAVIX: GETMAIN FAILED",
                                               size0,
                                               "TAVIX: GETMAIN FAILED",
                                               "TAVIX: FREEMAIN FAILED",
                                               "TAVIX: FREEMAIN FAILED"};
    EXPECT_EQ(o.machineLines(), expected) << o.output;
}

// ---- SVC 120

TEST(SupervisorCallTest, GetmainFreemainRuAndRcForms) {
    Source s("SVCRURC");
    // Address 0 allocates even with X'01' set; X'30' gives a 31-bit area,
    // X'10' and X'20' 24-bit ones.
    s.set(1, 0).set(0, 256).set(15, 0x01).svc(120).store(1, 0x200).store(15, 0x208);
    // In register 15, X'01' asks for a release and X'02' makes the request unconditional; X'30'
    // holds the mode bits. Register 1 is cleared before each of these calls because the previous
    // one left an address there.
    s.set(1, 0).set(0, 256).set(15, 0x30).svc(120).store(1, 0x210).store(15, 0x218);
    s.set(1, 0).set(0, 256).set(15, 0x10).svc(120).store(1, 0x220);
    s.set(1, 0).set(0, 256).set(15, 0x20).svc(120).store(1, 0x228);
    // A nonzero address with X'01' clear changes nothing.
    s.fillRegisters().op("LG", "1,0x200(0,12)").set(15, 0x32).snapshot(0x000).svc(120).snapshot(0x080);
    // FREEMAIN of the first area; again; of the 31-bit one (mode bits with X'01').
    s.op("LG", "1,0x200(0,12)").set(0, 256).set(15, 0x01).svc(120).store(15, 0x230);
    // The address is loaded again from the buffer, so the second release does not depend on what
    // the first left in register 1.
    s.op("LG", "1,0x200(0,12)").set(0, 256).set(15, 0x01).svc(120).store(15, 0x238);
    s.op("LG", "1,0x210(0,12)").set(0, 256).set(15, 0x31).svc(120).store(15, 0x240);
    // Conditional GETMAIN of 0 bytes fails.
    s.set(1, 0).set(0, 0).set(15, 0).svc(120).store(1, 0x248).store(15, 0x250);
    // Unconditional requests that succeed.
    s.set(1, 0).set(0, 64).set(15, 0x02).svc(120).store(1, 0x258).store(15, 0x260);
    // X'03' is release and unconditional together. Since a failure would abend here, returning at
    // all already shows that the area was accepted.
    s.op("LG", "1,0x258(0,12)").set(0, 64).set(15, 0x03).svc(120).store(15, 0x268);
    const Outcome o = run(s);
    ASSERT_EQ(o.status, 0) << o.output;
    ASSERT_FALSE(o.param.empty()) << o.output;

    const uint64_t first = o.u64(0x200);
    EXPECT_NE(first, 0u);
    EXPECT_LT(first, k16M);
    EXPECT_EQ(o.u64(0x208), 0u);
    EXPECT_GE(o.u64(0x210), k16M) << "X'30' gives a 31-bit area";
    EXPECT_EQ(o.u64(0x218), 0u);
    EXPECT_NE(o.u64(0x220), 0u);
    EXPECT_LT(o.u64(0x220), k16M);
    EXPECT_NE(o.u64(0x228), 0u);
    EXPECT_LT(o.u64(0x228), k16M);
    // Register 15 is included: it must still hold X'32', which shows that this combination does
    // not even set a return code.
    for (int n = 0; n < 16; ++n) EXPECT_EQ(o.u64(0x080 + 8 * n), o.u64(0x000 + 8 * n)) << "register " << n;
    EXPECT_EQ(o.u64(0x230), 0u);
    EXPECT_EQ(o.u64(0x238), 4u);
    EXPECT_EQ(o.u64(0x240), 0u);
    EXPECT_EQ(o.u64(0x248), 0u);
    EXPECT_EQ(o.u64(0x250), 4u);
    EXPECT_NE(o.u64(0x258), 0u);
    EXPECT_EQ(o.u64(0x260), 0u);
    EXPECT_EQ(o.u64(0x268), 0u);
    const std::vector<std::string> expected = {"TAVIX: FREEMAIN FAILED",
                                               "TAVIX: SIZE 0 MEMORY ALLOCATION REQUESTED, IGNORING",
                                               "TAVIX: GETMAIN FAILED"};
    EXPECT_EQ(o.machineLines(), expected) << o.output;
}

// ---- Fatal paths

struct FatalCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> code; // op, operands
    int status;
    std::vector<std::string> lines; // each must appear, in this order
};

// Removes the three job variables, so the console line does not pick up names from the environment
// the tests run in.
std::map<std::string, std::optional<std::string>> noJob() {
    return {{"JOBID", std::nullopt}, {"JOBNAME", std::nullopt}, {"STEPNAME", std::nullopt}};
}

void checkFatal(const FatalCase& c, int index) {
    SCOPED_TRACE(c.what);
    Source s("SVCF" + std::to_string(index));
    for (const auto& [op, operands] : c.code) s.op(op, operands);
    s.op("MVI", "0(12),X'01'"); // not reached
    const Outcome o = run(s);
    EXPECT_EQ(o.status, c.status) << o.output;
    EXPECT_FALSE(ranToTheEnd(o.output)) << o.output;
    // The search for each message starts behind the previous match, which enforces their order. A
    // missing message leaves the position where it was, so the ones after it are still checked.
    size_t at = 0;
    for (const std::string& line : c.lines) {
        const size_t found = o.output.find(line, at);
        EXPECT_NE(found, std::string::npos) << "missing, or out of order: " << line << "\n" << o.output;
        if (found != std::string::npos) at = found + line.size();
    }
}

// "hh.mm.ss " then the rest of the console line.
void expectAbendLine(const std::string& output, const std::string& rest) {
    // The newline is part of the search, so the text must end the line: "ABEND=U100" does not
    // match a line that ends in U1000.
    const size_t at = output.find(rest + "\n");
    ASSERT_NE(at, std::string::npos) << output;
    // The clock takes the nine characters before the match; without them the substr below would
    // start before the output.
    ASSERT_GE(at, 9u) << output;
    const std::string clock = output.substr(at - 9, 9);
    EXPECT_TRUE(clock[2] == '.' && clock[5] == '.' && clock[8] == ' ' && isdigit(clock[0]) && isdigit(clock[7]))
        << clock;
    // The clock must open its line, so anything printed in front of it fails the check.
    EXPECT_TRUE(at == 9 || output[at - 10] == '\n') << output;
}

TEST(SupervisorCallTest, NumbersNotServedAndUnsupportedForms) {
    const std::vector<std::pair<std::string, std::string>> r1List = {{"LA", "1,0x100(0,12)"}};
    const FatalCase cases[] = {
        {"SVC 3", {{"SVC", "3"}}, 255, {"[ASSERT] TAVIXE3003: SVC NOT SUPPORTED. SVC = 3\n", "EXECUTED INSTRUCTION COUNT = ["}},
        {"SVC 200", {{"SVC", "200"}}, 255, {"[ASSERT] TAVIXE3003: SVC NOT SUPPORTED. SVC = 200\n"}},
        {"SVC 0", {{"SVC", "0"}}, 255, {"[ASSERT] TAVIXE3003: SVC NOT SUPPORTED. SVC = 0\n"}},
        {"SVC 255", {{"SVC", "255"}}, 255, {"[ASSERT] TAVIXE3003: SVC NOT SUPPORTED. SVC = 255\n"}},
        {"SVC 31 (FEOV)", {{"SVC", "31"}}, 255, {"EXECUTED INSTRUCTION COUNT = [", "]\nFEOV (SVC 31) not supported in TAVIX\n"}},
        {"SVC 5, variable form",
         {{"MVI", "0x108(12),X'C0'"}, {"LA", "1,0x100(0,12)"}, {"SVC", "5"}},
         255,
         {"]\nSVC 5 with variable length not supported\n"}},
        {"SVC 5, list form",
         {{"MVI", "0x108(12),X'80'"}, {"LA", "1,0x100(0,12)"}, {"SVC", "5"}},
         255,
         {"]\nSVC 5 with list not supported\n"}},
    };
    int index = 0;
    for (const FatalCase& c : cases) checkFatal(c, index++);
}

TEST(SupervisorCallTest, GetmainListWithoutEndBitStopsAfterTwentyTwoElements) {
    // Twenty-three elements of length 0, the last with the end bit: every
    // element served fails with its line, and only 22 are served.
    Source s("SVCLONG");
    // The end bit is on element 23, one past the limit, so the service must stop before it sees
    // the bit. A list of 22 with the bit on its last element is served in full by the list-form
    // test.
    std::vector<uint32_t> lengths(23, 0);
    lengths.back() = 0x80000000u;
    listForm(s, 0x100, 0x200, 0x300, lengths);
    s.op("MVI", "0(12),X'01'");
    const Outcome o = run(s);
    EXPECT_EQ(o.status, 255) << o.output;
    std::vector<std::string> expected;
    for (int i = 0; i < 22; ++i) {
        expected.push_back("TAVIX: SIZE 0 MEMORY ALLOCATION REQUESTED, IGNORING");
        expected.push_back("TAVIX: GETMAIN FAILED");
    }
    // 22 elements give 44 lines. A 23rd element served would add two, and a stop one element early
    // would lack two.
    EXPECT_EQ(o.machineLines(), expected) << o.output;
    EXPECT_TRUE(contains(o.output, "]\nlist too long in SVC 4\n")) << o.output;
    EXPECT_FALSE(ranToTheEnd(o.output)) << o.output;
}

TEST(SupervisorCallTest, AbendReportsItsCodeAndEndsTheProcess) {
    struct AbendCase {
        const char* what;
        std::vector<std::pair<std::string, std::string>> code;
        std::map<std::string, std::optional<std::string>> env;
        std::string rest; // console line after the clock
        std::string rc;
        int status;
    };
    std::map<std::string, std::optional<std::string>> job = {
        {"JOBID", "JOB00042"}, {"JOBNAME", "PAYROLL"}, {"STEPNAME", "STEP01"}};
    // With just the job name set, the line must leave out the missing parts without extra blanks:
    // "IEF450I PAYROLL - ABEND=U100".
    std::map<std::string, std::optional<std::string>> jobNameOnly = noJob();
    jobNameOnly["JOBNAME"] = "PAYROLL";
    // The process status keeps the low eight bits of the code: 1912 gives 120 and 4095 gives 255.
    // The code itself is the low 24 bits of register 1, so X'80000064' is 100 and X'7F000FFF' is
    // 4095. 256 has a low byte of 0 and must end with 255 instead.
    const AbendCase cases[] = {
        {"SVC 120 unconditional GETMAIN failure",
         {{"LGHI", "1,0"}, {"LGHI", "0,0"}, {"LGHI", "15,2"}, {"SVC", "120"}},
         noJob(),
         "IEF450I - ABEND=U1912",
         "EXTRC=U1912",
         1912 & 0xFF},
        {"SVC 120 unconditional FREEMAIN of an area no GETMAIN gave",
         {{"LA", "1,0x100(0,12)"}, {"LGHI", "0,16"}, {"LGHI", "15,3"}, {"SVC", "120"}},
         job,
         "JOB00042 IEF450I PAYROLL STEP01 - ABEND=U1912",
         "EXTRC=U1912",
         1912 & 0xFF},
        {"ABEND with register 1 = X'80000064'",
         {{"IILF", "1,X'80000064'"}, {"SVC", "13"}},
         jobNameOnly,
         "IEF450I PAYROLL - ABEND=U100",
         "EXTRC=U100",
         100},
        {"ABEND code above 24 bits",
         {{"IIHF", "1,X'FFFFFFFF'"}, {"IILF", "1,X'7F000FFF'"}, {"SVC", "13"}},
         noJob(),
         "IEF450I - ABEND=U4095",
         "EXTRC=U4095",
         4095 & 0xFF},
        {"ABEND whose code has a low byte of 0 does not end as success",
         {{"LGHI", "1,256"}, {"SVC", "13"}},
         noJob(),
         "IEF450I - ABEND=U256",
         "EXTRC=U256",
         255},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const AbendCase& c = cases[i];
        SCOPED_TRACE(c.what);
        Source s("SVCAB" + std::to_string(i));
        for (const auto& [op, operands] : c.code) s.op(op, operands);
        const Outcome o = run(s, c.env);
        EXPECT_EQ(o.status, c.status) << o.output;
        expectAbendLine(o.output, c.rest);
        // The status holds only eight bits, so the external code is what shows that the full
        // number arrived.
        EXPECT_TRUE(contains(o.output, c.rc + "\n")) << o.output;
        EXPECT_FALSE(ranToTheEnd(o.output)) << o.output;
        // An unconditional request that fails must go straight to the abend, without the line that
        // a conditional failure prints.
        EXPECT_FALSE(contains(o.output, "GETMAIN FAILED")) << o.output;
    }
}

TEST(SupervisorCallTest, AbendLineIsCutToFiveHundredElevenCharacters) {
    Source s("SVCABLNG");
    s.op("LGHI", "1,1912").op("SVC", "13");
    // 600 characters are over the limit on their own, so the cut must take place whatever the
    // clock and the other names add.
    const std::string longId(600, 'J');
    const Outcome o = run(s, {{"JOBID", longId}, {"JOBNAME", "LONGJOB"}, {"STEPNAME", "STEP"}});
    EXPECT_EQ(o.status, 1912 & 0xFF) << o.output;
    const size_t end = o.output.find("- ABEND=U1912\n");
    ASSERT_NE(end, std::string::npos) << o.output;
    const size_t start = o.output.rfind('\n', end);
    const size_t lineStart = start == std::string::npos ? 0 : start + 1;
    // The 13 characters of "- ABEND=U1912" are added to the position where they start, so the
    // measured line includes the clock and the code but not the newline.
    const std::string line = o.output.substr(lineStart, end + 13 - lineStart);
    EXPECT_EQ(line.size(), 511u) << line;
    // The job id starts directly behind the nine characters of the clock, so the shortening must
    // not take away its beginning.
    EXPECT_EQ(line.substr(9, 10), "JJJJJJJJJJ");
}

// ---- tokenize

TEST(SupervisorCallTest, TokenizeSplitsAtEveryDelimiterRun) {
    // The delimiters are a set of single characters: with ", " both the comma and the blank split,
    // in any mixture. Delimiters at the ends or in a row give no empty tokens, and an empty set
    // returns the text whole.
    struct Case {
        std::string text;
        std::string delimiters;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {"", ",", {}},
        {",,,", ",", {}},
        {"A", ",", {"A"}},
        {"SYSIN,SYSOUT", ",", {"SYSIN", "SYSOUT"}},
        {",SYSIN,,SYSOUT,", ",", {"SYSIN", "SYSOUT"}},
        {"A B,C  D", ", ", {"A", "B", "C", "D"}},
        {"ABC", "", {"ABC"}},
        {" X ", " ", {"X"}},
    };
    for (const Case& c : cases) {
        // The entry already present shows that tokenize appends to the vector and does not clear
        // it first.
        std::vector<std::string> tokens = {"kept"};
        tokenize(c.text, tokens, c.delimiters);
        std::vector<std::string> expected = {"kept"};
        expected.insert(expected.end(), c.tokens.begin(), c.tokens.end());
        EXPECT_EQ(tokens, expected) << "'" << c.text << "' split at '" << c.delimiters << "'";
    }
}

} // namespace
} // namespace tavix::test
