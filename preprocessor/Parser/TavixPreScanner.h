#pragma once
// TavixPreScanner: the flex scanner of one preprocessor statement text
// (name, operation and operand fields joined by single blanks). The operation
// word decides through TavixPreKeyWord how the operands are read. The rules
// are in TavixPreScanner.ll; the switches they share live there too.
#include <iosfwd>

#if !defined(TAVIX_PRE_SCANNER_BODY)
#undef yyFlexLexer
#define yyFlexLexer TavixPreFlexLexer
#include <FlexLexer.h>
#undef yyFlexLexer
#endif

#include "preprocessor/Parser/TavixPreParser.hh"

namespace tavix::preprocessor {

class TavixPreScanner : public TavixPreFlexLexer {
public:
    // Reads from `in`; characters no rule takes are copied to `out`
    // (null: standard output).
    TavixPreScanner(std::istream* in, std::ostream* out);
    ~TavixPreScanner() override = default;

    // Reads the next statement text from `in`, from the name field on.
    void restart(std::istream* in);

    // No further input after the end of the statement text.
    int yywrap() override { return 1; }

    // Prototype mode: the operation word is read as a prototype's macro
    // name even when the keyword table knows it as a macro name.
    void setPrototype(bool on) { Prototype = on; }
    bool isPrototype() const { return Prototype; }

    // The next token kind (0 at the end of the text). Stores a new
    // std::string with the token's text in `value` (the receiver owns it)
    // and moves `location` over the token.
    virtual int lex(TavixPreParser::semantic_type* value, TavixPreParser::location_type* location);

private:
    // The token kind of an operation word.
    int operationKind(const char* word) const;

    bool Prototype = false;
};

} // namespace tavix::preprocessor
