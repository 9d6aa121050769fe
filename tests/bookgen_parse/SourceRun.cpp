/*
 * Feeds a text to the scanner or the parser through the global yyin and turns what comes back into
 * values a test can compare. scan drains yylex into a list of tokens, while parse calls yyparse
 * and has renderModule write out the section list in topModule. Both work on shared globals (yyin,
 * yylval, topModule), so runs must follow one another. The records of a parse stay in topModule
 * until the next parse or a call of releaseModule.
 */
#include "SourceRun.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "BookgenParser.hh"
#include "tools/bookgen/AsmModule.h"
#include "tools/bookgen/BookgenScanner.h"

namespace bookgen_test {

namespace {

// yyin reads text from memory for as long as it lives.
class MemoryInput {
public:
    explicit MemoryInput(const std::string& text) : text_(text)
    {
        // fmemopen reads the bytes of text_ in place, so the member copy must outlive the stream.
        // A zero-length buffer is not accepted by every C library, so an empty text reads
        // /dev/null, which is at its end at once.
        file_ = text_.empty() ? std::fopen("/dev/null", "r") : fmemopen(text_.data(), text_.size(), "r");
        yyin = file_;
    }
    ~MemoryInput()
    {
        std::fclose(file_);
        yyin = nullptr;
    }

private:
    std::string text_;
    FILE* file_;
};

// Declared ahead because orDash and render call each other.
std::string render(const asmExpression* expression);

std::string orDash(const asmExpression* expression)
{
    return expression ? render(expression) : "-";
}

std::string render(const asmExpression* expression)
{
    switch (expression->exprType) {
    case EXPR_SIMPLE: {
        const auto* simple = static_cast<const asmSimpleExpression*>(expression);
        return simple->simpleType == SIMPLE_LOCATION_COUNTER ? "*" : simple->simpleString;
    }
    case EXPR_ARITHMETIC: {
        // arithType is the index into this string, so its values must stay 0 to 5 in this order.
        static const char* const signs = "+-*/+-";
        const auto* arith = static_cast<const asmArithmeticExpression*>(expression);
        // Without a right operand the sign goes in front: type 1 over A gives "(-A)", and with B
        // on the right "(A-B)".
        if (!arith->arithRight) {
            return std::string("(") + signs[arith->arithType] + render(arith->arithLeft) + ")";
        }
        return "(" + render(arith->arithLeft) + signs[arith->arithType] + render(arith->arithRight) + ")";
    }
    case EXPR_DATA: {
        const auto* data = static_cast<const asmDataExpression*>(expression);
        const char* modifier = data->lengthModifierType == I_LENGTH_BIT_MODIFIER    ? "B"
                               : data->lengthModifierType == I_LENGTH_BYTE_MODIFIER ? "Y"
                                                                                    : "N";
        // A duplication factor of 3 and type F with dataEType 0, all else absent, gives "[3 F#0 -
        // - - - - N]".
        return "[" + orDash(data->duplicationFactor) + " " + orDash(data->dataType) + "#" +
               std::to_string(data->dataEType) + " " + orDash(data->programType) + " " +
               orDash(data->lengthModifier) + " " + orDash(data->scaleModifier) + " " +
               orDash(data->exponentModifier) + " " + orDash(data->nominalValue) + " " + modifier + "]";
    }
    case EXPR_TYPE_REF: {
        const auto* ref = static_cast<const asmTypeRefExpression*>(expression);
        const char letter = ref->attrRefType == I_ATTR_LENGTH ? 'L' : ref->attrRefType == I_ATTR_INTEGER ? 'I' : 'S';
        return std::string(1, letter) + "'" + (ref->simbolExpr ? ref->simbolExpr->simpleString : "?");
    }
    }
    return "?";
}

std::string renderStatement(const asmInstruction* statement)
{
    std::string text = statement->instType == I_INSTR_DS ? "DS " : "ORG ";
    text += statement->instSymbol ? statement->instSymbol->simpleString : "-";
    for (const asmOperand* operand = statement->instOperandVec; operand; operand = operand->next) {
        text += " " + render(operand->opExprList);
    }
    return text;
}

} // namespace

ScanRun scan(const std::string& text)
{
    bookgen_reset_scanner();
    MemoryInput input(text);
    ScanRun run;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Single-character tokens leave the previous value in place.
    yylval.tok = nullptr;
    for (int kind = yylex(); kind != 0; kind = yylex()) {
        // Kinds below 256 are the character codes themselves, so a comma is recorded as kind 44
        // with empty text at 0,0. Only the kinds from 256 up own a yylval.tok, which is copied
        // first and then freed here.
        const bool ownValue = kind >= 256;
        run.tokens.push_back({kind, ownValue ? yylval.tok->data : std::string()});
        run.positions.emplace_back(ownValue ? yylval.tok->line : 0, ownValue ? yylval.tok->col : 0);
        if (ownValue) {
            asmTokenFree(yylval.tok);
        }
    }
    std::fflush(stdout);
    run.copied = testing::internal::GetCapturedStdout();
    run.errors = testing::internal::GetCapturedStderr();
    return run;
}

ParseRun parse(const std::string& text, bool fresh)
{
    if (fresh) {
        bookgen_reset_scanner();
    }
    bookgen_init_parser();
    // Drops the records of an earlier parse, so that renderModule shows this run's alone.
    releaseModule();
    MemoryInput input(text);
    ParseRun run;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    run.result = yyparse();
    std::fflush(stdout);
    testing::internal::GetCapturedStdout();
    run.errors = testing::internal::GetCapturedStderr();
    run.records = renderModule();
    bookgen_init_parser();
    return run;
}

std::string renderModule()
{
    std::string text;
    for (const asmDSection* section = topModule.dsecList; section; section = section->next) {
        // Every section adds at least its braces, so text is empty only before the first one.
        if (!text.empty()) {
            text += " ";
        }
        text += section->sectionName ? section->sectionName->simpleString : "-";
        text += "{";
        for (const asmInstruction* statement = section->instList; statement; statement = statement->next) {
            text += renderStatement(statement);
            if (statement->next) {
                text += "; ";
            }
        }
        text += "}";
    }
    return text;
}

void releaseModule()
{
    while (topModule.dsecList) {
        // The link is read before its section is freed. The head ends up null, so a second call
        // does nothing.
        asmDSection* next = topModule.dsecList->next;
        asmDSectionFree(topModule.dsecList);
        topModule.dsecList = next;
    }
}

} // namespace bookgen_test
