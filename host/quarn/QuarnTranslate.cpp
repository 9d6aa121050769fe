// The exported C entry of libquarn.so.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "host/quarn/CommandMatch.h"
#include "host/quarn/RecordFiller.h"
#include "host/quarn/StatementTokens.h"
#include "host/quarn/quarn.h"

namespace quarn {
namespace {

// What a refused statement names: the command's words and the option at fault.
struct Fault {
    std::string command;
    std::string option;
};

QuarnStatus translate(const char* text, quarn_result_t& result, Fault& fault) {
    std::vector<QuarnToken> tokens;
    const QuarnStatus read = tokenizeStatement(text, tokens, fault.option);
    if (tokens.size() < 2 || tokens[0].word != "EXEC" || tokens[0].hasArg || tokens[1].word != "CICS" ||
        tokens[1].hasArg) {
        fault.option.clear();
        return read != QuarnStatus::Filled ? read : QuarnStatus::NotExecCics;
    }
    const std::span<const QuarnToken> rest = std::span<const QuarnToken>(tokens).subspan(2);
    const CommandMatch match = matchCommand(rest);
    fault.command = match.command != nullptr ? std::string(match.command->words) : unmatchedCommandWords(rest);
    if (read != QuarnStatus::Filled)
        return read;
    if (match.command == nullptr)
        return QuarnStatus::UnknownCommand;
    return fillRecord(*match.command, rest.subspan(match.wordsUsed), result, fault.option);
}

void putName(quarn_argval_t& arg, const std::string& name) {
    const std::size_t length = std::min<std::size_t>(name.size(), QUARN_MAX_NAME);
    std::memcpy(arg.name, name.data(), length);
    arg.name[length] = '\0';
}

// A refused statement's record holds its fault's names only.
void nameFault(const Fault& fault, quarn_result_t& result) {
    std::memset(&result, 0, sizeof result);
    putName(result.args[0], fault.command);
    putName(result.args[1], fault.option);
    result.argnum = 2;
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
    quarn::Fault fault;
    QuarnStatus status = QuarnStatus::OutOfMemory;
    try {
        status = quarn::translate(cicsstmt, *result, fault);
    } catch (const std::bad_alloc&) {
    }
    if (status != QuarnStatus::Filled)
        quarn::nameFault(fault, *result);
    return quarn::statusCode(status);
}
