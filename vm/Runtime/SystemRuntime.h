#pragma once
// The system routines behind the stub addresses: the record access methods
// (PUT, GET, READ, WRITE, CHECK, SETL, NOTE, POINT), the VSAM request routine
// (VsamRequest.cpp), the VSAM control-block routines GENCB, MODCB, SHOWCB and
// TESTCB (VsamControlBlocks.cpp), TIME and TIMEUSED.
#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>

#include "common/LibraryLocal.h"

namespace tavix::vm {

class Interpreter;
class Memory;
class DataArea;
class PSW;
class Register;
class Logger;
class IOHandler;
class NVSAMHandler;

// The packed fields of TIME: HHMMSSth and MMDDYYYY, two unsigned digits a byte.
struct TimeFields {
    uint32_t timeOfDay;
    uint32_t date;
};
TimeFields packTimeFields(const std::tm& local, long microseconds);
// 0cyydddF: years since 1900 in three digits and the day of the year.
uint32_t packJulianDate(const std::tm& local);

// The wall clock as local time, with its microseconds.
struct LocalClock {
    std::tm local{};
    long microseconds = 0;
};
LocalClock readLocalClock();

class SystemRuntime {
public:
    // The first call binds the service to `interpreter` and initialises the
    // host data-set libraries; later calls ignore the argument.
    static SystemRuntime* getInstance(Interpreter* interpreter);
    // Machine reset: the used-time origin is now; the host libraries start again.
    void clear();

    // The record path, called directly within the library.
    TAVIX_LIBRARY_LOCAL void PUT();
    TAVIX_LIBRARY_LOCAL void GET();
    // The READ and WRITE routine of a BSAM DCB: the request the DECB at
    // register 1 names (its type byte), WRITE or READ. A type byte that names
    // neither, or a GET or PUT branching here with the DCB itself at register
    // 1, ends the step as ABEND S001 naming the DD.
    void READWRITE();
    void WRITE();
    void READ();
    void CHECK();
    void SETL();
    void NOTE();
    void POINT();
    // The routine of a closed DCB, reached through its closed-DCB stub at
    // `stubAddress`: ends the step as ABEND S0C1 naming the DD and the request.
    [[noreturn]] void requestThroughClosedDcb(uint64_t stubAddress);
    void VsamIo();
    // A branch to `target` outside the stubs that came through the request
    // routine field of an ACB never opened (0), register 1 addressing the
    // RPL: answered as a request through a closed ACB. False when the branch
    // is no such request.
    bool requestThroughUnopenedAcb(uint64_t target);
    void SHOWCBRPL0();
    void GENCBACB8();
    void GENCBRPL12();
    void MODCBACB24();
    void MODCBRPL28();
    void SHOWCBACB40();
    void SHOWCBRPL44();
    void TESTCBACB56();
    void SHOWCBRPL76();
    void TIME(uint64_t stubAddress);
    void TIMEUSED(uint64_t stubAddress);

    SystemRuntime(const SystemRuntime&) = delete;
    SystemRuntime& operator=(const SystemRuntime&) = delete;

private:
    explicit SystemRuntime(Interpreter* interpreter);
    void initializeHost();

    // The non-VSAM handler of the DCB at `dcbAddr`; none: the registry's
    // message, the instruction-count line and status 255, as the program's
    // abend (requireDcbHandler). The handlers of the last DCBs asked for are
    // kept while the registry is unchanged and each DCB still names its
    // handler's DD (a copy loop alternates two DCBs).
    TAVIX_LIBRARY_LOCAL NVSAMHandler* handlerOf(uint64_t dcbAddr);
    // handlerOf when no kept handler answers: the registry's, then kept.
    TAVIX_LIBRARY_LOCAL NVSAMHandler* findHandler(uint64_t dcbAddr);
    // A READ or WRITE that reached the GET or PUT routine with its DECB at
    // `decbAddr`: ABEND S001 naming the DD. Returns when the block is no such DECB.
    void refuseDecbAtQueuedRoutine(uint64_t decbAddr);
    // End of data: continue at the DCB's EODAD when it is an exit address.
    void takeEndOfData(NVSAMHandler* handler);
    [[noreturn]] void endWithoutEodad(NVSAMHandler* handler);
    // A record request the DCB is not open for: GET or READ on a DCB open for
    // output only, PUT or WRITE on one open for input only. ABEND S001.
    [[noreturn, gnu::cold, gnu::noinline]] void refuseDirection(NVSAMHandler* handler, const char* request);
    // The program's own abend at the request register 14 returns to: `what`
    // and the place on one line, status 255, the outputs kept.
    [[noreturn]] void abendAtRequest(const std::string& what);
    // Ends the step at the request as the handler's refusal says (its
    // completion code and what was asked), the outputs kept.
    [[noreturn, gnu::cold, gnu::noinline]] void refuseRequest(NVSAMHandler* handler);
    // Continues at the DCB's SYNAD routine when it has one (register 1 the
    // DCB, register 15 = 8, register 14 the request's return); false without one.
    bool takeSynad(NVSAMHandler* handler, uint64_t dcbAddr);
    // A request the data set refuses: an exceptional condition takes the
    // DCB's SYNAD routine when it has one; otherwise as refuseRequest.
    void refuseOrTakeSynad(NVSAMHandler* handler, uint64_t dcbAddr);
    // A record-length fault (-2019) of `request` (PUT, GET, WRITE, READ) of
    // the DCB at `dcbAddr`: its SYNAD when set, else ABEND S002 for a V
    // record's descriptor word and S001 for any other length, naming the
    // request and the length (the outputs kept).
    void takeRecordLengthFault(NVSAMHandler* handler, uint64_t dcbAddr, const char* request);
    // Register 15 = `returnCode`; the RPL's feedback: that return code and `feedback`.
    void endVsamRequest(uint64_t rpl, uint64_t returnCode, int feedback);

    Interpreter* interpreter;
    Memory* memory;
    DataArea* dataArea;
    PSW* psw;
    Logger* logger;
    Register* gpr[16];
    std::chrono::system_clock::time_point startTime;
    struct RecentHandler {
        uint64_t dcbAddr = 0;
        uint64_t generation = ~uint64_t{0}; // IOHandlerFactory::Generation() when found
        uint64_t ddnameField = 0;           // the DCB's 8 DD-name bytes then
        NVSAMHandler* handler = nullptr;
    };
    RecentHandler recent[2];
    unsigned nextRecent = 0;
    static SystemRuntime* instance;
};

} // namespace tavix::vm
