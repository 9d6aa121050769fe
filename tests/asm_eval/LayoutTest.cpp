// Expressions of a program laid out by the code generator's layout.
#include <cstdint>
#include <string>

#include "EvalHarness.h"
#include "assembler/Analyzer/Analyzer.h"
#include "assembler/Codegen/ASMGenerator.h"

using namespace tavix::assembler;

namespace tavix::test {
namespace {

class LayoutTest : public EvalTest {};

TEST_F(LayoutTest, ForwardReferencesThroughDummySectionLengths)
{
    parse("PGM      CSECT\n"              // 1
          "         USING PGM,12\n"       // 2
          "         LR    12,15\n"        // 3  at 0
          "         LA    3,WORK\n"       // 4  at 2
          "         BR    14\n"           // 5  at 6
          "WORK     DS    XL(WKLEN)\n"    // 6  at 8, 12 bytes
          "MSG      DC    C'HELLO'\n"     // 7  at 20
          "         LA    4,L'WORK+L'MSG\n" // 8  at 26
          "         LA    5,MSG-WORK\n"   // 9
          "         LA    6,COUNT\n"      // 10
          "         LA    7,L'PGM\n"      // 11
          "WK       DSECT\n"              // 12
          "NAME     DS    CL8\n"          // 13
          "COUNT    DS    F\n"            // 14
          "WKLEN    EQU   *-WK\n"         // 15
          "         END\n");
    ASSERT_EQ(Analyzer(mod()).analyze(), 0);
    ASMGenerator generator(mod());
    // Assigns the locations, which is why nothing is placed by hand in this test. The analysis has
    // to succeed first.
    generator.buildLocationCounter();
    ASSERT_EQ(newDiagnostics(), Lines{});

    const struct {
        unsigned line;
        int64_t value;
        int relocCnt;
        const char* section;
    } cases[] = {
        {4, 8, 1, "PGM"},
        {8, 17, 0, ""},
        {9, 12, 0, ""},
        {10, 8, 1, "WK"},
        {11, 42, 0, ""}, // the last four instructions take 26 to 41
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        int8_t relocCnt = 99;
        std::string section;
        EXPECT_EQ(evaluator->evalRelocExprToInt(operandExpr(c.line, 1), relocCnt, section, onLine(c.line)),
                  c.value);
        EXPECT_EQ(relocCnt, c.relocCnt);
        EXPECT_EQ(section, c.section);
    }
    EXPECT_EQ(newDiagnostics(), Lines{});
}

} // namespace
} // namespace tavix::test
