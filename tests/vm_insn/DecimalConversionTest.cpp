// Decimal conversions: PACK, MVO, CVD and UNPKA against qemu-s390x; UNPK, PKA,
// CVDG, CVB, CVBY and CVBG (which qemu lacks or runs differently) against
// values worked out with exact integer arithmetic. Zoned characters are ASCII
// (zone 3, the last byte of a negative number in zone 7): where qemu keeps the
// architecture's zones the case names the difference. Fatal and storage-limit
// paths run in child processes.
#include <algorithm>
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
using Int128 = __int128;

// Passed as the reason with each PACK result byte that is expected to differ from qemu's, so the
// rows of the ASCII table share one wording.
const std::string kAsciiSignWhy = "zoned characters are ASCII: PACK takes zone 3 as plus and zone 7 as minus";
constexpr uint64_t kHigh = 0x1234567800000000ull;

// Operand offsets in a case's data area.
constexpr size_t kFirst = 0;
// The gap of 32 bytes holds the longest result stored at kFirst, an UNPKA of 32 characters. A
// result that long ends right where the second operand begins, so no filler byte is left between
// them.
constexpr size_t kSecond = 32;

// Works on 128 bits because 31-digit packed values do not fit in 64, and std::to_string has no
// overload for this type. Digits come out lowest first and are inserted at the front. The do loop
// makes zero give "0" rather than an empty string.
std::string decimal(unsigned __int128 v) {
    std::string text;
    do {
        text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
        v /= 10;
    } while (v != 0);
    return text;
}

unsigned __int128 magnitude(Int128 v) {
    // The cast comes before the minus, so the negation is unsigned and wraps modulo 2^128.
    // Negating first would overflow for the lowest Int128 value.
    return v < 0 ? -static_cast<unsigned __int128>(v) : static_cast<unsigned __int128>(v);
}

// `digits` is right-aligned in a field of `width` characters, padded with '0'
// on the left, or cut to its rightmost `width` characters.
std::string fit(const std::string& digits, size_t width) {
    // fit("12345", 3) gives "345" and fit("7", 3) gives "007". High-order digits are dropped
    // silently, as the instructions do when a result field is too short.
    if (digits.size() >= width) return digits.substr(digits.size() - width);
    return std::string(width - digits.size(), '0') + digits;
}

// `length` bytes of packed decimal: the digits of |value| and the sign code given.
Bytes packed(Int128 value, size_t length, uint8_t sign) {
    // A field of `length` bytes has 2 * length - 1 digit positions; the extra '0' stands in the
    // sign position, so that the loop can pair characters into bytes. For -123 in 2 bytes the text
    // is "1230", giving X'1230', and the sign then makes it X'123D'.
    const std::string digits = fit(decimal(magnitude(value)), 2 * length - 1) + std::string(1, '0');
    Bytes out(length);
    for (size_t k = 0; k < length; ++k)
        out[k] = static_cast<uint8_t>(((digits[2 * k] - '0') << 4) | (digits[2 * k + 1] - '0'));
    // The left half of the last byte is the lowest digit and must survive; the right half is the
    // placeholder, which gives way to the sign code.
    out[length - 1] = static_cast<uint8_t>((out[length - 1] & 0xF0) | sign);
    return out;
}
// Picks the preferred codes, C for plus and D for minus. The overload above ignores the sign of
// `value`, so a caller that passes its own code decides alone whether the field is negative.
Bytes packed(Int128 value, size_t length) {
    return packed(value, length, value < 0 ? 0xD : 0xC);
}

