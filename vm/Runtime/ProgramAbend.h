#pragma once
// The program's own abend reported by one line: what went wrong and where the
// request returns to, status 255, the outputs kept (common/files/StepEnd.h).
#include <cstdint>
#include <string>

namespace tavix::vm {

class Interpreter;

// Ends the step by the abend `completion` ("U100", "S0C7"): `code` goes to the
// host as the step's external return code (`kind` 'U' or 'S'), the console
// gets the IEF450I line, and the process ends with the low byte of `code` as
// its status (255 for a low byte of 0), the outputs kept. ABEND (SVC 13), the
// system abends of requests and the program checks all end here.
[[noreturn]] void endStepByAbendCode(char kind, uint32_t code, const std::string& completion);

// `what`, ", at " and the place of `returnAddress` (the address and the
// program with the offset in it) on one line.
[[noreturn]] void endByAbendAt(const Interpreter& interpreter, const std::string& what, uint64_t returnAddress);

// What a program asked of a data set that the machine does not serve, ended
// as the mainframe ends it: "TAVIX: ABEND=<code> DD <ddname>: <what>" and the
// place, as endByAbendAt. `code` is the completion code (S013 at OPEN, S001
// for a request).
[[noreturn]] void endByDataSetAbend(const Interpreter& interpreter, const char* code, const std::string& ddname,
                                    const std::string& what, uint64_t returnAddress);

} // namespace tavix::vm
