/*
 * Sends a message to standard error and to the shared error pool, adding a source position when
 * one is known. ReportLocation guards set and restore one file-wide pointer that reportASTError
 * reads, so nested guards must end in the reverse order of their creation.
 */
#include "preprocessor/AST/ASTError.h"

#include <iostream>

#include "preprocessor/AST/Node.h"
#include "preprocessor/Resource/ErrorInformationPool.h"

namespace tavix::preprocessor {

namespace {

const Node* statementInHand = nullptr;

} // namespace

void reportASTError(const std::string& message) {
    const Node* where = statementInHand;
    // A begin line of 0 counts as no position, so the record then gets an empty file name and
    // zeros.
    if (where == nullptr || where->getBeginLineNo() == 0) {
        std::cerr << message << std::endl;
        ErrorInformationPool::GetInstance()->AddErrorInformation(ErrorInformation(message, -1, "", 0, 0, 0, 0));
        return;
    }
    std::cerr << where->getFileName() << ":" << where->getBeginLineNo() << ": " << message << std::endl;
    ErrorInformationPool::GetInstance()->AddErrorInformation(
        ErrorInformation(message, -1, where->getFileName(), where->getBeginLineNo(), where->getBeginCharPos(),
                         where->getEndLineNo(), where->getEndCharPos()));
}

// The initializer saves the old pointer before the body replaces it; a null argument suspends
// positions until the guard ends.
ReportLocation::ReportLocation(const Node* where) : Previous(statementInHand) { statementInHand = where; }

ReportLocation::~ReportLocation() { statementInHand = Previous; }

} // namespace tavix::preprocessor
