/* Scanner of intermediate sources (.asmi): fields, tokens, literal texts, locations. */
%option c++
%option yyclass="tavix::assembler::TavixScanner"
%option noyywrap nounput never-interactive 8bit full
%option debug

%{
#include <array>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <unordered_map>

#include "assembler/AST/NodePool.h"
#include "assembler/AST/Token.h"
#include "assembler/ASTGenerator/ASMKeyword.h"
#include "assembler/ASTGenerator/LiteralNameHandoff.h"
#include "assembler/ASTGenerator/TavixScanner.h"
#include "assembler/ASTGenerator/TavixToken.h"

#undef YY_DECL
#define YY_DECL int tavix::assembler::TavixScanner::lex(tavix::assembler::TavixParser::semantic_type* value, \
                                                        tavix::assembler::TavixParser::location_type* location)

// Every match moves the end of the location by its length.
#define YY_USER_ACTION location->columns(yyleng);

namespace {

using tavix::assembler::ASMNode;
using tavix::assembler::newNode;
using tavix::assembler::Token;
using token = tavix::assembler::TavixParser::token;

// The keyword table returns TavixToken kinds; the grammar declares the same kinds.
constexpr bool sameKind(int parserKind, int keywordKind)
{
    return parserKind == keywordKind;
}
static_assert(sameKind(token::TOK_EOF, tavix::TavixToken::TOK_EOF));
static_assert(sameKind(token::A, tavix::TavixToken::A) && sameKind(token::ZAP, tavix::TavixToken::ZAP));
static_assert(sameKind(token::NOPR, tavix::TavixToken::NOPR) && sameKind(token::JLNO, tavix::TavixToken::JLNO));
static_assert(sameKind(token::PROCESS, tavix::TavixToken::PROCESS) && sameKind(token::DC, tavix::TavixToken::DC));
static_assert(sameKind(token::DS, tavix::TavixToken::DS) && sameKind(token::XATTR, tavix::TavixToken::XATTR));
static_assert(sameKind(token::TVXDBGREG, tavix::TavixToken::TVXDBGREG));
static_assert(sameKind(token::TVXDBGMEM, tavix::TavixToken::TVXDBGMEM));
static_assert(sameKind(token::NOT_FOUND, tavix::TavixToken::NOT_FOUND));

// ---- Scanner state: one set per process ------------------------------------------------
tavix::ASMKeyword* keyword = nullptr;  // the keyword table
std::unordered_map<std::string_view, int> operationKinds; // its words hashed: word -> token kind
unsigned lineNo = 1;                   // line of the next token
unsigned colNo = 1;                    // column counter (0 after a line end)
const std::string fileName = "temp";   // file name of every Token
std::string literalName;               // text of the literal being read
int macro_flag = 0;                    // the operation word is not in the keyword table
int isLiteral = 0;                     // a literal is open
int dc_ds_flag = 0;                    // the statement is a DC or DS statement
int paren_depth = 0;                   // parenthesis depth inside a nominal list
std::string _lex_quoted_string;        // the quoted string being collected (any length)

// Where the open literal stands, so that only the parenthesis closing its nominal list ends
// it: parentheses before the type (duplication factor) or right after a modifier letter
// (P(e), L(e), L.(e), S(e), E(e)) belong to the constant's earlier parts.
bool literalTypeSeen = false;       // the literal's type letter has been read
bool literalModifierOpen = false;   // the last token was a modifier letter (or L.)
bool literalGroupIsNominal = false; // the open parenthesis group is the nominal list

// The file of every Token (made by the first scanner): new tokens share its interned name.
const ASMNode* tokenFileNode = nullptr;

const ASMNode& tokenFile()
{
    return *tokenFileNode;
}

// A Token on the match: the column counter advances first, so it records the column after
// the token.
Token* matchToken(const char* text, int length)
{
    colNo += static_cast<unsigned>(length);
    return newNode<Token>(tokenFile(), lineNo, colNo, static_cast<uint32_t>(length),
                          std::string(text, static_cast<size_t>(length)));
}

// A Token at the column already counted.
Token* tokenHere(std::string text, size_t length)
{
    return newNode<Token>(tokenFile(), lineNo, colNo, static_cast<uint32_t>(length), std::move(text));
}

// lookupInstructionWord of the keyword table, without building a string: the token kind of
// the operation word, 0 when the table does not hold it.
int operationKind(std::string_view word)
{
    const auto found = operationKinds.find(word);
    return found != operationKinds.end() ? found->second : 0;
}

// In data-constant operands and nominal lists only the characters that stand for a term or
// a sign carry a Token (location counter, unary plus and minus); the column is counted already.
Token* operatorToken(const char* text)
{
    const char c = text[0];
    return c == '*' || c == '+' || c == '-' ? tokenHere(std::string(1, c), 1) : nullptr;
}

void countColumns(int length)
{
    colNo += static_cast<unsigned>(length);
}

// A single character of machine and assembler operands: a Token for a term or an operator
// whose position the parser keeps (location counter, signs, operators, the parenthesis that
// opens a grouped operand); none for the separators ',' ')' and '.'.
Token* operandCharacterToken(const char* text)
{
    const char c = text[0];
    if (c == ',' || c == ')' || c == '.') {
        countColumns(1);
        return nullptr;
    }
    return matchToken(text, 1);
}

void lineEnd(tavix::assembler::TavixParser::location_type* location)
{
    location->lines(1);
    location->step();
    ++lineNo;
    colNo = 0;
}

void appendToLiteral(const char* text, int length)
{
    if (isLiteral) {
        literalName.append(text, static_cast<size_t>(length));
    }
}

void openLiteral()
{
    isLiteral = 1;
    literalName = "=";
    literalTypeSeen = false;
    literalModifierOpen = false;
    literalGroupIsNominal = false;
}

void endLiteral()
{
    tavix::assembler::handOverLiteralName(literalName);
    isLiteral = 0;
}

void startStatement()
{
    literalName.clear();
    dc_ds_flag = 0;
    macro_flag = 0;
}

// A single character returned as its own token kind: the byte taken as a signed value, so
// bytes from 0x80 give negative kinds, which the parser takes as the end of input.
int characterKind(const char* text)
{
    return static_cast<signed char>(text[0]);
}

struct DataTypeLetters {
    std::string_view text;
    int kind;
};

// Type and modifier letters of data-constant operands and literals.
constexpr std::array<DataTypeLetters, 39> DATA_TYPE_KINDS = {{
    {"C", token::C_TYPE},   {"G", token::G_TYPE},   {"X", token::X_TYPE},   {"B", token::B_TYPE},
    {"F", token::F_TYPE},   {"H", token::H_TYPE},   {"E", token::E_TYPE},   {"D", token::D_TYPE},
    {"L", token::L_TYPE},   {"P", token::P_TYPE},   {"Z", token::Z_TYPE},   {"A", token::A_TYPE},
    {"Y", token::Y_TYPE},   {"S", token::S_TYPE},   {"V", token::V_TYPE},   {"J", token::J_TYPE},
    {"Q", token::Q_TYPE},   {"R", token::R_TYPE},   {"CA", token::CA_TYPE}, {"CE", token::CE_TYPE},
    {"CU", token::CU_TYPE}, {"EH", token::EH_TYPE}, {"EB", token::EB_TYPE}, {"ED", token::ED_TYPE},
    {"DH", token::DH_TYPE}, {"DB", token::DB_TYPE}, {"DD", token::DD_TYPE}, {"LH", token::LH_TYPE},
    {"LB", token::LB_TYPE}, {"LQ", token::LQ_TYPE}, {"FD", token::FD_TYPE}, {"AD", token::AD_TYPE},
    {"VD", token::VD_TYPE}, {"JD", token::JD_TYPE}, {"QD", token::QD_TYPE}, {"QY", token::QY_TYPE},
    {"RD", token::RD_TYPE}, {"SY", token::SY_TYPE}, {"LD", token::LD_TYPE},
}};

// Type letters are one or two characters: compared as such, without a call per entry.
bool sameTypeLetters(std::string_view letters, std::string_view text)
{
    return letters.size() == text.size() && letters[0] == text[0] && (letters.size() == 1 || letters[1] == text[1]);
}

int dataTypeKind(std::string_view text)
{
    for (const DataTypeLetters& letters : DATA_TYPE_KINDS) {
        if (sameTypeLetters(letters.text, text)) {
            return letters.kind;
        }
    }
    return characterKind(text.data());
}

// Inside a literal: the first type letter is the type, a later P, L, S or E a modifier.
void noteLiteralTypeLetters(std::string_view text)
{
    if (!isLiteral) {
        return;
    }
    if (!literalTypeSeen) {
        literalTypeSeen = true;
        literalModifierOpen = false;
    } else {
        literalModifierOpen = text == "P" || text == "L" || text == "S" || text == "E";
    }
}

int selfDefiningKind(char letter)
{
    switch (letter) {
    case 'C': return token::C_TYPE_SELF;
    case 'G': return token::G_TYPE_SELF;
    case 'X': return token::X_TYPE_SELF;
    default: return token::B_TYPE_SELF;
    }
}

} // namespace
%}

