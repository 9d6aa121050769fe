/*
 * Compares a statement's leading tokens with the command table by exact text. matchCommand() tries
 * each row through wordsTaken() and keeps the longest match, while unmatchedCommandWords()
 * collects the leading words of a statement that fits no row. Both only read the tokens and the
 * table.
 */
#include "host/quarn/CommandMatch.h"

#include <algorithm>

namespace quarn {
namespace {

// Number of tokens the command's words take, or -1 when they do not match.
int wordsTaken(std::string_view words, std::span<const QuarnToken> tokens) {
    std::size_t at = 0;
    int taken = 0;
    while (!words.empty()) {
        const std::size_t blank = words.find(' ');
        const std::string_view word = words.substr(0, blank);
        words = blank == std::string_view::npos ? std::string_view{} : words.substr(blank + 1);
        if (at >= tokens.size() || tokens[at].word != word)
            return -1;
        const bool last = words.empty();
        // Only the last word may carry an argument. It still matches but is not counted, so
        // RECEIVE MAP('M1') returns 1 for two words.
        if (tokens[at].hasArg && !last)
            return -1;
        if (!tokens[at].hasArg)
            ++taken;
        ++at;
    }
    return taken;
}

} // namespace

CommandMatch matchCommand(std::span<const QuarnToken> tokens) {
    CommandMatch best;
    std::size_t bestWords = 0;
    for (const QuarnCommand& command : kQuarnCommands) {
        const int taken = wordsTaken(command.words, tokens);
        const std::size_t words = static_cast<std::size_t>(std::count(command.words.begin(), command.words.end(), ' ')) + 1;
        // Zero taken means a one-word command written with an argument, which is no match.
        // Strictly more words are needed to replace the best, so SEND MAP beats SEND in either
        // table order.
        if (taken < 0 || taken == 0 || words <= bestWords)
            continue;
        best = {&command, static_cast<std::size_t>(taken)};
        bestWords = words;
    }
    return best;
}

std::string unmatchedCommandWords(std::span<const QuarnToken> tokens) {
    std::string words;
    for (const QuarnToken& token : tokens) {
        if (!words.empty()) {
            const bool begins = std::any_of(std::begin(kQuarnCommands), std::end(kQuarnCommands),
                                            [&](const QuarnCommand& command) {
                                                // The added blank demands a whole word: READ does
                                                // not count as the beginning of READQ TS.
                                                return command.words.starts_with(words + " ");
                                            });
            if (!begins || token.hasArg)
                break;
            words += ' ';
        }
        words += token.word;
        if (token.hasArg)
            break;
    }
    return words;
}

} // namespace quarn
