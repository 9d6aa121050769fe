// The system routines behind the stubs. None is served yet: a program that
// reaches one ends with a line naming the routine.
#include "vm/Runtime/SystemRuntime.h"

#include <string>

#include "vm/Interpreter.h"

namespace tavix::vm {

SystemRuntime* SystemRuntime::instance = nullptr;

SystemRuntime::SystemRuntime(Interpreter* interpreter) : interpreter(interpreter) {}

SystemRuntime* SystemRuntime::getInstance(Interpreter* interpreter) {
    if (instance == nullptr) instance = new SystemRuntime(interpreter);
    return instance;
}

void SystemRuntime::clear() {}

void SystemRuntime::notSupported(const char* routine) {
    interpreter->fatal(std::string("TAVIX: SYSTEM ROUTINE ") + routine + " IS NOT SUPPORTED YET");
}

void SystemRuntime::PUT() { notSupported("PUT"); }
void SystemRuntime::GET() { notSupported("GET"); }
void SystemRuntime::WRITE() { notSupported("WRITE"); }
void SystemRuntime::READ() { notSupported("READ"); }
void SystemRuntime::CHECK() { notSupported("CHECK"); }
void SystemRuntime::SETL() { notSupported("SETL"); }
void SystemRuntime::NOTE() { notSupported("NOTE"); }
void SystemRuntime::POINT() { notSupported("POINT"); }
void SystemRuntime::VsamIo() { notSupported("VSAM I/O"); }
void SystemRuntime::SHOWCBRPL0() { notSupported("SHOWCB RPL"); }
void SystemRuntime::GENCBACB8() { notSupported("GENCB ACB"); }
void SystemRuntime::GENCBRPL12() { notSupported("GENCB RPL"); }
void SystemRuntime::MODCBACB24() { notSupported("MODCB ACB"); }
void SystemRuntime::MODCBRPL28() { notSupported("MODCB RPL"); }
void SystemRuntime::SHOWCBACB40() { notSupported("SHOWCB ACB"); }
void SystemRuntime::SHOWCBRPL44() { notSupported("SHOWCB RPL"); }
void SystemRuntime::TESTCBACB56() { notSupported("TESTCB ACB"); }
void SystemRuntime::SHOWCBRPL76() { notSupported("SHOWCB RPL"); }
void SystemRuntime::TIME(uint64_t) { notSupported("TIME"); }
void SystemRuntime::TIMEUSED(uint64_t) { notSupported("TIMEUSED"); }

} // namespace tavix::vm
