// STOW (SVC 21): updates the member directory of a partitioned data set open
// for output. The signs of registers 0 and 1 choose the operation.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/files/StepEnd.h"
#include "error/TavixErrorHandler.h"
#include "host/HostCall.h"
#include "host/Vexa.h"
#include "vm/Logger.h"
#include "vm/Memory.h"
#include "vm/Register.h"
#include "vm/Runtime/HandlerLookup.h"
#include "vm/Runtime/SVCRuntime.h"
#include "vm/io_refactoring/NVSAMHandler.h"

namespace tavix::vm {

namespace {
constexpr std::size_t kMemberLength = 8;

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

void SVCRuntime::SVC21() {
    const int32_t r0 = gpr[0]->getInt32Value();
    const int32_t r1 = gpr[1]->getInt32Value();
    const StowOperation* operation = nullptr;
    if (r0 > 0) operation = r1 > 0 ? &kAdd : r1 < 0 ? &kReplace : nullptr;
    else if (r0 < 0) operation = r1 > 0 ? &kDelete : r1 < 0 ? &kChange : nullptr;
    else if (r1 > 0) operation = &kInit;
    if (operation == nullptr)
        TavixErrorHandler::getErrorHandler()->assertNow(VM_INVALID_STOW_OPTION, 255, "", logger->getInstCount());

    NVSAMHandler* handler = requireDcbHandler(*memory, *logger, magnitude(r1));
    std::string text;
    if (operation == &kChange) text = changeText(*memory, magnitude(r0));
    else if (operation != &kInit) text = memberBytes(*memory, magnitude(r0));
    const int answer = TAVIX_HOST_CALL(vexa_batch_stow)(handler->GetFD(), operation == &kInit ? nullptr : text.c_str(),
                                                         operation->code);
    if (answer < 0) {
        std::fprintf(stderr, "STOW %s ERROR. ddname(%s), handle(%d), errcode(%d)\n", operation->word,
                     handler->GetDDNAME().substr(0, kMemberLength).c_str(), handler->GetFD(), answer);
        std::fflush(stderr);
        endStepByFailure();
    }
    gpr[0]->setUInt64Value(0);
    setReturnCode(answer != 0 ? 8 : 0);
}

} // namespace tavix::vm
