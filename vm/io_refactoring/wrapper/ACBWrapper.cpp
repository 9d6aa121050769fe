/*
 * Reads ACB fields in place at fixed byte offsets and writes just the open-flags byte.
 */
#include "vm/io_refactoring/wrapper/ACBWrapper.h"

#include "vm/io_refactoring/IOFault.h"
#include "vm/io_refactoring/wrapper/BlockBytes.h"

namespace tavix::vm {

using namespace block;

namespace {
constexpr int kMacrf = 12, kDsorg = 26, kExlst = 36, kOflgs = 48, kLrecl = 62;
}

uint16_t ACBWrapper::GetMACR() const { return halfAt(acb_ptr, kMacrf); }
uint8_t ACBWrapper::GetMACR1() const { return byteAt(acb_ptr, kMacrf); }

bool ACBWrapper::TestMACR(const MACRFlag& option) const {
    // For an option that holds when its bit is clear, such as mask X'01' with whenSet false, a
    // byte of X'40' gives true and X'41' gives false.
    const bool set = (acb_ptr[option.offset] & option.mask) != 0;
    return set == option.whenSet;
}

uint16_t ACBWrapper::GetDSORG() const { return halfAt(acb_ptr, kDsorg); }

std::string ACBWrapper::GetDSORGString() const {
    // X'0008' is the one value accepted; ioAssert does not come back, so no return follows it.
    if (GetDSORG() == kDsorgACB) return "ACB";
    ioAssert(VM_IO_DSORG_NOT_FOUND);
}

uint32_t ACBWrapper::GetEXLST() const { return wordAt(acb_ptr, kExlst); }
std::string ACBWrapper::GetDDNAME() const { return ddnameOf(acb_ptr); }
uint16_t ACBWrapper::GetLRECL() const { return halfAt(acb_ptr, kLrecl); }
void ACBWrapper::SetOFLGS(uint8_t flag) { setByte(acb_ptr, kOflgs, flag); }

} // namespace tavix::vm
