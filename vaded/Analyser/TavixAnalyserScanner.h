#pragma once
// TavixAnalyserScanner: reads a source in the card layout and writes every
// operation word that the instruction table lacks, one a line. Comment lines
// and continuation lines are skipped; END or a word beginning with MEND ends
// the process. The rules are in TavixAnalyserScanner.ll.
#include <iosfwd>
#include <string>

#if !defined(TAVIX_ANALYSER_SCANNER_BODY)
#undef yyFlexLexer
#define yyFlexLexer TavixAnalyserFlexLexer
#include <FlexLexer.h>
#undef yyFlexLexer
#endif

#include "common/LineLimit.h"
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

    // The file that a message about the input names.
    void setSourceName(std::string name) { sourceName = std::move(name); }
    // True when the input was cut short at a line longer than kMaxSourceLineLength; the
    // message naming file and line has been printed.
    bool inputCut() const { return inputLimit.cut(); }

protected:
    // Reads the input as the default does and ends it before an over-long line.
    int LexerInput(char* buf, int max_size) override;

private:
    void operationWord(const char* text, int length);
    void column72Test(char c, int column);
    bool commentContinues(const char* text, int length) const;

    std::string sourceName;
    tavix::LineLimit inputLimit;
};

} // namespace tavix_analyser
