/*
 * Holds the state shared by one preprocessor run and the functions that report errors during it. A
 * single process-wide object carries that state, and a restart replaces its contents in place.
 * Reports go both to standard error and to the error pool.
 */
#include "preprocessor/Interpreter/InterpreterRun.h"

#include <iostream>

#include "preprocessor/AST/DeclarationGeneration.h"
#include "preprocessor/AST/Node.h"
#include "preprocessor/Interpreter/IPPCB.h"
#include "preprocessor/Resource/CopybookMacroInformationPool.h"
#include "preprocessor/Resource/ErrorInformationPool.h"

namespace tavix::preprocessor {

InterpreterRun& InterpreterRun::current() {
    static auto* run = new InterpreterRun();
    return *run;
}

void InterpreterRun::restart() {
    // Assigning into the existing object keeps references from current() valid, while flags, maps
    // and call sites return to their defaults.
    current() = InterpreterRun();
    DeclarationGeneration::advance();
}

size_t recordedErrors() {
    return ErrorInformationPool::GetInstance()->GetErrorInformationList().size() +
           CopybookMacroInformationPool::GetInstance()->GetMissingCopybookMacroList().size();
}

void reportError(const std::string& message) {
    std::cerr << message << std::endl;
    ErrorInformationPool::GetInstance()->AddErrorInformation(ErrorInformation(message, -1, "", 0, 0, 0, 0));
}

// Needs a non-null `where`, since the location is read from it; unlike reportError, this also sets
// the error flag.
void reportAt(const Node* where, const std::string& message) {
    std::cerr << where->getFileName() << ":" << where->getBeginLineNo() << ": " << message << std::endl;
    ErrorInformationPool::GetInstance()->AddErrorInformation(
        ErrorInformation(message, -1, where->getFileName(), where->getBeginLineNo(), where->getBeginCharPos(),
                         where->getEndLineNo(), where->getEndCharPos()));
    IPPCB::getPCB()->setError();
}

} // namespace tavix::preprocessor
