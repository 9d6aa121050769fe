// EQU symbols: values with the relocation of their operand, length and type operands,
// chains and cycles.
#include <cstdint>
#include <string>

#include "EvalHarness.h"

namespace tavix::test {
namespace {

class EquTest : public EvalTest {
protected:
    // Value, flag and section of the second operand of the statement on a line.
    int64_t valueOn(unsigned line, int8_t& relocCnt, std::string& section)
    {
        // Operand 1 is what follows the register in "LA 1,...". The statement is passed along
        // because a "*" written directly in its operand takes its location from there.
        return evaluator->evalRelocExprToInt(operandExpr(line, 1), relocCnt, section, onLine(line));
    }
};

TEST_F(EquTest, ValueCarriesTheRelocationOfItsOperand)
{
    parse("S        CSECT\n"
          "A        DS    F\n"
          "X        EQU   A+4,8\n"
          "HERE     EQU   *\n"
          "K        EQU   X-A\n"
          "O        DSECT\n"
          "OHERE    EQU   *+2\n"
          "S        CSECT\n"
          "         LA    1,X\n"
          "         LA    1,HERE\n"
          "         LA    1,K\n"
          "         LA    1,OHERE\n"
          "         LA    1,X+K\n");
    // With A at 100, X is 100+4 = 104 and keeps A's count of 1 in S. K is 104-100 = 4, where the
    // counts cancel to 0, so X+K is 108 and still relocatable once. OHERE is 12+2 = 14 in the
    // dummy section O.
    place("A", 100);
    place("HERE", 60);
    place("OHERE", 12);
    onLine(9)->setLocationCounter(400);
    const struct {
        unsigned line;
        int64_t value;
        int relocCnt;
        const char* section;
    } cases[] = {
        {9, 104, 1, "S"},   // A+4 with A's relocation
        {10, 60, 1, "S"},   // "*" of the EQU statement, not of the reference
        {11, 4, 0, ""},
        {12, 14, 1, "O"},
        {13, 108, 1, "S"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        int8_t relocCnt = 99;
        std::string section;
        EXPECT_EQ(valueOn(c.line, relocCnt, section), c.value);
        EXPECT_EQ(relocCnt, c.relocCnt);
        EXPECT_EQ(section, c.section);
    }
    // The 8 is the second operand of the EQU for X. It is checked after the loop, when references
    // to X have been evaluated.
    EXPECT_EQ(labelled("X")->getElementSize(), 8u);
    EXPECT_EQ(newDiagnostics(), Lines{});
}

TEST_F(EquTest, TypeOperandSetsTheTypeAttribute)
{
    parse("S        CSECT\n"
          "TF       EQU   1,4,C'F'\n"
          "TX       EQU   2,,C'X'\n"
          "TQ       EQU   3,,C'Q'\n"
          "T4       EQU   4,2,C'F',C'P'\n"
          "         LA    1,TF\n"
          "         LA    1,TX\n"
          "         LA    1,TQ\n"
          "         LA    1,T4\n");
    int8_t relocCnt = 0;
    std::string section;
    // The reference is evaluated before the label is checked, since evaluating it is what works
    // through the operands of the EQU.
    EXPECT_EQ(valueOn(6, relocCnt, section), 1);
    EXPECT_EQ(labelled("TF")->getTypeAttribute(), I_TYPE_F);
    EXPECT_EQ(labelled("TF")->getElementSize(), 4u);
    // TX leaves its length operand empty between two commas. That is no error, as the check for no
    // diagnostics below confirms.
    EXPECT_EQ(valueOn(7, relocCnt, section), 2);
    EXPECT_EQ(labelled("TX")->getTypeAttribute(), I_TYPE_X);
    EXPECT_EQ(newDiagnostics(), Lines{});

    // A type letter this system does not know is an error of the EQU's type operand.
    EXPECT_EQ(valueOn(8, relocCnt, section), 3);
    EXPECT_EQ(labelled("TQ")->getTypeAttribute(), I_TYPE_NONE);
    EXPECT_EQ(newDiagnostics(), Lines{"line 4: TAVIXE2002 [E] OPERAND HAVE INVALID EXPRESSION. "});

    // Program and assembler types are refused at the reference; the value stays.
    EXPECT_EQ(valueOn(9, relocCnt, section), 4);
    // The length operand of the same EQU is still taken over, although its type operands make the
    // reference fail.
    EXPECT_EQ(labelled("T4")->getElementSize(), 2u);
    EXPECT_EQ(newDiagnostics(), Lines{"line 9: TAVIXE2002 [E] OPERAND HAVE INVALID EXPRESSION. "});
}

TEST_F(EquTest, ErrorsInsideTheOperandAreReportedWhereTheyStand)
{
    parse("S        CSECT\n"
          "X        EQU   UNDEF+1\n"
          "Y        EQU   5,*\n"
          "         LA    1,X\n"
          "         LA    1,Y\n");
    int8_t relocCnt = 0;
    std::string section;
    EXPECT_EQ(valueOn(4, relocCnt, section), 1);
    EXPECT_EQ(newDiagnostics(), Lines{"line 2: TAVIXE2005 [E] SYMBOL NOT FOUND. UNDEF"});
    // A relocatable length: refused, the length becomes 0.
    labelled("Y")->setElementSize(7);
    // The 7 stored just before shows that this evaluation writes the length: a 0 found afterwards
    // cannot be a leftover. The value 5 is not affected by the refused length.
    EXPECT_EQ(valueOn(5, relocCnt, section), 5);
    EXPECT_EQ(labelled("Y")->getElementSize(), 0u);
    EXPECT_EQ(newDiagnostics(), Lines{"line 3: TAVIXE2002 [E] OPERAND HAVE INVALID EXPRESSION. "});
}

TEST_F(EquTest, CyclesAreReportedNamingTheSymbol)
{
    const struct {
        const char* definitions;
        const char* reference;
        Lines diagnostics;
    } cases[] = {
        {"A        EQU   B\n"
         "B        EQU   A\n",
         "A",
         {"line 3: TAVIXE2002 [E] OPERAND HAVE INVALID EXPRESSION. A"}},
        {"A        EQU   B\n"
         "B        EQU   A\n",
         "B",
         {"line 2: TAVIXE2002 [E] OPERAND HAVE INVALID EXPRESSION. B"}},
        {"X        EQU   X+1\n", "X", {"line 2: TAVIXE2002 [E] OPERAND HAVE INVALID EXPRESSION. X"}},
        {"X        EQU   1,L'X\n", "L'X", {"line 2: TAVIXE2002 [E] OPERAND HAVE INVALID EXPRESSION. X"}},
        {"X        EQU   1,L'X\n", "X", {"line 2: TAVIXE2002 [E] OPERAND HAVE INVALID EXPRESSION. X"}},
        {"P        EQU   Q+1\n"
         "Q        EQU   R*2\n"
         "R        EQU   P-Q\n",
         "P",
         {"line 4: TAVIXE2002 [E] OPERAND HAVE INVALID EXPRESSION. P",
          "line 4: TAVIXE2002 [E] OPERAND HAVE INVALID EXPRESSION. Q"}},
        {"C        DC    CL(N)'A'\n"
         "N        EQU   L'C\n",
         "L'C",
         {"line 3: TAVIXE2002 [E] OPERAND HAVE INVALID EXPRESSION. C"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.definitions) + c.reference);
        parse(std::string("S        CSECT\n") + c.definitions + "         LA    1," + c.reference + "\n");
        // Each source line gives one statement, so the size of the list is also the line of the
        // closing LA. With two definitions it is 4.
        const unsigned line = static_cast<unsigned>(mod().getInstructionList().size());
        int8_t relocCnt = 99;
        std::string section;
        // The value is not compared; what counts is that evaluation ends, leaves an absolute flag
        // and reports the expected lines.
        valueOn(line, relocCnt, section);
        EXPECT_EQ(relocCnt, 0);
        // These lines have to be taken before the next round, because parse asserts at its end
        // that nothing new was reported.
        EXPECT_EQ(newDiagnostics(), c.diagnostics);
    }
}

TEST_F(EquTest, EachReferenceReportsACycleAgain)
{
    parse("S        CSECT\n"
          "A        EQU   A\n"
          "         LA    1,A\n"
          "         LA    1,A\n");
    int8_t relocCnt = 0;
    std::string section;
    EXPECT_EQ(valueOn(3, relocCnt, section), 0);
    EXPECT_EQ(valueOn(4, relocCnt, section), 0);
    EXPECT_EQ(newDiagnostics(), (Lines{"line 2: TAVIXE2002 [E] OPERAND HAVE INVALID EXPRESSION. A",
                                       "line 2: TAVIXE2002 [E] OPERAND HAVE INVALID EXPRESSION. A"}));
}

TEST_F(EquTest, LongChainsEvaluateEachSymbolOnce)
{
    constexpr int length = 10000;
    std::string source = "S        CSECT\n"
                         "A        DS    F\n"
                         "V0       EQU   A\n";
    for (int i = 1; i <= length; ++i) {
        source += "V" + std::to_string(i) + "       EQU   V" + std::to_string(i - 1) + "+1\n";
    }
    source += "         LA    1,V" + std::to_string(length) + "\n";
    parse(source);
    place("A", 64);
    const unsigned line = length + 4;
    // The counter is read before and after, so only the difference made by this one reference is
    // compared.
    const uint64_t before = evaluator->getSymbolEvaluationCount();
    int8_t relocCnt = 0;
    std::string section;
    // A lies at 64 and each of the 10000 links adds 1, which gives 10064. The relocation of A
    // passes unchanged through the whole chain.
    EXPECT_EQ(valueOn(line, relocCnt, section), 64 + length);
    EXPECT_EQ(relocCnt, 1);
    EXPECT_EQ(section, "S");
    // The count covers V0 to V10000, which is 10001 symbols. A is a DS and does not add to it.
    EXPECT_EQ(evaluator->getSymbolEvaluationCount() - before, uint64_t{length + 1});
    EXPECT_EQ(newDiagnostics(), Lines{});
}

TEST_F(EquTest, SharedReferencesAreNotEvaluatedAgain)
{
    // Each level names the one below twice: 2^62 without the level below being repeated.
    constexpr int levels = 62;
    std::string source = "S        CSECT\n"
                         "W0       EQU   1\n";
    for (int i = 1; i <= levels; ++i) {
        const std::string below = "W" + std::to_string(i - 1);
        source += "W" + std::to_string(i) + "      EQU   " + below + "+" + below + "\n";
    }
    source += "         LA    1,W" + std::to_string(levels) + "\n";
    parse(source);
    const uint64_t before = evaluator->getSymbolEvaluationCount();
    int8_t relocCnt = 0;
    std::string section;
    EXPECT_EQ(valueOn(levels + 3, relocCnt, section), int64_t{1} << levels);
    // W0 to W62 are 63 symbols, each evaluated once, although each sum names its lower level
    // twice.
    EXPECT_EQ(evaluator->getSymbolEvaluationCount() - before, uint64_t{levels + 1});
}

TEST_F(EquTest, HugeRelocationCountsNeverLookValid)
{
    // 2^40 times the address of A: the count must not wrap round to 0 or 1.
    constexpr int levels = 40;
    std::string source = "S        CSECT\n"
                         "A        DS    F\n"
                         "R0       EQU   A\n";
    for (int i = 1; i <= levels; ++i) {
        const std::string below = "R" + std::to_string(i - 1);
        source += "R" + std::to_string(i) + "      EQU   " + below + "+" + below + "\n";
    }
    source += "         LA    1,R" + std::to_string(levels) + "\n";
    parse(source);
    const unsigned line = levels + 4;
    int8_t relocCnt = 0;
    std::string section;
    // A is not placed and the value is not looked at. Output is captured because the evaluator
    // prints the counts of an invalid combination.
    const std::string printed = stdoutOf([&] { valueOn(line, relocCnt, section); });
    // 0 marks an absolute value and 1 a simply relocatable one, so either would make this sum look
    // valid.
    EXPECT_NE(relocCnt, 0);
    EXPECT_NE(relocCnt, 1);
    EXPECT_EQ(printed, "S: 2147483647\n");
    EXPECT_EQ(newDiagnostics(),
              Lines{"line " + std::to_string(line) +
                    ": TAVIXE2008 [S] INVALID ARITHMETIC EVALUATION BETWEEN ADDRESS. "});
}

TEST_F(EquTest, LengthAttributesFollowChainsThroughConstants)
{
    parse("S        CSECT\n"
          "X        DC    CL(N)'A'\n"
          "N        EQU   L'Y\n"
          "Y        DS    CL(M)\n"
          "M        EQU   3*4\n"
          "         LA    1,L'X\n");
    int8_t relocCnt = 0;
    std::string section;
    // L'X needs N, N needs L'Y, Y needs M, and M is 3*4 = 12. Each step refers to a later
    // statement, and the 12 comes back through all of them.
    EXPECT_EQ(valueOn(6, relocCnt, section), 12);
    EXPECT_EQ(newDiagnostics(), Lines{});
}

} // namespace
} // namespace tavix::test
