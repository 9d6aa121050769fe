// The supervisor-call service object, its table of handlers, the trivial
// handlers and the handlers still to come.
#include "vm/Runtime/SVCRuntime.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "common/RunTimeMessage.h"
#include "common/files/StepEnd.h"
#include "vm/Interpreter.h"

namespace tavix::vm {

// Serves supervisor calls from one shared object: the table below turns an SVC number into a
// member function, which call() in the class then runs. The constructor collects the interpreter's
// memory, data area, PSW, loader, logger and registers once, and handlers work on them directly. A
// handler gives its outcome back through the registers, with the return code in register 15.
// Requests that cannot go on end the step through endWithLine or the interpreter's fatal.
SVCRuntime* SVCRuntime::instance = nullptr;

// The empty braces set all 256 entries to null, and call() answers false for a null entry, so SVC
// 2, for example, is reported as not served. A new handler needs its entry here besides its
// declaration.
const std::array<SVCRuntime::Handler, 256> SVCRuntime::handlers = [] {
    std::array<Handler, 256> table{};
    table[1] = &SVCRuntime::SVC1;
    table[4] = &SVCRuntime::SVC4;
    table[5] = &SVCRuntime::SVC5;
    table[6] = &SVCRuntime::SVC6;
    table[8] = &SVCRuntime::SVC8;
    table[9] = &SVCRuntime::SVC9;
    table[10] = &SVCRuntime::SVC10;
    table[11] = &SVCRuntime::SVC11;
    table[13] = &SVCRuntime::SVC13;
    table[14] = &SVCRuntime::SVC14;
    table[18] = &SVCRuntime::SVC18;
    table[19] = &SVCRuntime::SVC19;
    table[20] = &SVCRuntime::SVC20;
    table[21] = &SVCRuntime::SVC21;
    table[22] = &SVCRuntime::SVC22;
    table[24] = &SVCRuntime::SVC24;
    table[26] = &SVCRuntime::SVC26;
    table[27] = &SVCRuntime::SVC27;
    table[29] = &SVCRuntime::SVC29;
    table[31] = &SVCRuntime::SVC31;
    table[35] = &SVCRuntime::SVC35;
    table[40] = &SVCRuntime::SVC40;
    table[47] = &SVCRuntime::SVC47;
    table[48] = &SVCRuntime::SVC48;
    table[51] = &SVCRuntime::SVC51;
    table[56] = &SVCRuntime::SVC56;
    table[64] = &SVCRuntime::SVC64;
    table[99] = &SVCRuntime::SVC99;
    table[120] = &SVCRuntime::SVC120;
    return table;
}();

SVCRuntime::SVCRuntime(Interpreter* interpreter, SystemRuntime* systemRuntime)
    : interpreter(interpreter),
      systemRuntime(systemRuntime),
      memory(interpreter->getMemory()),
      dataArea(interpreter->getDataArea()),
      psw(interpreter->getPSW()),
      loader(interpreter->getLoader()),
      logger(interpreter->getLogger()) {
    for (int n = 0; n < 16; ++n) gpr[n] = interpreter->getRegister(n);
}

SVCRuntime* SVCRuntime::getInstance(Interpreter* interpreter, SystemRuntime* systemRuntime) {
    // The constructor keeps pointers into the first interpreter, so that interpreter has to
    // outlive every later use of the service.
    if (instance == nullptr) instance = new SVCRuntime(interpreter, systemRuntime);
    return instance;
}

void SVCRuntime::clear() {}

void SVCRuntime::setReturnCode(uint64_t rc) { gpr[15]->setUInt64Value(rc); }

void SVCRuntime::endWithLine(const std::string& line) {
    // Flushed first so that program output still buffered in std::cout comes before the failure
    // line.
    std::cout.flush();
    runTimeMessage(line);
    endStepByFailure();
}

// WAIT: every event has happened already.
void SVCRuntime::SVC1() {}

// DEVTYPE
void SVCRuntime::SVC24() { setReturnCode(0); }

// FEOV
void SVCRuntime::SVC31() { interpreter->fatal("FEOV (SVC 31) not supported in TAVIX"); }

// Existing tokens stay in place. With ",A,,B" and ",", start goes from 1 to 4 and "A" and "B" are
// appended; the empty field between the commas yields nothing.
void tokenize(const std::string& text, std::vector<std::string>& tokens, const std::string& delimiters) {
    std::string::size_type start = text.find_first_not_of(delimiters);
    while (start != std::string::npos) {
        const std::string::size_type end = text.find_first_of(delimiters, start);
        tokens.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? end : text.find_first_not_of(delimiters, end);
    }
}

} // namespace tavix::vm
