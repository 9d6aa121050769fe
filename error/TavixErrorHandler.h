#pragma once
// The process-wide error handler and the coded messages.
//
// Including this header gives the whole error interface: the codes
// (TavixErrorCode.h), the message table errorInfo (TavixErrorInfo.h), the
// stored entry (TavixErrorEntry.h), the source location an entry may be tied
// to (TavixSourceLocation.h) and the handler below.
//
// Message arguments are type-checked: every push, print and assert operation
// is a template that turns its arguments into typed values (TavixFormatArg.h)
// for the formatter of libtavixError; text (std::string, std::string_view,
// const char*) and integers are accepted, placeholders without a value print
// as empty text or 0, and values without a placeholder are ignored.
//
//   h->pushError(CODEGEN_SYMBOL_NOT_FOUND, node, "X");
//   h->pushWarning(MACRO_NOT_FOUND, std::string("file.asm:3"), name);
//   h->printError(VM_OPCODE_NOT_SUPPORTED, "X'B2'", count);        // count last
//   h->assertNow(PARSER_INPUT_FILE_NOT_FOUND, 999, path, 0);       // count last
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "error/TavixErrorApi.h"
#include "error/TavixErrorCode.h"
#include "error/TavixErrorEntry.h"
#include "error/TavixErrorInfo.h"
#include "error/TavixFormatArg.h"
#include "error/TavixSourceLocation.h"

namespace tavix {

class TAVIX_ERROR_API TavixErrorHandler {
public:
    using Severity = TavixErrorEntry::TavixErrorSeverity;

    // Empty lists, zero counts. The process-wide handler is made by the first
    // getErrorHandler call and never destroyed (only discardEntries frees its entries).
    TavixErrorHandler();
    // Frees the entries of a handler made apart from the process-wide one.
    ~TavixErrorHandler();
    TavixErrorHandler(const TavixErrorHandler&) = delete;
    TavixErrorHandler& operator=(const TavixErrorHandler&) = delete;

    // The one handler of the process. The instance is owned by one exported
    // function of libtavixError, so the program and every shared library
    // loaded into it reach the same handler.
    static TavixErrorHandler* getErrorHandler() { return processInstance(); }

    // Record an entry tied to a source location, such as a syntax node (a null
    // node records an entry with an empty location text); the arguments fill
    // the placeholders.
    template <typename... Args>
    void pushSevere(TavixErrorCode code, const TavixSourceLocation* node, const Args&... args) {
        const auto values = toFormatArgs(args...);
        pushFormatted(TavixErrorEntry::TAVIX_SEV_SEVERE, code, node, values.data(), values.size());
    }
    template <typename... Args>
    void pushError(TavixErrorCode code, const TavixSourceLocation* node, const Args&... args) {
        const auto values = toFormatArgs(args...);
        pushFormatted(TavixErrorEntry::TAVIX_SEV_ERROR, code, node, values.data(), values.size());
    }
    template <typename... Args>
    void pushWarning(TavixErrorCode code, const TavixSourceLocation* node, const Args&... args) {
        const auto values = toFormatArgs(args...);
        pushFormatted(TavixErrorEntry::TAVIX_SEV_WARN, code, node, values.data(), values.size());
    }

    // The same with a location text instead of a node.
    template <typename... Args>
    void pushSevere(TavixErrorCode code, std::string locInfo, const Args&... args) {
        const auto values = toFormatArgs(args...);
        pushFormatted(TavixErrorEntry::TAVIX_SEV_SEVERE, code, std::move(locInfo), values.data(), values.size());
    }
    template <typename... Args>
    void pushError(TavixErrorCode code, std::string locInfo, const Args&... args) {
        const auto values = toFormatArgs(args...);
        pushFormatted(TavixErrorEntry::TAVIX_SEV_ERROR, code, std::move(locInfo), values.data(), values.size());
    }
    template <typename... Args>
    void pushWarning(TavixErrorCode code, std::string locInfo, const Args&... args) {
        const auto values = toFormatArgs(args...);
        pushFormatted(TavixErrorEntry::TAVIX_SEV_WARN, code, std::move(locInfo), values.data(), values.size());
    }

