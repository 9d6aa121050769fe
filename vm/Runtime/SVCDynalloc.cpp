// DYNALLOC (SVC 99): verb 1 allocates a data set to a DD name through the
// host's allocation service and enters it into the step's DD table; verb 2
// releases such an allocation.
#include <cstdio>
#include <iostream>

#include "host/Fenn.h"
#include "host/HostCall.h"
#include "host/Lorn.h"
#include "vm/PSW.h"
#include "vm/Register.h"
#include "vm/Runtime/DynallocRequest.h"
#include "vm/Runtime/SVCRuntime.h"

namespace tavix::vm {

namespace {
constexpr int kDisposeMode = 2;
constexpr int kUnallocateMode = 4;

// Empties both the C++ stream and the stdio buffer, so that output written earlier is not
// overtaken by the messages on stderr.
void flushOutput() {
    std::cout.flush();
    std::fflush(stdout);
}

// Register 15's answer for verb 1.
int allocate(DynallocRequest& request) {
    flushOutput();
    const char* ddname = request.ddname.c_str();
    const char* dsname = request.dsname.c_str();
    const int started = TAVIX_HOST_CALL(fenn_initialize)();
    // A failed start is only reported; the allocation is still tried, and its handle alone decides
    // the answer.
    if (started < 0) std::fprintf(stderr, "DYNALLOC: fenn_initialize error(%d)\n", started);
    const int handle = TAVIX_HOST_CALL(fenn_allocate)(ddname, dsname, &request.record, sizeof request.record);
    if (handle < 0) {
        std::fprintf(stderr, "DYNALLOC: fenn_allocate %s error(%d)\n", dsname, handle);
        // Only the failure path finalizes; after a success the service stays initialized.
        TAVIX_HOST_CALL(fenn_finalize)();
        return 4;
    }
    TAVIX_HOST_CALL(lorn_initialize)();
    // The handle is stored under the DD name, where unallocate later looks it up with lorn_get.
    TAVIX_HOST_CALL(lorn_put)(ddname, handle);
    std::printf("DYNALLOC: fenn_allocate success ddname: (%s), dsname: (%s), handle: (%d)\n", ddname, dsname, handle);
    std::fflush(stdout);
    return 0;
}

// Register 15's answer for verb 2.
int unallocate(const DynallocRequest& request) {
    flushOutput();
    const char* ddname = request.ddname.c_str();
    const int index = TAVIX_HOST_CALL(lorn_get)(ddname);
    // Without an entry for the DD name there is no handle to release, so neither host call below
    // is made.
    if (index < 0) {
        std::printf("DYNALLOC: lorn_get error %s (%d)\n", ddname, index);
        std::fflush(stdout);
        return 4;
    }
    const int disposed = TAVIX_HOST_CALL(fenn_dispose)(index, 0, kDisposeMode);
    // A failed dispose does not stop the release: register 15 depends on fenn_unallocate alone.
    if (disposed < 0) std::printf("DYNALLOC: fenn_dispose %s error (%d)\n", ddname, disposed);
    const int answer = TAVIX_HOST_CALL(fenn_unallocate)(index, 0, kUnallocateMode);
    if (answer < 0) std::printf("DYNALLOC: fenn_unallocate %s error (%d)\n", ddname, answer);
    std::printf("DYNALLOC: fenn_unallocate success ddname: (%s), handle: (%d)\n", ddname, answer);
    std::fflush(stdout);
    return answer >= 0 ? 0 : 4;
}
} // namespace

void SVCRuntime::SVC99() {
    DynallocRequest request = readDynallocRequest(*memory, gpr[1]->getAddressValue(psw->getAMODE()));
    // A refused request gets its message and 4 before either verb touches the host.
    if (!request.refusal.empty()) {
        flushOutput();
        std::fprintf(stderr, "%s\n", request.refusal.c_str());
        setReturnCode(4);
        return;
    }
    // Every verb but 1 goes to unallocate, so an unsupported verb has to be refused before this
    // point.
    setReturnCode(request.verb == 1 ? allocate(request) : unallocate(request));
}

} // namespace tavix::vm