WORD            [A-Za-z0-9#$@_\\\xA0-\xFF]
BLANK           [ \t\v\f\x0F]
EOL             (\r\n|\n\r|\n)
DIGIT           [0-9]
SELF_DEF        [CGXB]
TYPE_LETTERS    (CA|CE|CU|EH|EB|ED|DH|DB|DD|LH|LB|LQ|FD|AD|VD|JD|QD|QY|RD|SY|LD|[CGXBFHEDLPZAYSVJQR])

 /* INITIAL is the line start (state 0); then, in this order, states 1 to 8. */
%x OPERATION
%x OPERANDS
%x QUOTED
%x MACRO_OPERANDS
%x REMARKS
%x DATA_OPERANDS
%x NOMINAL_LIST
%x NOMINAL_QUOTED

%%
    location->step();
    value->tok = nullptr;

 /* ---- Line start: name field, comment lines ------------------------------------------ */
<INITIAL>"*"[^\n]+{EOL}     { lineEnd(location); }
<INITIAL>{EOL}|"*"{EOL}     { lineEnd(location); }
<INITIAL>{WORD}+            { value->tok = matchToken(yytext, yyleng); return token::NAME_ORDINARY_SYMBOL; }
<INITIAL>{BLANK}+           { startStatement(); countColumns(yyleng); BEGIN(OPERATION); }
<INITIAL>.                  { countColumns(yyleng); }

 /* ---- Operation field (any other character is echoed by the default rule) ------------- */
<OPERATION>"DC"/{BLANK}+"0" {
                                value->tok = matchToken(yytext, yyleng);
                                dc_ds_flag = 1;
                                return token::DS;
                            }
<OPERATION>{WORD}+          {
                                value->tok = matchToken(yytext, yyleng);
                                const int kind = operationKind(std::string_view(yytext, yyleng));
                                if (kind == 0) {
                                    macro_flag = 1;
                                    return token::NOT_FOUND;
                                }
                                if (kind == token::DC || kind == token::DS) {
                                    dc_ds_flag = 1;
                                }
                                return kind;
                            }
<OPERATION>{BLANK}+","{BLANK}+ { countColumns(yyleng); BEGIN(REMARKS); }
<OPERATION>{BLANK}+         {
                                countColumns(yyleng);
                                BEGIN(dc_ds_flag ? DATA_OPERANDS : macro_flag ? MACRO_OPERANDS : OPERANDS);
                            }
<OPERATION>{EOL}            { lineEnd(location); BEGIN(INITIAL); return token::NEW_LINE; }

 /* ---- Operands of machine and assembler instructions --------------------------------- */
<OPERANDS>"L'"              { value->tok = matchToken(yytext, yyleng); return token::LENGTH_ATTR; }
<OPERANDS>"I'"              { value->tok = matchToken(yytext, yyleng); return token::INTEGER_ATTR; }
<OPERANDS>"S'"              { value->tok = matchToken(yytext, yyleng); return token::SCALE_ATTR; }
<OPERANDS>{DIGIT}+          { value->tok = matchToken(yytext, yyleng); return token::DECIMAL_INTEGER; }
<OPERANDS>{SELF_DEF}/"'"[^'\r\n]*"'" {
                                value->tok = matchToken(yytext, yyleng);
                                return selfDefiningKind(yytext[0]);
                            }
<OPERANDS>"'"               { _lex_quoted_string.assign(1, '\''); countColumns(yyleng); BEGIN(QUOTED); }
<OPERANDS>{WORD}+           { value->tok = matchToken(yytext, yyleng); return token::OPERAND_ORDINARY_SYMBOL; }
<OPERANDS>","?{EOL}         { lineEnd(location); BEGIN(INITIAL); return token::NEW_LINE; }
<OPERANDS>","{BLANK}+       { countColumns(yyleng); BEGIN(REMARKS); }
<OPERANDS>{BLANK}+          { countColumns(yyleng); BEGIN(REMARKS); }
<OPERANDS>"="               {
                                openLiteral();
                                countColumns(yyleng);
                                BEGIN(DATA_OPERANDS);
                                return '=';
                            }
<OPERANDS>.                 { value->tok = operandCharacterToken(yytext); return characterKind(yytext); }

 /* ---- Quoted string of an operand --------------------------------------------------- */
<QUOTED>[^']+               { _lex_quoted_string.append(yytext, yyleng); countColumns(yyleng); }
<QUOTED>"''"                { _lex_quoted_string.push_back('\''); countColumns(yyleng); }
<QUOTED>"'"                 {
                                _lex_quoted_string.push_back('\'');
                                countColumns(yyleng);
                                value->tok = tokenHere(_lex_quoted_string, _lex_quoted_string.size());
                                BEGIN(OPERANDS);
                                return token::QUOTED_STRING;
                            }

 /* ---- Skipped operands of macro calls, remarks -------------------------------------- */
<MACRO_OPERANDS,REMARKS>{EOL} { lineEnd(location); BEGIN(INITIAL); return token::NEW_LINE; }
<MACRO_OPERANDS,REMARKS>[^\r\n]+ { }
<MACRO_OPERANDS,REMARKS>.   { }

 /* ---- Operands of DC and DS, the constant of a literal ------------------------------ */
<DATA_OPERANDS>{DIGIT}+     {
                                appendToLiteral(yytext, yyleng);
                                literalModifierOpen = false;
                                value->tok = matchToken(yytext, yyleng);
                                return token::DECIMAL_INTEGER;
                            }
<DATA_OPERANDS>{TYPE_LETTERS} {
                                appendToLiteral(yytext, yyleng);
                                noteLiteralTypeLetters(std::string_view(yytext, yyleng));
                                value->tok = matchToken(yytext, yyleng);
                                return dataTypeKind(std::string_view(yytext, yyleng));
                            }
<DATA_OPERANDS>"("          {
                                appendToLiteral(yytext, yyleng);
                                countColumns(yyleng);
                                literalGroupIsNominal = literalTypeSeen && !literalModifierOpen;
                                literalModifierOpen = false;
                                ++paren_depth;
                                BEGIN(NOMINAL_LIST);
                                return '(';
                            }
<DATA_OPERANDS>"'"          {
                                appendToLiteral(yytext, yyleng);
                                _lex_quoted_string.assign(1, '\'');
                                countColumns(yyleng);
                                BEGIN(NOMINAL_QUOTED);
                            }
<DATA_OPERANDS>{EOL}        { lineEnd(location); BEGIN(INITIAL); return token::NEW_LINE; }
<DATA_OPERANDS>{BLANK}+     { countColumns(yyleng); BEGIN(REMARKS); }
<DATA_OPERANDS>","          { countColumns(yyleng); return ','; }
<DATA_OPERANDS>.            {
                                appendToLiteral(yytext, yyleng);
                                if (yytext[0] != '.') {
                                    literalModifierOpen = false;
                                }
                                countColumns(yyleng);
                                value->tok = operatorToken(yytext);
                                return characterKind(yytext);
                            }

 /* ---- Inside the parentheses of a nominal value ------------------------------------- */
<NOMINAL_LIST>"("           {
                                appendToLiteral(yytext, yyleng);
                                countColumns(yyleng);
                                ++paren_depth;
                                return '(';
                            }
<NOMINAL_LIST>")"           {
                                appendToLiteral(yytext, yyleng);
                                countColumns(yyleng);
                                if (--paren_depth <= 0) {
                                    paren_depth = 0;
                                    if (!dc_ds_flag && literalGroupIsNominal) {
                                        endLiteral();
                                        BEGIN(OPERANDS);
                                    } else {
                                        BEGIN(DATA_OPERANDS);
                                    }
                                }
                                return ')';
                            }
<NOMINAL_LIST>{SELF_DEF}/"'"[^'\r\n]*"'" {
                                appendToLiteral(yytext, yyleng);
                                value->tok = matchToken(yytext, yyleng);
                                return selfDefiningKind(yytext[0]);
                            }
<NOMINAL_LIST>"'"[^'\r\n]*"'" {
                                appendToLiteral(yytext, yyleng);
                                value->tok = matchToken(yytext, yyleng);
                                return token::QUOTED_STRING;
                            }
<NOMINAL_LIST>{DIGIT}+      {
                                appendToLiteral(yytext, yyleng);
                                value->tok = matchToken(yytext, yyleng);
                                return token::DECIMAL_INTEGER;
                            }
<NOMINAL_LIST>"L'"          {
                                appendToLiteral(yytext, yyleng);
                                value->tok = matchToken(yytext, yyleng);
                                return token::LENGTH_ATTR;
                            }
<NOMINAL_LIST>{WORD}+       {
                                appendToLiteral(yytext, yyleng);
                                value->tok = matchToken(yytext, yyleng);
                                return token::OPERAND_ORDINARY_SYMBOL;
                            }
<NOMINAL_LIST>{EOL}         { }
<NOMINAL_LIST>{BLANK}+      { }
<NOMINAL_LIST>.             {
                                appendToLiteral(yytext, yyleng);
                                countColumns(yyleng);
                                value->tok = operatorToken(yytext);
                                return characterKind(yytext);
                            }

 /* ---- A quoted nominal value -------------------------------------------------------- */
<NOMINAL_QUOTED>[^']+       {
                                _lex_quoted_string.append(yytext, yyleng);
                                appendToLiteral(yytext, yyleng);
                                countColumns(yyleng);
                            }
<NOMINAL_QUOTED>"''"        {
                                _lex_quoted_string.push_back('\'');
                                appendToLiteral(yytext, yyleng);
                                countColumns(yyleng);
                            }
<NOMINAL_QUOTED>"'"         {
                                _lex_quoted_string.push_back('\'');
                                appendToLiteral(yytext, yyleng);
                                countColumns(yyleng);
                                if (!dc_ds_flag) {
                                    endLiteral();
                                    BEGIN(OPERANDS);
                                } else {
                                    BEGIN(DATA_OPERANDS);
                                }
                                value->tok = tokenHere(_lex_quoted_string, _lex_quoted_string.size());
                                return token::QUOTED_STRING;
                            }

 /* ---- End of input, in any state ---------------------------------------------------- */
<*><<EOF>>                  {
                                tavix::assembler::TavixScanner::resetState();
                                return token::TOK_EOF;
                            }

%%

namespace tavix::assembler {

TavixScanner::TavixScanner(std::istream* in, std::ostream* out) : yyFlexLexer(in, out)
{
    // The table is the same for every scanner of the process; it is built once, and never
    // changed, so its words can be hashed where they are.
    static ASMKeyword table;
    static const ASMNode file(fileName, 0, 0, 0);
    if (keyword == nullptr) {
        for (const auto& [word, kind] : table.instructionWord) {
            operationKinds.emplace(word, kind);
        }
        tokenFileNode = &file;
    }
    keyword = &table;
    set_debug(0);
}

void TavixScanner::resetState()
{
    lineNo = 1;
    colNo = 1;
    literalName.clear();
    macro_flag = 0;
    isLiteral = 0;
    dc_ds_flag = 0;
    paren_depth = 0;
    _lex_quoted_string.clear();
    literalTypeSeen = false;
    literalModifierOpen = false;
    literalGroupIsNominal = false;
}

int TavixScanner::LexerInput(char* buf, int max_size)
{
    if (inputLimit.cut()) {
        return 0;
    }
    const int count = yyFlexLexer::LexerInput(buf, max_size);
    if (count <= 0) {
        return count;
    }
    const std::size_t passed = inputLimit.pass(buf, static_cast<std::size_t>(count));
    if (inputLimit.cut()) {
        std::cerr << "tavixa: " << inputLimit.message(sourceName) << std::endl;
    }
    return static_cast<int>(passed);
}

void TavixScanner::LexerError(const char* msg)
{
    std::cout << "tavixa: " << msg << std::endl;
    std::exit(255);
}

} // namespace tavix::assembler
