/* Scanner of one preprocessor statement text: name field, operation word,
   and the operands in the condition the operation word selects. */
%option c++
%option prefix="TavixPre"
%option yyclass="tavix::preprocessor::TavixPreScanner"
%option nounput never-interactive 8bit
%option debug

%{
#include <cstdint>
#include <iostream>
#include <string>

#define TAVIX_PRE_SCANNER_BODY
#include "preprocessor/Parser/TavixPreKeyWord.h"
#include "preprocessor/Parser/TavixPreScanner.h"
#include "preprocessor/Resource/ErrorInformationPool.h"

#undef YY_DECL
#define YY_DECL                                                                                              \
    int tavix::preprocessor::TavixPreScanner::lex(tavix::preprocessor::TavixPreParser::semantic_type* value, \
                                                  tavix::preprocessor::TavixPreParser::location_type* location)

namespace tavix::preprocessor {

// Switches and gathered texts shared by every scanner, kept between statements.
TavixPreKeyWord* keyword = nullptr;
bool isRemark = false;
std::string symbolic_string;
uint32_t symbolic_string_paran_count = 0;
std::string dc_arg_paran;
uint32_t paran_count = 0;

} // namespace tavix::preprocessor

namespace {

using tavix::preprocessor::ErrorInformation;
using tavix::preprocessor::ErrorInformationPool;
using token = tavix::preprocessor::TavixPreParser::token;
using Location = tavix::preprocessor::TavixPreParser::location_type;

// An invalid character: message, error record (code 1000); nothing returned.
void invalidToken(const std::string& text, const Location& loc)
{
    const std::string endFile = loc.end.filename ? *loc.end.filename : std::string();
    const std::string beginFile = loc.begin.filename ? *loc.begin.filename : std::string();
    std::string message = std::string("[SCANNER]-E-: ") + "Invalid Token [" + text + "] error! " + "    (" + endFile +
                          ":" + std::to_string(loc.end.line) + "." + std::to_string(loc.end.column) + ")";
    std::cerr << message << std::endl;
    ErrorInformation record(message, 1000, beginFile, static_cast<uint32_t>(loc.begin.line),
                            static_cast<uint32_t>(loc.begin.column), static_cast<uint32_t>(loc.end.line),
                            static_cast<uint32_t>(loc.end.column));
    record.SetKeyword(text);
    ErrorInformationPool::GetInstance()->AddErrorInformation(record);
}

} // namespace

// A token with the matched text as its value.
#define TOKEN(kind)                                          \
    do {                                                     \
        location->step();                                    \
        location->columns(yyleng);                           \
        *value = new std::string(yytext, yyleng);            \
        return (kind);                                       \
    } while (0)

// A gathered text; its location covers the closing parenthesis.
#define GATHERED(kind, text)                                 \
    do {                                                     \
        location->step();                                    \
        location->columns(yyleng);                           \
        *value = new std::string(text);                      \
        return (kind);                                       \
    } while (0)

#define SKIP() location->columns(yyleng)
#define INVALID() invalidToken(std::string(yytext, yyleng), *location)

// The operation word decides how the operands are read.
#define OPERATION(kind)                                                      \
    do {                                                                     \
        int k = (kind);                                                      \
        if (k == token::MACRO_NAME)                                          \
            BEGIN(MACRO_OPERAND);                                            \
        else if (k == token::DC || k == token::DS)                           \
            BEGIN(DC_OPERAND);                                               \
        else if (k == token::ORDINARY_SYMBOL)                                \
            BEGIN(PROTO_OPERAND);                                            \
        TOKEN(k);                                                            \
    } while (0)

#define OPEN_PAREN()                                                         \
    do {                                                                     \
        if (tavix::preprocessor::symbolic_string_paran_count == 0)           \
            tavix::preprocessor::isRemark = false;                           \
        ++tavix::preprocessor::symbolic_string_paran_count;                  \
        TOKEN(token::LEFT_PARAN);                                            \
    } while (0)

#define CLOSE_PAREN()                                                        \
    do {                                                                     \
        if (--tavix::preprocessor::symbolic_string_paran_count == 0)         \
            tavix::preprocessor::isRemark = true;                            \
        TOKEN(token::RIGHT_PARAN);                                           \
    } while (0)

#define START_GATHER(cond)                                                   \
    do {                                                                     \
        tavix::preprocessor::symbolic_string.assign(yytext, yyleng);         \
        tavix::preprocessor::symbolic_string_paran_count = 1;                \
        BEGIN(cond);                                                         \
    } while (0)
%}

