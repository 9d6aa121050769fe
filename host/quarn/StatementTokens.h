#pragma once
// Splits an EXEC CICS statement text into its words, each with its argument.
#include <string>
#include <string_view>
#include <vector>

#include "host/quarn/QuarnStatus.h"

namespace quarn {

struct QuarnToken {
    std::string word;    // upper case
    bool hasArg = false;
    std::string arg;     // text between the parentheses, blanks around it removed
};

// Reads "WORD WORD(argument) ... ;": balanced parentheses and quoted strings
// (a doubled quote stands for one) inside an argument, L'symbol as a length
// reference, nothing but blanks after the ";". On a fault `tokens` holds the
// words read before it, and `faultWord` the word whose argument is at fault
// or a quoted string standing as a word (empty when the fault has no word).
QuarnStatus tokenizeStatement(std::string_view text, std::vector<QuarnToken>& tokens, std::string& faultWord);

} // namespace quarn
