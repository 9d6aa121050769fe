/*
 * Matches request words against a command and keeps the words that follow as its options. A match
 * drops the command word or words from option_tokens; a failed comparison leaves the full list
 * there, so the tokens mean options only after a match. One-word commands may also match by alias,
 * two-word commands may not.
 */
#include "vm/debug/CommandObject.h"

#include <utility>

namespace tavix::vm {

CommandObject::CommandObject(std::string command, std::string alias)
    : command(std::move(command)), alias(std::move(alias)) {
    // Needs `this->`, because the parameter of the same name has already been moved from.
    is_alias = !this->alias.empty();
}

bool CommandObject::CheckCommand(const std::vector<std::string>& words) {
    option_tokens = words;
    if (option_tokens.empty() || option_tokens.front() != command) return false;
    option_tokens.erase(option_tokens.begin());
    return true;
}

bool CommandObject::CheckAlias(const std::vector<std::string>& words) {
    if (!is_alias) return false;
    option_tokens = words;
    if (option_tokens.empty() || option_tokens.front() != alias) return false;
    option_tokens.erase(option_tokens.begin());
    return true;
}

std::vector<std::string> CommandObject::TokenParse(const std::string& text, const std::string& delimiter) {
    std::vector<std::string> pieces;
    // An empty delimiter would be found at the same place forever. Otherwise "a,,b" cut at ","
    // gives "a", "" and "b".
    if (delimiter.empty()) return {text};
    size_t start = 0;
    for (size_t at = text.find(delimiter); at != std::string::npos; at = text.find(delimiter, start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + delimiter.size();
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

// full_command is declared before secondary_command, so it is built before `secondary` is moved
// away.
CommandObjectMultiword::CommandObjectMultiword(const std::string& command, std::string secondary, const std::string&)
    : CommandObject(command, std::string()), full_command(command + " " + secondary),
      secondary_command(std::move(secondary)) {}

bool CommandObjectMultiword::CheckCommand(const std::vector<std::string>& words) {
    option_tokens = words;
    // Three words are the least: the two command words and one option.
    if (option_tokens.size() < 3 || option_tokens[0] != command || option_tokens[1] != secondary_command) return false;
    option_tokens.erase(option_tokens.begin(), option_tokens.begin() + 2);
    return true;
}

} // namespace tavix::vm
