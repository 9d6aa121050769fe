// A LINK statement with a translator returning a fixed record, after two
// statements that use seven labels: the whole generated text, assembled.
#include <gtest/gtest.h>

#include "ExecRun.h"
#include "PreprocessorRun.h"
#include "support/TavixaRun.h"

using namespace exectest;

namespace {

// Checks the complete expansion of one LINK statement, line by line, and then assembles the whole
// output. Two earlier statements move the label counter on, so the LINK block also shows that
// numbering continues through a program. The scripted records fix the function codes, flags and
// arguments, which makes the expected text independent of any real translator. Changing the source
// or the script shifts labels or bytes in the expected lines.
const char* const linkSource = "LINKPGM  DFHEIENT\n"
                               "         EXEC CICS RETURN\n"
                               "         EXEC CICS ASKTIME ABSTIME(T)\n"
                               "LINKIT   EXEC CICS LINK PROGRAM('PROGB') COMMAREA(WORKA) LENGTH(100)\n"
                               "T        DS    PL8\n"
                               "WORKA    DS    CL100\n"
                               "         END   LINKPGM\n";

// RETURN uses labels #0 to #2. ASKTIME has one argument given by address and uses #3 to #6, so
// LINK starts at #7. The LINK record has flags 3 but argnum 3: three arguments get entries, while
// the flags appear in the descriptor as given.
const std::vector<std::string> linkScript = {
    scriptLine("EXEC CICS RETURN;", "0 0x0E08 0 0 0 0"),
    scriptLine("EXEC CICS ASKTIME ABSTIME(T);", "0 0x4A02 0 1 0 1", {"9:0:T"}),
    scriptLine("EXEC CICS LINK PROGRAM('PROGB') COMMAREA(WORKA) LENGTH(100);", "0 0x0E02 0 3 0 3",
               {"4:0:'PROGB'", "11:0:WORKA", "1:1:100"}),
};

} // namespace

TEST(ExecCicsGolden, LinkBecomesParameterListAndCall)
{
    tavix::test::TempDir dir;
    const CicsRun result = runCics(dir, linkSource, scripted(linkScript));
    ASSERT_EQ(result.run.status, 0) << result.run.out << result.run.err;
    // The address of WORKA is stored into its word at run time, while the name and the length are
    // constants reached through their entries. X'80' marks the header entry #13 as the last of the
    // list. BAL leaves the list's address in register 1 and branches over the data to #7. The slot
    // and kind bytes come in pairs after the descriptor, and DS 0H aligns the code that follows
    // them.
    const std::vector<std::string> expected = {
        "*LINKIT EXEC CICS LINK PROGRAM('PROGB') COMMAREA(WORKA) LENGTH(100)",
        asmiLine("LINKIT", "EQU", "*"),
        asmiLine("", "LA", "1,WORKA"),
        asmiLine("", "ST", "1,TVXCICS#10"),
        asmiLine("", "OI", "TVXCICS#13,X'80'"),
        asmiLine("", "BAL", "1,TVXCICS#7"),
        asmiLine("TVXCICS#8", "DC", "A(TVXCICS#9)"),
        asmiLine("TVXCICS#10", "DC", "A(0)"),
        asmiLine("TVXCICS#11", "DC", "A(TVXCICS#12)"),
        asmiLine("TVXCICS#13", "DC", "A(TVXCICS#14)"),
        asmiLine("TVXCICS#9", "DC", "CL8'PROGB'"),
        asmiLine("TVXCICS#12", "DC", "AL2(100)"),
        asmiLine("TVXCICS#14", "DC", "XL20'0E02000000000000000000030000000000000000'"),
        asmiLine("", "DC", "AL1(0)"),
        asmiLine("", "DC", "XL1'04'"),
        asmiLine("", "DC", "AL1(1)"),
        asmiLine("", "DC", "XL1'0B'"),
        asmiLine("", "DC", "AL1(2)"),
        asmiLine("", "DC", "XL1'01'"),
        asmiLine("", "DS", "0H"),
        asmiLine("TVXCICS#7", "L", "15,=V(TAVIX_EXEC_CICS)"),
        asmiLine("", "BALR", "14,15"),
    };
    // The comment line carries the name LINKIT and so finds the start of the block.
    const std::size_t begin = result.asmi.find(expected.front());
    ASSERT_NE(begin, std::string::npos) << result.asmi;
    std::string block;
    for (const std::string& line : expected) {
        block += line + "\n";
    }
    // Comparing one piece of text of the same length, unlike hasLinesInOrder, also fails on an
    // extra line between the expected ones.
    EXPECT_EQ(result.asmi.substr(begin, block.size()), block) << result.asmi;

    // The first statement: no arguments, the header entry alone carries the end mark.
    EXPECT_TRUE(hasLinesInOrder(result.asmi, {"* EXEC CICS RETURN", asmiLine("", "OI", "TVXCICS#1,X'80'"),
                                              asmiLine("", "BAL", "1,TVXCICS#0"),
                                              asmiLine("TVXCICS#1", "DC", "A(TVXCICS#2)"),
                                              asmiLine("TVXCICS#2", "DC", "XL20'0E08000000000000000000000000000000000000'"),
                                              asmiLine("", "DS", "0H")}))
        << result.asmi;

    const tavix::test::Assembly assembly = tavix::test::assemble(dir, "P", result.asmi);
    EXPECT_EQ(assembly.run.status, 0) << assembly.run.out << assembly.run.err;
    EXPECT_TRUE(assembly.objectWritten);
}
