// Decimal arithmetic: AP, SP, ZAP, CP, MP, DP, SRP and TP. qemu-s390x 7.2 runs
// none of them but TP, so the expected results come from exact integer
// arithmetic written here (sign and magnitude, negative zero kept), not from
// decNumber. Fatal paths and the data-exception exit run in child processes.
//
// Invalid packed data: AP, SP, MP and DP raise the data exception (program
// interruption code 7) when either operand has a digit above 9 or a digit in
// its sign position; without an SPIE exit the run ends with message 3010, with
// one the exit gets control, nothing is stored and the condition code stays.
// ZAP raises it for a second-operand sign other than C, D or F (first operand
// not shorter); CP ends the run with 3010 for such a sign and counts invalid
// digits as zero; SRP and TP test nothing. DP by zero or with a quotient too
// large for its field raises the decimal divide exception (code 11), the
// operands unchanged.
//
// Deliberate differences from the architecture, kept and checked below:
// - a result that is zero keeps the sign of the decimal result: -0 + -0 and
//   -0 - +0 store sign D;
// - an MP product that does not fit leaves its bytes unchanged, and no
//   decimal overflow interruption is raised;
// - the operand-length rules of MP and DP are not tested: DP with equal
//   lengths writes the remainder over the whole first operand, DP with a
//   longer divisor changes nothing.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "InsnCases.h"
#include "support/PlacedRun.h"
#include "vm/DataArea.h"
#include "vm/InterruptHandler.h"
#include "vm/Interpreter.h"
#include "vm/Logger.h"
#include "vm/VM.h"

using namespace tavix::vm;

