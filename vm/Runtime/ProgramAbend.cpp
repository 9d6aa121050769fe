/*
 * Ends the run with one line on what went wrong and where: the data-set form only builds its ABEND
 * text and hands it to endByAbendAt, which appends the location.
 */
#include "vm/Runtime/ProgramAbend.h"

#include <iostream>

#include "common/files/StepEnd.h"
#include "vm/FatalLine.h"
#include "vm/Interpreter.h"
#include "vm/Loader.h"

namespace tavix::vm {

void endByAbendAt(const Interpreter& interpreter, const std::string& what, uint64_t returnAddress) {
    const uint64_t at = interpreter.maskAddress(returnAddress);
    const std::string line = what + ", at " + interpreter.getLoader()->describeLocation(at);
    // Flushing and marking come first because fatalLine does not return.
    std::cout.flush();
    markStepAbended();
    fatalLine(line.c_str());
}

void endByDataSetAbend(const Interpreter& interpreter, const char* code, const std::string& ddname,
                        const std::string& what, uint64_t returnAddress) {
    endByAbendAt(interpreter, std::string("TAVIX: ABEND=") + code + " DD " + ddname + ": " + what, returnAddress);
}

} // namespace tavix::vm