Bytes ascii(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A data area of `size` bytes filled with X'EE', with `first` at kFirst and
// `second` at kSecond.
Bytes area(const Bytes& first, const Bytes& second, size_t size = 64) {
    // The X'EE' filler lets a case notice a store before or after a result. Neither copy is bounds
    // checked: `second` must fit in size - 32 bytes, and a `first` longer than 32 bytes would be
    // partly overwritten by a non-empty `second`.
    Bytes d(size, 0xEE);
    std::copy(first.begin(), first.end(), d.begin() + kFirst);
    std::copy(second.begin(), second.end(), d.begin() + kSecond);
    return d;
}

// The builder is converted to a finished RefCase first and the data attached afterwards, so the
// builder's expectations must be complete when this is called.
RefCase withData(const CaseBuilder& builder, Bytes data) {
    RefCase c = builder;
    c.data = std::move(data);
    return c;
}

// Lengths are written as true byte counts, as in assembler source, with register 11 as the base:
// ss("PACK", 2, 3) gives "PACK 0(2,11),32(3,11)". The hexadecimal instructions further down hold
// the length minus one instead.
std::string ss(const char* op, size_t l1, size_t l2) {
    return std::string(op) + " " + std::to_string(kFirst) + "(" + std::to_string(l1) + ",11)," +
           std::to_string(kSecond) + "(" + std::to_string(l2) + ",11)";
}

// The first `n` characters of a repeating digit string, starting at digit `from`.
std::string digitRun(size_t n, int from) {
    // Digits wrap from 9 to 0, so digitRun(4, 8) is "8901". Neighbouring digits differ, which
    // makes a result shifted by one position visible.
    std::string text;
    for (size_t k = 0; k < n; ++k)
        text += static_cast<char>('0' + (from + static_cast<int>(k)) % 10);
    return text;
}

// ---- PACK

// PACK by the architecture's rule: the last byte's halves swapped, then the
// right halves of the other bytes from the right, zeros where they run out.
Bytes packByRule(const Bytes& source, size_t l1) {
    // One element per half byte of the result, starting at zero, so positions the source does not
    // reach are already right.
    std::string nibbles(2 * l1, 0);
    size_t at = 2 * l1 - 1;
    nibbles[at] = static_cast<char>(source.back() >> 4);
    // Starts again at the last source byte, whose digit belongs just left of the sign. For F1F2F3
    // into 2 bytes, F goes to position 3, then 3, 2 and 1 go to positions 2, 1 and 0: X'123F'. The
    // loop ends when either side runs out; `at` may wrap below zero in the last test, but it is
    // not used after that.
    for (size_t k = source.size(); k-- > 0 && at-- > 0;)
        nibbles[at] = static_cast<char>(source[k] & 0x0F);
    Bytes out(l1);
    for (size_t k = 0; k < l1; ++k)
        out[k] = static_cast<uint8_t>((nibbles[2 * k] << 4) | nibbles[2 * k + 1]);
    return out;
}

// EBCDIC zoned numbers, every first-operand length against several source
// lengths, last zone F, C or D: the architecture's result.
TEST(DecimalConversionTest, PackOfEbcdicZonedNumbersMatchesQemu) {
    TAVIX_REQUIRE_REFERENCE();
    std::vector<RefCase> cases;
    const uint8_t lastZones[] = {0xF0, 0xC0, 0xD0};
    for (size_t l1 = 1; l1 <= 16; ++l1) {
        // Since 7 is odd, (l1 * 7) % 16 + 1 takes each length from 1 to 16 once as l1 runs, giving
        // longer, shorter and equal sources. Some pairs repeat, as for l1 = 1, which only runs the
        // same case again.
        for (size_t l2 : {size_t{1}, l1, size_t{16}, (l1 * 7) % 16 + 1}) {
            const std::string digits = digitRun(l2, static_cast<int>(l1 + l2));
            Bytes source;
            for (char ch : digits)
                source.push_back(static_cast<uint8_t>(0xF0 | (ch - '0')));
            // Just the last byte gets the varying zone, because PACK drops the others. For l1 = 2
            // and l2 = 2 the digits are "45" and the zone is C, so the source is X'F4C5' and the
            // result X'045C'.
            source.back() = static_cast<uint8_t>(lastZones[(l1 + l2) % 3] | (source.back() & 0x0F));
            const Bytes want = packByRule(source, l1);
            cases.push_back(withData(CaseBuilder("PACK L1=" + std::to_string(l1) + " L2=" + std::to_string(l2),
                                                 {ss("PACK", l1, l2)})
                                         .expect(storage(kFirst, want))
                                         .expect(storage(kSecond, source)),
                                     area({}, source)));
        }
    }
    // The third expected byte is filler and proves that the store stops after two bytes.
    cases.push_back(withData(CaseBuilder("PACK of F1F2F3 gives 123F", {ss("PACK", 2, 3)})
                                 .expect(storage(kFirst, {0x12, 0x3F, 0xEE})),
                             area({}, {0xF1, 0xF2, 0xF3})));
    // Two bytes have room for three digits and the sign, so the 1 and the 2 are lost without any
    // sign of overflow.
    cases.push_back(withData(CaseBuilder("PACK of 5 digits into 2 bytes keeps the last three", {ss("PACK", 2, 5)})
                                 .expect(storage(kFirst, {0x34, 0x5F})),
                             area({}, {0xF1, 0xF2, 0xF3, 0xF4, 0xF5})));
    cases.push_back(withData(CaseBuilder("PACK of 1 byte into 3 gives two zero bytes", {ss("PACK", 3, 1)})
                                 .expect(storage(kFirst, {0x00, 0x00, 0x7F})),
                             area({}, {0xF7})));
    // Four digits and a sign take five half bytes of the eight, so the result starts with three
    // zero halves. Source and result are the same storage here.
    cases.push_back(withData(CaseBuilder("PACK in place, equal lengths", {"PACK 0(4,11),0(4,11)"})
                                 .expect(storage(0, {0x00, 0x01, 0x23, 0x4F})),
                             area({0xF1, 0xF2, 0xF3, 0xF4}, {})));
    reference().check(cases);
}

// ASCII zones: the digits agree with the architecture, the sign differs.
TEST(DecimalConversionTest, PackOfAsciiZonedNumbersTakesZoneThreeAsPlusAndZoneSevenAsMinus) {
    TAVIX_REQUIRE_REFERENCE();
    // The result is split in two because its leading bytes must equal qemu's, while the last byte,
    // which holds the sign, is expected to differ.
    struct AsciiCase {
        const char* what;
        Bytes source;
        size_t l1;
        Bytes digits;   // the result's bytes before the last (both machines)
        uint8_t last;   // the result's last byte, ours
    };
    // A row's `digits` must have exactly l1 - 1 bytes. Sixteen digits and a sign fill 17 half
    // bytes, so in the 16-byte row seven zero bytes come first, then X'09' with the leading 9, and
    // the 4 shares the last byte with the sign.
    const AsciiCase table[] = {
        {"PACK of 313233 gives 123C", {0x31, 0x32, 0x33}, 2, {0x12}, 0x3C},
        {"PACK of 313273 gives 123D", {0x31, 0x32, 0x73}, 2, {0x12}, 0x3D},
        {"PACK of 3130 into 1 byte gives 0C", {0x31, 0x30}, 1, {}, 0x0C},
        {"PACK of 16 ASCII digits into 16 bytes", ascii("9876543210987654"), 16,
         {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09, 0x87, 0x65, 0x43, 0x21, 0x09, 0x87, 0x65}, 0x4C},
        {"PACK of 79 (zone 7) gives 9D", {0x79}, 1, {}, 0x9D},
        {"PACK of 39 gives 9C", {0x39}, 1, {}, 0x9C},
    };
    std::vector<RefCase> cases;
    for (const AsciiCase& t : table) {
        CaseBuilder b(t.what, {ss("PACK", t.l1, t.source.size())});
        // A one-byte result is the sign byte alone, so there is nothing left to compare with qemu.
        if (!t.digits.empty()) b.expect(storage(kFirst, t.digits));
        b.differs(storage(kFirst + t.l1 - 1, {t.last}), kAsciiSignWhy);
        cases.push_back(withData(b, area({}, t.source)));
    }
    // Zones that are neither 3, 7 nor D keep their left half as the sign (both machines).
    cases.push_back(withData(CaseBuilder("PACK of 3A keeps the zone of a non-digit", {ss("PACK", 1, 1)})
                                 .expect(storage(kFirst, {0xA3})),
                             area({}, {0x3A})));
    // The halves are simply swapped: zone 4 is not translated to a sign code, unlike the 3 of
    // X'39' above, which turns into C.
    cases.push_back(withData(CaseBuilder("PACK of 41 gives 14", {ss("PACK", 1, 1)}).expect(storage(kFirst, {0x14})),
                             area({}, {0x41})));
    reference().check(cases);
}

// ---- UNPK (qemu writes the architecture's EBCDIC zones: hand-worked values)

TEST(DecimalConversionTest, UnpackWritesAsciiDigitsWithZoneSevenForMinus) {
    // These expectations go to checkOurs, not to a comparison with qemu, which is why this test
    // does not ask for the reference.
    std::vector<RefCase> cases;
    const Int128 values[] = {0, 7, -7, 123, -123, 999999999999999, -31415926535};
    for (size_t l1 = 1; l1 <= 16; ++l1) {
        for (size_t l2 : {size_t{1}, size_t{2}, size_t{8}, size_t{16}}) {
            const Int128 value = values[(l1 + l2) % 7];
            const Bytes source = packed(value, l2);
            // Cut to what the packed field can hold before being fitted to l1. A 15-digit value in
            // a one-byte field has already lost 14 digits, and those must come back as zeros, not
            // as the original digits.
            const std::string digits = fit(decimal(magnitude(value)), 2 * l2 - 1);
            Bytes want = ascii(fit(digits, l1));
            // The zone depends on the sign code and not on the digits that were kept: -123 packed
            // into one byte is X'3D' and unpacks to X'73'.
            if (value < 0) want.back() = static_cast<uint8_t>(0x70 | (want.back() & 0x0F));
            // The condition code is preset to l1 % 4 and expected back, so the four possible
            // values are each seen to survive UNPK. The X'EE' after the result catches a store
            // that is one byte too long.
            cases.push_back(withData(CaseBuilder("UNPK L1=" + std::to_string(l1) + " L2=" + std::to_string(l2) +
                                                     " of " + (value < 0 ? "-" : "") + decimal(magnitude(value)),
                                                 {ss("UNPK", l1, l2)})
                                         .cc(static_cast<int>(l1 % 4))
                                         .expect(condition(static_cast<int>(l1 % 4)))
                                         .expect(storage(kFirst, want))
                                         .expect(storage(kFirst + l1, {0xEE})),
                                     area({}, source)));
        }
    }
    struct SignCase {
        const char* what;
        Bytes source;
        size_t l1;
        Bytes want;
    };
    // The sign half is compared with D and nothing else: A, B, C, F and even the digit 4 give zone
    // 3. Half bytes are copied as they are, so the A in X'1A3C' becomes X'3A'. In the last row
    // X'1234567D' keeps digit 7, and zone 7 makes it X'77'.
    const SignCase table[] = {
        {"UNPK of 123C into 3 bytes", {0x12, 0x3C}, 3, {0x31, 0x32, 0x33}},
        {"UNPK of 123D into 3 bytes", {0x12, 0x3D}, 3, {0x31, 0x32, 0x73}},
        {"UNPK of 123B: only D takes zone 7", {0x12, 0x3B}, 3, {0x31, 0x32, 0x33}},
        {"UNPK of 123F", {0x12, 0x3F}, 3, {0x31, 0x32, 0x33}},
        {"UNPK of 123A", {0x12, 0x3A}, 3, {0x31, 0x32, 0x33}},
        {"UNPK of 123C into 5 bytes", {0x12, 0x3C}, 5, {0x30, 0x30, 0x31, 0x32, 0x33}},
        {"UNPK of a digit in the sign position", {0x12, 0x34}, 3, {0x31, 0x32, 0x33}},
        {"UNPK does not test digits", {0x1A, 0x3C}, 3, {0x31, 0x3A, 0x33}},
        {"UNPK of 4 bytes into 1 keeps the last digit", {0x12, 0x34, 0x56, 0x7D}, 1, {0x77}},
    };
    for (const SignCase& t : table)
        cases.push_back(withData(CaseBuilder(t.what, {ss("UNPK", t.l1, t.source.size())})
                                     .expect(storage(kFirst, t.want))
                                     .expect(storage(kSecond, t.source)),
                                 area({}, t.source)));
    // The source is fetched whole before the result is stored.
    cases.push_back(withData(CaseBuilder("UNPK in place", {"UNPK 0(5,11),0(3,11)"})
                                 .expect(storage(0, {0x31, 0x32, 0x33, 0x34, 0x35})),
                             area({0x12, 0x34, 0x5C}, {})));
    // The five result bytes cover the three source bytes. Storing from the left while still
    // reading would replace the 2, 3, 4 and 5D before they were used.
    cases.push_back(withData(CaseBuilder("UNPK in place, minus", {"UNPK 0(5,11),0(3,11)"})
                                 .expect(storage(0, {0x31, 0x32, 0x33, 0x34, 0x75})),
                             area({0x12, 0x34, 0x5D}, {})));
    reference().checkOurs(cases);
}

// ---- MVO

// MVO by its definition: the first operand's last half byte, and before it
// the source's half bytes from the right, zeros where they run out.
Bytes mvoByRule(const Bytes& first, const Bytes& source) {
    const size_t l1 = first.size();
    // Half bytes of the result, preset to zero as in packByRule, but the rightmost one comes from
    // the old first operand instead of the source.
    std::string nibbles(2 * l1, 0);
    nibbles[2 * l1 - 1] = static_cast<char>(first.back() & 0x0F);
    size_t at = 2 * l1 - 1;
    // Here k counts half bytes: an even k is the left half of source[k / 2], an odd k the right
    // half. For X'12345F' moved onto X'00000C', C stays at position 5, then F, 5, 4, 3 and 2 fill
    // positions 4 to 0, giving X'2345FC'.
    for (size_t k = 2 * source.size(); k-- > 0 && at-- > 0;)
        nibbles[at] = static_cast<char>(k % 2 == 0 ? source[k / 2] >> 4 : source[k / 2] & 0x0F);
    Bytes out(l1);
    for (size_t k = 0; k < l1; ++k)
        out[k] = static_cast<uint8_t>((nibbles[2 * k] << 4) | nibbles[2 * k + 1]);
    return out;
}

TEST(DecimalConversionTest, MoveWithOffsetMatchesQemu) {
    TAVIX_REQUIRE_REFERENCE();
    std::vector<RefCase> cases;
    for (size_t l1 = 1; l1 <= 16; ++l1) {
        // Multiplying by 5, also odd, again takes the fourth length through 1 to 16 as l1 runs.
        for (size_t l2 : {size_t{1}, l1, size_t{16}, (l1 * 5) % 16 + 1}) {
            Bytes first(l1), source(l2);
            // Adding 17 moves the right half up by one each time, so over the 16 lengths the last
            // half byte, the one MVO must keep, takes each value from 0 to F.
            for (size_t k = 0; k < l1; ++k)
                first[k] = static_cast<uint8_t>(0x9A + 17 * k);
            // The step X'23' is odd, so bytes within one source do not repeat and a misplaced byte
            // shows. Adding l1 changes the pattern from one result length to the next.
            for (size_t k = 0; k < l2; ++k)
                source[k] = static_cast<uint8_t>(0x12 + 0x23 * (k + l1));
            cases.push_back(withData(CaseBuilder("MVO L1=" + std::to_string(l1) + " L2=" + std::to_string(l2),
                                                 {ss("MVO", l1, l2)})
                                         .expect(storage(kFirst, mvoByRule(first, source)))
                                         .expect(storage(kSecond, source)),
                                     area(first, source)));
        }
    }
    cases.push_back(withData(CaseBuilder("MVO of 12345F into 3 bytes drops the digit 1", {ss("MVO", 3, 3)})
                                 .expect(storage(kFirst, {0x23, 0x45, 0xFC})),
                             area({0x00, 0x00, 0x0C}, {0x12, 0x34, 0x5F})));
    // The result is one byte longer than the source, so a zero half comes in on the left. The old
    // nines must vanish and just the C remain.
    cases.push_back(withData(CaseBuilder("MVO of 12345F into 4 bytes", {ss("MVO", 4, 3)})
                                 .expect(storage(kFirst, {0x01, 0x23, 0x45, 0xFC})),
                             area({0x99, 0x99, 0x99, 0x9C}, {0x12, 0x34, 0x5F})));
    reference().check(cases);
}

// ---- PKA and UNPKA

// PKA's first operand (the 16-byte result) comes first, as the assembler
// encodes it; the source and its length second.
TEST(DecimalConversionTest, PackAsciiTakesTheLastThirtyOneDigits) {
    std::vector<RefCase> cases;
    // Lengths 1 to 32 cross the point where digits start to be dropped, between 31 and 32; the
    // longer ones go up to 256, the most that an 8-bit length code can express.
    std::vector<size_t> lengths;
    for (size_t n = 1; n <= 32; ++n)
        lengths.push_back(n);
    for (size_t n : {40, 100, 255, 256})
        lengths.push_back(n);
    for (size_t n : lengths) {
        const std::string digits = digitRun(n, static_cast<int>(n));
        // For n = 32 the run starts with 2, and that one digit is dropped. Shorter runs gain
        // leading zeros, which do not change the value computed below.
        const std::string kept = fit(digits, 31);
        Int128 value = 0;
        for (char ch : kept)
            value = value * 10 + (ch - '0');
        // The sign is C whatever the source holds, and the condition code must come back
        // unchanged. Bytes 16 to 31 show that the result is 16 bytes long whatever the source
        // length. The area has room for 256 source bytes after offset 32 and 8 spare bytes.
        RefCase c = withData(CaseBuilder("PKA of " + std::to_string(n) + " digits",
                                         {"PKA 0(11),32(" + std::to_string(n) + ",11)"})
                                 .cc(static_cast<int>(n % 4))
                                 .expect(condition(static_cast<int>(n % 4)))
                                 .expect(storage(0, packed(value, 16, 0xC)))
                                 .expect(storage(16, Bytes(16, 0xEE)))
                                 .expect(storage(32, ascii(digits))),
                             area({}, ascii(digits), 32 + 256 + 8));
        cases.push_back(c);
    }
    cases.push_back(withData(CaseBuilder("PKA of 313233 gives 123C", {"PKA 0(11),32(3,11)"})
                                 .expect(storage(0, concat(Bytes(14, 0), {0x12, 0x3C}))),
                             area({}, {0x31, 0x32, 0x33})));
    // Zone 7 in X'72' does not make the number negative: PKA supplies a plus sign itself, unlike
    // PACK, which takes it from the last zone.
    cases.push_back(withData(CaseBuilder("PKA takes the right halves whatever the zones",
                                         {"PKA 0(11),32(4,11)"})
                                 .expect(storage(0, concat(Bytes(13, 0), {0x01, 0x23, 0x4C}))),
                             area({}, {0xF1, 0x72, 0x43, 0x24})));
    // The 16-byte result overwrites most of the 20 source bytes, so they must be read first. The
    // expected number has 20 digits, more than a signed 64-bit integer holds, and is therefore
    // built from two halves in Int128.
    cases.push_back(withData(CaseBuilder("PKA in place", {"PKA 0(11),0(20,11)"})
                                 .expect(storage(0, packed(Int128{1234567890} * 10000000000 + 1234567890, 16))),
                             area(ascii(digitRun(20, 1)), {})));
    reference().checkOurs(cases);
}

// UNPKA of 16-byte fields into 1 to 32 bytes: the architecture's result.
TEST(DecimalConversionTest, UnpackAsciiMatchesQemu) {
    TAVIX_REQUIRE_REFERENCE();
    std::vector<RefCase> cases;
    // The last entry is 31 nines, the most a 16-byte field holds. It is put together from 18 and
    // 13 nines because no integer literal can be that long.
    const Int128 magnitudes[] = {0, 1, 123, 9876543210, Int128{999999999999999999} * 10000000000000 + 9999999999999};
    const uint8_t signs[] = {0xC, 0xD, 0xF, 0xA, 0xB, 0xE, 0x5};
    for (size_t l = 1; l <= 32; ++l) {
        const Int128 value = magnitudes[l % 5];
        const uint8_t sign = signs[l % 7];
        const Bytes source = packed(value, 16, sign);
        // Sign codes 0 to 9 are not valid and give 3, B and D are minus and give 1, and the other
        // letters are plus and give 0.
        const int cc = sign <= 9 ? 3 : (sign == 0xB || sign == 0xD) ? 1 : 0;
        CaseBuilder b("UNPKA L=" + std::to_string(l) + " sign " + std::to_string(sign),
                      {"UNPKA 0(" + std::to_string(l) + ",11),32(11)"});
        // The condition code is preset to a value other than the expected one, so an UNPKA that
        // left it alone would fail. The sign does not appear in the characters: +123 and -123
        // unpack alike.
        b.cc(cc == 0 ? 2 : 0).expect(storage(0, ascii(fit(decimal(magnitude(value)), l)))).expect(condition(cc));
        // At length 32 the byte after the result is the first byte of the source, not filler.
        if (l < kSecond) b.expect(storage(l, {0xEE}));
        cases.push_back(withData(b, area({}, source)));
    }
    cases.push_back(withData(CaseBuilder("UNPKA of +123 into 5 bytes", {"UNPKA 0(5,11),32(11)"})
                                 .expect(storage(0, {0x30, 0x30, 0x31, 0x32, 0x33}))
                                 .expect(condition(0)),
                             area({}, packed(123, 16))));
    cases.push_back(withData(CaseBuilder("UNPKA of -123 sets condition code 1", {"UNPKA 0(5,11),32(11)"})
                                 .expect(storage(0, {0x30, 0x30, 0x31, 0x32, 0x33}))
                                 .expect(condition(1)),
                             area({}, packed(-123, 16))));
    cases.push_back(withData(CaseBuilder("UNPKA with sign half 5 sets condition code 3", {"UNPKA 0(5,11),32(11)"})
                                 .expect(condition(3)),
                             area({}, packed(123, 16, 0x5))));
    reference().check(cases);
}

// Longer first operands, which the architecture refuses, are used at full width.
TEST(DecimalConversionTest, UnpackAsciiUsesTheWholeEightBitLength) {
    const std::string all = digitRun(31, 3);
    Int128 value = 0;
    for (char ch : all)
        value = value * 10 + (ch - '0');
    std::vector<RefCase> cases;
    // Source and result change places here: the packed field is at 0 and the result at 32, so 256
    // characters end at offset 287 without touching the source. At length 33 two '0' characters
    // come before the 31 digits.
    for (size_t l : {33, 64, 255, 256}) {
        cases.push_back(withData(CaseBuilder("UNPKA L=" + std::to_string(l),
                                             {"UNPKA 32(" + std::to_string(l) + ",11),0(11)"})
                                     .expect(storage(32, concat(Bytes(l - 31, 0x30), ascii(all))))
                                     .expect(storage(0, packed(value, 16)))
                                     .expect(condition(0)),
                                 area(packed(value, 16), {}, 32 + 256 + 8)));
    }
    reference().checkOurs(cases);
}

// ---- CVD, CVDG

TEST(DecimalConversionTest, ConvertToDecimalMatchesQemu) {
    TAVIX_REQUIRE_REFERENCE();
    // The two 32-bit limits are included; -2147483648 is the value whose magnitude does not fit in
    // a signed 32-bit integer.
    const int64_t values[] = {0, 1, -1, 9, -10, 123456789, -987654321, 2147483647, -2147483647 - 1, 1000000000};
    std::vector<RefCase> cases;
    for (int64_t v : values) {
        // CVD converts the right half of the register alone, so the pattern in the left half must
        // have no effect on the result. The eight filler bytes on either side confirm that exactly
        // eight are stored, and the register itself must stay as it was.
        cases.push_back(withData(CaseBuilder("CVD of " + std::to_string(v), {"CVD 2,8(0,11)"})
                                     .reg(2, kHigh | static_cast<uint32_t>(v))
                                     .expect(storage(8, packed(v, 8)))
                                     .expect(storage(0, Bytes(8, 0xEE)))
                                     .expect(storage(16, Bytes(8, 0xEE)))
                                     .expect(gpr(2, kHigh | static_cast<uint32_t>(v))),
                                 area({}, {})));
    }
    // Register 4 is the index, so the result lands at 0 + 16 past the base. The right half
    // X'FFFFFFFF' is -1, which packs to seven zero bytes and X'1D'.
    cases.push_back(withData(CaseBuilder("CVD of -1 gives 1D", {"CVD 3,0(4,11)"})
                                 .reg(3, 0xFFFFFFFF)
                                 .reg(4, 16)
                                 .expect(storage(16, {0, 0, 0, 0, 0, 0, 0, 0x1D})),
                             area({}, {})));
    reference().check(cases);
}

TEST(DecimalConversionTest, ConvertToDecimalGrandeWritesThirtyOneDigits) {
    // 2147483648 and -2147483649 lie one step outside the 32-bit range, so a conversion that used
    // half the register would give a different number.
    const int64_t values[] = {0, 1, -1, 123456789012345678, -123456789012345678, INT64_MAX, INT64_MIN,
                              2147483648, -2147483649};
    std::vector<RefCase> cases;
    for (int64_t v : values) {
        cases.push_back(withData(CaseBuilder("CVDG of " + std::to_string(v), {"CVDG 2,8(0,11)"})
                                     .reg(2, static_cast<uint64_t>(v))
                                     .cc(3)
                                     .expect(condition(3))
                                     .expect(storage(8, packed(v, 16)))
                                     .expect(storage(0, Bytes(8, 0xEE)))
                                     .expect(storage(24, Bytes(8, 0xEE))),
                                 area({}, {})));
    }
    // The bytes are written out by hand, so this case does not depend on packed(). The magnitude
    // 9223372036854775808 is one more than the 64-bit maximum, so it cannot be formed by negating
    // in int64_t.
    cases.push_back(withData(CaseBuilder("CVDG of the 64-bit minimum", {"CVDG 2,0(11)"})
                                 .reg(2, 0x8000000000000000ull)
                                 .expect(storage(0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x92, 0x23, 0x37, 0x20,
                                                     0x36, 0x85, 0x47, 0x75, 0x80, 0x8D})),
                             area({}, {})));
    reference().checkOurs(cases);
}

