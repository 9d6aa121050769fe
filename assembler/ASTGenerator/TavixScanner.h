#pragma once
// TavixScanner: the flex scanner of intermediate sources (.asmi).
//
// It reads the text field by field (name, operation, operands, quoted strings, data-constant
// operands and nominal values), classifies the operation word through the keyword table and
// hands the parser one token at a time with its value and location. The rules are in
// TavixScanner.ll; its other state lives in file-scope variables there (one scanner per
// process at a time).
#include <iosfwd>

#if !defined(yyFlexLexerOnce)
#include <FlexLexer.h>
#endif

#include "assembler/ASTGenerator/TavixParser.hh"

namespace tavix {

class TavixScanner : public yyFlexLexer {
public:
    // Reads from `in`; unexpected characters of the operation field go to `out` (null:
    // standard output). Makes the keyword table available to the rules.
    explicit TavixScanner(std::istream* in, std::ostream* out = nullptr);
    ~TavixScanner() override = default;

    // The kind of the next token; fills its value (a Token, where the token has one) and
    // advances the location. TOK_EOF (0) at the end of input.
    int lex(TavixParser::semantic_type* value, TavixParser::location_type* location);

    // Puts the file-scope scanner state back to its program-start values, so a new source
    // starts on line 1 with no statement or literal open.
    static void resetState();

protected:
    // A fatal condition of the generated scanner (unreadable input, no memory): a message
    // on standard output and exit status 255.
    void LexerError(const char* msg) override;
};

} // namespace tavix
