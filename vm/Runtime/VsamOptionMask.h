#pragma once
// The option masks of GENCB and MODCB: a 32-bit word whose bits (0 the least
// significant) name the MACRF options of an ACB or the OPTCD options of an
// RPL. GENCB builds the option bytes from zero and only sets; MODCB starts
// from the block's bytes and also clears.
#include <cstdint>

namespace tavix::vm {

enum class MaskUse { Build, Modify };

// ACB bytes 12, 13, 20 and 23 from `mask`; `sharing` is the low byte of the
// element's second word (X'80': RLS when no other buffer sharing is named).
// `acb` reaches at least 24 bytes.
void applyMacrfMask(uint8_t* acb, uint32_t mask, uint8_t sharing, MaskUse use);

// RPL bytes 40 to 43 from `mask`. `rpl` reaches at least 44 bytes.
void applyOptcdMask(uint8_t* rpl, uint32_t mask, MaskUse use);

} // namespace tavix::vm
