// The exported C entry of libquarn.so.
#include <cstring>
#include <new>
#include <vector>

#include "host/quarn/CommandMatch.h"
#include "host/quarn/RecordFiller.h"
#include "host/quarn/StatementTokens.h"
#include "host/quarn/quarn.h"

namespace quarn {
namespace {

QuarnStatus translate(const char* text, quarn_result_t& result) {
    std::vector<QuarnToken> tokens;
    if (const QuarnStatus status = tokenizeStatement(text, tokens); status != QuarnStatus::Filled)
        return status;
    if (tokens.size() < 2 || tokens[0].word != "EXEC" || tokens[0].hasArg || tokens[1].word != "CICS" ||
        tokens[1].hasArg)
        return QuarnStatus::NotExecCics;
    const std::span<const QuarnToken> rest = std::span<const QuarnToken>(tokens).subspan(2);
    const CommandMatch match = matchCommand(rest);
    if (match.command == nullptr)
        return QuarnStatus::UnknownCommand;
    return fillRecord(*match.command, rest.subspan(match.wordsUsed), result);
}

} // namespace
} // namespace quarn

extern "C" __attribute__((visibility("default"))) int quarn_translate(const char* cicsstmt, quarn_result_t* result,
                                                                      int /*pgmlang*/, int /*dbg*/, int /*flags*/) {
    using quarn::QuarnStatus;
    if (result == nullptr)
        return quarn::statusCode(QuarnStatus::NoStatement);
    std::memset(result, 0, sizeof *result);
    if (cicsstmt == nullptr)
        return quarn::statusCode(QuarnStatus::NoStatement);
    try {
        return quarn::statusCode(quarn::translate(cicsstmt, *result));
    } catch (const std::bad_alloc&) {
        return quarn::statusCode(QuarnStatus::OutOfMemory);
    }
}