SYMCH   [A-Za-z0-9$#@_\\\xA0-\xFF]
SYMBOL  {SYMCH}+
VARSYM  "&"{SYMBOL}|"&("{SYMBOL}"&"{SYMBOL}")"
SEQSYM  "."{SYMBOL}
QUOTED  '([^']|'')*'
DIGITS  [0-9]+
VALCH   [^ &'(),=]
BLANKS  " "+
ATTRREF {SYMBOL}|{VARSYM}

%x NAME_FIELD OPCODE_FIELD CA_OPERAND PROTO_OPERAND MACRO_OPERAND DC_OPERAND REMARK
%x DC_PAREN MACRO_PAREN PROTO_PAREN

%%

%{
    if (YY_START == INITIAL)
        BEGIN(NAME_FIELD);
%}

<NAME_FIELD>{
[Ll]'/{ATTRREF}     TOKEN(token::LEN_ATTR);
[Ii]'/{ATTRREF}     TOKEN(token::INT_ATTR);
[Ss]'/{ATTRREF}     TOKEN(token::SCL_ATTR);
[Dd]'/{ATTRREF}     TOKEN(token::DEF_ATTR);
[Kk]'/{ATTRREF}     TOKEN(token::CNT_ATTR);
[Nn]'/{ATTRREF}     TOKEN(token::NUM_ATTR);
[Oo]'/{ATTRREF}     TOKEN(token::OPC_ATTR);
[Tt]'/{ATTRREF}     TOKEN(token::TYP_ATTR);
[Cc]/{QUOTED}       TOKEN(token::C_TYPE);
[Gg]/{QUOTED}       TOKEN(token::G_TYPE);
[Xx]/{QUOTED}       TOKEN(token::X_TYPE);
[Bb]/{QUOTED}       TOKEN(token::B_TYPE);
"+"                 TOKEN(token::PLUS);
"-"                 TOKEN(token::MINUS);
"*"                 TOKEN(token::MULTIPLE);
"/"                 TOKEN(token::DIVIDE);
","                 TOKEN(token::COMMA);
"."                 TOKEN(token::DOT);
{DIGITS}            TOKEN(token::DECIMAL_INTEGER);
{QUOTED}            TOKEN(token::QUOTED_STRING);
"("                 TOKEN(token::LEFT_PARAN);
")"                 TOKEN(token::RIGHT_PARAN);
{SYMBOL}            TOKEN(token::ORDINARY_SYMBOL);
{VARSYM}            TOKEN(token::VARIABLE_SYMBOL);
{SEQSYM}            TOKEN(token::SEQUENCE_SYMBOL);
{BLANKS}            {
                        SKIP();
                        tavix::preprocessor::isRemark = false;
                        tavix::preprocessor::symbolic_string_paran_count = 0;
                        tavix::preprocessor::paran_count = 0;
                        BEGIN(OPCODE_FIELD);
                    }
.                   INVALID();
}

<OPCODE_FIELD>{
{SYMBOL}            OPERATION(operationKind(yytext));
"++"{SYMBOL}        {
                        std::cout << "[SCANNER]-I-: PANVALET_OPCODE" << std::endl;
                        OPERATION(operationKind(yytext));
                    }
{BLANKS}            { SKIP(); BEGIN(CA_OPERAND); }
.                   INVALID();
}

<CA_OPERAND>{
[Ll]'/{ATTRREF}     TOKEN(token::LEN_ATTR);
[Ii]'/{ATTRREF}     TOKEN(token::INT_ATTR);
[Ss]'/{ATTRREF}     TOKEN(token::SCL_ATTR);
[Dd]'/{ATTRREF}     TOKEN(token::DEF_ATTR);
[Kk]'/{ATTRREF}     TOKEN(token::CNT_ATTR);
[Nn]'/{ATTRREF}     TOKEN(token::NUM_ATTR);
[Oo]'/{ATTRREF}     TOKEN(token::OPC_ATTR);
[Tt]'/{ATTRREF}     TOKEN(token::TYP_ATTR);
[Cc]/{QUOTED}       TOKEN(token::C_TYPE);
[Gg]/{QUOTED}       TOKEN(token::G_TYPE);
[Xx]/{QUOTED}       TOKEN(token::X_TYPE);
[Bb]/{QUOTED}       TOKEN(token::B_TYPE);
(?i:AND)            TOKEN(token::AND);
(?i:OR)             TOKEN(token::OR);
(?i:XOR)            TOKEN(token::XOR);
(?i:NOT)            TOKEN(token::NOT);
(?i:EQ)             TOKEN(token::EQ);
(?i:NE)             TOKEN(token::NE);
(?i:LE)             TOKEN(token::LE);
(?i:LT)             TOKEN(token::LT);
(?i:GE)             TOKEN(token::GE);
(?i:GT)             TOKEN(token::GT);
"+"                 TOKEN(token::PLUS);
"-"                 TOKEN(token::MINUS);
"*"                 TOKEN(token::MULTIPLE);
"/"                 TOKEN(token::DIVIDE);
","                 TOKEN(token::COMMA);
"."                 TOKEN(token::DOT);
{DIGITS}            TOKEN(token::DECIMAL_INTEGER);
{QUOTED}            TOKEN(token::QUOTED_STRING);
"("                 OPEN_PAREN();
")"                 CLOSE_PAREN();
{SYMBOL}            TOKEN(token::ORDINARY_SYMBOL);
{VARSYM}            TOKEN(token::VARIABLE_SYMBOL);
{SEQSYM}            TOKEN(token::SEQUENCE_SYMBOL);
"="                 TOKEN(token::EQUAL);
{BLANKS}            {
                        SKIP();
                        if (tavix::preprocessor::isRemark)
                            BEGIN(REMARK);
                    }
.                   INVALID();
}

<PROTO_OPERAND>{
{VARSYM}            TOKEN(token::VARIABLE_SYMBOL);
"="                 TOKEN(token::EQUAL);
"("                 TOKEN(token::LEFT_PARAN);
")"                 TOKEN(token::RIGHT_PARAN);
","                 TOKEN(token::COMMA);
{QUOTED}            TOKEN(token::SYMBOLIC_VALUE);
{VALCH}+{QUOTED}    TOKEN(token::SYMBOLIC_VALUE);
[^ &(),=]+          TOKEN(token::SYMBOLIC_VALUE);
[^ &(,=]+"("        START_GATHER(PROTO_PAREN);
{BLANKS}            SKIP();
"&"                 INVALID();
}

<MACRO_OPERAND>{
{SYMBOL}/"="        TOKEN(token::ORDINARY_SYMBOL);
"="                 TOKEN(token::EQUAL);
"("                 OPEN_PAREN();
")"                 CLOSE_PAREN();
","                 TOKEN(token::COMMA);
{QUOTED}            TOKEN(token::SYMBOLIC_VALUE);
{VALCH}+{QUOTED}    TOKEN(token::SYMBOLIC_VALUE);
[^ &(),=]+          TOKEN(token::SYMBOLIC_VALUE);
[^ &(,=]+"("        START_GATHER(MACRO_PAREN);
{BLANKS}            {
                        SKIP();
                        if (tavix::preprocessor::isRemark)
                            BEGIN(REMARK);
                    }
}

<MACRO_PAREN,PROTO_PAREN>{
"("                 {
                        tavix::preprocessor::symbolic_string += '(';
                        if (tavix::preprocessor::symbolic_string_paran_count == 0)
                            tavix::preprocessor::isRemark = false;
                        ++tavix::preprocessor::symbolic_string_paran_count;
                    }
")"                 {
                        tavix::preprocessor::symbolic_string += ')';
                        if (--tavix::preprocessor::symbolic_string_paran_count == 0) {
                            tavix::preprocessor::isRemark = true;
                            BEGIN(YY_START == MACRO_PAREN ? MACRO_OPERAND : PROTO_OPERAND);
                            GATHERED(token::SYMBOLIC_VALUE, tavix::preprocessor::symbolic_string);
                        }
                    }
.                   tavix::preprocessor::symbolic_string += yytext[0];
}

<DC_OPERAND>{
(?i:C)              TOKEN(token::C_TYPE);
(?i:G)              TOKEN(token::G_TYPE);
(?i:X)              TOKEN(token::X_TYPE);
(?i:B)              TOKEN(token::B_TYPE);
(?i:F)              TOKEN(token::F_TYPE);
(?i:H)              TOKEN(token::H_TYPE);
(?i:E)              TOKEN(token::E_TYPE);
(?i:D)              TOKEN(token::D_TYPE);
(?i:L)              TOKEN(token::L_TYPE);
(?i:P)              TOKEN(token::P_TYPE);
(?i:Z)              TOKEN(token::Z_TYPE);
(?i:A)              TOKEN(token::A_TYPE);
(?i:Y)              TOKEN(token::Y_TYPE);
(?i:S)              TOKEN(token::S_TYPE);
(?i:V)              TOKEN(token::V_TYPE);
(?i:J)              TOKEN(token::J_TYPE);
(?i:Q)              TOKEN(token::Q_TYPE);
(?i:R)              TOKEN(token::R_TYPE);
(?i:CA)             TOKEN(token::CA_TYPE);
(?i:CE)             TOKEN(token::CE_TYPE);
(?i:CU)             TOKEN(token::CU_TYPE);
(?i:EH)             TOKEN(token::EH_TYPE);
(?i:EB)             TOKEN(token::EB_TYPE);
(?i:ED)             TOKEN(token::ED_TYPE);
(?i:DH)             TOKEN(token::DH_TYPE);
(?i:DB)             TOKEN(token::DB_TYPE);
(?i:DD)             TOKEN(token::DD_TYPE);
(?i:LH)             TOKEN(token::LH_TYPE);
(?i:LB)             TOKEN(token::LB_TYPE);
(?i:LD)             TOKEN(token::LD_TYPE);
(?i:LQ)             TOKEN(token::LQ_TYPE);
(?i:FD)             TOKEN(token::FD_TYPE);
(?i:AD)             TOKEN(token::AD_TYPE);
(?i:VD)             TOKEN(token::VD_TYPE);
(?i:JD)             TOKEN(token::JD_TYPE);
(?i:QD)             TOKEN(token::QD_TYPE);
(?i:QY)             TOKEN(token::QY_TYPE);
(?i:RD)             TOKEN(token::RD_TYPE);
(?i:SY)             TOKEN(token::SY_TYPE);
"."                 TOKEN(token::DOT);
","                 TOKEN(token::COMMA);
{DIGITS}            TOKEN(token::DECIMAL_INTEGER);
{QUOTED}            TOKEN(token::QUOTED_STRING);
"("                 {
                        tavix::preprocessor::dc_arg_paran.clear();
                        yyless(0);
                        BEGIN(DC_PAREN);
                    }
{BLANKS}            SKIP();
.                   INVALID();
}

<DC_PAREN>{
"("                 {
                        tavix::preprocessor::dc_arg_paran += '(';
                        ++tavix::preprocessor::paran_count;
                    }
")"                 {
                        tavix::preprocessor::dc_arg_paran += ')';
                        if (--tavix::preprocessor::paran_count == 0) {
                            BEGIN(DC_OPERAND);
                            GATHERED(token::ABS_EXPR, tavix::preprocessor::dc_arg_paran);
                        }
                    }
.                   tavix::preprocessor::dc_arg_paran += yytext[0];
}

<REMARK>.           ;

<*><<EOF>>          {
                        location->step();
                        return token::TOK_EOF;
                    }

%%

int TavixPreFlexLexer::yywrap()
{
    return 1;
}

namespace tavix::preprocessor {

TavixPreScanner::TavixPreScanner(std::istream* in, std::ostream* out)
    : TavixPreFlexLexer(in, out)
{
    keyword = TavixPreKeyWord::getReference();
}

int TavixPreScanner::operationKind(const char* word) const
{
    const int kind = keyword->lookupKeyWord(word);
    // A prototype redefines a known macro name; it is no call of it.
    if (Prototype && kind == token::MACRO_NAME) {
        return token::ORDINARY_SYMBOL;
    }
    return kind;
}

void TavixPreScanner::restart(std::istream* in)
{
    yyrestart(in);
    BEGIN(INITIAL);
}

} // namespace tavix::preprocessor
