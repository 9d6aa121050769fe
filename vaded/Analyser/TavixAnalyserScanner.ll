/* Operation-word lister. LINESTART is the first column of a line, NAME the
   rest of the name field, OPFIELD the operation field and OPERAND everything
   after it; CMTEND waits for the line end of a comment line. */
%option c++
%option prefix="TavixAnalyser"
%option noyywrap nounput never-interactive 8bit
%option debug

%{
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>

#define TAVIX_ANALYSER_SCANNER_BODY
#include "vaded/Analyser/TavixAnalyserScanner.h"

#undef YY_DECL
#define YY_DECL int tavix_analyser::TavixAnalyserScanner::lex(TavixAnalyserParser::value_type*, TavixAnalyserParser::location_type*)

namespace tavix_analyser {

ASMAnalyserKeyword* keyword = nullptr;
int continuationFlag = 0;
int colNo = 1;

} // namespace tavix_analyser

namespace {
// Column of the first character of the current piece.
int pieceCol = 1;
bool commentContinued = false;
}

#define YY_USER_ACTION { pieceCol = tavix_analyser::colNo; tavix_analyser::colNo += yyleng; }
#define NEW_LINE() (tavix_analyser::colNo = 1)
%}

WORDCH   [A-Za-z0-9$#@_\\\xA0-\xFF]
BLANK    [ \t\v\f\x0F\0]
LINEEND  \r\n|\n\r?

%x LINESTART NAME OPFIELD OPERAND CMTEND

%%

%{
    if (YY_START == INITIAL)
        BEGIN(LINESTART);
%}

<LINESTART>("*"|".*"|"/")[^\r\n][^\n]* {
    // A carriage return before the line feed belongs to the line end.
    if (yytext[yyleng - 1] == '\r') {
        yyless(yyleng - 1);
        tavix_analyser::colNo = pieceCol + yyleng;
    }
    commentContinued = commentContinues(yytext, yyleng);
    BEGIN(CMTEND);
}
<LINESTART>.|\n {
    yyless(0);
    tavix_analyser::colNo = pieceCol;
    BEGIN(NAME);
}

<CMTEND>{LINEEND}   { NEW_LINE(); BEGIN(commentContinued ? OPERAND : LINESTART); }
<CMTEND>.           { }

<NAME>{BLANK}+      { BEGIN(OPFIELD); }
<NAME>{LINEEND}     { NEW_LINE(); BEGIN(LINESTART); }
<NAME>{WORDCH}+|.   { }

<OPFIELD>{WORDCH}+  { operationWord(yytext, yyleng); }
<OPFIELD>{BLANK}+(","{BLANK}+)* { BEGIN(OPERAND); }
<OPFIELD>{LINEEND}  { NEW_LINE(); BEGIN(LINESTART); }
<OPFIELD>.          { column72Test(yytext[0], pieceCol); }

<OPERAND>{LINEEND}  {
    NEW_LINE();
    if (tavix_analyser::continuationFlag == 1) {
        tavix_analyser::continuationFlag = 0;
        BEGIN(OPERAND);
    } else {
        BEGIN(LINESTART);
    }
}
<OPERAND>.          { column72Test(yytext[0], pieceCol); }

<*><<EOF>>          { return 0; }

%%

// Tokens come from TavixAnalyserScanner::lex only.
int TavixAnalyserFlexLexer::yylex()
{
    return 0;
}

namespace tavix_analyser {

TavixAnalyserScanner::TavixAnalyserScanner(int option, std::istream* in, std::ostream* out)
    : TavixAnalyserFlexLexer(in, out), optionFlag(option)
{
    if (keyword == nullptr)
        keyword = new ASMAnalyserKeyword();
}

int TavixAnalyserScanner::LexerInput(char* buf, int max_size)
{
    if (inputLimit.cut())
        return 0;
    const int count = TavixAnalyserFlexLexer::LexerInput(buf, max_size);
    if (count <= 0)
        return count;
    const std::size_t passed = inputLimit.pass(buf, static_cast<std::size_t>(count));
    if (inputLimit.cut())
        std::cerr << "tavixAnalyser: " << inputLimit.message(sourceName) << std::endl;
    // The scanner rescans a token at every NUL (its end-of-buffer mark), so a run of NULs
    // would take time by the square of its length; 0x0F is a blank like NUL to every rule.
    std::replace(buf, buf + passed, '\0', '\x0F');
    return static_cast<int>(passed);
}

void TavixAnalyserScanner::operationWord(const char* text, int length)
{
    const std::string word(text, static_cast<size_t>(length));
    const int code = keyword->lookupInstructionWord(word);
    if (continuationFlag == 1) {
        continuationFlag = 0;
        return;
    }
    if (code == 0) {
        std::cout << word << std::endl;
        if (word.compare(0, 4, "MEND") == 0)
            std::exit(0);
    } else if (code == keyword->endCode()) {
        std::cout.flush();
        std::exit(0);
    }
}

void TavixAnalyserScanner::column72Test(char c, int column)
{
    if ((optionFlag & 1) == 0 && column == 72 && c != ' ')
        continuationFlag = 1;
}

bool TavixAnalyserScanner::commentContinues(const char* text, int length) const
{
    return (optionFlag & 1) == 0 && length >= 72 && text[71] != ' ';
}

} // namespace tavix_analyser
