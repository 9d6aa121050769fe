// The option masks of GENCB and MODCB: which option bytes of an ACB (12, 13,
// 20, 23) and an RPL (40 to 43) a mask gives, building from zero or changing
// the bytes a block holds.
#include <array>
#include <cstdint>

#include <gtest/gtest.h>

#include "vm/Runtime/VsamOptionMask.h"

namespace tavix::vm {
namespace {

// n counts from the least significant bit and must lie in 0 to 31: bit(0) is 1, bit(31) is
// 0x80000000.
constexpr uint32_t bit(int n) { return 1u << n; }

// One call of applyMacrfMask and the four bytes expected after it. A Build case must not let
// `before` through, so one fills it with 0xFF and still expects only the mask's bits; an empty
// `before` is all zeros.
struct MacrfCase {
    const char* name;
    MaskUse use;
    std::array<uint8_t, 4> before; // bytes 12, 13, 20, 23
    uint32_t mask;
    uint8_t sharing;
    std::array<uint8_t, 4> after;
};

// Building ORs the options together: bits 31, 28 and 25 give 0x94 in byte 12. Modify keeps what is
// held, so 0x80 with bit 30 gives 0xC0, but sharing options replace one another: bit 12 turns 0x41
// in byte 20 into 0x21 and clears byte 23, while 0x01 stays. Bit 14 with sharing 0x80 sets byte 23
// when building, yet clears it when modifying.
const MacrfCase kMacrfCases[] = {
    {"KEY SEQ IN", MaskUse::Build, {0xFF, 0xFF, 0xFF, 0xFF}, bit(31) | bit(28) | bit(25), 0, {0x94, 0, 0, 0}},
    {"ADR CNV DIR OUT UBF", MaskUse::Build, {}, bit(30) | bit(29) | bit(26) | bit(24) | bit(22), 0,
     {0x6B, 0, 0, 0}},
    {"SKP DSN AIX RST", MaskUse::Build, {}, bit(27) | bit(17) | bit(15) | bit(3), 0, {0, 0x17, 0, 0}},
    {"NLW DFR ICI SIS CFX", MaskUse::Build, {}, bit(0) | bit(8) | bit(10) | bit(6) | bit(4), 0,
     {0, 0, 0x9E, 0}},
    {"the clearing options build nothing", MaskUse::Build, {}, bit(23) | bit(18) | bit(16) | bit(2) | bit(5), 0,
     {0, 0, 0, 0}},
    {"LSR before GSR", MaskUse::Build, {}, bit(13) | bit(12), 0x80, {0, 0, 0x40, 0}},
    {"GSR", MaskUse::Build, {}, bit(12), 0, {0, 0, 0x20, 0}},
    {"RLS from the second word", MaskUse::Build, {}, bit(14), 0x80, {0, 0, 0, 0x80}},
    {"NFX clears CFX only", MaskUse::Modify, {0x94, 0x10, 0x5E, 0x80}, bit(5), 0, {0x94, 0x10, 0x5C, 0x80}},
    {"the clearing options", MaskUse::Modify, {0x01, 0x07, 0x9E, 0}, bit(23) | bit(18) | bit(16) | bit(2) | bit(1),
     0, {0, 0, 0x1E, 0}},
    {"set wins over clear", MaskUse::Modify, {0, 0, 0, 0}, bit(22) | bit(23), 0, {0x01, 0, 0, 0}},
    {"options add to the old ones", MaskUse::Modify, {0x80, 0, 0, 0}, bit(30), 0, {0xC0, 0, 0, 0}},
    {"GSR replaces LSR and RLS", MaskUse::Modify, {0, 0, 0x41, 0x80}, bit(12), 0, {0, 0, 0x21, 0}},
    {"NSR clears the sharing", MaskUse::Modify, {0, 0, 0x61, 0x80}, bit(14), 0x80, {0, 0, 0x01, 0}},
    {"RLS replaces LSR", MaskUse::Modify, {0, 0, 0x41, 0}, 0, 0x80, {0, 0, 0x01, 0x80}},
    {"no sharing named: unchanged", MaskUse::Modify, {0, 0, 0x40, 0x80}, 0, 0, {0, 0, 0x40, 0x80}},
};

TEST(MacrfMask, SetsAndClearsTheAcbOptionBytes) {
    // The expectations do not stop the loop, so each carries the case name to show which row
    // failed.
    for (const MacrfCase& c : kMacrfCases) {
        std::array<uint8_t, 64> acb{};
        acb[12] = c.before[0], acb[13] = c.before[1], acb[20] = c.before[2], acb[23] = c.before[3];
        // Byte 14 follows 13 and byte 21 follows 20, so a write that runs one byte too far changes
        // a 0x5A.
        acb[14] = acb[21] = 0x5A; // neighbours stay
        applyMacrfMask(acb.data(), c.mask, c.sharing, c.use);
        // The outer parentheses keep the commas in the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((std::array<uint8_t, 4>{acb[12], acb[13], acb[20], acb[23]}), c.after) << c.name;
        EXPECT_EQ(acb[14], 0x5A) << c.name;
        EXPECT_EQ(acb[21], 0x5A) << c.name;
    }
}

// Like MacrfCase but without a sharing byte: here the mask and the old bytes decide everything.
struct OptcdCase {
    const char* name;
    MaskUse use;
    std::array<uint8_t, 4> before; // bytes 40 to 43
    uint32_t mask;
    std::array<uint8_t, 4> after;
};

// Building falls back to 0x20 in byte 40 and 0x80 in byte 41 where the mask makes no choice;
// modifying with an empty mask changes nothing. Alternatives replace each other and keep the other
// bits: bit 28 turns 0x14 into 0x24. If a mask names several alternatives one wins, as bits 30 and
// 27 do over 31 and 28, giving 0x40 and 0x40.
const OptcdCase kOptcdCases[] = {
    {"no options: KEY and SEQ", MaskUse::Build, {0xFF, 0xFF, 0xFF, 0xFF}, 0, {0x20, 0x80, 0, 0}},
    {"ADR DIR", MaskUse::Build, {}, bit(30) | bit(27), {0x40, 0x40, 0, 0}},
    {"CNV SKP", MaskUse::Build, {}, bit(29) | bit(26), {0x10, 0x20, 0, 0}},
    {"ADR before KEY, DIR before SEQ", MaskUse::Build, {}, bit(31) | bit(30) | bit(28) | bit(27),
     {0x40, 0x40, 0, 0}},
    {"ASY UPD KGE GEN LOC", MaskUse::Build, {}, bit(24) | bit(22) | bit(19) | bit(17) | bit(15),
     {0xAE, 0x82, 0, 0}},
    {"NSP BWD LRD", MaskUse::Build, {}, bit(21) | bit(13) | bit(11), {0x20, 0x99, 0, 0}},
    {"byte 43 and NRI", MaskUse::Build, {}, bit(6) | bit(4) | bit(3), {0x20, 0x80, 0x40, 0x80}},
    {"CR", MaskUse::Build, {}, bit(3), {0x20, 0x80, 0x20, 0}},
    {"DIR replaces SEQ, KEY stays", MaskUse::Modify, {0x20, 0x80, 0, 0}, bit(27), {0x40, 0x80, 0, 0}},
    {"SEQ replaces SKP", MaskUse::Modify, {0x14, 0x80, 0, 0}, bit(28), {0x24, 0x80, 0, 0}},
    {"ADR replaces KEY", MaskUse::Modify, {0x20, 0x80, 0, 0}, bit(30), {0x20, 0x40, 0, 0}},
    {"nothing named: unchanged", MaskUse::Modify, {0x6E, 0x9B, 0x40, 0x80}, 0, {0x6E, 0x9B, 0x40, 0x80}},
    {"SYN NUP KEQ FKS MVE", MaskUse::Modify, {0xAE, 0x83, 0, 0},
     bit(25) | bit(23) | bit(20) | bit(18) | bit(16), {0x20, 0x80, 0, 0}},
    {"FWD ARD and byte 43 off", MaskUse::Modify, {0x20, 0x98, 0, 0x80}, bit(14) | bit(12) | bit(7),
     {0x20, 0x80, 0, 0}},
    {"NSP replaces UPD", MaskUse::Modify, {0x20, 0x82, 0, 0}, bit(21), {0x20, 0x81, 0, 0}},
    {"set wins over clear", MaskUse::Modify, {0x20, 0x80, 0, 0}, bit(19) | bit(20), {0x24, 0x80, 0, 0}},
    {"CR replaces NRI", MaskUse::Modify, {0x20, 0x80, 0x40, 0}, bit(3), {0x20, 0x80, 0x20, 0}},
};

TEST(OptcdMask, SetsAndClearsTheRplOptionBytes) {
    for (const OptcdCase& c : kOptcdCases) {
        std::array<uint8_t, 76> rpl{};
        for (int n = 0; n < 4; ++n) rpl[40 + n] = c.before[n];
        // Guards directly before and after the four option bytes.
        rpl[39] = rpl[44] = 0x5A;
        applyOptcdMask(rpl.data(), c.mask, c.use);
        EXPECT_EQ((std::array<uint8_t, 4>{rpl[40], rpl[41], rpl[42], rpl[43]}), c.after) << c.name;
        EXPECT_EQ(rpl[39], 0x5A) << c.name;
        EXPECT_EQ(rpl[44], 0x5A) << c.name;
    }
}

} // namespace
} // namespace tavix::vm
