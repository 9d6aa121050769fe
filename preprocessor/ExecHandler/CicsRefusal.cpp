// Refusal texts of EXEC CICS statements.
#include "preprocessor/ExecHandler/CicsRefusal.h"

#include <cstring>
#include <string_view>

#include "host/quarn/QuarnStatus.h"

namespace tavix::preprocessor {

namespace {

using quarn::QuarnStatus;

// What follows "EXEC CICS <command>" for a refusal; OPTION stands for the
// option at fault.
struct Phrase {
    QuarnStatus status;
    std::string_view text;
};

// The search is case-sensitive, so the lower-case word "option" in the phrases is left alone.
constexpr std::string_view optionMark = "OPTION";

constexpr Phrase phrases[] = {
    {QuarnStatus::UnknownCommand, " is not supported"},
    {QuarnStatus::UnknownOption, ": option OPTION is not supported"},
    {QuarnStatus::DuplicateOption, ": option OPTION is given twice"},
    {QuarnStatus::MissingArgument, ": option OPTION needs an argument"},
    {QuarnStatus::UnexpectedArgument, ": option OPTION takes no argument"},
    {QuarnStatus::ArgumentTooLong, ": the argument of option OPTION is longer than 64 characters"},
    {QuarnStatus::ArgumentNotAllowed, ": the argument of option OPTION is not allowed in that form"},
    {QuarnStatus::TooManyConditions, ": too many conditions from OPTION on"},
    {QuarnStatus::UnbalancedParentheses, ": unbalanced parentheses"},
    {QuarnStatus::UnbalancedQuotes, ": a quoted string without its closing quote"},
};

// A name of the record: empty unless it ends within its field.
std::string recordName(const quarn_result_t& record, int index)
{
    // Entry 0 is read as the command and entry 1 as the option; a record with too few entries
    // yields an empty name.
    if (record.argnum <= index) {
        return "";
    }
    const char* name = record.args[index].name;
    // Without a terminator inside the field, building the string would read on into the memory
    // behind it.
    return std::memchr(name, '\0', sizeof record.args[index].name) != nullptr ? name : "";
}

} // namespace

std::string cicsRefusalText(int code, const quarn_result_t& record)
{
    const std::string command = recordName(record, 0);
    const std::string option = recordName(record, 1);
    for (const Phrase& phrase : phrases) {
        // Without a command no phrase is used, and the loop runs out to the general text.
        if (code != quarn::statusCode(phrase.status) || command.empty()) {
            continue;
        }
        std::string text(phrase.text);
        if (const std::size_t mark = text.find(optionMark); mark != std::string::npos) {
            if (option.empty()) {
                // A phrase that needs an option is useless without one, so this too falls back to
                // the text with the bare code.
                break;
            }
            // Only the marker's six characters are replaced: DuplicateOption with command READ and
            // option FILE gives "EXEC CICS READ: option FILE is given twice".
            text.replace(mark, optionMark.size(), option);
        }
        return "EXEC CICS " + command + text;
    }
    return "EXEC CICS statement refused by the translator (code " + std::to_string(code) + ")";
}

} // namespace tavix::preprocessor
