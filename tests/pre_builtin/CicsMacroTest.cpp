// CICS program macros run through tavixpp with --enable-cics: operands that
// cannot be bound fail the run with a message naming the call; global SET
// symbols the source sets suppress or re-enable an expansion; the storage and
// exit calls go before the first END only.
#include <gtest/gtest.h>

#include <string>

#include "PreprocessorRun.h"
#include "support/TempDir.h"

using tavix::test::TempDir;

namespace {

struct CicsCase {
    const char* title;
    const char* source;
    int status;
    const char* inError;      // expected in standard error ("" for none)
    const char* inOutput;     // expected in the .asmi text ("" for none)
    const char* notInOutput;  // not expected in the .asmi text ("" for none)
    const char* inStdout;     // expected on standard output ("" for none)
};

// DFHEIRET with 51 positional operands, 17 to a card, continued in column 16.
std::string fiftyOnePositional()
{
    std::string source;
    std::string card = "         DFHEIRET ";
    for (int i = 1; i <= 51; ++i) {
        card += std::to_string(i) + (i < 51 ? "," : "");
        if (i % 17 == 0 && i < 51) {
            card.resize(71, ' ');
            source += card + "X\n";
            card = std::string(15, ' ');
        }
    }
    return source + card + "\n";
}

const std::string TooMany = fiftyOnePositional();

const CicsCase Cases[] = {
    {"CodeRegisterSublistMember", "P        DFHEIENT CODEREG=((3,4),5)\n         END   P\n", 255,
     ":1: DFHEIENT: CODEREG member 1 is a sublist; a register is needed", "", "", ""},
    {"DataRegisterSublist", "P        DFHEIENT DATAREG=(12,13)\n         END   P\n", 255,
     ":1: DFHEIENT: DATAREG is a sublist; a register is needed", "", "", ""},
    {"EibRegisterSublist", "* SECOND LINE\n         DFHEIENT EIBREG=(10,11)\n         END   P\n", 255,
     ":2: DFHEIENT: EIBREG is a sublist; a register is needed", "", "", ""},
    {"PositionalBeyondTheFiftiethIgnored", TooMany.c_str(), 0,
     ":1: warning: DFHEIRET: positional operand 51 ignored, DFHEIRET takes 50", "", "", ""},
    {"EntryFlagSetBySource",
     "         GBLB  &DFHEENT\n&DFHEENT SETB  1\nP        DFHEIENT\n         DFHEIEND\n         END\n", 0, "",
     "DFHEIEND    DS        0X", "CSECT", ""},
    {"EmptyEibRegister",
     "P        DFHEIENT EIBREG=\n         DFHEIEND\n         END\n", 0, "",
     "            USING     DFHEIBLK,DFHEIBR\n", "DFHEIBLK    DSECT", ""},
    {"StorageNoteThenStorage",
     "         GBLB  &DFHEILE\n&DFHEILE SETB  1\n         DFHEISTG\n&DFHEILE SETB  0\n         DFHEISTG DSECT=NO\n"
     "         DFHEIEND\n         END\n",
     0, "", "DFHEISA     DS        18F\n", "USING     *,DFHEIPLR", "[MNOTE : &DFHEILE CANNOT BE TRUE]\n"},
    {"InsertedOnlyBeforeTheFirstEnd", "P        CSECT\n         END   P\n         END   P\n", 0, "",
     "DFHEIEND    DS        0X\n            END       P\n            END       P\n", "", ""},
};

class CicsMacro : public ::testing::TestWithParam<CicsCase> {};

TEST_P(CicsMacro, RunsThroughTavixpp)
{
    const CicsCase& c = GetParam();
    TempDir dir;
    const std::string input = dir.write("P.asm", c.source).string();
    const auto result = pretest::runTavixpp({"--enable-cics", "-i", input}, {dir.path(), {}, "", 60});
    ASSERT_EQ(result.signal, 0) << result.err;
    EXPECT_EQ(result.status, c.status) << result.err;
    if (*c.inError != '\0') {
        EXPECT_NE(result.err.find(input + std::string(c.inError)), std::string::npos) << result.err;
    }
    if (*c.inStdout != '\0') {
        EXPECT_NE(result.out.find(c.inStdout), std::string::npos) << result.out;
    }
    if (c.status != 0) {
        EXPECT_FALSE(dir.exists("P.asmi"));
        return;
    }
    const std::string text = tavix::test::readFile(dir.path() / "P.asmi");
    if (*c.inOutput != '\0') {
        EXPECT_NE(text.find(c.inOutput), std::string::npos) << text;
    }
    if (*c.notInOutput != '\0') {
        EXPECT_EQ(text.find(c.notInOutput), std::string::npos) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Tavixpp, CicsMacro, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.title); });

} // namespace
