#include "vm/Runtime/DcbFieldCheck.h"
#include "vm/Runtime/HexText.h"

#include <cstdio>

#include "vm/io_refactoring/wrapper/DCBWrapper.h"

namespace tavix::vm {

namespace {
// The longest record and block a DCB may give (no large-block interface).
constexpr int kMaxLength = 32760;

} // namespace

std::string unservedDcbField(const DCBWrapper& dcb) {
    const uint16_t dsorg = dcb.GetDSORG();
    if (!DCBWrapper::HasDSORGString(dsorg)) return "DSORG=" + hexText(dsorg, 4) + " is not served (PS, PO, DA or IS)";
    // X'FF' marks a line data set inside the machine: no DCB gives it.
    const uint8_t recfm = dcb.GetRECFM();
    if (recfm == DCBWrapper::kRecfmL || !DCBWrapper::HasRECFMString(recfm))
        return "RECFM=" + hexText(recfm, 2) + " is not served";
    if (dcb.GetLRECL() > kMaxLength) return "LRECL=" + std::to_string(dcb.GetLRECL()) + " is above 32760";
    if (dcb.GetBLKSIZE() > kMaxLength) return "BLKSIZE=" + std::to_string(dcb.GetBLKSIZE()) + " is above 32760";
    return "";
}

} // namespace tavix::vm
