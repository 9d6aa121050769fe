// Storage-to-storage instructions against qemu-s390x: the SS moves, logical
// operations, compare and translations with overlapping operands, the long
// move and compare with padding and overlap, the string instructions and the
// checksum. Expected storage comes from a byte-by-byte model of the
// instruction definitions written here; registers and condition codes are
// worked out by hand. Where our machine deliberately differs, the case holds
// the architecture's value for qemu and ours as a named difference.
//
// Fatal paths, the storage limit and the 16 MiB long operands run in our
// machine alone, in child processes.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "InsnCases.h"
#include "support/PlacedRun.h"
#include "vm/DataArea.h"
#include "vm/Interpreter.h"
#include "vm/VM.h"

using namespace tavix::vm;

namespace tavix::test {
namespace {

// Marks the high word of registers whose bits 0-31 an instruction should ignore or keep, such as
// register 0 of the string instructions and the lengths of MVCL.
constexpr uint64_t kHigh = 0x1234567800000000ull;
// The strings from here on are the reasons given to differs(). In such a case the expect() before
// it holds the value for qemu, and differs() the value of our machine.
const std::string kTrtWhy = "TRT replaces all 64 bits of register 2 with the function byte";
const std::string kTrtAddressWhy = "TRT replaces all 64 bits of register 1 with the address";
const std::string kClclWhy = "CLCL replaces all 64 bits of its four registers (the pad byte becomes 0)";
const std::string kCpuLimitWhy = "our machine stops after 256 bytes (condition code 3) where qemu goes on";
const std::string kCksmWhy = "CKSM below 64-bit mode replaces all 64 bits of R2 with the masked address";

// Data bytes with varied nibbles.
std::vector<uint8_t> pattern(size_t n) {
    std::vector<uint8_t> d(n);
    // 37 is odd, so 256 consecutive bytes are all different and a byte taken from a wrong position
    // in that range shows up; after 256 bytes the sequence repeats. It begins X'5B', X'80', X'A5'.
    for (size_t i = 0; i < n; ++i)
        d[i] = static_cast<uint8_t>(i * 37 + 0x5B);
    return d;
}

// A case with its own data area.
RefCase withData(const CaseBuilder& c, std::vector<uint8_t> data) {
    // The builder turns into a finished case here, and that copy gets the data area. The vector is
    // taken by value, so a test can hand the same data to many cases.
    RefCase r = c;
    r.data = std::move(data);
    return r;
}

// Writes, for example, MVC 256(256,11),0(11). Both operands are offsets from register 11, the base
// of the data area, and the length is the true one, 1 to 256, not the length code one below it.
std::string ssText(const std::string& op, size_t d1, size_t n, size_t d2) {
    return op + " " + std::to_string(d1) + "(" + std::to_string(n) + ",11)," + std::to_string(d2) + "(11)";
}

// The SS members applied byte by byte, left to right; returns the condition
// code they set, or `cc` for the members that leave it.
int applySS(std::vector<uint8_t>& d, const std::string& op, size_t a1, size_t n, size_t a2, int cc) {
    // Collects over the whole field whether a result byte was nonzero, which is all that the
    // condition code of NC, OC and XC depends on.
    bool nonzero = false;
    for (size_t i = 0; i < n; ++i) {
        // Both bytes are read afresh on each pass, after the stores of the earlier passes. An
        // overlapping MVC from X to X+1 therefore spreads the first byte, as the instruction does.
        const uint8_t x = d[a1 + i];
        const uint8_t y = d[a2 + i];
        // An op that matches none of the lines below would store zeros, so a new member needs its
        // own line here.
        uint8_t r = 0;
        if (op == "MVC") r = y;
        if (op == "MVN") r = static_cast<uint8_t>((x & 0xF0) | (y & 0x0F));
        if (op == "MVZ") r = static_cast<uint8_t>((y & 0xF0) | (x & 0x0F));
        if (op == "NC") r = static_cast<uint8_t>(x & y);
        if (op == "OC") r = static_cast<uint8_t>(x | y);
        if (op == "XC") r = static_cast<uint8_t>(x ^ y);
        // The argument byte is the index into the table at a2, and the table is d itself; entries
        // that were already translated are read in their new form.
        if (op == "TR") r = d[a2 + x];
        // The result must be stored before the next byte is read. Gathering the results in a
        // second buffer would give wrong expectations for every overlapping row in which a stored
        // byte is read again.
        d[a1 + i] = r;
        nonzero = nonzero || r != 0;
    }
    if (op == "NC" || op == "OC" || op == "XC") return nonzero ? 1 : 0;
    return cc;
}

struct SsRow {
    const char* what;
    const char* op;
    // Offset of the first operand, length, offset of the second operand, all in bytes within the
    // case's data area.
    size_t d1, n, d2;
    int cc; // condition code before
};

// Runs the model on a copy of the data and expects the whole area afterwards, not just the target
// field, so a store outside the field fails the case too.
RefCase ssCase(const SsRow& row, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> after = data;
    const int cc = applySS(after, row.op, row.d1, row.n, row.d2, row.cc);
    return withData(CaseBuilder(row.what, {ssText(row.op, row.d1, row.n, row.d2)})
                        .cc(row.cc)
                        .expect(storage(0, after))
                        .expect(condition(cc)),
                    data);
}

TEST(StorageToStorageTest, MovesAndLogicalOperationsWithOverlap) {
    TAVIX_REQUIRE_REFERENCE();
    // The offsets choose the overlap. MVC 41,80,40 copies byte 40 into 41 to 120, which makes 81
    // equal bytes; MVC 3,30,0 repeats bytes 0 to 2; moves to the left read bytes not yet
    // overwritten. The starting condition codes vary, because the moves must keep them while NC,
    // OC and XC must replace them.
    const SsRow rows[] = {
        {"MVC of 256 bytes (length code 255)", "MVC", 256, 256, 0, 2},
        {"MVC one byte to the right propagates the first byte through 256 bytes", "MVC", 1, 256, 0, 1},
        {"MVC from X to X+1 over 80 bytes fills 81 bytes", "MVC", 41, 80, 40, 0},
        {"MVC three bytes to the right repeats a three-byte pattern", "MVC", 3, 30, 0, 3},
        {"MVC one byte to the left shifts the field", "MVC", 0, 100, 1, 0},
        {"MVC of a field onto itself", "MVC", 0, 256, 0, 2},
        {"MVC of one byte", "MVC", 300, 1, 7, 0},
        {"MVN takes the right halves of the second operand", "MVN", 0, 16, 100, 1},
        {"MVN of a field onto itself", "MVN", 20, 40, 20, 0},
        {"MVN one byte to the right", "MVN", 1, 16, 0, 2},
        {"MVZ takes the left halves of the second operand", "MVZ", 0, 16, 100, 3},
        {"MVZ of a field onto itself", "MVZ", 20, 40, 20, 0},
        {"MVZ one byte to the right", "MVZ", 1, 16, 0, 0},
        {"NC of different fields", "NC", 0, 32, 64, 0},
        {"NC one byte to the right", "NC", 1, 24, 0, 0},
        {"NC of a field with its complement gives zero, condition code 0", "NC", 400, 8, 408, 3},
        {"OC of a field with itself leaves it, condition code 1", "OC", 8, 8, 8, 0},
        {"OC one byte to the right", "OC", 1, 24, 0, 0},
        {"OC of 256 bytes", "OC", 0, 256, 256, 0},
        {"XC of a field with itself clears it, condition code 0", "XC", 0, 256, 0, 1},
        {"XC one byte to the right", "XC", 1, 16, 0, 0},
        {"XC one byte to the left", "XC", 0, 16, 1, 0},
        {"XC of equal fields but the last byte", "XC", 416, 8, 424, 0},
        {"XC of equal fields", "XC", 432, 8, 440, 3},
    };
    std::vector<uint8_t> data = pattern(512);
    // 400: a field and its complement; 416 and 424: equal but the last byte;
    // 432 and 440: equal.
    for (size_t i = 0; i < 8; ++i) {
        // The pairs of fields lie beyond the first 256 bytes and each is tied to the rows above by
        // its offset: NC of 400 and 408 gives only zeros, hence condition code 0.
        data[408 + i] = static_cast<uint8_t>(~data[400 + i]);
        data[424 + i] = data[416 + i];
        data[440 + i] = data[432 + i];
    }
    // Byte 431 is the last of the field at 424, so this has to follow the loop that copied it. XC
    // of 416 and 424 then gives seven zeros and X'01', condition code 1.
    data[431] ^= 0x01;
    std::vector<RefCase> cases;
    for (const SsRow& row : rows)
        cases.push_back(ssCase(row, data));
    // The same operands in 24- and 31-bit mode.
    for (const Amode mode : {Amode::A24, Amode::A31}) {
        // One copy goes through both steps in the order of the instructions. The code expected at
        // the end is that of XC, the last to set it, so the value returned for MVC is dropped.
        std::vector<uint8_t> after = data;
        applySS(after, "MVC", 1, 40, 0, 0);
        const int cc = applySS(after, "XC", 100, 20, 101, 0);
        const std::string what = mode == Amode::A24 ? "MVC and XC in 24-bit mode" : "MVC and XC in 31-bit mode";
        cases.push_back(withData(CaseBuilder(what, {ssText("MVC", 1, 40, 0), ssText("XC", 100, 20, 101)}, mode)
                                     .expect(storage(0, after))
                                     .expect(condition(cc)),
                                 data));
    }
    reference().check(cases);
}

struct ClcRow {
    const char* what;
    // Length of the comparison. The second operand starts at offset 256 whatever the length is.
    size_t n;
    int at;        // position of the differing byte, -1: none
    uint8_t first; // its value in the first operand
    uint8_t second;
    int cc;
};

TEST(StorageToStorageTest, CompareLogicalCharacters) {
    TAVIX_REQUIRE_REFERENCE();
    const ClcRow rows[] = {
        {"256 equal bytes", 256, -1, 0, 0, 0},
        {"first byte low", 256, 0, 0x10, 0x11, 1},
        {"first byte high", 16, 0, 0x81, 0x7F, 2},
        {"middle byte low", 256, 128, 0x40, 0xC0, 1},
        {"middle byte high", 200, 100, 0xC1, 0xC0, 2},
        {"last byte low", 256, 255, 0x00, 0xFF, 1},
        {"last byte high (unsigned)", 256, 255, 0xFF, 0x00, 2},
        {"one byte X'00' against X'FF'", 1, 0, 0x00, 0xFF, 1},
        {"one equal byte", 1, -1, 0, 0, 0},
    };
    std::vector<RefCase> cases;
    for (const ClcRow& row : rows) {
        std::vector<uint8_t> data = pattern(256);
        data.insert(data.end(), data.begin(), data.end());
        // A position of -1 changes nothing. Otherwise the same position in both operands gets the
        // two bytes of the row, and the comparison must stop there with an unsigned result: X'FF'
        // against X'00' is high, condition code 2.
        if (row.at >= 0) {
            data[static_cast<size_t>(row.at)] = row.first;
            data[256 + static_cast<size_t>(row.at)] = row.second;
        }
        // CLC sets 0, 1 or 2 and the rows expect one of these, so a starting code of 3 cannot pass
        // for a result. The storage is expected unchanged because a compare only reads.
        cases.push_back(withData(CaseBuilder(std::string("CLC: ") + row.what, {ssText("CLC", 0, row.n, 256)})
                                     .cc(row.cc == 3 ? 0 : 3)
                                     .expect(condition(row.cc))
                                     .expect(storage(0, data)),
                                 data));
    }
    cases.push_back(CaseBuilder("CLC of a field with itself", {ssText("CLC", 0, 64, 0)}).cc(1).expect(condition(0)));
    // Comparing a field with itself one byte further on gives 0 only if bytes 36 to 56 of the
    // shared data area are all the same.
    cases.push_back(CaseBuilder("CLC one byte apart", {ssText("CLC", 36, 20, 37)}).expect(condition(0)));
    reference().check(cases);
}

TEST(StorageToStorageTest, TranslateWithAFullTable) {
    TAVIX_REQUIRE_REFERENCE();
    // 0: a table (a permutation), 256: every byte value in a scrambled order.
    std::vector<uint8_t> data(512);
    // Both multipliers are odd, so each half holds every byte value once. The first argument byte
    // is 31 and the table entry for 31 is 31 * 11 + 5 = 346, which is 90 in one byte: the byte at
    // 256 becomes X'5A'.
    for (size_t i = 0; i < 256; ++i) {
        data[i] = static_cast<uint8_t>(i * 11 + 5);
        data[256 + i] = static_cast<uint8_t>(i * 97 + 31);
    }
    // Translating the table with itself depends on the order. Byte 2 holds 27 and becomes entry
    // 27, which is 46; byte 23 holds 2 and so becomes 46, not the 27 that entry 2 held at the
    // start. The last row covers the table entries 250 to 255 in the same way.
    const SsRow rows[] = {
        {"TR of all 256 byte values", "TR", 256, 256, 0, 2},
        {"TR of 17 bytes leaves the condition code", "TR", 300, 17, 0, 1},
        {"TR of the table itself reads entries already translated", "TR", 0, 64, 0, 0},
        {"TR of a field that overlaps the table's end", "TR", 250, 16, 0, 3},
    };
    std::vector<RefCase> cases;
    for (const SsRow& row : rows)
        cases.push_back(ssCase(row, data));
    reference().check(cases);
}

// TRT: 0 holds the function table (zero but for 'A' X'11', 'B' X'80' and
// X'FF' X'FE'), 256 the argument bytes.
std::vector<uint8_t> trtData(const std::string& argument) {
    // Zero entries let the scan go on, so 'c' in the arguments means no hit. The characters are
    // used as plain byte values for both the index and the argument. The area leaves room for an
    // argument of up to 256 bytes.
    std::vector<uint8_t> data(512, 0);
    data['A'] = 0x11;
    data['B'] = 0x80;
    data[0xFF] = 0xFE;
    for (size_t i = 0; i < argument.size(); ++i)
        data[256 + i] = static_cast<uint8_t>(argument[i]);
    return data;
}

TEST(StorageToStorageTest, TranslateAndTest) {
    TAVIX_REQUIRE_REFERENCE();
    // With one more character appended the argument has the full 256 bytes, and that character
    // alone decides between a hit at the last byte and no hit.
    const std::string ccc(255, 'c');
    // A hit puts the address of the argument byte in register 1 and the function byte in the low
    // byte of register 2. Condition code 1 means that bytes remain, 2 that the hit was the last
    // byte, 0 that there was none. In "ccccBcAc" the 'B' at position 4 wins over the later 'A':
    // address 256 + 4 and X'80'. Register 2 starts at 0 where its full value is checked, except in
    // the case about the bits already in it.
    const std::vector<RefCase> cases = {
        withData(CaseBuilder("TRT found in the middle", {ssText("TRT", 256, 8, 0)})
                     .reg(2, 0)
                     .expect(condition(1))
                     .expect(gpr(1, 256 + 4, Anchor::Data))
                     .expect(gpr(2, 0x80)),
                 trtData("ccccBcAc")),
        withData(CaseBuilder("TRT found at the last byte", {ssText("TRT", 256, 8, 0)})
                     .reg(2, 0)
                     .expect(condition(2))
                     .expect(gpr(1, 256 + 7, Anchor::Data))
                     .expect(gpr(2, 0x11)),
                 trtData("cccccccA")),
        withData(CaseBuilder("TRT found at the first byte", {ssText("TRT", 256, 8, 0)})
                     .reg(2, 0)
                     .expect(condition(1))
                     .expect(gpr(1, 256, Anchor::Data))
                     .expect(gpr(2, 0xFE)),
                 trtData("\xFF" "AAAAAAA")),
        withData(CaseBuilder("TRT of one byte found gives condition code 2", {ssText("TRT", 256, 1, 0)})
                     .reg(2, 0)
                     .expect(condition(2))
                     .expect(gpr(1, 256, Anchor::Data)),
                 trtData("B")),
        withData(CaseBuilder("TRT found at the 256th byte", {ssText("TRT", 256, 256, 0)})
                     .reg(2, 0)
                     .cc(1)
                     .expect(condition(2))
                     .expect(gpr(1, 256 + 255, Anchor::Data))
                     .expect(gpr(2, 0x80)),
                 trtData(ccc + "B")),
        withData(CaseBuilder("TRT not found leaves registers 1 and 2", {ssText("TRT", 256, 256, 0)})
                     .cc(3)
                     .expect(condition(0))
                     .expect(gpr(1, defaultRegister(1)))
                     .expect(gpr(2, defaultRegister(2))),
                 trtData(ccc + "c")),
        withData(CaseBuilder("TRT with bits in register 2", {ssText("TRT", 256, 8, 0)})
                     .reg(2, 0xFFFFFFFFFFFFFFFFull)
                     .expect(condition(1))
                     .expect(gpr(1, 256 + 2, Anchor::Data))
                     .expect(gpr(2, 0xFFFFFFFFFFFFFF11ull))
                     .differs(gpr(2, 0x11), kTrtWhy),
                 trtData("ccAB")),
        withData(CaseBuilder("TRT in 31-bit mode", {ssText("TRT", 256, 8, 0)}, Amode::A31)
                     .reg(2, 0)
                     .expect(condition(1))
                     .expect(gpr(1, (defaultRegister(1) & 0xFFFFFFFF00000000ull) + 256 + 3, Anchor::Data))
                     .differs(gpr(1, 256 + 3, Anchor::Data), kTrtAddressWhy)
                     .expect(gpr(2, 0x80)),
                 trtData("cccB")),
    };
    reference().check(cases);
}

// MVCL and CLCL: R2/R3 the first operand, R4/R5 the second.
CaseBuilder longCase(const std::string& what, const std::string& op, size_t off1, uint64_t len1, size_t off2,
                     uint64_t len2, Amode mode = Amode::A64) {
    // Sets the operand addresses with LA, as the place of the data area is not known when the case
    // is written. Registers 2 and 4 are cleared first because LA in 24- and 31-bit mode leaves the
    // high word alone. The lengths go in as whole registers: bits 40-63 are the length and, in
    // register 5, bits 32-39 the pad byte, so 0x40000004 means 4 bytes and pad X'40'.
    return CaseBuilder(what,
                       {"LA 2," + std::to_string(off1) + "(0,11)", "LA 4," + std::to_string(off2) + "(0,11)",
                        op + " 2,4"},
                       mode)
        .reg(2, 0)
        .reg(4, 0)
        .reg(3, len1)
        .reg(5, len2);
}

// Storage after MVCL as the architecture defines it (no destructive overlap).
std::vector<uint8_t> afterMvcl(std::vector<uint8_t> d, size_t a1, size_t len1, size_t a2, size_t len2, uint8_t pad) {
    // Moves in place from left to right, which matches MVCL because a destructive overlap moves
    // nothing at all. The lengths are plain counts without the pad byte: lengths 10 and 4 copy
    // four bytes and add six pads.
    for (size_t i = 0; i < len1; ++i)
        d[a1 + i] = i < len2 ? d[a2 + i] : pad;
    return d;
}

TEST(StorageToStorageTest, MoveLong) {
    TAVIX_REQUIRE_REFERENCE();
    const std::vector<uint8_t> data = pattern(128);
    // The condition code compares the lengths: 0 equal, 1 first shorter, 2 first longer, and 3 a
    // destructive overlap with storage and registers untouched. Addresses advance by the bytes
    // used and the lengths count down, while the bits above the length stay: 0x40000004 ends as
    // 0x40000000. The overlap counts only if the target begins inside bytes that still have to be
    // read, so 1 from 0 over 16 bytes is refused and 0 from 1 is moved.
    const std::vector<RefCase> cases = {
        withData(longCase("MVCL with a shorter source pads", "MVCL", 64, kHigh | 10, 0, kHigh | 0x40000004)
                     .expect(storage(0, afterMvcl(data, 64, 10, 0, 4, 0x40)))
                     .expect(condition(2))
                     .expect(gpr(2, 74, Anchor::Data))
                     .expect(gpr(4, 4, Anchor::Data))
                     .expect(gpr(3, kHigh))
                     .expect(gpr(5, kHigh | 0x40000000)),
                 data),
        withData(longCase("MVCL with a longer source moves the first length", "MVCL", 64, 4, 0, 0x4000000A)
                     .cc(3)
                     .expect(storage(0, afterMvcl(data, 64, 4, 0, 10, 0x40)))
                     .expect(condition(1))
                     .expect(gpr(2, 68, Anchor::Data))
                     .expect(gpr(4, 4, Anchor::Data))
                     .expect(gpr(3, 0))
                     .expect(gpr(5, 0x40000006)),
                 data),
        withData(longCase("MVCL of equal lengths", "MVCL", 0, 48, 64, 0xFF000030)
                     .expect(storage(0, afterMvcl(data, 0, 48, 64, 48, 0)))
                     .expect(condition(0))
                     .expect(gpr(2, 48, Anchor::Data))
                     .expect(gpr(4, 112, Anchor::Data))
                     .expect(gpr(5, 0xFF000000)),
                 data),
        withData(longCase("MVCL with first length 0 moves nothing", "MVCL", 64, 0xFF000000, 0, 0x40000005)
                     .expect(storage(0, data))
                     .expect(condition(1))
                     .expect(gpr(2, 64, Anchor::Data))
                     .expect(gpr(3, 0xFF000000))
                     .expect(gpr(4, 0, Anchor::Data))
                     .expect(gpr(5, 0x40000005)),
                 data),
        withData(longCase("MVCL with both lengths 0", "MVCL", 64, 0, 0, 0)
                     .cc(2)
                     .expect(storage(0, data))
                     .expect(condition(0)),
                 data),
        withData(longCase("MVCL with source length 0 fills with the pad byte", "MVCL", 16, 40, 0, 0x2A000000)
                     .expect(storage(0, afterMvcl(data, 16, 40, 0, 0, 0x2A)))
                     .expect(condition(2))
                     .expect(gpr(2, 56, Anchor::Data))
                     .expect(gpr(4, 0, Anchor::Data))
                     .expect(gpr(5, 0x2A000000)),
                 data),
        withData(longCase("MVCL one byte to the right overlaps destructively", "MVCL", 1, 16, 0, 16)
                     .expect(storage(0, data))
                     .expect(condition(3))
                     .expect(gpr(2, 1, Anchor::Data))
                     .expect(gpr(3, 16))
                     .expect(gpr(4, 0, Anchor::Data))
                     .expect(gpr(5, 16)),
                 data),
        withData(longCase("MVCL one byte to the left moves", "MVCL", 0, 100, 1, 100)
                     .expect(storage(0, afterMvcl(data, 0, 100, 1, 100, 0)))
                     .expect(condition(0))
                     .expect(gpr(2, 100, Anchor::Data))
                     .expect(gpr(4, 101, Anchor::Data)),
                 data),
        withData(longCase("MVCL onto itself", "MVCL", 8, 32, 8, 32).expect(storage(0, data)).expect(condition(0)),
                 data),
        withData(longCase("MVCL from just behind the first operand's end", "MVCL", 20, 20, 0, 20)
                     .expect(storage(0, afterMvcl(data, 20, 20, 0, 20, 0)))
                     .expect(condition(0)),
                 data),
        withData(longCase("MVCL ignores bits 0-39 of the lengths", "MVCL", 64, 0xFFFFFFFFFF000008ull, 0,
                          0x00000001AB000004ull)
                     .expect(storage(0, afterMvcl(data, 64, 8, 0, 4, 0xAB)))
                     .expect(condition(2))
                     .expect(gpr(3, 0xFFFFFFFFFF000000ull))
                     .expect(gpr(5, 0x00000001AB000000ull)),
                 data),
        withData(longCase("MVCL in 24-bit mode", "MVCL", 64, 12, 0, 0x5C000006, Amode::A24)
                     .expect(storage(0, afterMvcl(data, 64, 12, 0, 6, 0x5C)))
                     .expect(condition(2))
                     .expect(gpr(2, 76, Anchor::Data))
                     .expect(gpr(4, 6, Anchor::Data)),
                 data),
        withData(longCase("MVCL in 31-bit mode", "MVCL", 0, 6, 64, 12, Amode::A31)
                     .expect(storage(0, afterMvcl(data, 0, 6, 64, 12, 0)))
                     .expect(condition(1))
                     .expect(gpr(2, 6, Anchor::Data))
                     .expect(gpr(4, 70, Anchor::Data))
                     .expect(gpr(5, 6)),
                 data),
        // The first operand begins inside the second's whole length, but only
        // bytes in front of it move: they move.
        withData(longCase("MVCL whose first operand begins behind the bytes that move", "MVCL", 5, 3, 0, 10)
                     .expect(storage(0, afterMvcl(data, 5, 3, 0, 10, 0)))
                     .expect(condition(1))
                     .expect(gpr(2, 8, Anchor::Data))
                     .expect(gpr(3, 0))
                     .expect(gpr(4, 3, Anchor::Data))
                     .expect(gpr(5, 7)),
                 data),
    };
    reference().check(cases);
}

TEST(StorageToStorageTest, CompareLogicalLong) {
    TAVIX_REQUIRE_REFERENCE();
    // Zero bytes lie around all the strings, so a comparison that runs past its length meets X'00'
    // there.
    std::vector<uint8_t> strings(1024, 0);
    // Copies the characters only and adds no ending byte.
    auto put = [&](size_t at, const std::string& s) {
        for (size_t i = 0; i < s.size(); ++i)
            strings[at + i] = static_cast<uint8_t>(s[i]);
    };
    put(0, "AB");
    // Two blanks after AB match the pad byte X'20' when the two-byte operand at 0 is compared with
    // these four bytes.
    put(16, "AB  ");
    put(32, "ABCDEFGHIJ");
    put(48, "ABCDExGHIJ");
    put(64, "ABC");
    // The last byte X'10' lies between the two pad bytes tried against it: pad X'00' makes the
    // shorter operand low, pad X'20' makes it high.
    put(80, std::string("ABC") + '\x10');
    put(96, "ABCD");
    put(112, "Z");
    // 128 and 576: 400 equal bytes but the last.
    for (size_t i = 0; i < 400; ++i)
        strings[128 + i] = strings[576 + i] = static_cast<uint8_t>(i * 13 + 1);
    // Byte 399 is X'44' in the first field and X'45' here. The compare over 400 bytes therefore
    // ends low at the last byte, while the one over 399 finds the fields equal.
    strings[576 + 399] = static_cast<uint8_t>(strings[128 + 399] + 1);
    // An unequal compare leaves the addresses on the differing bytes and the lengths counting what
    // remains, that byte included: ten bytes from 32 that differ at position 5 end with address 37
    // and length 5. When the shorter operand has run out, its address stays behind its end and its
    // length at 0. Our machine also clears everything above the length, so a named difference
    // appears wherever a pad byte or a high word was set.
    const std::vector<RefCase> cases = {
        withData(longCase("CLCL with both lengths 0", "CLCL", 0, 0, 16, 0)
                     .cc(2)
                     .expect(condition(0))
                     .expect(gpr(2, 0, Anchor::Data))
                     .expect(gpr(3, 0))
                     .expect(gpr(4, 16, Anchor::Data))
                     .expect(gpr(5, 0)),
                 strings),
        withData(longCase("CLCL of a two-byte operand against a four-byte one ending in two pad bytes", "CLCL", 0, 2,
                          16, 0x20000004)
                     .expect(condition(0))
                     .expect(gpr(2, 2, Anchor::Data))
                     .expect(gpr(3, 0))
                     .expect(gpr(4, 20, Anchor::Data))
                     .expect(gpr(5, 0x20000000))
                     .differs(gpr(5, 0), kClclWhy),
                 strings),
        withData(longCase("CLCL unequal at position 5", "CLCL", 32, 10, 48, 10)
                     .expect(condition(1))
                     .expect(gpr(2, 37, Anchor::Data))
                     .expect(gpr(3, 5))
                     .expect(gpr(4, 53, Anchor::Data))
                     .expect(gpr(5, 5)),
                 strings),
        withData(longCase("CLCL unequal at position 5, first high", "CLCL", 48, 10, 32, 10)
                     .expect(condition(2))
                     .expect(gpr(2, 53, Anchor::Data))
                     .expect(gpr(4, 37, Anchor::Data)),
                 strings),
        withData(longCase("CLCL unequal at the first byte", "CLCL", 32, 10, 112, 4)
                     .expect(condition(1))
                     .expect(gpr(2, 32, Anchor::Data))
                     .expect(gpr(3, 10))
                     .expect(gpr(4, 112, Anchor::Data))
                     .expect(gpr(5, 4)),
                 strings),
        withData(longCase("CLCL shorter first operand, pad X'00' low", "CLCL", 64, 3, 80, 4)
                     .expect(condition(1))
                     .expect(gpr(2, 67, Anchor::Data))
                     .expect(gpr(3, 0))
                     .expect(gpr(4, 83, Anchor::Data))
                     .expect(gpr(5, 1)),
                 strings),
        withData(longCase("CLCL shorter first operand, pad X'20' high", "CLCL", 64, 3, 80, 0x20000004)
                     .expect(condition(2))
                     .expect(gpr(2, 67, Anchor::Data))
                     .expect(gpr(4, 83, Anchor::Data))
                     .expect(gpr(5, 0x20000001))
                     .differs(gpr(5, 1), kClclWhy),
                 strings),
        withData(longCase("CLCL longer first operand equal to the pad", "CLCL", 96, 4, 64, 0x44000003)
                     .expect(condition(0))
                     .expect(gpr(2, 100, Anchor::Data))
                     .expect(gpr(3, 0))
                     .expect(gpr(4, 67, Anchor::Data))
                     .expect(gpr(5, 0x44000000))
                     .differs(gpr(5, 0), kClclWhy),
                 strings),
        withData(longCase("CLCL of 400 bytes unequal at the last", "CLCL", 128, 400, 576, 400)
                     .expect(condition(1))
                     .expect(gpr(2, 527, Anchor::Data))
                     .expect(gpr(3, 1))
                     .expect(gpr(4, 975, Anchor::Data))
                     .expect(gpr(5, 1)),
                 strings),
        withData(longCase("CLCL of 399 equal bytes", "CLCL", 128, 399, 576, 399)
                     .expect(condition(0))
                     .expect(gpr(2, 527, Anchor::Data))
                     .expect(gpr(4, 975, Anchor::Data)),
                 strings),
        withData(longCase("CLCL with bits above the length", "CLCL", 32, kHigh | 10, 48, kHigh | 10)
                     .expect(condition(1))
                     .expect(gpr(3, kHigh | 5))
                     .differs(gpr(3, 5), kClclWhy)
                     .expect(gpr(5, kHigh | 5))
                     .differs(gpr(5, 5), kClclWhy),
                 strings),
        withData(longCase("CLCL in 24-bit mode", "CLCL", 32, 10, 48, 10, Amode::A24)
                     .expect(condition(1))
                     .expect(gpr(2, 37, Anchor::Data))
                     .expect(gpr(4, 53, Anchor::Data)),
                 strings),
    };
    reference().check(cases);
}

// The string instructions: R0 the ending character, R2 and R4 the operands.
CaseBuilder stringCase(const std::string& what, const std::string& op, size_t off1, size_t off2, uint8_t ending,
                       std::vector<Line> after = {}, Amode mode = Amode::A64) {
    // The instruction carries the label L so that lines passed in `after` can branch back to it.
    // Register 0 gets a nonzero high word, which the instructions must ignore; a case can set
    // register 0 again later with its own value. For SRST the first offset is the end of the
    // search and the second its start.
    std::vector<Line> code = {"LA 2," + std::to_string(off1) + "(0,11)", "LA 4," + std::to_string(off2) + "(0,11)"};
    code.push_back("L: " + op + " 2,4");
    code.insert(code.end(), after.begin(), after.end());
    return CaseBuilder(what, code, mode).reg(0, kHigh | ending).reg(2, 0).reg(4, 0);
}

// Mask 1 selects condition code 3 alone. The instruction has by then moved its registers forward,
// so the branch continues the work where it stopped.
const Line kAgainOnCc3 = "BRC 1,L";

// CLST and SRST may stop early with condition code 3, at a point the machine chooses. Cases over
// more than 256 bytes therefore loop until another code appears, and what is compared is the final
// state.
TEST(StorageToStorageTest, StringInstructions) {
    TAVIX_REQUIRE_REFERENCE();
    std::vector<uint8_t> data(1024, 0);
    auto put = [&](size_t at, const std::string& s) {
        for (size_t i = 0; i < s.size(); ++i)
            data[at + i] = static_cast<uint8_t>(s[i]);
    };
    // The offsets in the cases follow from this text: the first '$' is at 5, the 'W' at 6 and the
    // 'H' at 0. A move that starts at 5 sees an empty string.
    put(0, "HELLO$WORLD$");
    // The zero byte is appended by hand because a string made from a literal ends before it, and
    // put() copies exactly the characters that the string holds.
    put(64, std::string("ABC") + '\0');
    put(80, std::string("ABC") + '\0');
    put(96, std::string("ABCD") + '\0');
    put(112, std::string("ABD") + '\0');
    // With X'7F' as the ending character, "AB" meets the end of "A" at its second byte. The ended
    // string counts as low although X'7F' is above 'B', so the first operand is high with the
    // addresses 129 and 137.
    put(128, "AB\x7F");
    put(136, "A\x7F");
    put(144, "B");
    // 200 and 600: 300 equal bytes, then the second is higher.
    for (size_t i = 0; i < 300; ++i)
        data[200 + i] = data[600 + i] = static_cast<uint8_t>('a' + i % 26);
    // Both strings differ here for the first time, at byte 300, which lies beyond one 256-byte
    // step. Bytes 501 and 901 are still zero; the SRST case that looks for X'00' from 200 on must
    // pass 500 and end at 501.
    data[500] = 'a';
    data[900] = 'b';
    // Expected storage after MVST: HELLO and its '$', six bytes, from 32 to 37. The ending
    // character is copied too, and register 2 is left pointing at it.
    std::vector<uint8_t> moved = data;
    for (size_t i = 0; i < 6; ++i)
        moved[32 + i] = data[i];
    // For the empty string only the '$' arrives, and register 2 keeps pointing at 40.
    std::vector<uint8_t> empty = data;
    empty[40] = '$';
    // CLST leaves its registers as they were for equal strings and sets them to the differing
    // bytes otherwise. SRST gives code 1 with the address of the byte found in register 2, or 2
    // with register 2 unchanged once the end is reached. The end itself is not examined: searching
    // 0 to 6 for the 'W' at 6 finds nothing.
    const std::vector<RefCase> cases = {
        withData(stringCase("MVST copies through the ending character", "MVST", 32, 0, '$')
                     .expect(storage(0, moved))
                     .expect(condition(1))
                     .expect(gpr(2, 37, Anchor::Data))
                     .expect(gpr(4, 0, Anchor::Data)),
                 data),
        withData(stringCase("MVST of an empty string copies the ending character", "MVST", 40, 5, '$')
                     .expect(storage(0, empty))
                     .expect(condition(1))
                     .expect(gpr(2, 40, Anchor::Data))
                     .expect(gpr(4, 5, Anchor::Data)),
                 data),
        withData(stringCase("MVST in 31-bit mode", "MVST", 32, 0, '$', {}, Amode::A31)
                     .expect(storage(0, moved))
                     .expect(gpr(2, 37, Anchor::Data)),
                 data),
        withData(stringCase("CLST of equal strings", "CLST", 64, 80, 0)
                     .expect(condition(0))
                     .expect(gpr(2, 64, Anchor::Data))
                     .expect(gpr(4, 80, Anchor::Data)),
                 data),
        withData(stringCase("CLST of a string against a longer one", "CLST", 64, 96, 0)
                     .expect(condition(1))
                     .expect(gpr(2, 67, Anchor::Data))
                     .expect(gpr(4, 99, Anchor::Data)),
                 data),
        withData(stringCase("CLST of a longer string against a shorter one", "CLST", 96, 64, 0)
                     .expect(condition(2))
                     .expect(gpr(2, 99, Anchor::Data))
                     .expect(gpr(4, 67, Anchor::Data)),
                 data),
        withData(stringCase("CLST first high at the third byte", "CLST", 112, 64, 0)
                     .expect(condition(2))
                     .expect(gpr(2, 114, Anchor::Data))
                     .expect(gpr(4, 66, Anchor::Data)),
                 data),
        withData(stringCase("CLST unequal at the first byte keeps the registers", "CLST", 64, 144, 0)
                     .expect(condition(1))
                     .expect(gpr(2, 64, Anchor::Data))
                     .expect(gpr(4, 144, Anchor::Data)),
                 data),
        withData(stringCase("CLST: the second string ends first, though its ending byte is higher", "CLST", 128, 136,
                            0x7F)
                     .expect(condition(2))
                     .expect(gpr(2, 129, Anchor::Data))
                     .expect(gpr(4, 137, Anchor::Data)),
                 data),
        withData(stringCase("CLST over 300 equal bytes, repeated while condition code 3", "CLST", 200, 600, 0,
                            {kAgainOnCc3})
                     .expect(condition(1))
                     .expect(gpr(2, 500, Anchor::Data))
                     .expect(gpr(4, 900, Anchor::Data)),
                 data),
        withData(stringCase("CLST in 31-bit mode", "CLST", 64, 96, 0, {}, Amode::A31)
                     .reg(2, kHigh)
                     .expect(condition(1))
                     .expect(gpr(2, 67, Anchor::Data))
                     .expect(gpr(4, 99, Anchor::Data)),
                 data),
        // SRST: R2 the end, R4 the start.
        withData(stringCase("SRST found at the first byte", "SRST", 40, 0, 'H')
                     .expect(condition(1))
                     .expect(gpr(2, 0, Anchor::Data))
                     .expect(gpr(4, 0, Anchor::Data)),
                 data),
        withData(stringCase("SRST found in the middle", "SRST", 40, 0, 'W')
                     .expect(condition(1))
                     .expect(gpr(2, 6, Anchor::Data))
                     .expect(gpr(4, 0, Anchor::Data)),
                 data),
        withData(stringCase("SRST not found before the end", "SRST", 5, 0, 'W')
                     .expect(condition(2))
                     .expect(gpr(2, 5, Anchor::Data))
                     .expect(gpr(4, 0, Anchor::Data)),
                 data),
        withData(stringCase("SRST does not examine the byte at the end address", "SRST", 6, 0, 'W')
                     .expect(condition(2))
                     .expect(gpr(2, 6, Anchor::Data)),
                 data),
        withData(stringCase("SRST with end equal to start", "SRST", 0, 0, 'H')
                     .cc(1)
                     .expect(condition(2))
                     .expect(gpr(2, 0, Anchor::Data)),
                 data),
        withData(stringCase("SRST ignores the high word of register 0", "SRST", 1000, 200, 'b')
                     .reg(0, 0xFFFFFFFF00000000ull | 'b')
                     .expect(condition(1))
                     .expect(gpr(2, 201, Anchor::Data))
                     .expect(gpr(4, 200, Anchor::Data)),
                 data),
        withData(stringCase("SRST finds a byte after 256, repeated while condition code 3", "SRST", 1000, 200, 0,
                            {kAgainOnCc3})
                     .reg(0, 0)
                     .expect(condition(1))
                     .expect(gpr(2, 501, Anchor::Data))
                     .expect(gpr(4, 200, Anchor::Data))
                     .differs(gpr(4, 456, Anchor::Data), kCpuLimitWhy),
                 data),
        withData(stringCase("SRST in 24-bit mode", "SRST", 40, 0, 'W', {}, Amode::A24)
                     .expect(condition(1))
                     .expect(gpr(2, 6, Anchor::Data)),
                 data),
    };
    reference().check(cases);
}

// One's-complement sum of big-endian words, the last padded with zeros.
uint32_t checksum(uint32_t sum, const std::vector<uint8_t>& d, size_t at, size_t n) {
    // 64 bits wide so that the carry out of the 32-bit addition can be seen before it is folded
    // back.
    uint64_t s = sum;
    for (size_t k = 0; k < n; k += 4) {
        uint32_t word = 0;
        // Bytes past the end count as zero on the right: a last piece of 12 34 is added as
        // 12340000.
        for (size_t j = 0; j < 4; ++j)
            word = (word << 8) | (k + j < n ? d[at + k + j] : 0);
        s += word;
        // One fold is enough, since two 32-bit values add up to at most 1FFFFFFFE, which folds to
        // FFFFFFFF. FFFFFFFF plus 1 is 100000000 and folds to 1. A sum of exactly FFFFFFFF is kept
        // and does not turn into 0.
        if (s > 0xFFFFFFFFu) s = (s & 0xFFFFFFFFu) + 1;
    }
    return static_cast<uint32_t>(s);
}

CaseBuilder cksmCase(const std::string& what, size_t off, uint64_t len, uint64_t sum, std::vector<Line> after = {},
                     Amode mode = Amode::A64) {
    // CKSM 6,4 adds to register 6, with the address in register 4 and the length in register 5.
    // The address comes from LA into a cleared register; length and starting sum are passed as
    // full 64-bit values, so a case can test the high words.
    std::vector<Line> code = {"LA 4," + std::to_string(off) + "(0,11)", "L: CKSM 6,4"};
    code.insert(code.end(), after.begin(), after.end());
    return CaseBuilder(what, code, mode).reg(4, 0).reg(5, len).reg(6, sum);
}

TEST(StorageToStorageTest, Checksum) {
    TAVIX_REQUIRE_REFERENCE();
    const std::vector<uint8_t> data = pattern(640);
    std::vector<RefCase> cases;
    // The lengths 0 to 7 go through each size of the last, incomplete word, and 255 and 256 stay
    // within one step of our machine. The data starts at 3, an address that is not a multiple of
    // four.
    for (const size_t n : {0, 1, 2, 3, 4, 5, 6, 7, 255, 256}) {
        cases.push_back(withData(cksmCase("CKSM over " + std::to_string(n) + " bytes", 3, n, kHigh | 0x89ABCDEF)
                                     .cc(3)
                                     .expect(condition(0))
                                     .expect(gpr(6, kHigh | checksum(0x89ABCDEF, data, 3, n)))
                                     .expect(gpr(4, 3 + n, Anchor::Data))
                                     .expect(gpr(5, 0)),
                                 data));
    }
    // A single 1 in the fourth byte makes the first word equal to 1 and leaves all others 0, which
    // brings the carry and the all-ones sum down to one addition each.
    std::vector<uint8_t> one(64, 0);
    one[3] = 1;
    cases.push_back(withData(cksmCase("CKSM end-around carry", 0, 4, 0xFFFFFFFF).expect(gpr(6, 1)), one));
    cases.push_back(
        withData(cksmCase("CKSM of zeros onto all ones", 8, 8, 0xFFFFFFFF).expect(gpr(6, 0xFFFFFFFF)), one));
    // Our machine needs three executions here, of 256, 256 and 88 bytes. The sum, address and
    // length carry over in the registers, so the total must be that of one pass.
    cases.push_back(withData(cksmCase("CKSM over 600 bytes, repeated while condition code 3", 0, 600, 0, {kAgainOnCc3})
                                 .expect(condition(0))
                                 .expect(gpr(6, checksum(0, data, 0, 600)))
                                 .expect(gpr(4, 600, Anchor::Data))
                                 .expect(gpr(5, 0)),
                             data));
    // The high word of the sum register goes in as kHigh and must come back unchanged in this mode
    // as well.
    cases.push_back(withData(cksmCase("CKSM in 31-bit mode", 1, 7, kHigh, {}, Amode::A31)
                                 .expect(gpr(6, kHigh | checksum(0, data, 1, 7)))
                                 .expect(gpr(4, 8, Anchor::Data))
                                 .expect(gpr(5, 0)),
                             data));
    // IIHF plants a high word after LA has set the address. The reference keeps it and moves only
    // the address part to 2 + 5 = 7; our machine writes the address over all 64 bits.
    cases.push_back(withData(
        CaseBuilder("CKSM in 24-bit mode with a high word in R2", {"LA 4,2(0,11)", "IIHF 4,X'12345678'", "CKSM 6,4"},
                    Amode::A24)
            .reg(5, 5)
            .reg(6, 0)
            .expect(gpr(6, checksum(0, data, 2, 5)))
            .expect(gpr(4, kHigh | 7, Anchor::Data))
            .differs(gpr(4, 7, Anchor::Data), kCksmWhy),
        data));
    reference().check(cases);
}

// What qemu cannot show: the 256-byte steps of CLST, SRST and CKSM, and the
// CKSM length below 64-bit mode (qemu 7.2 takes all 64 bits of R2+1 there).
TEST(StorageToStorageTest, WhatQemuCannotShow) {
    std::vector<uint8_t> data = pattern(640);
    for (size_t i = 0; i < 300; ++i)
        data[i] = data[320 + i] = static_cast<uint8_t>('a' + i % 26);
    // Ending bytes at 300 for the string at 0 and at 620 for the one at 320: 300 equal characters,
    // then both end together.
    data[300] = data[620] = 0;
    // The model can be chained this way because 256 is a multiple of four. A first piece of
    // another length would be padded with zeros in the middle of the data.
    const uint32_t step1 = checksum(0, data, 0, 256);
    const uint32_t step2 = checksum(step1, data, 256, 256);
    // Each further instruction in a case is one more step. CLST stops at 256 and 576 with code 3;
    // the second execution compares the other 44 characters and the ending byte, finds them equal
    // and so leaves those addresses. CKSM counts the length down from 600 to 344, 88 and 0. A
    // length of 0x100000000 becomes 0xFFFFFF00, which shows that the upper half takes part in
    // 64-bit mode.
    const std::vector<RefCase> cases = {
        withData(stringCase("CLST stops after 256 equal bytes", "CLST", 0, 320, 0)
                     .expect(condition(3))
                     .expect(gpr(2, 256, Anchor::Data))
                     .expect(gpr(4, 576, Anchor::Data)),
                 data),
        withData(stringCase("CLST finishes on the next execution", "CLST", 0, 320, 0, {"CLST 2,4"})
                     .expect(condition(0))
                     .expect(gpr(2, 256, Anchor::Data))
                     .expect(gpr(4, 576, Anchor::Data)),
                 data),
        withData(stringCase("SRST stops after 257 bytes", "SRST", 600, 0, 0xEE)
                     .expect(condition(3))
                     .expect(gpr(2, 600, Anchor::Data))
                     .expect(gpr(4, 256, Anchor::Data)),
                 data),
        withData(cksmCase("CKSM of 600 bytes: first 256", 0, 600, 0)
                     .expect(condition(3))
                     .expect(gpr(6, step1))
                     .expect(gpr(4, 256, Anchor::Data))
                     .expect(gpr(5, 344)),
                 data),
        withData(cksmCase("CKSM of 600 bytes: next 256", 0, 600, 0, {"CKSM 6,4"})
                     .expect(condition(3))
                     .expect(gpr(6, step2))
                     .expect(gpr(4, 512, Anchor::Data))
                     .expect(gpr(5, 88)),
                 data),
        withData(cksmCase("CKSM of 600 bytes: last 88", 0, 600, 0, {"CKSM 6,4", "CKSM 6,4"})
                     .expect(condition(0))
                     .expect(gpr(6, checksum(step2, data, 512, 88)))
                     .expect(gpr(4, 600, Anchor::Data))
                     .expect(gpr(5, 0)),
                 data),
        withData(cksmCase("CKSM in 31-bit mode takes bits 32-63 of the length", 1, kHigh | 7, 0, {}, Amode::A31)
                     .expect(condition(0))
                     .expect(gpr(6, checksum(0, data, 1, 7)))
                     .expect(gpr(4, 8, Anchor::Data))
                     .expect(gpr(5, kHigh)),
                 data),
        withData(cksmCase("CKSM in 64-bit mode takes all 64 bits of the length", 0, 0x100000000ull, 0)
                     .expect(condition(3))
                     .expect(gpr(6, step1))
                     .expect(gpr(5, 0xFFFFFF00ull)),
                 data),
    };
    // Only our machine runs these cases, so this test does not ask for the reference.
    reference().checkOurs(cases);
}

// ---- our machine alone: fatal paths, the storage limit, 16 MiB operands

// The instruction bytes (hex) in 64-bit mode with the registers given.
PlacedRun in64(const std::string& hex, std::vector<std::pair<int, uint64_t>> regs) {
    return {.hex = hex, .regs = std::move(regs), .mode = AMODE_64};
}

struct EndCase {
    const char* what;
    const char* hex;
    // Registers set before the instruction; an empty list leaves them all at their starting
    // values.
    std::vector<std::pair<int, uint64_t>> regs;
    const char* message; // null: the instruction completes
};

TEST(StorageToStorageTest, FatalConditionsAndTheStorageLimit) {
    // The rows count from here. A 256-byte field at last - 255 just fits, and at last - 254 it
    // crosses the end.
    constexpr uint64_t last = 0x3FFFFFFE; // the last byte of storage
    // The table holds pointers into this string, so it must stay alive and unchanged until the
    // loop has finished.
    const std::string odd = "SPECIFICATION EXCEPTION: ODD REGISTER";
    // For an operand that crosses the end the message names where the operand starts, not the
    // first byte outside: last - 254 is 1073741568. TR names the table entry instead. Its argument
    // is the first byte of the instruction itself, X'DC' or 220, so the entry is last + 220 =
    // 1073742042. Zero lengths complete at any address. The MVST row checks only the beginning of
    // the message and leaves the address open.
    const EndCase cases[] = {
        {"MVCL with an odd first register", "0E34", {}, odd.c_str()},
        {"MVCL with an odd second register", "0E25", {}, odd.c_str()},
        {"CLCL with an odd first register", "0F14", {}, odd.c_str()},
        {"CLCL with an odd second register", "0F23", {}, odd.c_str()},
        {"SRST with bits 32-55 of register 0 set", "B25E0024", {{0, 0x100}, {2, 0x1000}, {4, 0x1000}},
         "SPECIFICATION EXCEPTION: BITS 32-55 OF REGISTER 0 NOT ZERO"},
        {"SRST ignores the high word of register 0", "B25E0024", {{0, 0xFFFFFFFF00000000ull}, {2, 0x1000}, {4, 0x1000}},
         nullptr},
        {"MVC of 256 bytes ending at the last byte", "D2FF20004000", {{2, last - 255}, {4, 0x1000}}, nullptr},
        {"MVC of 256 bytes crossing the end", "D2FF20004000", {{2, last - 254}, {4, 0x1000}},
         "TAVIX: TRYING TO ACCESS PROTECTED ADDRESS = [1073741568]\n"},
        {"MVC from a source crossing the end", "D2FF20004000", {{2, 0x1000}, {4, last - 1}},
         "TAVIX: TRYING TO ACCESS PROTECTED ADDRESS = [1073741821]\n"},
        {"CLC at a negative 64-bit address", "D50F20004000", {{2, 0xFFFFFFFFFFFFFFF0ull}, {4, 0x1000}},
         "TAVIX: TRYING TO ACCESS PROTECTED ADDRESS = [-16]\n"},
        {"TR with a table at the end using only entries inside", "DC0F20004000", {{2, 0x1000}, {4, last}}, nullptr},
        {"TR with a table at the end using an entry beyond", "DC0020004000", {{2, kPlacedAt}, {4, last}},
         "TAVIX: TRYING TO ACCESS PROTECTED ADDRESS = [1073742042]\n"},
        {"MVCL with a first operand crossing the end", "0E24", {{2, last}, {3, 2}, {4, 0x1000}, {5, 2}},
         "TAVIX: TRYING TO ACCESS PROTECTED ADDRESS = [1073741822]\n"},
        {"MVCL with zero lengths at addresses beyond storage", "0E24",
         {{2, 0x7FFFFFFFFFFFFFFFull}, {3, 0}, {4, 0x7FFFFFFFFFFFFFFFull}, {5, 0}}, nullptr},
        {"CLCL with zero lengths at addresses beyond storage", "0F24",
         {{2, 0x7FFFFFFFFFFFFFFFull}, {3, 0}, {4, 0x7FFFFFFFFFFFFFFFull}, {5, 0}}, nullptr},
        {"CKSM with length 0 at an address beyond storage", "B2410024", {{4, 0x7FFFFFFFFFFFFFF0ull}, {5, 0}},
         nullptr},
        {"CKSM with R2 15 takes its length from register 0", "B241001F", {{15, 0x1000}, {0, 4}}, nullptr},
        {"CKSM over the end of storage", "B2410024", {{4, last - 2}, {5, 8}},
         "TAVIX: TRYING TO ACCESS PROTECTED ADDRESS = [1073741820]\n"},
        {"MVST without an ending character runs into the storage limit", "B2550024",
         {{0, 0x5A}, {2, 0x3FFFF000}, {4, 0x3FFFE000}}, "TAVIX: TRYING TO ACCESS PROTECTED ADDRESS = ["},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.what);
        // No function is given to run after the instruction, so a row that completes is judged by
        // the exit status alone.
        const ChildResult child = runPlacedInChild(in64(c.hex, c.regs), nullptr, 60);
        if (c.message == nullptr) {
            EXPECT_EQ(child.status, 0) << child.output;
        } else {
            // An odd register or register 0 is the specification exception (ABEND
            // S0C6), an access outside the storage the protection exception (S0C4).
            const bool specification = std::string(c.message).find("SPECIFICATION") != std::string::npos;
            // The message goes in empty here and is looked for in the next line. Most rows include
            // the closing bracket and the line end, so that the address has to match to its last
            // digit.
            EXPECT_TRUE(endedByProgramCheck(child.status, child.output, specification ? "S0C6" : "S0C4", ""));
            EXPECT_NE(child.output.find(c.message), std::string::npos) << child.output;
        }
    }
}

// MVCL and CLCL over the longest operands (16 MiB - 1).
TEST(StorageToStorageTest, LongOperandsOfSixteenMegabytes) {
    // The work is done in the child, which can report back only through its output. It prints the
    // results in one line, and the parent compares that line as a whole.
    const ChildResult child = runInChild(
        [] {
            VM* vm = freshMachine();
            DataArea* data = vm->getDataArea();
            Memory* memory = data->getMemory();
            // The largest value of the 24-bit length field. With it the source ends at 0x1FFFFFE
            // and the target at 0x3FFFFFE, so the two areas do not overlap and the move is not
            // refused.
            constexpr uint64_t len = 0xFFFFFF;
            constexpr uint64_t src = 0x1000000;
            constexpr uint64_t dest = 0x3000000;
            // Marks about 4100 bytes spread over the area instead of filling all 16 MiB. The
            // values rise by one from mark to mark and wrap at 256, so neighbouring marks differ.
            for (uint64_t i = 0; i < len; i += 4093)
                memory->setUInt8Value(src + i, static_cast<uint8_t>(i / 4093 + 1));
            // MVCL 2,4 of len bytes, then CLCL 2,4 of the two areas with the
            // last byte changed, then MVCL with a 1-byte source and pad.
            runPlaced(in64("0E24", {{2, dest}, {3, len}, {4, src}, {5, len}}));
            // Read at once, because the next instruction loads register 2 again. After a full move
            // it is dest + len, 3FFFFFF.
            const uint64_t afterMove = data->getRegister(2)->getUInt64Value();
            const int ccMove = data->getPSW()->getCC();
            bool same = true;
            for (uint64_t i = 0; i < len; i += 4093)
                same = same && memory->getUInt8Value(dest + i) == memory->getUInt8Value(src + i);
            // The last mark lies at offset 16777207, seven bytes before the end, so the loop never
            // looks at the final byte.
            same = same && memory->getUInt8Value(dest + len - 1) == memory->getUInt8Value(src + len - 1);
            // Makes the areas differ in the last byte only, with X'FF' above X'00'. The compare
            // must go through everything before it and end with condition code 2 at offset FFFFFE.
            memory->setUInt8Value(dest + len - 1, 0xFF);
            memory->setUInt8Value(src + len - 1, 0x00);
            runPlaced(in64("0F24", {{2, dest}, {3, len}, {4, src}, {5, len}}));
            const uint64_t compared = data->getRegister(2)->getUInt64Value() - dest;
            const int ccCompare = data->getPSW()->getCC();
            // Register 5 holds pad byte X'C1' and length 1: one byte is copied and the other
            // 16777214 are pads.
            runPlaced(in64("0E24", {{2, dest}, {3, len}, {4, src}, {5, 0xC1000001}}));
            // Looks at the copied byte, the first pad behind it and the last byte of the target,
            // the places where a wrong count would show.
            const bool padded = memory->getUInt8Value(dest) == memory->getUInt8Value(src) &&
                                memory->getUInt8Value(dest + 1) == 0xC1 &&
                                memory->getUInt8Value(dest + len - 1) == 0xC1;
            std::printf("MOVE cc=%d r2=%llx same=%d COMPARE cc=%d at=%llx PAD=%d\n", ccMove,
                        static_cast<unsigned long long>(afterMove), same ? 1 : 0, ccCompare,
                        static_cast<unsigned long long>(compared), padded ? 1 : 0);
        },
        120);
    EXPECT_EQ(child.status, 0) << child.output;
    EXPECT_NE(child.output.find("MOVE cc=0 r2=3ffffff same=1 COMPARE cc=2 at=fffffe PAD=1"), std::string::npos)
        << child.output;
}

} // namespace
} // namespace tavix::test