// ---- CVB, CVBY, CVBG

TEST(DecimalConversionTest, ConvertToBinaryOfValidOperands) {
    std::vector<RefCase> cases;
    const int64_t in32[] = {0, 1, -1, 2147483647, -2147483647 - 1, 123456789, -99999999};
    for (int64_t v : in32) {
        for (const char* op : {"CVB", "CVBY"}) {
            // The right half starts as X'5A5A5A5A' and must be replaced even when the result is
            // zero, while the left half and the condition code stay.
            cases.push_back(withData(CaseBuilder(std::string(op) + " of " + std::to_string(v),
                                                 {std::string(op) + " 2,32(0,11)"})
                                         .reg(2, kHigh | 0x5A5A5A5A)
                                         .cc(2)
                                         .expect(gpr(2, kHigh | static_cast<uint32_t>(v)))
                                         .expect(condition(2)),
                                     area({}, packed(v, 8))));
        }
        // CVBG reads 16 bytes and replaces the whole register, so the preset left half must
        // disappear: -1 gives 64 one bits.
        cases.push_back(withData(CaseBuilder("CVBG of " + std::to_string(v), {"CVBG 2,32(0,11)"})
                                     .reg(2, kHigh)
                                     .expect(gpr(2, static_cast<uint64_t>(v))),
                                 area({}, packed(v, 16))));
    }
    // Every plus and minus sign code; a minus zero is zero.
    const uint8_t signs[] = {0xA, 0xB, 0xC, 0xD, 0xE, 0xF};
    for (uint8_t sign : signs) {
        const bool minus = sign == 0xB || sign == 0xD;
        // The two fields lie next to each other at offsets 32 and 40. With a minus code, 4321
        // becomes X'FFFFEF1F' in the right half of register 2, and the zero field must give plain
        // zero in register 3.
        cases.push_back(withData(CaseBuilder("CVB with sign " + std::to_string(sign),
                                             {"CVB 2,32(0,11)", "CVB 3,40(0,11)"})
                                     .reg(2, kHigh)
                                     .reg(3, kHigh)
                                     .expect(gpr(2, kHigh | static_cast<uint32_t>(minus ? -4321 : 4321)))
                                     .expect(gpr(3, kHigh)),
                                 area({}, concat(packed(4321, 8, sign), packed(0, 8, sign)))));
    }
    // CVBG: all 16 bytes up to the 64-bit limits.
    struct GrandeCase {
        const char* what;
        Bytes source;
        uint64_t want;
    };
    // The right half of 2^32 is zero, so a result cut to 32 bits would show up as 0. The operand
    // is built in Int128, which lets the 64-bit minimum be packed without overflow.
    const GrandeCase grande[] = {
        {"CVBG of the 64-bit maximum", packed(INT64_MAX, 16), 0x7FFFFFFFFFFFFFFFull},
        {"CVBG of the 64-bit minimum", packed(INT64_MIN, 16), 0x8000000000000000ull},
        {"CVBG of 2^32", packed(4294967296, 16), 4294967296},
    };
    for (const GrandeCase& g : grande)
        cases.push_back(withData(CaseBuilder(g.what, {"CVBG 2,32(0,11)"})
                                     .reg(2, kHigh | 7)
                                     .cc(1)
                                     .expect(gpr(2, g.want))
                                     .expect(condition(1)),
                                 area({}, g.source)));
    // Displacement 8 and index 24 add up to offset 32. Register 2 is not set by the case, so the
    // left half that must be kept comes from its default value.
    cases.push_back(withData(CaseBuilder("CVB with index and base", {"CVB 2,8(3,11)"})
                                 .reg(3, 24)
                                 .expect(gpr(2, (defaultRegister(2) & 0xFFFFFFFF00000000ull) | 2468)),
                             area({}, packed(2468, 8))));
    reference().checkOurs(cases);
}

