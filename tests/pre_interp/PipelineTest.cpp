// Sources read, parsed, built into blocks and interpreted as the
// preprocessor does: fixture sources in, intermediate-source text out.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "support/ProgramRunner.h"
#include "support/TempDir.h"
#include "TreeBuilders.h"
#include "preprocessor/BlockHandler/BlockHandler.h"
#include "preprocessor/Parser/TavixPreFactory.h"

using namespace tavix::preprocessor;
using namespace pretest;
using tavix::test::readFile;

namespace {

const std::filesystem::path fixtureDir = std::filesystem::path(TAVIX_SOURCE_DIR) / "tests/pre_interp/fixtures";

// What one run leaves behind. `parse` is 0 on success; otherwise `text` stays empty, since nothing
// was built or interpreted. `newErrors` counts only the errors added by this run.
struct Outcome {
    int parse = 0;
    std::string text;
    std::string err;
    size_t newErrors = 0;
};

// Takes source text through parser, block builder and interpreter, with one stderr capture around
// all three, so a message from any stage ends up in `err`.
Outcome preprocessText(const std::string& name, const std::string& source) {
    Outcome run;
    const size_t errors = errorCount();
    testing::internal::CaptureStderr();
    std::istringstream in(source);
    // The factory is given the stream's address, so the stream is declared first and outlives it.
    TavixPreFactory factory(name, &in);
    run.parse = factory.parseStatement();
    // The instruction list is used only after a successful parse.
    if (run.parse == 0) {
        KeptHandler handler;
        handler.buildBlock(factory.getInstructionList());
        run.text = runOpenCode(handler.getOpenCode());
    }
    run.err = testing::internal::GetCapturedStderr();
    run.newErrors = errorCount() - errors;
    return run;
}

TEST(InterpPipeline, PlainSourceGoesThroughUnchangedInMeaning) {
    Outcome run = preprocessText("plain.asm", readFile(fixtureDir / "plain.asm"));
    ASSERT_EQ(run.parse, 0) << run.err;
    EXPECT_EQ(run.newErrors, 0u) << run.err;
    EXPECT_EQ(run.text, readFile(fixtureDir / "plain.asmi"));
    // The two names differ at the end because a LOCTR switches the location counter to LC2 while
    // the control section remains PROG.
    EXPECT_EQ(IPPCB::getPCB()->getSYSLOC(), "LC2");
    EXPECT_EQ(IPPCB::getPCB()->getSYSECT(), "PROG");
}

TEST(InterpPipeline, DcAndDsNamesAreRecorded) {
    const size_t errors = errorCount();
    std::istringstream in(readFile(fixtureDir / "plain.asm"));
    TavixPreFactory factory("plain.asm", &in);
    ASSERT_EQ(factory.parseStatement(), 0);
    KeptHandler handler;
    handler.buildBlock(factory.getInstructionList());
    Macro* open = handler.getOpenCode();
    std::vector<std::string> names;
    // Asking a list without entries for its iterators can count an error, which would upset the
    // error check at the end, so the size is tested first.
    if (open->getOrdSymbolListSize() != 0)
        for (auto it = open->getOrdSymbolListBegin(); it != open->getOrdSymbolListEnd(); ++it)
            names.push_back((*it)->getName());
    // Unnamed DC/DS statements define no symbol.
    EXPECT_EQ(names, (std::vector<std::string>{"FIELD", "VERYLONGNAME1", "NUMBERS", "AMP", "AREA"}));
    // Stops the test before the first entry is dereferenced if nothing was recorded.
    ASSERT_FALSE(names.empty());
    DCDSInstruction* field = *open->getOrdSymbolListBegin();
    EXPECT_EQ(field->getType(), DCDS_TYPE_DC);
    EXPECT_EQ(field->getOperandType(), DC_TYPE_C);
    EXPECT_EQ(field->getLength(), 3);
    EXPECT_EQ(errorCount(), errors);
}

// A source that parses but fails later, with a piece of the message it must produce.
struct FailingSource {
    const char* source;
    const char* message;
};

const FailingSource failingSources[] = {
    {"         LR    1,2\n         TIMEUSED STORADR=(1,2),CPU=TOD,LINKAGE=SYSTEM\n         END\n",
     "bad.asm:2: TIMEUSED: "},
    {"         ACTR  0\n         AGO   .X\n.X       ANOP\n", "bad.asm:2: ACTR count exhausted in open code"},
    {"         LR    1,2\n         MACRO\n         LOST\n         LR    1,2\n         END\n",
     "bad.asm:2: MACRO definition "},
};

TEST(InterpPipeline, FailingStatementsNameFileAndLine) {
    for (const FailingSource& c : failingSources) {
        SCOPED_TRACE(c.source);
        Outcome run = preprocessText("bad.asm", c.source);
        // Parsing has to succeed, which places the failure in block building or interpretation.
        ASSERT_EQ(run.parse, 0) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_GE(run.newErrors, 1u);
    }
}

// Runs the built program and not the classes: the output goes next to the input as plain.asmi and
// must match the same fixture as the in-process test.
TEST(InterpProgram, TavixppWritesThePlainFixture) {
    tavix::test::TempDir dir;
    auto input = dir.write("plain.asm", readFile(fixtureDir / "plain.asm"));
    auto result = tavix::test::runProgram(tavix::test::builtProgram("tavixpp"), {"-i", input.string()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("[TAVIXPP: SUCC(0)] " + input.string()), std::string::npos) << result.err;
    EXPECT_EQ(dir.read("plain.asmi"), readFile(fixtureDir / "plain.asmi"));

    // The assembler takes the intermediate source as it is.
    auto assembled = tavix::test::runProgram(tavix::test::builtProgram("tavixa"),
                                             {"-i", (dir.path() / "plain.asmi").string(), "-o",
                                              (dir.path() / "plain.asmo").string()});
    EXPECT_EQ(assembled.status, 0) << assembled.out << assembled.err;
    EXPECT_TRUE(dir.exists("plain.asmo"));
}

TEST(InterpProgram, TavixppFailsOnAMacroCallThatCannotBeBound) {
    tavix::test::TempDir dir;
    auto input = dir.write("call.asm",
                           "         LR    1,2\n         TIMEUSED STORADR=(1,2),CPU=TOD,LINKAGE=SYSTEM\n         END\n");
    auto result = tavix::test::runProgram(tavix::test::builtProgram("tavixpp"), {"-i", input.string()});
    // The program fails with -1, and an exit status keeps only the low eight bits, so the caller
    // sees 255.
    EXPECT_EQ(result.status, 255);
    EXPECT_NE(result.err.find(input.string() + ":2: TIMEUSED: "), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("[TAVIXPP: FAIL(-1)] " + input.string()), std::string::npos) << result.err;
    // Interpretation goes on past a failed call, but a failed run must leave no output file that a
    // later step could pick up.
    EXPECT_FALSE(dir.exists("call.asmi"));
}

} // namespace