    // Prints every stored entry on standard error: errors, then severe
    // errors, then warnings, each in push order. Nothing is removed.
    void report();

    // Prints "<number>: <text>" on standard output, then, when the count is
    // not 0, "EXECUTED INSTRUCTION COUNT = [<count>]". The LAST argument is
    // the unsigned 64-bit executed-instruction count (0: none); the ones
    // before it fill the placeholders.
    template <typename... Args>
    void printError(TavixErrorCode code, const Args&... argsThenCount) {
        const auto values = toFormatArgs(argsThenCount...);
        printFormatted(code, values.data(), values.size() - 1, instructionCount(argsThenCount...));
    }

    // Reports the stored entries (standard error), prints "[ASSERT] TAVIXE
    // <number>: <text>" and the count line as printError does on standard
    // output, and ends the step as a failure with `status` (common/files/StepEnd.h).
    // The LAST argument is the instruction count, as for printError.
    template <typename... Args>
    [[noreturn]] void assertNow(TavixErrorCode code, int32_t status, const Args&... argsThenCount) {
        const auto values = toFormatArgs(argsThenCount...);
        assertFormatted(code, status, values.data(), values.size() - 1, instructionCount(argsThenCount...));
    }

    // The source that later entries tied to a location belong to: their report
    // names it ("<source>: line 7: ..."). Empty (the start) names none.
    void setSourceName(std::string name) { sourceName = std::move(name); }
    const std::string& getSourceName() const { return sourceName; }

    // Harness-only (tests, fuzzers): frees every stored entry and resets the counts.
    void discardEntries();

    bool hasOccuredSevere() const { return severeCount != 0; }
    bool hasOccuredError() const { return errorCount != 0; }
    bool hasOccuredWarning() const { return warningCount != 0; }

    // The typed bodies behind the templates (compiled into libtavixError).
    void pushFormatted(Severity severity, TavixErrorCode code, const TavixSourceLocation* node,
                       const TavixFormatArg* values, std::size_t count);
    void pushFormatted(Severity severity, TavixErrorCode code, std::string locInfo, const TavixFormatArg* values,
                       std::size_t count);
    void printFormatted(TavixErrorCode code, const TavixFormatArg* values, std::size_t count,
                        uint64_t instructionCount);
    [[noreturn]] void assertFormatted(TavixErrorCode code, int32_t status, const TavixFormatArg* values,
                                      std::size_t count, uint64_t instructionCount);

private:
    static TavixErrorHandler* processInstance();
    void store(TavixErrorEntry* entry);

    template <typename... Args>
    static std::array<TavixFormatArg, sizeof...(Args)> toFormatArgs(const Args&... args) {
        return {makeFormatArg(args)...};
    }

    template <typename... Args>
    static uint64_t instructionCount(const Args&... argsThenCount) {
        static_assert(sizeof...(Args) >= 1,
                      "printError/assertNow take the executed-instruction count as their last argument");
        using Last = std::remove_cv_t<std::tuple_element_t<sizeof...(Args) - 1, std::tuple<Args...>>>;
        static_assert(std::is_integral_v<Last> && !std::is_same_v<Last, bool> && !std::is_same_v<Last, char>,
                      "the last argument of printError/assertNow is the instruction count: an integer");
        return static_cast<uint64_t>(std::get<sizeof...(Args) - 1>(std::tie(argsThenCount...)));
    }

    TavixErrList errorList;
    TavixErrList severeList;
    TavixErrList warningList;
    uint32_t displayLimit;
    uint32_t severeCount;
    uint32_t errorCount;
    uint32_t warningCount;
    std::string sourceName;
};

} // namespace tavix
