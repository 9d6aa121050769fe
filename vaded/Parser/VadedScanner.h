#pragma once
// VadedScanner: cuts one line of preprocessed text into the tokens of the
// statement grammar, field by field (name, operation, operands); remarks
// end the statement unscanned. The rules are in VadedScanner.ll.
#include <cstdint>
#include <istream>
#include <streambuf>
#include <string_view>

#if !defined(VADED_SCANNER_BODY)
#undef yyFlexLexer
#define yyFlexLexer VadedFlexLexer
#include <FlexLexer.h>
#undef yyFlexLexer
#endif

#include "vaded/Parser/VadedParser.hh"

namespace tavix_vaded {

// True when the last operation word scanned was exactly "DC" or "DS". Shared
// by every scanner of the process and kept from one line to the next.
extern bool data_flag;
// Parentheses opened and not yet closed in the current data operand; 0 when
// a scanner is made.
extern uint32_t paren_count;

class VadedScanner : public VadedFlexLexer {
public:
    // Reads one statement from `in`; characters no rule takes go to `out`
    // (null: standard output).
    VadedScanner(std::istream* in, std::ostream* out);
    ~VadedScanner() override = default;

    // The next token kind (TOK_EOF at the end of the statement). Stores a new
    // std::string with the token's text through `value` (the caller owns it;
    // untouched for TOK_EOF) and moves `loc` over the token.
    virtual VadedParser::token_type lex(void** value, location* loc);

    // Reads the statement `line` next, as a scanner newly made for it would:
    // first state, no parenthesis open. The text is read in place; it must
    // stay unchanged until the statement is scanned.
    void startLine(std::string_view line);

protected:
    // The generated scanner's fatal errors are all its buffers failing to
    // grow: thrown as std::bad_alloc, so that the run ends as on any memory
    // failure.
    void LexerError(const char* msg) override;

private:
    // The characters of one line, read in place.
    class LineBuffer : public std::streambuf {
    public:
        void set(std::string_view line)
        {
            char* begin = const_cast<char*>(line.data());
            setg(begin, begin, begin + line.size());
        }
    };

    LineBuffer lineBuffer_;
    std::istream lineStream_{&lineBuffer_};
};

} // namespace tavix_vaded
