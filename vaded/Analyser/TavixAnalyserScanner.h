#pragma once
// TavixAnalyserScanner: reads a source in the card layout and writes every
// operation word that the instruction table lacks, one a line. Comment lines
// and continuation lines are skipped; END or a word beginning with MEND ends
// the process. The rules are in TavixAnalyserScanner.ll.
#include <iosfwd>

#if !defined(TAVIX_ANALYSER_SCANNER_BODY)
#undef yyFlexLexer
#define yyFlexLexer TavixAnalyserFlexLexer
#include <FlexLexer.h>
#undef yyFlexLexer
#endif

#include "vaded/Analyser/ASMAnalyserKeyword.h"
#include "vaded/Analyser/TavixAnalyserParser.hh"

namespace tavix_analyser {

// Scanner state kept for the whole process.
extern ASMAnalyserKeyword* keyword;
extern int continuationFlag; // 1: the next line continues the current statement
extern int colNo;            // column of the next character, from 1

class TavixAnalyserScanner : public TavixAnalyserFlexLexer {
public:
    // Bit 0 of `option` set switches the column-72 continuation test off.
    TavixAnalyserScanner(int option, std::istream* in, std::ostream* out);
    ~TavixAnalyserScanner() override = default;

    // Reads the whole input and returns 0 (end of input).
    virtual int lex(TavixAnalyserParser::value_type* value, TavixAnalyserParser::location_type* loc);

    int optionFlag = 0;

private:
    void operationWord(const char* text, int length);
    void column72Test(char c, int column);
    bool commentContinues(const char* text, int length) const;
};

} // namespace tavix_analyser
