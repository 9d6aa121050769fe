/*
 * Decodes and updates an RPL in the VM's storage: each call goes to storage afresh at the current
 * RPL address plus a fixed offset, so nothing is cached and a changed address takes effect on the
 * next call.
 */
#include "vm/io_refactoring/wrapper/RPLWrapper.h"

#include "vm/Memory.h"

namespace tavix::vm {

namespace {
constexpr int kRplLen = 3, kEcb = 8, kKeyLen = 16, kAcb = RPLWrapper::kAcbOffset, kBuf = 32, kKey = 36, kOptcd = 40, kNext = 44,
              kRecLen = 48, kBufLen = 52;
constexpr int kOppositeBase = 224;
} // namespace

// Masking drops the word's high byte, so 0x80012345 yields 0x012345.
uint32_t RPLWrapper::addr24(int offset) const { return memory->getUInt32Value(rpl_addr + offset) & 0xFFFFFFu; }

uint8_t RPLWrapper::GetRplLen() const { return memory->getUInt8Value(rpl_addr + kRplLen); }
uint32_t RPLWrapper::GetECB() const { return addr24(kEcb); }
uint16_t RPLWrapper::GetKeyLen() const { return memory->getUInt16Value(rpl_addr + kKeyLen); }
uint32_t RPLWrapper::GetACB() const { return addr24(kAcb); }
// Stores two separate bytes, at offsets 13 and 15; the byte between them keeps its value.
void RPLWrapper::SetFeedback(uint8_t returnCode, uint8_t reasonCode) {
    memory->setUInt8Value(rpl_addr + kReturnCodeOffset, returnCode);
    memory->setUInt8Value(rpl_addr + kReasonCodeOffset, reasonCode);
}
uint8_t RPLWrapper::GetReasonCode() const { return memory->getUInt8Value(rpl_addr + kReasonCodeOffset); }
uint32_t RPLWrapper::GetBuf() const { return addr24(kBuf); }
uint32_t RPLWrapper::GetKey() const { return addr24(kKey); }
// Left unmasked because the high byte holds option bits 24 to 31.
uint32_t RPLWrapper::GetOPTCD() const { return memory->getUInt32Value(rpl_addr + kOptcd); }
uint32_t RPLWrapper::GetNextRPL() const { return addr24(kNext); }
uint32_t RPLWrapper::GetRecLen() const { return memory->getUInt32Value(rpl_addr + kRecLen); }
uint32_t RPLWrapper::GetBufLen() const { return memory->getUInt32Value(rpl_addr + kBufLen); }

bool RPLWrapper::TestOPTCD(RPLOPTCD option) const {
    const uint32_t word = GetOPTCD();
    // TAVIX_OPTCD_SYN, 228, tests bit 255 - 228 = 27, the TAVIX_OPTCD_ASY bit, and is true when it
    // is clear.
    if (option >= kOppositeBase) return (word >> (255 - option) & 1u) == 0;
    return (word >> option & 1u) != 0;
}

} // namespace tavix::vm
