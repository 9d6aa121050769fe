// STOW (SVC 21): updates the member directory of a partitioned data set open
// for output. The signs of registers 0 and 1 choose the operation.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/files/StepEnd.h"
#include "common/RunTimeMessage.h"
#include "host/HostCall.h"
#include "host/Vexa.h"
#include "vm/Logger.h"
#include "vm/Memory.h"
#include "vm/Register.h"
#include "vm/Runtime/HandlerLookup.h"
#include "vm/Runtime/SVCRuntime.h"
#include "vm/io_refactoring/IOHandlerFactory.h"
#include "vm/io_refactoring/NVSAMHandler.h"
#include "vm/io_refactoring/wrapper/BlockBytes.h"

namespace tavix::vm {

namespace {
constexpr std::size_t kMemberLength = 8;
// Register 15: the name (or old name) not found, or the new one exists; the
// DCB not open for output to a partitioned data set.
constexpr uint64_t kNameRefused = 8, kNotOpenForOutput = 20;

struct StowOperation {
    const char* word; // in the failure line
    int code;         // for vexa_batch_stow
};

const StowOperation kAdd{"ADD", VEXA_STOW_ADD};
const StowOperation kReplace{"REPLACE", VEXA_STOW_REPLACE};
const StowOperation kDelete{"DELETE", VEXA_STOW_DELETE};
const StowOperation kChange{"CHANGE", VEXA_STOW_CHANGE};
const StowOperation kInit{"INIT", VEXA_STOW_INIT};

uint64_t magnitude(int32_t value) { return static_cast<uint64_t>(value < 0 ? -static_cast<int64_t>(value) : value); }

std::string memberBytes(const Memory& memory, uint64_t addr) {
    std::string name(kMemberLength, ' ');
    memory.copyTavixToVirtual(name.data(), addr, kMemberLength);
    return name;
}

// CHANGE: the old name up to a NUL (8 bytes at most), "/", the new name.
std::string changeText(const Memory& memory, uint64_t area) {
    const std::string from = memberBytes(memory, area);
    return from.substr(0, strnlen(from.c_str(), kMemberLength)) + "/" + memberBytes(memory, area + kMemberLength);
}
} // namespace

// What the directory cannot take from this request answers as on the
// mainframe, with a line: a DCB that is not open for output to a partitioned
// data set (none in register 1 included) register 15 = 20, a REPLACE whose
// register 0 names no member register 15 = 8 (name not found).
void SVCRuntime::SVC21() {
    const int32_t r0 = gpr[0]->getInt32Value();
    const int32_t r1 = gpr[1]->getInt32Value();
    if (r1 == 0) return refuseStow("STOW: register 1 names no DCB", kNotOpenForOutput);
    NVSAMHandler* handler = findOpenDcbHandler(*memory, magnitude(r1));
    if (handler == nullptr)
        return refuseStow("STOW DD " + block::ddnameOf(IOHandlerFactory::GetBlockPtr(*memory, magnitude(r1))) +
                              ": the DCB is not open",
                          kNotOpenForOutput);
    const StowOperation* operation = r0 > 0   ? (r1 > 0 ? &kAdd : &kReplace)
                                     : r0 < 0 ? (r1 > 0 ? &kDelete : &kChange)
                                              : (r1 > 0 ? &kInit : nullptr);
    if (operation == nullptr)
        return refuseStow("STOW REPLACE DD " + handler->GetDDNAME() + ": register 0 names no member", kNameRefused);

    std::string text;
    if (operation == &kChange) text = changeText(*memory, magnitude(r0));
    else if (operation != &kInit) text = memberBytes(*memory, magnitude(r0));
    const int answer = TAVIX_HOST_CALL(vexa_batch_stow)(handler->GetFD(), operation == &kInit ? nullptr : text.c_str(),
                                                         operation->code);
    if (answer == VEXA_ERR_BAD_REQUEST)
        return refuseStow(std::string("STOW ") + operation->word + " DD " + handler->GetDDNAME() +
                              ": the DCB is not open for output to a partitioned data set",
                          kNotOpenForOutput);
    if (answer < 0) {
        std::fprintf(stderr, "STOW %s ERROR. ddname(%s), handle(%d), errcode(%d)\n", operation->word,
                     handler->GetDDNAME().substr(0, kMemberLength).c_str(), handler->GetFD(), answer);
        std::fflush(stderr);
        endStepByFailure();
    }
    gpr[0]->setUInt64Value(0);
    setReturnCode(answer != 0 ? kNameRefused : 0);
}

void SVCRuntime::refuseStow(const std::string& what, uint64_t rc) {
    runTimeMessage("TAVIX: " + what + " (register 15 = " + std::to_string(rc) + ")");
    gpr[0]->setUInt64Value(0);
    setReturnCode(rc);
}

} // namespace tavix::vm
