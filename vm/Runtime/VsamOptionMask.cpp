#include "vm/Runtime/VsamOptionMask.h"

namespace tavix::vm {

namespace {

// One mask bit and the option bits it sets in the group's byte.
struct Choice {
    int bit;
    uint8_t value;
};

// Options that exclude each other within one byte of the block. The first
// choice whose bit is in the mask applies: MODCB clears the whole group
// first. Without any: GENCB sets `buildDefault`; MODCB clears the group when
// `clearBit` is in the mask, else leaves it.
struct OptionGroup {
    int offset;
    Choice choices[3];
    int clearBit;
    uint8_t buildDefault;
};

constexpr int kNone = -1;

// ACB MACRF options (bytes 12, 13 and 20); buffer sharing is applied apart.
constexpr OptionGroup kMacrfGroups[] = {
    {12, {{31, 0x80}}, kNone, 0},  // KEY
    {12, {{30, 0x40}}, kNone, 0},  // ADR
    {12, {{29, 0x20}}, kNone, 0},  // CNV
    {12, {{28, 0x10}}, kNone, 0},  // SEQ
    {13, {{27, 0x10}}, kNone, 0},  // SKP
    {12, {{26, 0x08}}, kNone, 0},  // DIR
    {12, {{25, 0x04}}, kNone, 0},  // IN
    {12, {{24, 0x02}}, kNone, 0},  // OUT
    {12, {{22, 0x01}}, 23, 0},     // UBF / NUB
    {13, {{17, 0x02}}, 18, 0},     // DSN / DDN
    {13, {{15, 0x01}}, 16, 0},     // AIX / NRM
    {13, {{3, 0x04}}, 2, 0},       // RST / NRS
    {20, {{4, 0x02}}, 5, 0},       // CFX / NFX
    {20, {{8, 0x08}}, 9, 0},       // DFR / NDF
    {20, {{10, 0x10}}, 11, 0},     // ICI / NCI
    {20, {{0, 0x80}}, 1, 0},       // NLW / LEW
    {20, {{6, 0x04}}, 7, 0},       // SIS / NIS
};

// RPL OPTCD options (bytes 40 to 43).
constexpr OptionGroup kOptcdGroups[] = {
    {41, {{30, 0x40}, {29, 0x20}, {31, 0x80}}, kNone, 0x80}, // ADR, CNV, KEY
    {40, {{27, 0x40}, {26, 0x10}, {28, 0x20}}, kNone, 0x20}, // DIR, SKP, SEQ
    {40, {{24, 0x08}}, 25, 0},                               // ASY / SYN
    {41, {{22, 0x02}, {21, 0x01}}, 23, 0},                   // UPD, NSP / NUP
    {40, {{19, 0x04}}, 20, 0},                               // KGE / KEQ
    {40, {{17, 0x02}}, 18, 0},                               // GEN / FKS
    {40, {{15, 0x80}}, 16, 0},                               // LOC / MVE
    {41, {{13, 0x10}}, 14, 0},                               // BWD / FWD
    {41, {{11, 0x08}}, 12, 0},                               // LRD / ARD
    {43, {{6, 0x80}}, 7, 0},                                 // byte 43 X'80'
    {42, {{4, 0x40}, {3, 0x20}}, kNone, 0},                  // NRI, CR
};

bool has(uint32_t mask, int bit) { return bit != kNone && (mask >> bit & 1u) != 0; }

void apply(const OptionGroup& group, uint8_t* block, uint32_t mask, MaskUse use) {
    uint8_t all = 0;
    for (const Choice& c : group.choices) all |= c.value;
    uint8_t& byte = block[group.offset];
    for (const Choice& c : group.choices) {
        if (c.value == 0 || !has(mask, c.bit)) continue;
        if (use == MaskUse::Modify) byte &= static_cast<uint8_t>(~all);
        byte |= c.value;
        return;
    }
    if (use == MaskUse::Build)
        byte |= group.buildDefault;
    else if (has(mask, group.clearBit))
        byte &= static_cast<uint8_t>(~all);
}

// LSR (bit 13) or GSR (bit 12) in byte 20, RLS in byte 23; MODCB's bit 14
// names none of them.
void applyBufferSharing(uint8_t* acb, uint32_t mask, uint8_t sharing, MaskUse use) {
    constexpr uint8_t kLsr = 0x40, kGsr = 0x20, kRls = 0x80;
    uint8_t& byte20 = acb[20];
    uint8_t& byte23 = acb[23];
    const bool modify = use == MaskUse::Modify;
    if (has(mask, 13) || has(mask, 12) || (modify && has(mask, 14))) {
        if (modify) {
            byte20 &= static_cast<uint8_t>(~(kLsr | kGsr));
            byte23 &= static_cast<uint8_t>(~kRls);
        }
        if (has(mask, 13))
            byte20 |= kLsr;
        else if (has(mask, 12))
            byte20 |= kGsr;
    } else if (sharing == kRls) {
        if (modify) byte20 &= static_cast<uint8_t>(~(kLsr | kGsr));
        byte23 |= kRls;
    }
}

} // namespace

void applyMacrfMask(uint8_t* acb, uint32_t mask, uint8_t sharing, MaskUse use) {
    if (use == MaskUse::Build) acb[12] = acb[13] = acb[20] = acb[23] = 0;
    for (const OptionGroup& group : kMacrfGroups) apply(group, acb, mask, use);
    applyBufferSharing(acb, mask, sharing, use);
}

void applyOptcdMask(uint8_t* rpl, uint32_t mask, MaskUse use) {
    if (use == MaskUse::Build) rpl[40] = rpl[41] = rpl[42] = rpl[43] = 0;
    for (const OptionGroup& group : kOptcdGroups) apply(group, rpl, mask, use);
}

} // namespace tavix::vm
