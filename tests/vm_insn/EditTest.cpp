// ED and EDMK against hand-worked results: EBCDIC patterns (control bytes,
// fill and message bytes) edited into ASCII text. qemu-s390x has no reference
// for them (it would store EBCDIC), so every case runs in our machine alone;
// the tables build their expected text with plain decimal formatting. Fatal
// and storage-limit paths run in child processes.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "InsnCases.h"
#include "support/PlacedRun.h"
#include "vm/DataArea.h"
#include "vm/Interpreter.h"
#include "vm/VM.h"

using namespace tavix::vm;

namespace tavix::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Pattern at offset 0 of the data area, source at kSource.
constexpr size_t kSource = 48;
constexpr uint64_t kR1High = 0xA5A5A5A500000000ull; // high word of register 1's default
// In every table row, a digit selector or a significance starter uses up one source digit, while a
// field separator uses none: it turns into the fill and begins a new field.
constexpr uint8_t kDigit = 0x20, kStarter = 0x21, kSeparator = 0x22;

std::string decimal(uint64_t v) {
    return std::to_string(v);
}

// Callers must keep n at 19 or below, because 10^19 still fits 64 bits and 10^20 would wrap. The
// largest request here is 19, for packed length 10.
uint64_t power10(size_t n) {
    uint64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// `length` bytes of packed decimal: the digits of `magnitude` and `sign`.
Bytes packed(uint64_t magnitude, size_t length, uint8_t sign) {
    std::string digits = decimal(magnitude);
    // Pads on the left to 2 * length - 1 digits and appends a placeholder for the sign nibble. For
    // 123 in 3 bytes this gives "001230", then 00 12 30, and with sign C finally 00 12 3C. The
    // magnitude must fit, otherwise the unsigned subtraction wraps.
    digits = std::string(2 * length - 1 - digits.size(), '0') + digits + "0";
    Bytes out(length);
    for (size_t k = 0; k < length; ++k)
        out[k] = static_cast<uint8_t>(((digits[2 * k] - '0') << 4) | (digits[2 * k + 1] - '0'));
    // The sign replaces the placeholder in the low nibble. It must be a single nibble, since
    // higher bits would be ORed into the last digit.
    out[length - 1] = static_cast<uint8_t>((out[length - 1] & 0xF0) | sign);
    return out;
}

Bytes ascii(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// The 0xEE filler makes a write outside the pattern visible to the storage checks. The pattern
// must end before sourceAt, as the source is copied second and would overwrite it, and the source
// must end within size. The defaults leave exactly 16 bytes for the longest packed operand.
Bytes area(const Bytes& pattern, const Bytes& source, size_t sourceAt = kSource, size_t size = 64) {
    Bytes d(size, 0xEE);
    std::copy(pattern.begin(), pattern.end(), d.begin());
    std::copy(source.begin(), source.end(), d.begin() + static_cast<std::ptrdiff_t>(sourceAt));
    return d;
}

// Both operands are addressed from register 11, and n is the true byte count, not the encoded
// length: edit("ED", 4) gives "ED 0(4,11),48(11)".
std::string edit(const char* op, size_t n, size_t sourceAt = kSource) {
    return std::string(op) + " 0(" + std::to_string(n) + ",11)," + std::to_string(sourceAt) + "(11)";
}

RefCase withData(const CaseBuilder& builder, Bytes data) {
    RefCase c = builder;
    c.data = std::move(data);
    return c;
}

// Any other code counts as plus, so A, C, E and F need no test of their own.
bool isMinus(uint8_t sign) {
    return sign == 0xB || sign == 0xD;
}

// One hand-worked edit: pattern, source, the ASCII result and condition code;
// `mark` the pattern position EDMK leaves in register 1 (-1: unchanged).
struct EditCase {
    const char* what;
    Bytes pattern;
    Bytes source;
    // As long as the pattern, because the edit replaces the pattern in place byte for byte.
    Bytes result;
    // Describes the last field edited: 0 when it is zero, 1 when negative, 2 when positive.
    int cc;
    int mark;
};

// Each case runs as ED (register 1 unchanged) and as EDMK.
void addBoth(std::vector<RefCase>& cases, const EditCase& t, Amode mode = Amode::A64) {
    // ED is pushed before EDMK. EveryPackedLength relies on this order when it renames the last
    // two cases.
    for (const char* op : {"ED", "EDMK"}) {
        CaseBuilder b(std::string(op) + ": " + t.what, {edit(op, t.pattern.size())}, mode);
        // The condition code starts at a value other than the expected one, so an instruction that
        // fails to set it cannot pass. The byte just after the pattern must still be 0xEE, and the
        // source must be unchanged.
        b.cc(t.cc == 3 ? 0 : 3).expect(storage(0, t.result)).expect(storage(t.pattern.size(), {0xEE}))
            .expect(storage(kSource, t.source)).expect(condition(t.cc));
        if (std::string(op) == "EDMK" && t.mark >= 0)
            b.expect(gpr(1, kR1High + static_cast<uint64_t>(t.mark), Anchor::Data));
        else
            b.expect(gpr(1, defaultRegister(1)));
        cases.push_back(withData(b, area(t.pattern, t.source)));
    }
}

TEST(EditTest, HandWorkedPatterns) {
    // In the first row the source digits are 0 1 2 3 4 5 6. The 0 becomes a blank, the 1 at
    // position 2 turns significance on and sets the mark, and from there the comma and period are
    // shown, giving "  1,234.56". A starter turns significance on only after its own digit, and
    // digits that follow it set no mark.
    const EditCase table[] = {
        {"digits, comma and period", {0x40, 0x20, 0x20, 0x6B, 0x20, 0x21, 0x20, 0x4B, 0x20, 0x20},
         {0x01, 0x23, 0x45, 0x6C}, ascii("  1,234.56"), 2, 2},
        {"zero: blanks up to the starter, then 0.00", {0x40, 0x20, 0x20, 0x6B, 0x20, 0x21, 0x20, 0x4B, 0x20, 0x20},
         {0x00, 0x00, 0x00, 0x0C}, ascii("      0.00"), 0, -1},
        {"negative with CR", {0x40, 0x20, 0x20, 0x20, 0x20, 0x20, 0xC3, 0xD9}, {0x00, 0x12, 0x3D},
         ascii("   123CR"), 1, 3},
        {"positive: CR blanked", {0x40, 0x20, 0x20, 0x20, 0x20, 0x20, 0xC3, 0xD9}, {0x00, 0x12, 0x3C},
         ascii("   123  "), 2, 3},
        {"CR after a last-digit-only negative", {0x40, 0x20, 0x20, 0x20, 0x20, 0x20, 0xC3, 0xD9}, {0x00, 0x00, 0x1D},
         ascii("     1CR"), 1, 5},
        {"CR blanked after a last-digit-only positive", {0x40, 0x20, 0x20, 0x20, 0x20, 0x20, 0xC3, 0xD9},
         {0x00, 0x00, 0x1C}, ascii("     1  "), 2, 5},
        {"control bytes only: the fill is the ASCII blank", {0x20, 0x20, 0x20}, {0x01, 0x2C}, ascii(" 12"), 2, 1},
        {"the first message byte X'4B' is the fill", {0x20, 0x20, 0x20, 0x4B, 0x20, 0x20}, {0x00, 0x01, 0x2C},
         ascii("....12"), 2, 4},
        {"asterisk fill and a period", {0x5C, 0x20, 0x20, 0x20, 0x4B, 0x20, 0x20}, {0x12, 0x34, 0x5F},
         ascii("*123.45"), 2, 1},
        {"asterisk fill over zeros", {0x5C, 0x20, 0x20, 0x20, 0x4B, 0x20, 0x20}, {0x00, 0x00, 0x0F},
         ascii("*******"), 0, -1},
        {"zeros after the starter are shown", {0x40, 0x20, 0x21, 0x20}, {0x00, 0x0C}, ascii("   0"), 0, -1},
        {"minus zero keeps significance: the minus message shows", {0x40, 0x20, 0x21, 0x20, 0x60}, {0x00, 0x0D},
         ascii("   0-"), 0, -1},
        {"a nonzero digit after the starter sets no mark", {0x40, 0x21, 0x20, 0x20, 0x20}, {0x00, 0x12, 0x3C},
         ascii("  012"), 2, -1},
        {"field separator: the condition code of the second field (zero)",
         {0x40, 0x20, 0x20, 0x22, 0x20, 0x20, 0x20}, {0x12, 0x00, 0x0C}, ascii(" 12    "), 0, 1},
        {"field separator: the condition code of the second field (minus)",
         {0x40, 0x20, 0x20, 0x22, 0x20, 0x20, 0x20}, {0x00, 0x04, 0x5D}, ascii("     45"), 1, 5},
        {"field separator: the mark of the second field wins", {0x40, 0x20, 0x20, 0x22, 0x20, 0x20, 0x20},
         {0x12, 0x03, 0x4C}, ascii(" 12  34"), 2, 5},
        {"a second field after a sign: significance restarts off",
         {0x40, 0x20, 0x20, 0x20, 0x22, 0x20, 0x20, 0x20, 0x60}, {0x12, 0x3D, 0x04, 0x5D}, ascii(" 123  45-"), 1, 6},
        {"a sign code in a right half ends a number, never an error", {0x40, 0x20, 0x20, 0x20, 0x20},
         {0x1A, 0x2C, 0x3F, 0x4D}, ascii(" 1234"), 1, 4},
        {"a plus sign turns significance off: message blanked", {0x40, 0x20, 0x4B, 0x20, 0x20}, {0x1C, 0x23},
         ascii(" 1 23"), 2, 3},
        {"no sign met in the field: plus", {0x40, 0x20, 0x20}, {0x12}, ascii(" 12"), 2, 1},
        {"message bytes before any digit take the fill", {0x5C, 0xC1, 0x20, 0x20}, {0x12, 0x3C}, ascii("**12"), 2, 2},
        {"message bytes after significance are translated", {0x40, 0x21, 0xC1, 0x81, 0x4E, 0x7B, 0x20, 0x20},
         {0x05, 0x5D}, ascii("  Aa+#55"), 1, -1},
        {"a pattern without digit positions", {0x40, 0xC1, 0xC2}, {0xFF}, ascii("   "), 0, -1},
    };
    std::vector<RefCase> cases;
    for (const EditCase& t : table)
        addBoth(cases, t);
    // 31-bit mode: register 1's high word is kept.
    addBoth(cases, {"31-bit mode", {0x40, 0x20, 0x20, 0x20}, {0x01, 0x2C}, ascii("  12"), 2, 2}, Amode::A31);
    reference().checkOurs(cases);
}

// Every packed length 1 to 16 under two patterns: digit selectors only (blank
// fill), and asterisk fill with a significance starter before the last digit
// and a minus message after it. The expected text is the number right-aligned.
TEST(EditTest, EveryPackedLength) {
    // Includes the alternate plus codes A and E, and the index below rotates through them as the
    // length changes.
    const uint8_t plusSigns[] = {0xC, 0xF, 0xA, 0xE};
    const uint8_t minusSigns[] = {0xD, 0xB};
    std::vector<RefCase> cases;
    for (size_t length = 1; length <= 16; ++length) {
        const size_t digits = 2 * length - 1;
        // From length 11 on, the full digit count no longer fits 64 bits, so the value stays at
        // nineteen nines and the longer operands get leading zeros.
        const uint64_t top = length <= 10 ? power10(digits) - 1 : 9999999999999999999ull;
        // The last entry is a power of ten, a 1 followed only by zeros, which checks that zeros
        // after a significant digit are shown. For length 2 the values are 0, 7, 999, 333 and 100.
        const uint64_t values[] = {0, 7, top, top / 3, 1 + top / 10};
        for (size_t v = 0; v < 5; ++v) {
            const uint64_t magnitude = values[v];
            // Odd entries are negative and even ones positive, so zero always has a plus sign
            // here; minus zero is covered in HandWorkedPatterns.
            const uint8_t sign = v % 2 == 0 ? plusSigns[(length + v) % 4] : minusSigns[(length + v) % 2];
            const Bytes source = packed(magnitude, length, sign);
            const std::string text = decimal(magnitude);
            // Position 0 holds the fill, so digit k sits at position k. For 7 in 2 bytes there are
            // 3 digits and the result is 3. Zero also gives a position, but no mark is expected
            // for it.
            const size_t first = 1 + digits - text.size(); // position of the first significant digit
            const int cc = magnitude == 0 ? 0 : (isMinus(sign) ? 1 : 2);

            Bytes plain(1 + digits, kDigit);
            plain[0] = 0x40;
            const std::string plainText = magnitude == 0 ? std::string(1 + digits, ' ')
                                                         : std::string(first, ' ') + text;
            addBoth(cases, {"", plain, source, ascii(plainText), cc, magnitude == 0 ? -1 : static_cast<int>(first)});
            // addBoth has just appended the ED case and then the EDMK case, so these two indexes
            // name that pair.
            cases[cases.size() - 2].name = "ED L=" + std::to_string(length) + " " + text;
            cases.back().name = "EDMK L=" + std::to_string(length) + " " + text;

            // With a single digit the starter would land on position 0 and replace the fill byte.
            if (length < 2) continue;
            Bytes starred(1 + digits, kDigit);
            starred[0] = 0x5C;
            // The digit under the starter is still filled if it is a leading zero, but the last
            // digit is always shown. Zero in 2 bytes therefore edits to "***0*".
            starred[digits - 1] = kStarter;
            // A plus sign turns significance off, so this byte becomes the fill; after a minus
            // sign it stays on and "-" appears.
            starred.push_back(0x60);
            const std::string starredText =
                std::string(1 + digits - text.size(), '*') + text + (isMinus(sign) ? "-" : "*");
            // The mark only when a nonzero digit comes at or before the starter.
            const int mark = magnitude != 0 && first < digits ? static_cast<int>(first) : -1;
            // For minus 7 in 2 bytes the text is "***7-" with condition code 1 and no mark,
            // because the starter had already turned significance on.
            addBoth(cases, {"", starred, source, ascii(starredText), cc, mark});
            cases[cases.size() - 2].name = "ED starred L=" + std::to_string(length) + " " + text;
            cases.back().name = "EDMK starred L=" + std::to_string(length) + " " + text;
        }
    }
    reference().checkOurs(cases);
}

// A pattern of 256 bytes: 31 digit positions and 224 message bytes.
TEST(EditTest, PatternOfTwoHundredFiftySixBytes) {
    std::vector<RefCase> cases;
    for (uint8_t sign : {uint8_t{0xC}, uint8_t{0xD}}) {
        // One fill byte, 31 selectors and 224 message bytes make 256, the longest pattern the
        // instruction can address.
        Bytes pattern(1, 0x5C);
        pattern.insert(pattern.end(), 31, kDigit);
        pattern.insert(pattern.end(), 224, 0xC1);
        Bytes source = packed(1234567, 16, sign);
        // The fill byte and 24 leading zeros give 25 asterisks, which puts the first significant
        // digit and the mark at position 25. The message bytes show only after the minus sign.
        const std::string text = std::string(25, '*') + "1234567" + std::string(224, sign == 0xD ? 'A' : '*');
        // addBoth cannot be used, since its source offset of 48 would lie inside this pattern. The
        // source goes to 264, leaving 8 filler bytes after the pattern to reveal an overrun.
        cases.push_back(withData(CaseBuilder(std::string("EDMK of 256 bytes, sign ") + (sign == 0xD ? "D" : "C"),
                                             {edit("EDMK", 256, 264)})
                                     .expect(storage(0, ascii(text)))
                                     .expect(storage(256, Bytes(8, 0xEE)))
                                     .expect(condition(sign == 0xD ? 1 : 2))
                                     .expect(gpr(1, kR1High + 25, Anchor::Data)),
                                 area(pattern, source, 264, 280)));
    }
    reference().checkOurs(cases);
}

// ---- fatal and storage-limit paths

void printDone(VM*) { std::printf("DONE\n"); }

// A sign code is accepted only in the right half of a source byte. In X'12C3' the digits 1 and 2
// are taken first, then C turns up as a left digit and raises the data exception.
TEST(EditTest, InvalidLeftDigitEndsTheRun) {
    struct FatalCase {
        const char* what;
        const char* hex; // pattern at register 3, source at register 4
        Bytes source;
    };
    const FatalCase cases[] = {
        {"ED, first source byte X'A1'", "DE0330004000", {0xA1, 0x2C}},
        {"EDMK, first source byte X'A1'", "DF0330004000", {0xA1, 0x2C}},
        {"ED, a sign code as a later left digit", "DE0330004000", {0x12, 0xC3}},
    };
    for (const FatalCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto placeOperands = [&](VM* vm) {
            Memory& memory = *vm->getDataArea()->getMemory();
            placeBytes(memory, 0x300000, {0x40, 0x20, 0x20, 0x20});
            placeBytes(memory, 0x300100, c.source);
        };
        const ChildResult child = runPlacedInChild(
            {.hex = c.hex, .regs = {{3, 0x300000}, {4, 0x300100}}, .mode = AMODE_64, .setup = placeOperands},
            printDone);
        EXPECT_TRUE(endedByProgramCheck(child.status, child.output, "S0C7",
                                        "DATA EXCEPTION: INVALID DIGIT IN THE SOURCE, at X'00200000'"));
        // printDone would print this if the run returned, so its absence shows that execution did
        // not go on after the exception.
        EXPECT_EQ(child.output.find("DONE"), std::string::npos) << child.output;
    }
}

TEST(EditTest, OperandRangesAreCheckedAgainstTheStorageLimit) {
    constexpr uint64_t kEnd = 0x3FFFFFFF; // first address outside
    struct EdgeCase {
        const char* what;
        const char* hex; // pattern at register 3, source at register 4
        uint64_t r3, r4;
        // For a pattern this is the start of the refused range, for a source the first byte
        // outside: 1073741568 is kEnd - 255, while 1073741823 is kEnd itself.
        const char* fault; // shown address; null: runs
    };
    // The four selectors of a DE03 pattern read four digits, so two source bytes. Starting at kEnd
    // - 2 they just fit, and starting at kEnd - 1 the second byte is outside.
    const EdgeCase cases[] = {
        {"pattern of 256 bytes ending at the last byte", "DEFF30004000", kEnd - 256, 0x300000, nullptr},
        {"pattern of 256 bytes crossing the end", "DEFF30004000", kEnd - 255, 0x300000, "1073741568"},
        {"EDMK pattern crossing the end", "DF0330004000", kEnd - 3, 0x300000, "1073741820"},
        {"source ending at the last byte", "DE0330004000", 0x300000, kEnd - 2, nullptr},
        {"source running past the end", "DE0330004000", 0x300000, kEnd - 1, "1073741823"},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Pattern of digit selectors only; source digits without a sign.
        const auto placeOperands = [&](VM* vm) {
            Memory* memory = vm->getDataArea()->getMemory();
            // Both loops stop at kEnd so that the setup itself never touches storage outside the
            // limit; only the instruction under test may do so.
            for (uint64_t k = 0; k < 256 && c.r3 + k < kEnd; ++k) memory->setUInt8Value(c.r3 + k, 0x20);
            // Both halves are digits, so no sign ends a byte early and the number of source bytes
            // read is exactly half the number of selectors.
            for (uint64_t k = 0; k < 256 && c.r4 + k < kEnd; ++k) memory->setUInt8Value(c.r4 + k, 0x12);
        };
        const ChildResult child = runPlacedInChild(
            {.hex = c.hex, .regs = {{3, c.r3}, {4, c.r4}}, .mode = AMODE_64, .setup = placeOperands}, printDone);
        expectReturnsOrRefused(child, c.fault, "DONE");
    }
}

} // namespace
} // namespace tavix::test