// ---- fatal and storage-limit paths

void printDone(VM* vm) {
    // The DONE line marks a run that came to a normal end: the program check cases require it to
    // be absent, and the storage-limit cases pass it as the text to look for.
    const uint64_t r2 = vm->getDataArea()->getRegister(2)->getUInt64Value();
    std::printf("DONE R2=%016llx\n", static_cast<unsigned long long>(r2));
}

// Invalid data is the data exception (ABEND S0C7), a value beyond 32 bits (64
// for CVBG) the fixed-point divide exception (S0C9).
TEST(DecimalConversionTest, ConvertToBinaryEndsTheRunOnInvalidDataOrOverflow) {
    struct FatalCase {
        const char* what;
        const char* hex;
        Bytes operand;
        const char* completion;
        const char* text;
    };
    // The three encodings name the same operands: register 2, no index, base register 3 and
    // displacement 0. CVBY and CVBG share the first byte E3 and are told apart by the last one, 06
    // or 0E.
    constexpr const char* kCvb = "4F203000";
    constexpr const char* kCvby = "E32030000006";
    constexpr const char* kCvbg = "E3203000000E";
    const Int128 nines = Int128{999999999999999999} * 10000000000000 + 9999999999999;
    // The overflow rows include the values one step past each limit, the counterparts of the
    // limits that convert normally in the test above. CVB and CVBY take 8-byte fields and CVBG
    // takes 16, so a row's operand must have the length its instruction reads.
    const FatalCase cases[] = {
        {"CVB +2147483648", kCvb, packed(2147483648, 8), "S0C9", "FIXED-POINT-DIVIDE EXCEPTION"},
        {"CVB -2147483649", kCvb, packed(-2147483649, 8), "S0C9", "FIXED-POINT-DIVIDE EXCEPTION"},
        {"CVB 15 nines", kCvb, packed(999999999999999, 8), "S0C9", "FIXED-POINT-DIVIDE EXCEPTION"},
        {"CVB a digit in the sign position", kCvb, {0, 0, 0, 0, 0, 0, 0x12, 0x34}, "S0C7", "DATA EXCEPTION"},
        {"CVB a digit above 9", kCvb, {0, 0, 0, 0, 0, 0, 0x1B, 0x2C}, "S0C7", "DATA EXCEPTION"},
        {"CVBY +2147483648", kCvby, packed(2147483648, 8), "S0C9", "FIXED-POINT-DIVIDE EXCEPTION"},
        {"CVBY minus 15 nines", kCvby, packed(-999999999999999, 8), "S0C9", "FIXED-POINT-DIVIDE EXCEPTION"},
        {"CVBY a digit above 9", kCvby, {0, 0, 0, 0, 0, 0, 0xA1, 0x2C}, "S0C7", "DATA EXCEPTION"},
        {"CVBG the 64-bit maximum plus 1", kCvbg, packed(Int128{INT64_MAX} + 1, 16), "S0C9",
         "FIXED-POINT-DIVIDE EXCEPTION"},
        {"CVBG the 64-bit minimum minus 1", kCvbg, packed(Int128{INT64_MIN} - 1, 16), "S0C9",
         "FIXED-POINT-DIVIDE EXCEPTION"},
        {"CVBG 31 nines", kCvbg, packed(nines, 16), "S0C9", "FIXED-POINT-DIVIDE EXCEPTION"},
        {"CVBG a digit above 9", kCvbg, concat(Bytes(15, 0x11), {0xB1}), "S0C7", "DATA EXCEPTION"},
        {"CVBG a digit in the sign position", kCvbg, Bytes(16, 0x11), "S0C7", "DATA EXCEPTION"},
    };
    for (const FatalCase& c : cases) {
        SCOPED_TRACE(c.what);
        // CVB(Y/G) 2,0(0,3) with register 3 at the operand.
        const ChildResult child = runPlacedInChild(
            {.hex = c.hex,
             .regs = {{3, 0x300000}},
             .mode = AMODE_64,
             .setup = [&](VM* vm) { placeBytes(*vm->getDataArea()->getMemory(), 0x300000, c.operand); }},
            printDone);
        EXPECT_TRUE(endedByProgramCheck(child.status, child.output, c.completion, c.text));
        // A count of 1 shows that the run stopped at the conversion itself, which is counted
        // although it did not complete.
        EXPECT_NE(child.output.find("EXECUTED INSTRUCTION COUNT = [1]"), std::string::npos) << child.output;
        EXPECT_EQ(child.output.find("DONE"), std::string::npos) << child.output;
    }
}

