/* Scanner of one line of preprocessed assembler text for the source miner.
   INITIAL is the name field; the other conditions follow the statement's
   fields. DC and DS operands and literal data have rules of their own. */
%option c++
%option prefix="Vaded"
%option nounput never-interactive 8bit full
%option debug

%{
#include <cstdint>
#include <iostream>
#include <new>
#include <string>

#define VADED_SCANNER_BODY
#include "vaded/Parser/VadedScanner.h"
#include "preprocessor/Resource/ErrorInformationPool.h"
#include "vaded/AST/Recycling.h"

#undef YY_DECL
#define YY_DECL tavix_vaded::VadedParser::token_type tavix_vaded::VadedScanner::lex(void** value, tavix_vaded::location* loc)
#define yyterminate() return tavix_vaded::VadedParser::token::TOK_EOF

namespace tavix_vaded {

bool data_flag = false;
uint32_t paren_count = 0;

} // namespace tavix_vaded

namespace {

using token = tavix_vaded::VadedParser::token;
using tavix::preprocessor::ErrorInformation;
using tavix::preprocessor::ErrorInformationPool;

// A character no rule of the state takes: message on standard error and an
// error record (code 1000); the location stays where it is.
void invalidToken(const std::string& text, const tavix_vaded::location& loc)
{
    const std::string endFile = loc.end.filename ? *loc.end.filename : std::string();
    const std::string beginFile = loc.begin.filename ? *loc.begin.filename : std::string();
    const std::string message = std::string("[SCANNER]-E-: ") + "Invalid Token [" + text + "] error! " + "    (" +
                                endFile + ":" + std::to_string(loc.end.line) + "." + std::to_string(loc.end.column) +
                                ")";
    std::cerr << message << std::endl;
    ErrorInformation record(message, 1000, beginFile, loc.begin.line, loc.begin.column, loc.end.line, loc.end.column);
    record.SetKeyword(text);
    ErrorInformationPool::GetInstance()->AddErrorInformation(record);
}

// A token's text, in a string the grammar frees (drop, take) or deletes.
std::string* tokenText(const char* text, std::size_t size)
{
    std::string* kept = tavix_vaded::Recycled<std::string>::make();
    kept->assign(text, size);
    return kept;
}

} // namespace

// A token with the matched text as its value.
#define TOKEN(kind)                                   \
    do {                                              \
        loc->step();                                  \
        loc->columns(yyleng);                         \
        *value = tokenText(yytext, yyleng);           \
        return (kind);                                \
    } while (0)

#define SKIP_COLUMNS() loc->columns(yyleng)
#define INVALID() invalidToken(std::string(yytext, yyleng), *loc)
// The operand state after the operation field and after a data operand's
// closing parenthesis or quoted value: data operands for DC and DS.
#define RESUME_OPERANDS() BEGIN(tavix_vaded::data_flag ? DATA_OPERAND : OPERAND_FIELD)
%}

NAMECH  [A-Za-z0-9@#$_\\\xA0-\xFF]
FBLANK  [ \t\v\f\x0F\0]
QUOTED  '([^']|'')*'
DIGITS  [0-9]+

%x OPERATION_FIELD OPERAND_FIELD REMARKS DATA_OPERAND DATA_PARENS DATA_QUOTE

%%

<INITIAL>{
^"*".+\n            return token::TOK_EOF;
{NAMECH}+           TOKEN(token::NAME);
{FBLANK}+           { SKIP_COLUMNS(); BEGIN(OPERATION_FIELD); }
.                   INVALID();
}

<OPERATION_FIELD>{
{NAMECH}+           {
                        const std::string word(yytext, yyleng);
                        tavix_vaded::data_flag = word == "DC" || word == "DS";
                        TOKEN(token::OPCODE);
                    }
{FBLANK}+           { SKIP_COLUMNS(); RESUME_OPERANDS(); }
{FBLANK}+","{FBLANK}+ { SKIP_COLUMNS(); RESUME_OPERANDS(); }
.                   INVALID();
}

<OPERAND_FIELD>{
"L'"/{NAMECH}       TOKEN(token::LEN_ATTR);
"I'"/{NAMECH}       TOKEN(token::INT_ATTR);
"S'"/{NAMECH}       TOKEN(token::SCL_ATTR);
"D'"/{NAMECH}       TOKEN(token::DEF_ATTR);
"K'"/{NAMECH}       TOKEN(token::CNT_ATTR);
"N'"/{NAMECH}       TOKEN(token::NUM_ATTR);
"O'"/{NAMECH}       TOKEN(token::OPC_ATTR);
"T'"/{NAMECH}       TOKEN(token::TYP_ATTR);
{DIGITS}            TOKEN(token::DECIMAL_INTEGER);
"C"/{QUOTED}        TOKEN(token::C_TYPE_SELF);
"G"/{QUOTED}        TOKEN(token::G_TYPE_SELF);
"X"/{QUOTED}        TOKEN(token::X_TYPE_SELF);
"B"/{QUOTED}        TOKEN(token::B_TYPE_SELF);
"+"                 TOKEN(token::PLUS);
"-"                 TOKEN(token::MINUS);
"*"                 TOKEN(token::MULTIPLY);
"/"                 TOKEN(token::DIVIDE);
","                 TOKEN(token::COMMA);
"."                 TOKEN(token::DOT);
{QUOTED}            TOKEN(token::QUOTED_STRING);
"("                 TOKEN(token::LEFT_PAREN);
")"                 TOKEN(token::RIGHT_PAREN);
{NAMECH}+           TOKEN(token::SYMBOL);
"="                 { BEGIN(DATA_OPERAND); TOKEN(token::EQUAL); }
" "+                BEGIN(REMARKS);
.                   INVALID();
}

