#pragma once
// TavixScanner: the flex scanner of intermediate sources (.asmi).
//
// It reads the text field by field (name, operation, operands, quoted strings, data-constant
// operands and nominal values), classifies the operation word through the keyword table and
// hands the parser one token at a time with its value and location. The rules are in
// TavixScanner.ll; its other state lives in file-scope variables there (one scanner per
// process at a time).
#include <cstddef>
#include <iosfwd>
#include <string>

#if !defined(yyFlexLexerOnce)
#include <FlexLexer.h>
#endif

#include "assembler/ASTGenerator/TavixParser.hh"
#include "common/LineLimit.h"

namespace tavix::assembler {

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

    // The file that messages about the input name.
    void setSourceName(std::string name) { sourceName = std::move(name); }
    // True when the input was cut short at a NUL byte or a line longer than
    // kMaxSourceLineLength; the message naming file, line and column has been printed.
    bool hasInputFault() const { return inputLimit.cut(); }

protected:
    // Reads the input as the default does and checks it on the way: it ends at the first NUL
    // byte or over-long line, so neither reaches the rules.
    int LexerInput(char* buf, int max_size) override;
    // A fatal condition of the generated scanner (unreadable input, no memory): a message
    // on standard output and exit status 255.
    void LexerError(const char* msg) override;

private:
    std::string sourceName;
    LineLimit inputLimit{kMaxSourceLineLength, LineLimit::Nul::Refused};
};

} // namespace tavix::assembler