namespace tavix::test {
namespace {

using u128 = unsigned __int128;
using i128 = __int128;

u128 pow10(unsigned n) {
    u128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

unsigned digitsOf(uint32_t length) { return 2 * length - 1; }

// A decimal value as sign and magnitude; `neg` with a zero magnitude is -0.
struct Dec {
    bool neg = false;
    u128 mag = 0;
};

i128 signedValue(const Dec& d) { return d.neg ? -static_cast<i128>(d.mag) : static_cast<i128>(d.mag); }

bool isMinus(uint8_t sign) { return sign == 0xB || sign == 0xD; }

// `length` packed bytes of `mag` (low-order digits) and the sign nibble.
std::vector<uint8_t> pack(u128 mag, uint32_t length, uint8_t sign) {
    std::vector<uint8_t> bytes(length, 0);
    bytes[length - 1] = sign;
    for (unsigned i = 0; i < digitsOf(length); ++i, mag /= 10) {
        const unsigned nibble = i + 1; // nibble 0 is the sign
        const uint8_t digit = static_cast<uint8_t>(mag % 10);
        uint8_t& b = bytes[length - 1 - nibble / 2];
        b = static_cast<uint8_t>(nibble % 2 != 0 ? (b | (digit << 4)) : (b | digit));
    }
    return bytes;
}

// Results are written with C (plus, zero) or D (minus, negative zero).
std::vector<uint8_t> packResult(const Dec& d, uint32_t length) { return pack(d.mag, length, d.neg ? 0xD : 0xC); }

// One input operand: magnitude, sign nibble and length.
struct Operand {
    u128 mag = 0;
    uint8_t sign = 0xC;
    uint32_t length = 1;
    std::vector<uint8_t> bytes() const { return pack(mag, length, sign); }
    Dec value() const { return {isMinus(sign), mag}; }
};

u128 parseMag(const char* digits) {
    u128 m = 0;
    for (const char* p = digits; *p != '\0'; ++p)
        m = m * 10 + static_cast<unsigned>(*p - '0');
    return m;
}

std::string hexOf(const std::vector<uint8_t>& bytes) {
    std::string text;
    char b[4];
    for (uint8_t v : bytes) {
        std::snprintf(b, sizeof b, "%02X", v);
        text += b;
    }
    return text;
}

// ---- the cases: first operand at offset 0, second at 16 of a 48-byte data
// area whose other bytes are X'EE' (so a write beyond an operand shows).

constexpr size_t kOp2 = 16;
constexpr size_t kAreaSize = 48;
constexpr uint8_t kGuard = 0xEE;

std::vector<uint8_t> area(const std::vector<uint8_t>& op1, const std::vector<uint8_t>& op2, size_t op1At = 0) {
    std::vector<uint8_t> a(kAreaSize, kGuard);
    std::copy(op1.begin(), op1.end(), a.begin() + static_cast<long>(op1At));
    std::copy(op2.begin(), op2.end(), a.begin() + static_cast<long>(kOp2));
    return a;
}

RefCase makeCase(std::string name, std::string statement, std::vector<uint8_t> before, std::vector<uint8_t> after,
                 int ccBefore, int ccAfter) {
    RefCase c = CaseBuilder(std::move(name), {Line(std::move(statement))}).cc(ccBefore);
    c.data = std::move(before);
    c.expect.push_back(storage(0, std::move(after)));
    c.expect.push_back(condition(ccAfter));
    return c;
}

std::string ssb(const char* mn, uint32_t l1, uint32_t l2) {
    return std::string(mn) + " 0(" + std::to_string(l1) + ",11)," + std::to_string(kOp2) + "(" + std::to_string(l2) +
           ",11)";
}

std::string describe(const char* mn, const Operand& a, const Operand& b) {
    return std::string(mn) + " " + hexOf(a.bytes()) + "," + hexOf(b.bytes());
}

// ---- exact models

Dec addExact(Dec x, Dec y) {
    if (x.neg == y.neg) return {x.neg, x.mag + y.mag};
    if (x.mag == y.mag) return {false, 0};
    return x.mag > y.mag ? Dec{x.neg, x.mag - y.mag} : Dec{y.neg, y.mag - x.mag};
}

// AP and SP: the first operand's bytes and the condition code.
RefCase addCase(const char* mn, const Operand& a, const Operand& b, Dec x, Dec y) {
    if (std::string(mn) == "SP") y.neg = !y.neg;
    Dec r = addExact(x, y);
    const u128 limit = pow10(digitsOf(a.length));
    int cc = r.mag == 0 ? 0 : (r.neg ? 1 : 2);
    if (r.mag >= limit) {
        r.mag %= limit;
        cc = 3;
    }
    return makeCase(describe(mn, a, b), ssb(mn, a.length, b.length), area(a.bytes(), b.bytes()),
                    area(packResult(r, a.length), b.bytes()), 1, cc);
}

RefCase addCase(const char* mn, const Operand& a, const Operand& b) { return addCase(mn, a, b, a.value(), b.value()); }

RefCase multiplyCase(const Operand& a, const Operand& b) {
    const Dec x = a.value();
    const Dec y = b.value();
    const u128 max = pow10(digitsOf(a.length)) - 1;
    std::vector<uint8_t> result = a.bytes();
    if (y.mag == 0 || x.mag <= max / y.mag) result = packResult({x.neg != y.neg, x.mag * y.mag}, a.length);
    return makeCase(describe("MP", a, b), ssb("MP", a.length, b.length), area(a.bytes(), b.bytes()),
                    area(result, b.bytes()), 1, 1);
}

RefCase divideCase(const Operand& a, const Operand& b) {
    const Dec x = a.value();
    const Dec y = b.value();
    std::vector<uint8_t> result = a.bytes();
    if (b.length <= a.length) {
        const uint32_t ql = a.length - b.length;
        const Dec q{x.neg != y.neg, x.mag / y.mag};
        const Dec rem{x.neg, x.mag % y.mag};
        if (ql > 0) {
            EXPECT_LT(q.mag, pow10(digitsOf(ql))) << "a quotient too large is a fatal case";
            const std::vector<uint8_t> qb = packResult(q, ql);
            std::copy(qb.begin(), qb.end(), result.begin());
        }
        const std::vector<uint8_t> rb = packResult(rem, b.length);
        std::copy(rb.begin(), rb.end(), result.begin() + ql);
    }
    return makeCase(describe("DP", a, b), ssb("DP", a.length, b.length), area(a.bytes(), b.bytes()),
                    area(result, b.bytes()), 2, 2);
}

RefCase compareCase(const Operand& a, const Operand& b) {
    const i128 x = signedValue(a.value());
    const i128 y = signedValue(b.value());
    const int cc = x == y ? 0 : (x < y ? 1 : 2);
    return makeCase(describe("CP", a, b), ssb("CP", a.length, b.length), area(a.bytes(), b.bytes()),
                    area(a.bytes(), b.bytes()), 3, cc);
}

// ZAP copies bytes: the expected first operand is built from the second's bytes.
RefCase zapCase(const std::vector<uint8_t>& op1, const std::vector<uint8_t>& op2) {
    const uint32_t l1 = static_cast<uint32_t>(op1.size());
    const uint32_t l2 = static_cast<uint32_t>(op2.size());
    std::vector<uint8_t> result(l1, 0);
    bool lost = false;
    if (l1 >= l2) {
        std::copy(op2.begin(), op2.end(), result.begin() + (l1 - l2));
    } else {
        for (uint32_t i = 0; i < l2 - l1; ++i)
            lost |= op2[i] != 0;
        std::copy(op2.begin() + (l2 - l1), op2.end(), result.begin());
    }
    // Condition code by the value: an invalid operand counts as zero.
    bool zero = true;
    bool valid = (result[l1 - 1] & 0x0F) > 9;
    for (uint32_t i = 0; i < l1; ++i) {
        const uint8_t high = result[i] >> 4;
        const uint8_t low = i + 1 < l1 ? result[i] & 0x0F : 0;
        zero &= high == 0 && low == 0;
        valid &= high <= 9 && low <= 9;
    }
    const int cc = lost ? 3 : (zero || !valid) ? 0 : isMinus(result[l1 - 1] & 0x0F) ? 1 : 2;
    return makeCase("ZAP " + hexOf(op1) + "," + hexOf(op2), ssb("ZAP", l1, l2), area(op1, op2), area(result, op2), 1,
                    cc);
}

// SRP on the magnitude: left by s multiplies by 10^s modulo 10^n; right by s
// divides by 10^s and adds 1 when the rounding digit plus the first digit
// dropped exceeds 9.
RefCase shiftCase(const Operand& a, int shift, unsigned rounding) {
    const unsigned n = digitsOf(a.length);
    const u128 limit = pow10(n);
    u128 mag = a.mag;
    bool overflow = false;
    if (shift >= 0) {
        const unsigned s = static_cast<unsigned>(shift);
        if (s >= n) {
            overflow = mag != 0;
            mag = 0;
        } else {
            overflow = mag >= pow10(n - s);
            mag = (mag % pow10(n - s)) * pow10(s);
        }
    } else {
        const unsigned s = static_cast<unsigned>(-shift);
        const unsigned dropped = static_cast<unsigned>((mag / pow10(s - 1)) % 10);
        mag /= pow10(s);
        if (rounding + dropped > 9) mag = (mag + 1) % limit;
    }
    const int cc = overflow ? 3 : mag == 0 ? 0 : (a.sign == 0xB || a.sign == 0xD) ? 1 : 2;
    const unsigned field = static_cast<unsigned>(shift) & 0x3F;
    char statement[64];
    std::snprintf(statement, sizeof statement, "SRP 0(%u,11),%u(0),%u", a.length, field, rounding);
    char name[96];
    std::snprintf(name, sizeof name, "SRP %s by %d rounding %u", hexOf(a.bytes()).c_str(), shift, rounding);
    return makeCase(name, statement, area(a.bytes(), {}), area(pack(mag, a.length, a.sign), {}), 1, cc);
}

// ---- operand generators

const uint8_t kPlusSigns[] = {0xA, 0xC, 0xE, 0xF};
const uint8_t kMinusSigns[] = {0xB, 0xD};

struct Generator {
    std::mt19937_64 rng{20261214};

    unsigned below(unsigned n) { return static_cast<unsigned>(rng() % n); }

    // A magnitude of exactly `digits` digits (0 for no digit).
    u128 magnitude(unsigned digits) {
        u128 m = 0;
        for (unsigned i = 0; i < digits; ++i)
            m = m * 10 + (i == 0 ? 1 + below(9) : below(10));
        return m;
    }
    uint8_t sign() { return below(3) == 0 ? kMinusSigns[below(2)] : kPlusSigns[below(4)]; }
    // A valid operand of `length` bytes with up to `maxDigits` digits; the
    // digit count favours the extremes (none, one, full).
    Operand operand(uint32_t length, unsigned maxDigits = 99) {
        const unsigned n = std::min(digitsOf(length), maxDigits);
        const unsigned pick = below(8);
        const unsigned digits = pick == 0 ? 0 : pick == 1 ? 1 : pick == 2 ? n : below(n + 1);
        Operand o;
        o.length = length;
        o.mag = pick == 3 ? pow10(digits) - 1 : magnitude(digits);
        o.sign = sign();
        return o;
    }
};

Operand op(const char* digits, uint8_t sign, uint32_t length) { return {parseMag(digits), sign, length}; }

// ---- AP and SP

TEST(DecimalArithmeticTest, AddAndSubtractEveryLengthPair) {
    Generator gen;
    std::vector<RefCase> cases;
    for (uint32_t l1 = 1; l1 <= 16; ++l1)
        for (uint32_t l2 = 1; l2 <= 16; ++l2) {
            cases.push_back(addCase("AP", gen.operand(l1), gen.operand(l2)));
            cases.push_back(addCase("SP", gen.operand(l1), gen.operand(l2)));
        }
    reference().checkOurs(cases);
}

TEST(DecimalArithmeticTest, AddAndSubtractCarriesSignsAndOverflow) {
    std::vector<RefCase> cases = {
        addCase("AP", op("999", 0xC, 2), op("1", 0xC, 1)),   // +000 C, cc 3
        addCase("AP", op("1", 0xD, 1), op("1", 0xC, 1)),     // +0 C, cc 0
        addCase("AP", op("999", 0xD, 2), op("1", 0xD, 1)),   // -000 D, cc 3
        addCase("AP", op("2999999999", 0xC, 6), op("1", 0xC, 1)),
        addCase("AP", op("1500000000", 0xC, 6), op("1500000000", 0xC, 6)), // 3,000,000,000: cc 2
        addCase("AP", op("1500000000", 0xD, 6), op("1500000000", 0xB, 6)), // -3,000,000,000: cc 1
        addCase("SP", op("1", 0xC, 1), op("1", 0xC, 1)),
        addCase("AP", op("0", 0xD, 1), op("0", 0xD, 1)),     // -0 + -0 = -0: sign D, cc 0
        addCase("SP", op("0", 0xD, 3), op("0", 0xC, 2)),     // -0 - +0 = -0
        addCase("SP", op("0", 0xD, 3), op("0", 0xD, 2)),     // -0 - -0 = +0
        addCase("AP", op("0", 0xF, 1), op("0", 0xA, 1)),     // signs F and A become C
        addCase("AP", op("5", 0xF, 1), op("3", 0xE, 1)),
        addCase("AP", op("5", 0xB, 1), op("3", 0xA, 1)),
        addCase("AP", op("9999999999999999999999999999999", 0xC, 16), op("1", 0xC, 1)),
        addCase("AP", op("9999999999999999999999999999999", 0xC, 16), op("9999999999999999999999999999999", 0xC, 16)),
        addCase("SP", op("9999999999999999999999999999999", 0xD, 16), op("9999999999999999999999999999999", 0xC, 16)),
        addCase("SP", op("1", 0xC, 16), op("9999999999999999999999999999999", 0xC, 16)),
        addCase("AP", op("12", 0xC, 2), op("9999999999999999999999999999999", 0xC, 16)), // low digits kept: 011
    };
    // A carry and a borrow across every digit position of a 16-byte field.
    for (unsigned k = 1; k <= 31; ++k) {
        const u128 nines = pow10(k) - 1;
        cases.push_back(addCase("AP", Operand{nines, 0xC, 16}, op("1", 0xC, 1)));
        cases.push_back(addCase("SP", Operand{pow10(k) % pow10(31), 0xD, 16}, op("1", 0xD, 1)));
        cases.push_back(addCase("SP", Operand{nines, 0xD, 16}, op("1", 0xC, 1)));
    }
    // The largest value of each length plus one overflows to zero.
    for (uint32_t l = 1; l <= 16; ++l) {
        cases.push_back(addCase("AP", Operand{pow10(digitsOf(l)) - 1, 0xC, l}, op("1", 0xC, 1)));
        cases.push_back(addCase("SP", Operand{pow10(digitsOf(l)) - 1, 0xD, l}, op("1", 0xC, 1)));
    }
    reference().checkOurs(cases);
}

// Every pair of sign codes on operand shapes where the sign of the result is
// decided: terms that cancel, zeros, carries out of the field and borrows.
const uint8_t kAllSigns[] = {0xA, 0xB, 0xC, 0xD, 0xE, 0xF};

struct LengthPair {
    uint32_t l1;
    uint32_t l2;
};
const LengthPair kSignLengths[] = {{1, 1}, {1, 16}, {16, 1}, {16, 16}, {11, 10}};

TEST(DecimalArithmeticTest, AddAndSubtractEverySignPair) {
    Generator gen;
    std::vector<RefCase> cases;
    for (const LengthPair& l : kSignLengths)
        for (uint8_t s1 : kAllSigns)
            for (uint8_t s2 : kAllSigns) {
                const u128 full1 = pow10(digitsOf(l.l1)) - 1;
                const u128 full2 = pow10(digitsOf(l.l2)) - 1;
                const u128 common = std::min(full1, full2);
                const Operand shapes[][2] = {
                    {{gen.operand(l.l1).mag, s1, l.l1}, {gen.operand(l.l2).mag, s2, l.l2}},
                    {{common / 7, s1, l.l1}, {common / 7, s2, l.l2}}, // equal magnitudes
                    {{0, s1, l.l1}, {0, s2, l.l2}},
                    {{full1, s1, l.l1}, {1, s2, l.l2}},             // a carry out of every digit
                    {{pow10(digitsOf(l.l1) - 1), s1, l.l1}, {full2, s2, l.l2}}, // borrows
                };
                for (const auto& shape : shapes)
                    for (const char* mn : {"AP", "SP"})
                        cases.push_back(addCase(mn, shape[0], shape[1]));
            }
    reference().checkOurs(cases);
}

TEST(DecimalArithmeticTest, OverlappingOperands) {
    std::vector<RefCase> cases = {
        makeCase("AP X,X doubles", "AP 0(3,11),0(3,11)", area({0x00, 0x45, 0x6D}, {}), area({0x00, 0x91, 0x2D}, {}), 0,
                 1),
        makeCase("SP X,X gives +0", "SP 0(3,11),0(3,11)", area({0x12, 0x34, 0x5D}, {}), area({0x00, 0x00, 0x0C}, {}),
                 1, 0),
        makeCase("MP X,X squares", "MP 0(3,11),0(3,11)", area({0x00, 0x12, 0x3D}, {}), area({0x15, 0x12, 0x9C}, {}),
                 1, 1),
        makeCase("DP X,X: remainder over the whole field, sign of the dividend", "DP 0(3,11),0(3,11)",
                 area({0x12, 0x34, 0x5D}, {}), area({0x00, 0x00, 0x0D}, {}), 1, 1),
        makeCase("AP of the first operand's own right end", "AP 0(3,11),1(2,11)", area({0x00, 0x12, 0x3C}, {}),
                 area({0x00, 0x24, 0x6C}, {}), 0, 2),
        makeCase("ZAP to the left over its own source", "ZAP 0(4,11),2(2,11)", area({0x99, 0x99, 0x12, 0x3D}, {}),
                 area({0x00, 0x00, 0x12, 0x3D}, {}), 0, 1),
        makeCase("ZAP to the right over its own source", "ZAP 1(3,11),0(2,11)", area({0x45, 0x6C, 0x77, 0x77}, {}),
                 area({0x45, 0x00, 0x45, 0x6C}, {}), 0, 2),
    };
    reference().checkOurs(cases);
}

// ---- ZAP

TEST(DecimalArithmeticTest, ZeroAndAddCopiesBytes) {
    Generator gen;
    std::vector<RefCase> cases;
    for (uint32_t l1 = 1; l1 <= 16; ++l1)
        for (uint32_t l2 = 1; l2 <= 16; ++l2) {
            Operand b = gen.operand(l2);
            const uint8_t accepted[] = {0xC, 0xD, 0xF};
            if (l1 >= l2) b.sign = accepted[gen.below(3)];
            std::vector<uint8_t> op1(l1, 0x99);
            cases.push_back(zapCase(op1, b.bytes()));
        }
    // Hand-worked: 3-byte +123 into 2 bytes keeps it; +12345 loses the 1.
    cases.push_back(zapCase({0x55, 0x5C}, {0x00, 0x12, 0x3C}));
    cases.push_back(zapCase({0x55, 0x5C}, {0x12, 0x34, 0x5C}));
    // Sign F and negative zero keep their form; -0 gives condition code 0.
    cases.push_back(zapCase({0x55, 0x5C, 0x00}, {0x12, 0x3F}));
    cases.push_back(zapCase({0x55, 0x5C, 0x00}, {0x00, 0x0D}));
    // A shorter first operand copies without a sign test, also sign A or a digit.
    cases.push_back(zapCase({0x55}, {0x00, 0x7A}));
    cases.push_back(zapCase({0x55}, {0x10, 0x75}));
    cases.push_back(zapCase({0x55, 0x55}, {0x00, 0x1A, 0x3C}));
    reference().checkOurs(cases);
}

// ---- CP

TEST(DecimalArithmeticTest, CompareEveryLengthPair) {
    Generator gen;
    std::vector<RefCase> cases;
    const uint8_t accepted[] = {0xC, 0xD, 0xF};
    for (uint32_t l1 = 1; l1 <= 16; ++l1)
        for (uint32_t l2 = 1; l2 <= 16; ++l2) {
            Operand a = gen.operand(l1);
            Operand b = gen.operand(l2);
            a.sign = accepted[gen.below(3)];
            b.sign = accepted[gen.below(3)];
            if (gen.below(4) == 0) b.mag = a.mag % pow10(digitsOf(l2)); // often equal magnitudes
            cases.push_back(compareCase(a, b));
        }
    cases.push_back(compareCase(op("0", 0xC, 1), op("0", 0xD, 16)));
    cases.push_back(compareCase(op("0", 0xD, 3), op("0", 0xF, 1)));
    cases.push_back(compareCase(op("1", 0xD, 1), op("0", 0xD, 1)));
    cases.push_back(compareCase(op("9999999999999999999999999999999", 0xD, 16),
                                op("9999999999999999999999999999998", 0xD, 16)));
    // Invalid digits count as zero; only the signs are tested.
    cases.push_back(makeCase("CP bad digit with +0", ssb("CP", 2, 1), area({0x1A, 0x3C}, {0x0D}),
                             area({0x1A, 0x3C}, {0x0D}), 3, 0));
    cases.push_back(makeCase("CP bad digit with +1", ssb("CP", 2, 1), area({0xF0, 0x0F}, {0x1C}),
                             area({0xF0, 0x0F}, {0x1C}), 3, 1));
    reference().checkOurs(cases);
}

// Every length pair; the sign codes follow the lengths, so every pair of
// them meets every pair of length classes.
TEST(DecimalArithmeticTest, CompareEverySignPairAndLength) {
    const uint8_t accepted[] = {0xC, 0xD, 0xF};
    std::vector<RefCase> cases;
    for (uint32_t l1 = 1; l1 <= 16; ++l1)
        for (uint32_t l2 = 1; l2 <= 16; ++l2) {
            const uint8_t s1 = accepted[l1 % 3];
            const uint8_t s2 = accepted[(l1 / 3 + l2) % 3];
            // The same digits, then values one apart in the last digit.
            const u128 mag = (pow10(digitsOf(std::min(l1, l2))) - 1) / 3;
            cases.push_back(compareCase({mag, s1, l1}, {mag, s2, l2}));
            cases.push_back(compareCase({mag, s1, l1}, {mag + 1, s2, l2}));
        }
    reference().checkOurs(cases);
}

// ---- MP and DP

TEST(DecimalArithmeticTest, MultiplyLengthsFitAndOverflow) {
    Generator gen;
    std::vector<RefCase> cases;
    for (uint32_t l1 = 1; l1 <= 16; ++l1)
        for (uint32_t l2 = 1; l2 <= 16; ++l2) {
            const Operand b = gen.operand(l2);
            unsigned used = 0;
            for (u128 m = b.mag; m != 0; m /= 10)
                ++used;
            // Mostly products that fit; sometimes one digit too many.
            const unsigned room = digitsOf(l1) > used ? digitsOf(l1) - used : 0;
            cases.push_back(multiplyCase(gen.operand(l1, gen.below(4) == 0 ? room + 1 : room), b));
        }
    cases.push_back(multiplyCase(op("5", 0xC, 3), op("4", 0xD, 2))); // -20 with sign D
    cases.push_back(multiplyCase(op("0", 0xC, 3), op("4", 0xD, 2))); // -0: sign by the rules of algebra
    cases.push_back(multiplyCase(op("99", 0xC, 2), op("99", 0xC, 2)));
    cases.push_back(multiplyCase(op("999999999999999", 0xC, 16), op("9999999999999999", 0xC, 16)));
    cases.push_back(multiplyCase(op("9999999999999999999999999999999", 0xD, 16),
                                 op("9999999999999999999999999999999", 0xD, 16)));
    reference().checkOurs(cases);
}

TEST(DecimalArithmeticTest, DivideQuotientAndRemainder) {
    Generator gen;
    std::vector<RefCase> cases;
    for (uint32_t l1 = 1; l1 <= 16; ++l1)
        for (uint32_t l2 = 1; l2 <= 16; ++l2) {
            Operand b = gen.operand(l2);
            if (b.mag == 0) b.mag = 1 + gen.below(9);
            Operand a = gen.operand(l1);
            if (l2 < l1) a.mag %= b.mag * pow10(digitsOf(l1 - l2)); // a quotient that fits
            cases.push_back(divideCase(a, b));
        }
    cases.push_back(divideCase(op("100", 0xC, 4), op("7", 0xC, 2)));
    cases.push_back(divideCase(op("100", 0xD, 4), op("7", 0xC, 2)));
    cases.push_back(divideCase(op("100", 0xC, 4), op("7", 0xD, 2)));
    cases.push_back(divideCase(op("14", 0xD, 4), op("7", 0xC, 2))); // remainder -0
    cases.push_back(divideCase(op("0", 0xC, 4), op("7", 0xD, 2)));  // quotient -0
    cases.push_back(divideCase(op("199999", 0xC, 4), op("2", 0xC, 1))); // the widest quotient
    cases.push_back(divideCase(op("99", 0xC, 3), op("10", 0xC, 2)));     // leftmost digits below the divisor
    cases.push_back(divideCase(op("29999999999999999999999999999", 0xC, 16), op("3", 0xD, 1)));
    cases.push_back(divideCase(op("1234567", 0xC, 4), op("1234567", 0xD, 4)));
    // A divisor longer than the dividend would write before it: nothing changes.
    cases.push_back(makeCase("DP with a longer divisor", "DP 8(2,11),16(3,11)",
                             area({0x01, 0x0C}, {0x00, 0x00, 0x7C}, 8), area({0x01, 0x0C}, {0x00, 0x00, 0x7C}, 8),
                             2, 2));
    reference().checkOurs(cases);
}

// Operands beyond 64 bits, every sign pair: products and quotients carry
// through the wide part, zeros keep the sign by the rules of algebra.
TEST(DecimalArithmeticTest, MultiplyAndDivideWideOperandsEverySignPair) {
    std::vector<RefCase> cases;
    for (uint8_t s1 : kAllSigns)
        for (uint8_t s2 : kAllSigns) {
            cases.push_back(multiplyCase({parseMag("1234567890123456"), s1, 16}, {parseMag("987654321012345"), s2, 8}));
            cases.push_back(multiplyCase({parseMag("99999999999999999999"), s1, 16}, {parseMag("99999999999"), s2, 6}));
            cases.push_back(multiplyCase({parseMag("999999999999999999999"), s1, 16}, {parseMag("99999999999"), s2, 6}));
            cases.push_back(multiplyCase({0, s1, 16}, {parseMag("9999999999999999999999999"), s2, 13}));
            cases.push_back(divideCase({parseMag("9876543210987654321098765"), s1, 16},
                                       {parseMag("123456789012345678901"), s2, 11}));
            cases.push_back(divideCase({parseMag("98765432109876543210987654321"), s1, 16},
                                       {parseMag("123456789012345678901"), s2, 11}));
            cases.push_back(divideCase({parseMag("98765432109876543210987654321"), s1, 16},
                                       {parseMag("98765432109876543210987654321"), s2, 15}));
            cases.push_back(divideCase({parseMag("1000000000000000000000"), s1, 12}, {parseMag("7"), s2, 1}));
        }
    reference().checkOurs(cases);
}

// ---- SRP

TEST(DecimalArithmeticTest, ShiftAndRound) {
    Generator gen;
    std::vector<RefCase> cases = {
        shiftCase(op("12345", 0xC, 3), -1, 5),
        shiftCase(op("1999", 0xC, 3), -1, 5),
        shiftCase(op("123", 0xC, 3), 2, 0),
        shiftCase(op("12345", 0xC, 3), 3, 0),
        shiftCase(op("0", 0xD, 3), 1, 0), // zero keeps sign D, cc 0
        shiftCase(op("42", 0xF, 2), 1, 0),
        shiftCase(op("99999", 0xC, 3), -1, 5),   // carry past the first digit is lost: 10000 -> 00000
        shiftCase(op("99999", 0xD, 3), -5, 9),   // every digit leaves; the first (9) rounds: 00001
        shiftCase(op("99999", 0xD, 3), -6, 9),   // beyond the digits: nothing rounds
        shiftCase(op("12345", 0xC, 3), -1, 15),  // a rounding digit above 9 rounds up when I3 + g > 9
        shiftCase(op("12340", 0xC, 3), -1, 15),  // I3 + g = 15
        shiftCase(op("12340", 0xC, 3), -1, 9),   // I3 + g = 9: no rounding
        shiftCase(op("1", 0xC, 16), 30, 0),
        shiftCase(op("1", 0xC, 16), 31, 0),      // the digit leaves: overflow
        shiftCase(op("1", 0xC, 16), -32, 9),
        shiftCase(op("5", 0xC, 1), -1, 5),       // rounds to 1
        shiftCase(op("5", 0xB, 1), 0, 0),
    };
    for (uint32_t l = 1; l <= 16; ++l)
        for (int k = 0; k < 8; ++k) {
            const int shift = static_cast<int>(gen.below(64)) - 32;
            cases.push_back(shiftCase(gen.operand(l), shift, gen.below(16)));
        }
    reference().checkOurs(cases);
}

TEST(DecimalArithmeticTest, ShiftTestsNothing) {
    // Invalid digits shift like any other; the sign code stays as it is.
    std::vector<RefCase> cases = {
        makeCase("SRP of a bad digit left", "SRP 0(2,11),1(0),0", area({0x0A, 0x15}, {}), area({0xA1, 0x05}, {}), 0,
                 1),
        makeCase("SRP of a bad digit right with rounding", "SRP 0(2,11),63(0),5", area({0xA0, 0x9C}, {}),
                 area({0x0A, 0x1C}, {}), 0, 2),
        makeCase("SRP rounding carries through a bad digit", "SRP 0(2,11),63(0),5", area({0x0F, 0x5C}, {}),
                 area({0x01, 0x0C}, {}), 0, 2),
        makeCase("SRP shift amount from base plus displacement", "SRP 0(2,11),1(2),0", area({0x01, 0x2C}, {}),
                 area({0x00, 0x1C}, {}), 0, 2),
    };
    cases.back().regs[2] = 0x123456780000003Eull; // address ends in X'3F': right by 1
    reference().checkOurs(cases);
}

// ---- TP, against qemu-s390x

TEST(DecimalArithmeticTest, TestDecimal) {
    TAVIX_REQUIRE_REFERENCE();
    std::vector<RefCase> cases;
    auto add = [&](std::vector<uint8_t> bytes) {
        const uint32_t l = static_cast<uint32_t>(bytes.size());
        RefCase c = CaseBuilder("TP " + hexOf(bytes), {Line("TP 0(" + std::to_string(l) + ",11)")}).cc(3);
        c.data = area(bytes, {});
        c.expect.push_back(storage(0, c.data));
        cases.push_back(c);
    };
    add({0x12, 0x3C});
    add({0x12, 0x34});
    add({0x1A, 0x3C});
    add({0x1A, 0x34});
    add({0x0F});
    add({0xA5});
    for (uint32_t l = 1; l <= 16; ++l) {
        std::vector<uint8_t> bytes(l, 0x98);
        bytes.back() = 0x7D;
        add(bytes);
        bytes[l / 2] = static_cast<uint8_t>(l % 2 != 0 ? 0xB7 : 0x7B);
        add(bytes);
        bytes.back() = 0x79;
        add(bytes);
    }
    cases[0].expect.push_back(condition(0));
    cases[1].expect.push_back(condition(1));
    cases[2].expect.push_back(condition(2));
    cases[3].expect.push_back(condition(3));
    reference().check(cases);
}

// ---- fatal paths and the data-exception exit, in a child

constexpr uint64_t kDataAt = 0x210000;

// The instruction (hex) in 31-bit mode with the data bytes at `base` (register
// 12 holds `base`).
PlacedRun withData(const std::string& hex, const std::vector<uint8_t>& data, int cc = 0, uint64_t base = kDataAt) {
    return {.hex = hex,
            .regs = {{12, base}},
            .mode = AMODE_31,
            .cc = static_cast<int8_t>(cc),
            .setup = [data, base](VM* vm) { placeBytes(*vm->getDataArea()->getMemory(), base, data); }};
}

// The data exception without an exit, naming the instruction's address, and a
// zero divisor: the program's abend S0C7 or S0CB (the place, the instruction
// count, then the IEF450I line).
constexpr const char* kData = "TAVIX: ABEND=S0C7 program check X'07': DATA EXCEPTION: INVALID PACKED DATA, at "
                              "X'00200000' (IN NO PROGRAM)\nEXECUTED INSTRUCTION COUNT = [1]\n";
constexpr const char* kDivideByZero = "TAVIX: ABEND=S0CB program check X'0B': DECIMAL-DIVIDE EXCEPTION: DIVIDE BY ZERO, "
                                      "at X'00200000' (IN NO PROGRAM)\nEXECUTED INSTRUCTION COUNT = [1]\n";
constexpr const char* kQuotientTooLarge = "TAVIX: ABEND=S0CB program check X'0B': DECIMAL-DIVIDE EXCEPTION: "
                                          "QUOTIENT TOO LARGE, at X'00200000' (IN NO PROGRAM)\n"
                                          "EXECUTED INSTRUCTION COUNT = [1]\n";
constexpr const char* kPastTheEnd = "TAVIX: TRYING TO ACCESS PROTECTED ADDRESS = [1073741822]\n";

struct FatalCase {
    const char* what;
    const char* hex;
    std::vector<uint8_t> data;
    std::string message;
};

TEST(DecimalArithmeticTest, FatalPaths) {
    const FatalCase cases[] = {
        {"CP first operand X'05'", "F900C000C002", {0x05, 0x0C, 0x1C}, kData},
        {"CP first operand sign A", "F910C000C002", {0x12, 0x3A, 0x05}, kData},
        {"CP second operand sign E", "F901C000C002", {0x1C, 0x00, 0x12, 0x3E}, kData},
        {"CP both signs B: the first is reported", "F900C000C001", {0x1B, 0x1B}, kData},
        {"ZAP second operand sign A, no exit", "F811C000C002", {0x00, 0x00, 0x12, 0x3A},
         kData},
        {"ZAP second operand with a digit as sign, no exit", "F800C000C001", {0x00, 0x15},
         kData},
        // Invalid digits and signs in AP, SP, MP and DP, no exit.
        {"AP second operand with a digit above 9", "FA11C000C002", {0x12, 0x3C, 0x1A, 0x3C}, kData},
        {"AP first operand with a digit as sign", "FA11C000C002", {0x12, 0x34, 0x12, 0x3C}, kData},
        {"SP first operand with a digit above 9 before its sign", "FB10C000C002", {0x01, 0xAC, 0x1C}, kData},
        {"SP second operand with a digit as sign", "FB10C000C002", {0x01, 0x2C, 0x19}, kData},
        {"SP of an invalid operand from itself", "FB11C000C000", {0xF1, 0x2C}, kData},
        {"MP first operand with a digit above 9", "FC10C000C002", {0xB0, 0x0C, 0x5D}, kData},
        {"MP second operand with a digit as sign", "FC10C000C002", {0x12, 0x3F, 0x55}, kData},
        {"DP divisor with a digit above 9", "FD10C000C002", {0x12, 0x3F, 0xA5}, kData},
        {"DP dividend with a digit as sign", "FD10C000C002", {0x12, 0x30, 0x7C}, kData},
        {"DP invalid zero divisor: the data exception first", "FD10C000C002", {0x12, 0x3C, 0x00}, kData},
        // A zero divisor, whatever its sign and length.
        {"DP by +0", "FD31C000C004", {0x00, 0x00, 0x10, 0x0C, 0x00, 0x0C}, kDivideByZero},
        {"DP by -0", "FD10C000C002", {0x12, 0x3D, 0x0D}, kDivideByZero},
        {"DP by zero with sign F, equal lengths", "FD11C000C002", {0x12, 0x3C, 0x00, 0x0F}, kDivideByZero},
        {"DP by a zero longer than the dividend", "FD12C000C002", {0x12, 0x3C, 0x00, 0x00, 0x0C}, kDivideByZero},
        // A quotient too large for its L1 - L2 bytes.
        {"DP 9999999 by 1 into one quotient digit", "FD30C000C004", {0x99, 0x99, 0x99, 0x9C, 0x1C}, kQuotientTooLarge},
        {"DP 100 by 10 into one quotient digit", "FD21C000C003", {0x00, 0x10, 0x0C, 0x01, 0x0C}, kQuotientTooLarge},
        {"DP 31 digits by 21 into 9 quotient digits", "FDFAC000C010",
         {0x98, 0x76, 0x54, 0x32, 0x10, 0x98, 0x76, 0x54, 0x32, 0x10, 0x98, 0x76, 0x54, 0x32, 0x10, 0x9D,
          0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x34, 0x56, 0x78, 0x90, 0x1C},
         kQuotientTooLarge},
        // Register 12 at 16 bytes before the last byte of storage.
        {"AP first operand past the end of storage", "FA10C010C000", {},
         kPastTheEnd},
        {"ZAP second operand past the end of storage", "F801C000C010", {},
         kPastTheEnd},
        {"CP second operand past the end of storage", "F901C000C010", {},
         kPastTheEnd},
        {"DP second operand past the end of storage", "FD01C000C010", {},
         kPastTheEnd},
        {"TP past the end of storage", "EB10C01000C0", {},
         kPastTheEnd},
        {"SRP past the end of storage", "F010C0100001", {},
         kPastTheEnd},
    };
    for (const FatalCase& c : cases) {
        SCOPED_TRACE(c.what);
        const uint64_t base = c.data.empty() ? Memory::kSize - 1 - 0x10 : kDataAt;
        const ChildResult child = runPlacedInChild(withData(c.hex, c.data, 0, base));
        const char* completion = c.message == kData                                             ? "S0C7"
                                 : c.message == kDivideByZero || c.message == kQuotientTooLarge ? "S0CB"
                                                                                                : "S0C4";
        EXPECT_TRUE(endedByProgramCheck(child.status, child.output, completion, ""));
        EXPECT_NE(child.output.find(c.message), std::string::npos) << child.output;
    }
}

struct ExitCase {
    const char* what;
    const char* hex;
    std::vector<uint8_t> data;
    int cc;
};

// With an exit for interruption `code` every case reaches it: register 15 and
// the instruction address hold the exit, the condition code and the operands
// stay as they were.
void expectExitTaken(int code, const std::vector<ExitCase>& cases) {
    const ChildResult child = runInChild(
        [&] {
            VM* vm = freshMachine();
            vm->getInterpreter()->getInterruptHandler()->set(code, 0x300000);
            DataArea* data = vm->getDataArea();
            for (const ExitCase& c : cases) {
                runPlaced(withData(c.hex, c.data, c.cc));
                std::vector<uint8_t> after;
                for (size_t i = 0; i < c.data.size(); ++i)
                    after.push_back(data->getMemory()->getUInt8Value(kDataAt + i));
                std::printf("%s: PC=%llx R15=%llx CC=%d DATA=%s\n", c.what,
                            static_cast<unsigned long long>(data->getPSW()->getPC()),
                            static_cast<unsigned long long>(data->getRegister(15)->getUInt64Value()),
                            data->getPSW()->getCC(), hexOf(after).c_str());
                data->getRegister(15)->setUInt64Value(0);
            }
        },
        30);
    EXPECT_EQ(child.status, 0) << child.output;
    for (const ExitCase& c : cases) {
        const std::string line = "SPIE = [3145728], [" + std::to_string(code) + "]\n" + c.what +
                                 ": PC=300000 R15=300000 CC=" + std::to_string(c.cc) + " DATA=" + hexOf(c.data) + "\n";
        EXPECT_NE(child.output.find(line), std::string::npos) << line << "not in:\n" << child.output;
    }
}

TEST(DecimalArithmeticTest, DataExceptionGoesToTheExit) {
    expectExitTaken(InterruptHandler::DATA,
                    {
                        {"ZAP second operand sign B", "F811C000C002", {0x99, 0x9C, 0x12, 0x3B}, 1},
                        {"AP second operand with a digit above 9", "FA11C000C002", {0x12, 0x3C, 0x1A, 0x3C}, 2},
                        {"AP first operand with a digit as sign", "FA11C000C002", {0x12, 0x34, 0x12, 0x3C}, 0},
                        {"SP first operand with a digit above 9", "FB11C000C002", {0xC2, 0x3D, 0x00, 0x1C}, 3},
                        {"SP second operand with a digit as sign", "FB11C000C002", {0x12, 0x3D, 0x00, 0x10}, 1},
                        {"MP first operand with a digit above 9", "FC10C000C002", {0x0E, 0x5C, 0x2C}, 2},
                        {"MP second operand with a digit as sign", "FC10C000C002", {0x00, 0x5C, 0x21}, 3},
                        {"DP dividend with a digit above 9", "FD10C000C002", {0x1F, 0x0C, 0x7C}, 0},
                        {"DP divisor with a digit as sign", "FD10C000C002", {0x10, 0x0C, 0x77}, 1},
                        {"DP zero divisor with a digit as sign", "FD10C000C002", {0x10, 0x0C, 0x00}, 2},
                    });
}

TEST(DecimalArithmeticTest, DecimalDivideGoesToTheExit) {
    expectExitTaken(InterruptHandler::DEC_DIVIDE,
                    {
                        {"DP by zero", "FD10C000C002", {0x12, 0x3C, 0x0C}, 1},
                        {"DP quotient too large", "FD21C000C003", {0x00, 0x10, 0x0C, 0x01, 0x0C}, 2},
                        {"DP 31 digits into 9 quotient digits", "FDFAC000C010",
                         {0x98, 0x76, 0x54, 0x32, 0x10, 0x98, 0x76, 0x54, 0x32, 0x10, 0x98, 0x76, 0x54, 0x32,
                          0x10, 0x9D, 0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x34, 0x56, 0x78, 0x90, 0x1C},
                         3},
                    });
}

// Trace lines at level 3: "==>  ", the text, two blanks, then the operands.
TEST(DecimalArithmeticTest, TraceTexts) {
    const std::vector<TraceCase> insns = {
        {"FA00C000C001", "AP    "}, {"FB00C000C001", "SP    "}, {"F800C000C001", "ZAP   "},
        {"F900C000C001", "CP    "}, {"FC10C004C006", "MP    "}, {"FD10C004C006", "DP    "},
        {"F000C0000001", "SRP   "}, {"EB00C00000C0", "TP     "},
    };
    std::string code;
    for (const TraceCase& c : insns) code += c.hex;
    const ChildResult child = runPlacedInChild(
        {.hex = code,
         .regs = {{12, kDataAt}},
         .mode = AMODE_31,
         .setup =
             [](VM* vm) {
                 Memory* memory = vm->getDataArea()->getMemory();
                 memory->set(kDataAt, 0x1C, 16);
                 memory->setUInt8Value(kDataAt + 4, 0x00); // MP and DP: X'001C' by X'1C'
                 Logger::getInstance()->setLogLevel(Logger::LEVEL_INSTRUCTION);
             },
         .count = static_cast<int>(insns.size())},
        printPc);
    EXPECT_EQ(child.status, 0) << child.output;
    EXPECT_NE(child.output.find("PC=200030\n"), std::string::npos) << child.output;
    expectTraceLines(child.output, insns);
}

} // namespace
} // namespace tavix::test
