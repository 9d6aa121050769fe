#pragma once
// The system routines behind the stub addresses: record access methods, the
// VSAM requests and control-block macros, TIME and TIMEUSED. Each routine ends
// the run with a message until its data-set or clock service is built.
#include <cstdint>

namespace tavix::vm {

class Interpreter;

class SystemRuntime {
public:
    // The first call binds the service to `interpreter`; later calls ignore it.
    static SystemRuntime* getInstance(Interpreter* interpreter);
    void clear();

    void PUT();
    void GET();
    void WRITE();
    void READ();
    void CHECK();
    void SETL();
    void NOTE();
    void POINT();
    void VsamIo();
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
    [[noreturn]] void notSupported(const char* routine);

    Interpreter* interpreter;
    static SystemRuntime* instance;
};

} // namespace tavix::vm
