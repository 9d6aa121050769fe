// The process-wide error handler: push, report, print, assert.
#include "error/TavixErrorHandler.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "common/RunTimeMessage.h"
#include "common/files/StepEnd.h"

namespace tavix {

namespace {

// The row of a code; a value outside the enumeration (which callers never
// pass) gets a stand-in row instead of a read past the table.
TavixErrorInfo infoOf(TavixErrorCode code) {
    const int row = static_cast<int>(code);
    if (row >= 0 && row < static_cast<int>(NUM_OF_ERRORS)) {
        return errorInfo[row];
    }
    return TavixErrorInfo{code, 0, "UNKNOWN ERROR CODE. %s"};
}

std::string formatOf(TavixErrorCode code, const TavixFormatArg* values, std::size_t count) {
    const TavixErrorInfo info = infoOf(code);
    if (static_cast<int>(code) < 0 || static_cast<int>(code) >= static_cast<int>(NUM_OF_ERRORS)) {
        const TavixFormatArg value = TavixFormatArg::signedInt(static_cast<int>(code));
        return tavixFormatMessage(info.errorMsg, &value, 1);
    }
    return tavixFormatMessage(info.errorMsg, values, count);
}

// "EXECUTED INSTRUCTION COUNT = [%llu]" when the count is not 0.
void writeInstructionCount(uint64_t instructionCount) {
    if (instructionCount != 0) {
        runTimeMessage("EXECUTED INSTRUCTION COUNT = [" + std::to_string(instructionCount) + "]");
    }
}

void reportList(const TavixErrList& list) {
    for (const TavixErrorEntry* entry : list) {
        entry->tavixErrorReport();
    }
}

void freeList(TavixErrList& list) {
    for (TavixErrorEntry* entry : list) {
        delete entry;
    }
    list.clear();
}

} // namespace

TavixErrorHandler::TavixErrorHandler()
    : errorList(), severeList(), warningList(), displayLimit(0), severeCount(0), errorCount(0), warningCount(0) {}

TavixErrorHandler::~TavixErrorHandler() {
    freeList(errorList);
    freeList(severeList);
    freeList(warningList);
}

// The one exported owner of the process-wide instance: created with new on
// first use and never destroyed.
TavixErrorHandler* TavixErrorHandler::processInstance() {
    static TavixErrorHandler* const instance = new TavixErrorHandler();
    return instance;
}

// The list and the counter that entries of a severity go to.
void TavixErrorHandler::store(TavixErrorEntry* entry) {
    TavixErrList* list = nullptr;
    uint32_t* counter = nullptr;
    switch (entry->getSeverity()) {
    case TavixErrorEntry::TAVIX_SEV_SEVERE: list = &severeList; counter = &severeCount; break;
    case TavixErrorEntry::TAVIX_SEV_ERROR: list = &errorList; counter = &errorCount; break;
    case TavixErrorEntry::TAVIX_SEV_WARN: list = &warningList; counter = &warningCount; break;
    }
    if (list == nullptr) {
        delete entry;
        tavixInternalAssert("invalid Severity used");
    }
    list->push_back(entry);
    ++*counter;
}

void TavixErrorHandler::pushFormatted(Severity severity, TavixErrorCode code, const TavixSourceLocation* node,
                                      const TavixFormatArg* values, std::size_t count) {
    store(new TavixErrorEntry(severity, node, infoOf(code).codeNum, formatOf(code, values, count), sourceName));
}

void TavixErrorHandler::pushFormatted(Severity severity, TavixErrorCode code, std::string locInfo,
                                      const TavixFormatArg* values, std::size_t count) {
    store(new TavixErrorEntry(severity, std::move(locInfo), infoOf(code).codeNum, formatOf(code, values, count)));
}

void TavixErrorHandler::report() {
    // Errors before severe errors, then warnings.
    reportList(errorList);
    reportList(severeList);
    reportList(warningList);
    std::fflush(stderr);
}

void TavixErrorHandler::discardEntries() {
    freeList(errorList);
    freeList(severeList);
    freeList(warningList);
    severeCount = 0;
    errorCount = 0;
    warningCount = 0;
}

void TavixErrorHandler::printFormatted(TavixErrorCode code, const TavixFormatArg* values, std::size_t count,
                                       uint64_t instructionCount) {
    const std::string text = formatOf(code, values, count);
    runTimeMessage(std::to_string(infoOf(code).codeNum) + ": " + text);
    writeInstructionCount(instructionCount);
}

void TavixErrorHandler::assertFormatted(TavixErrorCode code, int32_t status, const TavixFormatArg* values,
                                        std::size_t count, uint64_t instructionCount) {
    const std::string text = formatOf(code, values, count);
    // The entries stored so far are reported first, so that they are not lost.
    std::fflush(stdout);
    report();
    runTimeMessage("[ASSERT] TAVIXE" + std::to_string(infoOf(code).codeNum) + ": " + text);
    writeInstructionCount(instructionCount);
    endStepByFailure(status);
}

} // namespace tavix
