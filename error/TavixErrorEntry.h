#pragma once
// One stored diagnostic of the error handler.
#include <cstdint>
#include <list>
#include <string>

#include "error/TavixErrorApi.h"
#include "error/TavixSourceLocation.h"

namespace tavix {

class TAVIX_ERROR_API TavixErrorEntry {
public:
    // Fixed underlying type: any int value is a valid (if meaningless) severity,
    // so a bad one can be detected without undefined behaviour.
    enum TavixErrorSeverity : int {
        TAVIX_SEV_SEVERE = 0, // printed as "[S]"
        TAVIX_SEV_ERROR = 1,  // printed as "[E]"
        TAVIX_SEV_WARN = 2    // printed as "[W]"
    };

    // Entry tied to a source location such as a syntax node (not owned) in the named
    // source (may be empty); locInfo is empty.
    TavixErrorEntry(TavixErrorSeverity severity, const TavixSourceLocation* node, int32_t errorNum,
                    std::string errorStr, std::string sourceName = {});
    // Entry with a location text; targetNode is null.
    TavixErrorEntry(TavixErrorSeverity severity, std::string locInfo, int32_t errorNum, std::string errorStr);

    // Prints the entry on standard error: "%s TAVIXE%d %s %s\n" (location,
    // number, mark, text) for an entry with a location, led by "<source>: "
    // when the entry names its source, else "TAVIXE%d %s %s %s\n"
    // (number, mark, text, location text). A severity that is none of the three
    // ends the process with the internal assertion "invalid Severity used"
    // (status 255).
    void tavixErrorReport() const;

    // The mark of a severity ("[S]", "[E]", "[W]"); null for any other value.
    static const char* severityMark(TavixErrorSeverity severity);

    TavixErrorSeverity getSeverity() const { return severity; }
    const std::string& getLocInfo() const { return locInfo; }
    const TavixSourceLocation* getTargetNode() const { return targetNode; }
    int32_t getErrorNum() const { return errorNum; }
    const std::string& getErrorStr() const { return errorStr; }
    const std::string& getSourceName() const { return sourceName; }

private:
    TavixErrorSeverity severity;
    std::string locInfo;
    const TavixSourceLocation* targetNode;
    int32_t errorNum;
    std::string errorStr;
    std::string sourceName;
};

// The handler's lists: entries in push order.
using TavixErrList = std::list<TavixErrorEntry*>;
using TavixErrListIt = TavixErrList::iterator;

// Ends the process after an internal inconsistency of the error library:
// prints "tavixError: internal assertion failed: <what>" on standard error
// and exits with status 255 (buffers are flushed).
[[noreturn]] TAVIX_ERROR_API void tavixInternalAssert(const char* what);

} // namespace tavix
