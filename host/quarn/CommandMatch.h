#pragma once
// Finds the command a statement's leading words name.
#include <cstddef>
#include <span>
#include <string>

#include "host/quarn/QuarnCommandTable.h"
#include "host/quarn/StatementTokens.h"

namespace quarn {

struct CommandMatch {
    const QuarnCommand* command = nullptr; // null: no command of the table
    std::size_t wordsUsed = 0;             // leading tokens that are the command's words
};

// The command with the most matching words wins. A word written with an
// argument stays an option (RECEIVE MAP('M1') names MAP as an option too).
CommandMatch matchCommand(std::span<const QuarnToken> tokens);

// The leading words of a statement that names no command of the table: the
// first word, and each next one while the words so far begin a longer command
// ("DELAY", "READQ XX"); empty without words.
std::string unmatchedCommandWords(std::span<const QuarnToken> tokens);

} // namespace quarn
