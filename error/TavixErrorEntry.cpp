// One stored diagnostic of the error handler.
#include "error/TavixErrorEntry.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "common/files/StepEnd.h"

namespace tavix {

// The node is only asked for its location when the entry is reported, so it must live until then.
TavixErrorEntry::TavixErrorEntry(TavixErrorSeverity severity, const TavixSourceLocation* node, int32_t errorNum,
                                 std::string errorStr, std::string sourceName)
    : severity(severity), locInfo(), targetNode(node), errorNum(errorNum), errorStr(std::move(errorStr)),
      sourceName(std::move(sourceName)) {}

TavixErrorEntry::TavixErrorEntry(TavixErrorSeverity severity, std::string locInfo, int32_t errorNum,
                                 std::string errorStr)
    : severity(severity), locInfo(std::move(locInfo)), targetNode(nullptr), errorNum(errorNum),
      errorStr(std::move(errorStr)) {}

const char* TavixErrorEntry::severityMark(TavixErrorSeverity severity) {
    switch (severity) {
    case TAVIX_SEV_SEVERE: return "[S]";
    case TAVIX_SEV_ERROR: return "[E]";
    case TAVIX_SEV_WARN: return "[W]";
    }
    return nullptr;
}

void TavixErrorEntry::tavixErrorReport() const {
    const char* mark = severityMark(severity);
    if (mark == nullptr) {
        // Does not return, so `mark` is never null below.
        tavixInternalAssert("invalid Severity used");
    }
    std::string line;
    if (targetNode != nullptr) {
        // "%s TAVIXE%d %s %s\n", led by the source's name when known
        if (!sourceName.empty()) {
            line = sourceName + ": ";
        }
        line += targetNode->getLocation() + " TAVIXE" + std::to_string(errorNum) + " " + mark + " " + errorStr + "\n";
    } else {
        // "TAVIXE%d %s %s %s\n"
        line = "TAVIXE" + std::to_string(errorNum) + " " + mark + " " + errorStr + " " + locInfo + "\n";
    }
    // Written by length, not as a format, so a "%" in the message text is printed as it stands.
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void tavixInternalAssert(const char* what) {
    // Output still buffered goes out before the failure message.
    std::fflush(stdout);
    std::fprintf(stderr, "tavixError: internal assertion failed: %s\n", what != nullptr ? what : "");
    endStepByFailure();
}

} // namespace tavix
