/*
 * Carries out the host side of OPEN and CLOSE for the handler classes built on it. A successful
 * OpenInHost leaves the descriptor in fd, which CloseInHost closes before it releases the DD
 * entry. The derived class must have filled handle, ddname and dsname first, since the host calls
 * and messages read them.
 */
#include "vm/io_refactoring/IOHandler.h"

#include "common/RunTimeMessage.h"
#include "host/HostCall.h"
#include "host/Lorn.h"
#include "host/Vexa.h"
#include "vm/Logger.h"
#include "vm/io_refactoring/IOFault.h"
#include "vm/io_refactoring/wrapper/BlockBytes.h"

namespace tavix::vm {

IOHandler::IOHandler() : logger(Logger::getInstance()) {}

// The block pointer is kept and never freed here, so the block's storage must outlive the handler.
IOHandler::IOHandler(uint8_t* block) : cb_ptr(block), logger(Logger::getInstance()) {}

std::string IOHandler::GetDDNAME() const { return block::ddnameOf(cb_ptr); }

namespace {
constexpr int kOpenSvc = 19, kCloseSvc = 20;
} // namespace

void IOHandler::TellCause(const std::string& cause) const {
    runTimeMessage(std::string("TAVIX: DD ") + ddname + ": " + dsname + ": " + cause);
}

int IOHandler::HostError(const char* call, int result) const {
    ioMessage(VM_IO_VEXA_ERROR_FMT1, kOpenSvc, call, ddname, result);
    return -1;
}

int IOHandler::HostErrorWithName(const char* call, int result) const {
    ioMessage(VM_IO_VEXA_ERROR_FMT2, kOpenSvc, call, ddname, dsname, result);
    return -1;
}

int IOHandler::OpenInHost(lorn_dcbs* dcbs, int openMode) {
    const int r = TAVIX_HOST_CALL(vexa_batch_open)(dcbs, openMode);
    // A lock and a missing member are picked out before the general test because each has its own
    // outcome.
    if (r == VEXA_ERR_LOCKED) {
        TellCause("locked: in use by another process");
        ioMessage(VM_IO_LOCK_ERROR, ddname, dsname);
        return -1;
    }
    if (r == VEXA_ERR_NO_MEMBER) return r;  // the caller names it
    if (r < 0) return HostErrorWithName("vexa_batch_open", r);
    fd = r;
    const int n = TAVIX_HOST_CALL(vexa_batch_default_naix)(fd, TAVIX_HOST_CALL(lorn_get_aix_index)(handle));
    // The data set is already open here, so a failure must close it again; the DD entry is left
    // for the caller to release.
    if (n < 0) {
        HostErrorWithName("vexa_batch_default_naix()", n);
        TAVIX_HOST_CALL(vexa_batch_close)(fd, 0);
        return -1;
    }
    return 0;
}

int IOHandler::CloseInHost() {
    const int closed = TAVIX_HOST_CALL(vexa_batch_close)(fd, 0);
    if (closed == VEXA_ERR_IO) {
        // The records written could not be kept (the host has named the cause): the
        // data set keeps its old contents and the step ends.
        TAVIX_HOST_CALL(lorn_discard)(handle);
        // Does not return, which is why the DD entry is released before it.
        ioAssert(VM_IO_VEXA_ERROR_FMT2, kCloseSvc, "vexa_batch_close()", ddname, dsname, closed);
    }
    // After any other failure the run goes on: the entry is still released, and 4 is returned
    // whatever that release gives.
    if (closed < 0) {
        ioMessage(VM_IO_DD_NOT_FOUND, kCloseSvc, ddname);
        TAVIX_HOST_CALL(lorn_discard)(handle);
        return 4;
    }
    const int r = TAVIX_HOST_CALL(lorn_discard)(handle);
    if (r < 0) {
        ioMessage(VM_IO_VEXA_ERROR_FMT1, kCloseSvc, "lorn_discard()", ddname, r);
        return 4;
    }
    return 0;
}

} // namespace tavix::vm