<REMARKS>.          return token::TOK_EOF;

<DATA_OPERAND>{
{DIGITS}            TOKEN(token::DECIMAL_INTEGER);
"C"                 TOKEN(token::C_TYPE);
"G"                 TOKEN(token::G_TYPE);
"X"                 TOKEN(token::X_TYPE);
"B"                 TOKEN(token::B_TYPE);
"F"                 TOKEN(token::F_TYPE);
"H"                 TOKEN(token::H_TYPE);
"E"                 TOKEN(token::E_TYPE);
"D"                 TOKEN(token::D_TYPE);
"L"                 TOKEN(token::L_TYPE);
"P"                 TOKEN(token::P_TYPE);
"Z"                 TOKEN(token::Z_TYPE);
"A"                 TOKEN(token::A_TYPE);
"Y"                 TOKEN(token::Y_TYPE);
"S"                 TOKEN(token::S_TYPE);
"V"                 TOKEN(token::V_TYPE);
"J"                 TOKEN(token::J_TYPE);
"Q"                 TOKEN(token::Q_TYPE);
"R"                 TOKEN(token::R_TYPE);
"CA"                TOKEN(token::CA_TYPE);
"CE"                TOKEN(token::CE_TYPE);
"CU"                TOKEN(token::CU_TYPE);
"EH"                TOKEN(token::EH_TYPE);
"EB"                TOKEN(token::EB_TYPE);
"ED"                TOKEN(token::ED_TYPE);
"DH"                TOKEN(token::DH_TYPE);
"DB"                TOKEN(token::DB_TYPE);
"DD"                TOKEN(token::DD_TYPE);
"LH"                TOKEN(token::LH_TYPE);
"LB"                TOKEN(token::LB_TYPE);
"LD"                TOKEN(token::LD_TYPE);
"LQ"                TOKEN(token::LQ_TYPE);
"FD"                TOKEN(token::FD_TYPE);
"AD"                TOKEN(token::AD_TYPE);
"VD"                TOKEN(token::VD_TYPE);
"JD"                TOKEN(token::JD_TYPE);
"QD"                TOKEN(token::QD_TYPE);
"QY"                TOKEN(token::QY_TYPE);
"RD"                TOKEN(token::RD_TYPE);
"SY"                TOKEN(token::SY_TYPE);
"."                 TOKEN(token::DOT);
","                 TOKEN(token::COMMA);
"("                 {
                        ++tavix_vaded::paren_count;
                        BEGIN(DATA_PARENS);
                        TOKEN(token::LEFT_PAREN);
                    }
"'"                 { yyless(0); BEGIN(DATA_QUOTE); }
" "+                SKIP_COLUMNS();
.                   INVALID();
}

<DATA_PARENS>{
"("                 { ++tavix_vaded::paren_count; TOKEN(token::LEFT_PAREN); }
")"                 {
                        if (--tavix_vaded::paren_count == 0)
                            RESUME_OPERANDS();
                        TOKEN(token::RIGHT_PAREN);
                    }
{DIGITS}            TOKEN(token::DECIMAL_INTEGER);
"C"/{QUOTED}        TOKEN(token::C_TYPE_SELF);
"G"/{QUOTED}        TOKEN(token::G_TYPE_SELF);
"X"/{QUOTED}        TOKEN(token::X_TYPE_SELF);
"B"/{QUOTED}        TOKEN(token::B_TYPE_SELF);
"+"                 TOKEN(token::PLUS);
"-"                 TOKEN(token::MINUS);
"*"                 TOKEN(token::MULTIPLY);
"/"                 TOKEN(token::DIVIDE);
"."                 TOKEN(token::DOT);
","                 TOKEN(token::COMMA);
{QUOTED}            TOKEN(token::QUOTED_STRING);
"L'"                TOKEN(token::LEN_ATTR);
{NAMECH}+           TOKEN(token::SYMBOL);
.                   INVALID();
}

<DATA_QUOTE>{QUOTED} { RESUME_OPERANDS(); TOKEN(token::QUOTED_STRING); }

<*><<EOF>>          return token::TOK_EOF;

%%

int VadedFlexLexer::yywrap()
{
    return 1;
}

// Tokens come from VadedScanner::lex only.
int VadedFlexLexer::yylex()
{
    return 0;
}

namespace tavix_vaded {

VadedScanner::VadedScanner(std::istream* in, std::ostream* out) : VadedFlexLexer(in, out)
{
    paren_count = 0;
}

void VadedScanner::LexerError(const char*)
{
    throw std::bad_alloc();
}

void VadedScanner::startLine(std::string_view line)
{
    lineBuffer_.set(line);
    yyrestart(lineStream_);
    BEGIN(INITIAL);
    paren_count = 0;
}

} // namespace tavix_vaded
