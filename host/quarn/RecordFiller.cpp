#include "host/quarn/RecordFiller.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/quarn/ArgumentForm.h"

namespace quarn {
namespace {

// Whether an argument written this way may stand for the option; move 1
// when it is passed by value.
QuarnStatus checkArgument(QuarnUse use, std::string_view arg, int32_t& move) {
    move = 0;
    const bool quoted = isQuotedString(arg);
    const bool term = isSelfDefiningTerm(arg);
    bool allowed = true;
    switch (use) {
    case QuarnUse::Value:
        move = term || isLengthReference(arg) ? 1 : 0;
        allowed = !quoted;
        break;
    case QuarnUse::Char:
        allowed = quoted || isHexTerm(arg) || !term;
        break;
    case QuarnUse::Data:
        allowed = quoted || isRegisterNumber(arg) || !term;
        break;
    case QuarnUse::Area:
        allowed = !quoted && (isRegisterNumber(arg) || !term) && !isLengthReference(arg);
        break;
    case QuarnUse::Label:
    case QuarnUse::Flag:
        allowed = !quoted && !term;
        break;
    }
    return allowed ? QuarnStatus::Filled : QuarnStatus::ArgumentNotAllowed;
}

void putArgument(quarn_result_t& result, int slot, quarn_argvaltype_t kind, std::string_view name, int32_t move) {
    quarn_argval_t& entry = result.args[slot];
    entry.move = move;
    entry.argvaltype = kind;
    std::memcpy(entry.name, name.data(), name.size());
    entry.name[name.size()] = '\0';
    if (slot < 64)
        result.optargflag |= uint64_t{1} << slot;
    result.argnum = std::max(result.argnum, slot + 1);
}

QuarnStatus applyOption(const QuarnOption& option, int slot, const QuarnToken& token, quarn_result_t& result) {
    if (!token.hasArg) {
        if (option.arg == QuarnArg::Required)
            return QuarnStatus::MissingArgument;
        result.optflag |= uint64_t{1} << option.flagBit;
        return QuarnStatus::Filled;
    }
    if (option.arg == QuarnArg::None)
        return QuarnStatus::UnexpectedArgument;
    if (token.arg.size() > QUARN_MAX_NAME)
        return QuarnStatus::ArgumentTooLong;
    int32_t move = 0;
    if (const QuarnStatus status = checkArgument(option.use, token.arg, move); status != QuarnStatus::Filled)
        return status;
    putArgument(result, slot, option.kind, token.arg, move);
    return QuarnStatus::Filled;
}

const QuarnCondition* findCondition(std::string_view word) {
    const auto found = std::find_if(std::begin(kQuarnConditions), std::end(kQuarnConditions),
                                    [&](const QuarnCondition& condition) { return condition.name == word; });
    return found == std::end(kQuarnConditions) ? nullptr : found;
}

// The n-th condition of HANDLE CONDITION or IGNORE CONDITION.
QuarnStatus applyCondition(const QuarnCommand& command, const QuarnCondition& condition, int n,
                           const QuarnToken& token, quarn_result_t& result) {
    const bool handle = command.list == QuarnList::HandleConditions;
    if (n >= (handle ? kMaxHandlePairs : kMaxIgnoredConditions))
        return QuarnStatus::TooManyConditions;
    if (token.hasArg && !handle)
        return QuarnStatus::UnexpectedArgument;
    const int slot = handle ? 2 * n : n;
    putArgument(result, slot, QUARN_ARGVALTYPE_DV_INT32, std::to_string(condition.resp), 1);
    if (!token.hasArg)
        return QuarnStatus::Filled;
    if (token.arg.size() > QUARN_MAX_NAME)
        return QuarnStatus::ArgumentTooLong;
    int32_t move = 0;
    if (!isQuotedString(token.arg) && checkArgument(QuarnUse::Label, token.arg, move) != QuarnStatus::Filled)
        return QuarnStatus::ArgumentNotAllowed;
    putArgument(result, slot + 1, QUARN_ARGVALTYPE_LABEL, token.arg, 0);
    return QuarnStatus::Filled;
}

} // namespace

QuarnStatus fillRecord(const QuarnCommand& command, std::span<const QuarnToken> options, quarn_result_t& result,
                       std::string& faultWord) {
    result.fn = command.fn;
    result.fn_sup = command.fnSup;
    std::vector<std::string_view> seen;
    int conditions = 0;
    for (const QuarnToken& token : options) {
        faultWord = token.word;
        if (std::find(seen.begin(), seen.end(), token.word) != seen.end())
            return QuarnStatus::DuplicateOption;
        seen.push_back(token.word);

        QuarnStatus status = QuarnStatus::UnknownOption;
        if (token.word == kRespOption.name) {
            status = applyOption(kRespOption, command.respSlot, token, result);
        } else if (token.word == kResp2Option.name) {
            status = applyOption(kResp2Option, command.resp2Slot, token, result);
        } else if (token.word == kNoHandleOption.name) {
            status = applyOption(kNoHandleOption, 0, token, result);
        } else if (command.list != QuarnList::Options) {
            if (const QuarnCondition* condition = findCondition(token.word))
                status = applyCondition(command, *condition, conditions++, token, result);
        } else {
            const auto option = std::find_if(command.options.begin(), command.options.end(),
                                             [&](const QuarnOption& candidate) { return candidate.name == token.word; });
            if (option != command.options.end())
                status = applyOption(*option, option->slot, token, result);
        }
        if (status != QuarnStatus::Filled)
            return status;
    }
    faultWord.clear();
    return QuarnStatus::Filled;
}

} // namespace quarn
