// Record lists and release: appending, ends, and release of records that share tokens.
#include "AsmRecords.h"
#include "RecordBuilder.h"

#include <gtest/gtest.h>

namespace {

// Makes records directly with the cr functions, checks the links and values the other record
// functions give, and releases them again. Ownership runs downwards from DSECT to statements and
// from an expression to its operands, so the tests release just the outermost record. Tokens may
// be shared between records, which is what the release test exercises.
TEST(RecordList, AppendToEmptyReturnsTheItemOtherwiseTheHead)
{
    auto* first = crInstruction(nullptr, nullptr, I_INSTR_DS, nullptr);
    auto* second = crInstruction(nullptr, nullptr, I_INSTR_ORG, nullptr);
    auto* third = crInstruction(nullptr, nullptr, I_INSTR_DS, nullptr);
    asmInstruction* list = adInstruction(nullptr, first);
    EXPECT_EQ(list, first);
    EXPECT_EQ(adInstruction(list, second), first);
    EXPECT_EQ(adInstruction(list, third), first);
    EXPECT_EQ(getInstructionEnd(first), third);
    EXPECT_EQ(getInstructionBegin(third), first);
    EXPECT_EQ(second->prev, first);
    EXPECT_EQ(second->next, third);
    EXPECT_EQ(getInstructionBegin(nullptr), nullptr);
    EXPECT_EQ(getOperandEnd(nullptr), nullptr);

    // Releasing the DSECT releases its statements.
    asmDSection* sections = adDSection(nullptr, crDSection(nullptr, nullptr, list));
    // This DSECT has no statements, so the release below also meets a null statement list.
    sections = adDSection(sections, crDSection(nullptr, nullptr, nullptr));
    EXPECT_EQ(getDSectionEnd(sections)->prev, sections);
    asmDSectionListFree(sections);
}

TEST(RecordList, StatementStartValues)
{
    asmInstruction* statement = crInstruction(nullptr, nullptr, I_INSTR_DS, nullptr);
    EXPECT_EQ(statement->orgLevel, 1);
    EXPECT_EQ(statement->org, 0);
    EXPECT_EQ(statement->orgTarget, nullptr);
    // Any non-zero argument would do: 7 reads back as 1, a flag and not the number passed.
    setAnalyzed(statement, 7);
    EXPECT_EQ(isAnalyzed(statement), 1);
    asmInstructionFree(statement);
}

// "3CL4" shares the token of its duplication factor with the data expression, while "CL(N)" has no
// factor and shares the token of its type.
TEST(RecordRelease, SharedTokensAndEveryExpressionKindAreReleasedOnce)
{
    // Run under the address sanitizer: a double release or a leak fails the test.
    for (const char* operand : {"3CL4", "CL(N)", "(4)H", "XL4'00'", "LD"})
        asmExpressionFree(bookgen_test::buildDataExpression(operand));
    auto* token = crToken(1, 1, "+", 1);
    auto* left = crSimpleExpression(crToken(1, 2, "A", 1), SIMPLE_ORDINARY_SYMBOL, "A");
    auto* minus = crArithmeticExpression(token, ARITH_UNARY_MINUS, left, nullptr);
    // The tree covers the null cases: the unary minus has no right operand and the location
    // counter has neither token nor text. Releasing sum must reach them all.
    auto* sum = crArithmeticExpression(crToken(1, 3, "+", 1), ARITH_ADD, minus,
                                       crSimpleExpression(nullptr, SIMPLE_LOCATION_COUNTER, nullptr));
    asmExpressionFree(sum);
    auto* reference = crTypeRefExpression(crToken(1, 1, "L'", 2), I_ATTR_LENGTH, nullptr);
    EXPECT_EQ(getSimbolString(reference), "");
    auto* name = crSimpleExpression(crToken(1, 3, "X", 1), SIMPLE_ORDINARY_SYMBOL, "X");
    // Hands name over to the reference, so it must not be released separately.
    setSimbol(reference, name);
    EXPECT_EQ(getSimbolString(reference), "X");
    asmExpressionFree(reference);
    asmExpressionFree(nullptr);
}

} // namespace