// Operand ranges that leave the storage image stop before anything is stored.
TEST(DecimalConversionTest, OperandRangesAreCheckedAgainstTheStorageLimit) {
    constexpr uint64_t kEnd = 0x3FFFFFFF; // first address outside
    struct EdgeCase {
        const char* what;
        // Length codes hold the length minus one: F0 in PACK means 16 and 1 bytes, FF in UNPKA
        // means 256. PKA and UNPKA have one length, for the character operand; their packed
        // operand has a fixed 16 bytes.
        const char* hex;    // operands: register 3 first, register 4 second
        uint64_t r3, r4;
        // This is the start of the operand that does not fit, in signed decimal, not the first
        // byte outside: kEnd - 15 is 1073741808.
        const char* fault;  // shown address; null: runs
    };
    // With 16 bytes, kEnd - 16 is the last start that fits and kEnd - 15 is one too far; for 256
    // bytes the pair is kEnd - 256 and kEnd - 255. In each row the other operand lies well inside
    // storage, so just one range can cause the stop.
    const EdgeCase cases[] = {
        {"PACK result ending at the last byte", "F2F030004000", kEnd - 16, 0x300000, nullptr},
        {"PACK result crossing the end", "F2F030004000", kEnd - 15, 0x300000, "1073741808"},
        {"PACK source crossing the end", "F2FF30004000", 0x300000, kEnd - 15, "1073741808"},
        {"UNPK source crossing the end", "F3FF30004000", 0x300000, kEnd - 15, "1073741808"},
        {"MVO result crossing the end", "F1F030004000", kEnd - 15, 0x300000, "1073741808"},
        {"UNPKA of 256 bytes ending at the last byte", "EAFF30004000", kEnd - 256, 0x300000, nullptr},
        {"UNPKA of 256 bytes crossing the end", "EAFF30004000", kEnd - 255, 0x300000, "1073741568"},
        {"UNPKA source crossing the end", "EA0030004000", 0x300000, kEnd - 15, "1073741808"},
        {"PKA source of 256 bytes crossing the end", "E9FF30004000", 0x300000, kEnd - 255, "1073741568"},
        {"PKA result crossing the end", "E90030004000", kEnd - 15, 0x300000, "1073741808"},
        {"CVD crossing the end", "4E203000", kEnd - 7, 0, "1073741816"},
        {"CVDG crossing the end", "E3203000002E", kEnd - 15, 0, "1073741808"},
        {"CVBG crossing the end", "E3203000000E", kEnd - 15, 0, "1073741808"},
        {"CVB at a negative address", "4F203000", 0xFFFFFFFFFFFFFFF8ull, 0, "-8"},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Both registers are loaded for each row; the CVD, CVDG, CVBG and CVB rows address storage
        // through register 3 alone and leave register 4 at zero.
        const ChildResult child =
            runPlacedInChild({.hex = c.hex, .regs = {{3, c.r3}, {4, c.r4}}, .mode = AMODE_64}, printDone);
        expectReturnsOrRefused(child, c.fault, "DONE");
    }
}

} // namespace
} // namespace tavix::test
