#include "host/quarn/StatementTokens.h"

#include <cctype>

#include "host/quarn/ArgumentForm.h"

namespace quarn {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool endsWord(char c) { return isBlank(c) || c == '(' || c == ')' || c == ';' || c == '\''; }

// A quote at text[at] that follows a lone L and precedes a symbol: L'NAME.
bool isLengthReferenceQuote(std::string_view text, std::size_t at) {
    if (at == 0 || std::toupper(static_cast<unsigned char>(text[at - 1])) != 'L' || at + 1 >= text.size())
        return false;
    if (at >= 2 && isSymbolChar(text[at - 2]))
        return false;
    const char next = text[at + 1];
    return isSymbolChar(next) && !std::isdigit(static_cast<unsigned char>(next));
}

// Index of the quote closing the string opened at text[open], or npos.
std::size_t closingQuote(std::string_view text, std::size_t open) {
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        if (text[i] != '\'')
            continue;
        if (i + 1 < text.size() && text[i + 1] == '\'') {
            ++i;
            continue;
        }
        return i;
    }
    return std::string_view::npos;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Reads the argument whose "(" stands at text[pos]; pos ends after its ")".
QuarnStatus readArgument(std::string_view text, std::size_t& pos, std::string& arg) {
    const std::size_t start = pos + 1;
    int depth = 1;
    std::size_t i = start;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\'' && !isLengthReferenceQuote(text, i)) {
            i = closingQuote(text, i);
            if (i == std::string_view::npos)
                return QuarnStatus::UnbalancedQuotes;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            break;
        }
    }
    if (depth != 0)
        return QuarnStatus::UnbalancedParentheses;
    arg = trimmed(text.substr(start, i - start));
    pos = i + 1;
    return arg.empty() ? QuarnStatus::MissingArgument : QuarnStatus::Filled;
}

void skipBlanks(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
}

} // namespace

QuarnStatus tokenizeStatement(std::string_view text, std::vector<QuarnToken>& tokens, std::string& faultWord) {
    std::size_t pos = 0;
    for (;;) {
        skipBlanks(text, pos);
        if (pos == text.size())
            return QuarnStatus::MissingSemicolon;
        const char c = text[pos];
        if (c == ';') {
            ++pos;
            skipBlanks(text, pos);
            return pos == text.size() ? QuarnStatus::Filled : QuarnStatus::MissingSemicolon;
        }
        if (c == '(')
            return QuarnStatus::UnexpectedArgument;
        if (c == ')')
            return QuarnStatus::UnbalancedParentheses;
        if (c == '\'') {
            const std::size_t close = closingQuote(text, pos);
            if (close == std::string_view::npos)
                return QuarnStatus::UnbalancedQuotes;
            faultWord = text.substr(pos, close - pos + 1);
            return QuarnStatus::UnknownOption;
        }
        QuarnToken token;
        while (pos < text.size() && !endsWord(text[pos]))
            token.word += static_cast<char>(std::toupper(static_cast<unsigned char>(text[pos++])));
        skipBlanks(text, pos);
        if (pos < text.size() && text[pos] == '(') {
            token.hasArg = true;
            if (const QuarnStatus status = readArgument(text, pos, token.arg); status != QuarnStatus::Filled) {
                faultWord = token.word;
                return status;
            }
        }
        tokens.push_back(std::move(token));
    }
}

} // namespace quarn
