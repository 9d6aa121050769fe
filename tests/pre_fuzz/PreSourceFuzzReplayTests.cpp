// The whole-source fuzz seeds replayed, and the reset of the preprocessor's
// process-wide state between inputs.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "PreSourceFuzz.h"
#include "error/TavixErrorHandler.h"
#include "preprocessor/AST/GlobalSymbolTable.h"
#include "preprocessor/Interpreter/IPPCB.h"
#include "preprocessor/LineHandler/OpcodeTable.h"
#include "preprocessor/Parser/TavixPreKeyWord.h"
#include "preprocessor/Resource/CopybookMacroInformationPool.h"
#include "preprocessor/Resource/ErrorInformationPool.h"
#include "preprocessor/Resource/ExecInformationPool.h"
#include "support/CorpusFiles.h"
#include "support/TempDir.h"

using namespace tavix::preprocessor;

namespace {

namespace fs = std::filesystem;
using tavix::fuzz::PreOutcome;

// Feeds saved inputs through preprocessSourceTwice, where a broken guarantee or two differing runs
// abort the whole test program instead of failing one test. The first test records an outcome for
// each seed and compares it with a replay in another order. The second fills the process-wide
// tables, pools and control block, then checks that resetPreprocessor brings them back. Both build
// on the fact that a run resets this state before it starts but not after it ends.
const fs::path kCorpus = fs::path(TAVIX_SOURCE_DIR) / "tests/pre_fuzz/corpus";

PreOutcome replay(const fs::path& file)
{
    std::cerr << "preprocessing " << file.string() << std::endl; // names the input of a crash
    const std::string text = tavix::test::readFile(file);
    // The size is passed explicitly, so NUL bytes inside a seed reach the preprocessor too.
    return tavix::fuzz::preprocessSourceTwice(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

bool named(const fs::path& file, const char* prefix)
{
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    return file.filename().string().rfind(prefix, 0) == 0;
}

// Seeds named ok_* preprocess, fail_* are refused (error records, no
// output); every seed gives the same outcome whatever ran before it.
TEST(PreSourceFuzzReplay, SeedsKeepTheirOutcomeInAnyOrder)
{
    const std::vector<fs::path> files = tavix::test::corpusFiles(kCorpus);
    // Keeps a missing or nearly empty corpus from passing without testing anything.
    ASSERT_GE(files.size(), 5u);
    std::map<fs::path, PreOutcome> first;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        const PreOutcome outcome = replay(file);
        // Seeds with neither prefix, such as macro_opsyn.asm, have no expected result; they only
        // have to repeat their own outcome.
        if (named(file, "ok_") || named(file, "fail_")) {
            const bool refused = named(file, "fail_");
            EXPECT_EQ(outcome.rc, refused ? -1 : 0);
            EXPECT_EQ(outcome.errors.empty(), !refused);
            EXPECT_EQ(outcome.output.empty(), refused);
        }
        first[file] = outcome;
    }
    // Reverse order, then every second seed first: whatever ran before must not matter.
    std::vector<fs::path> order(files.rbegin(), files.rend());
    std::stable_partition(order.begin(), order.end(),
                          [&](const fs::path& file) { return (&file - order.data()) % 2 == 0; });
    for (const fs::path& file : order) {
        SCOPED_TRACE(file.string());
        // Equality covers the result code, output, error records and the three handler flags. The
        // lookup finds an entry for each file, since order holds the same paths as the first loop.
        EXPECT_EQ(replay(file), first[file]);
    }
}

TEST(PreSourceFuzzReplay, ResetForgetsEverythingARunLeft)
{
    // Earlier tests in this process may have left words behind, so the baseline is taken after a
    // reset. It is a copy, because the run below changes the live map.
    tavix::fuzz::resetPreprocessor();
    const std::map<std::string, int> words = TavixPreKeyWord::getReference()->KeyWordMap;
    // What remains afterwards is the state of the second of the two runs.
    replay(kCorpus / "macro_opsyn.asm");
    IPPCB* pcb = IPPCB::getPCB();
    OpcodeTable* table = OpcodeTable::getReference();
    // What the run leaves (macro name, global, read-time synonym), and more put in by hand.
    ASSERT_NE(TavixPreKeyWord::getReference()->KeyWordMap, words);
    // These assertions prove that the state is really dirty; without them the checks after the
    // reset could pass on tables that were never filled.
    ASSERT_NE(GlobalSymbolTable::getGlobalDataListSize(), 0u);
    ASSERT_EQ(table->lookupOpSyn("XOP"), "AIF");
    ASSERT_EQ(table->lookupOpCode("XOP"), OPCODE_TYPE_AIF);
    // Once its keyword is removed, LA counts as a macro; the reset has to make it an instruction
    // again.
    table->removeKeyword("LA");
    ASSERT_TRUE(table->isMacro("LA"));
    pcb->setError();
    pcb->setSYSECT("MAIN");
    pcb->testAndAddOrdinarySymbol("FIELD");
    pcb->addOpSyn("XOP", "AIF");
    pcb->addSYSMAC("MYMAC");
    pcb->incSYSNDX();
    ErrorInformationPool::GetInstance()->AddErrorInformation(
        ErrorInformation("bad", -1, "x.asm", 1, 1, 1, 1));
    ExecInformationPool::GetInstance()->setUsing(true);
    ExecInformationPool::GetInstance()->AddExecInformation(
        ExecInformation(ExecInformation::CICS, "SEND", 0, "", 1, 0, 1, 0));
    CopybookMacroInformationPool::GetInstance()->AddMissingCopybookMacroInformation(
        CopybookMacroInformation(CopybookMacroInformation::MACRO, "M", "", "", 0, "", 1, 0, 1, 0));
    tavix::TavixErrorHandler::getErrorHandler()->pushError(tavix::PARSER_INPUT_FILE_NOT_FOUND, std::string("x:1"), "x");

    // The pcb and table pointers are used again below, so the reset must clear these objects in
    // place and not replace them.
    tavix::fuzz::resetPreprocessor();

    EXPECT_EQ(TavixPreKeyWord::getReference()->KeyWordMap, words);
    EXPECT_EQ(GlobalSymbolTable::getGlobalDataListSize(), 0u);
    // A name without a synonym is returned unchanged, so getting XOP back means the entry is gone.
    EXPECT_EQ(table->lookupOpSyn("XOP"), "XOP");
    EXPECT_EQ(table->lookupOpCode("XOP"), OPCODE_TYPE_MODEL);
    // The built-in operations must survive: a reset that merely emptied the table would fail here.
    EXPECT_EQ(table->lookupOpCode("AIF"), OPCODE_TYPE_AIF);
    EXPECT_FALSE(table->isMacro("LA"));
    EXPECT_FALSE(pcb->isError());
    EXPECT_TRUE(pcb->getSYSECT().empty());
    EXPECT_EQ(pcb->countOrdinarySymbol("FIELD"), 0);
    EXPECT_EQ(pcb->lookupOpSyn("XOP"), "XOP");
    EXPECT_EQ(pcb->getSYSMACSize(), 0u);
    EXPECT_EQ(pcb->getSYSNDX(), "0000");
    // The open code block of the last run must no longer be reachable from the control block.
    EXPECT_EQ(pcb->getOpenCode(), nullptr);
    EXPECT_TRUE(ErrorInformationPool::GetInstance()->GetErrorInformationList().empty());
    EXPECT_TRUE(ExecInformationPool::GetInstance()->GetExecInformationList().empty());
    EXPECT_FALSE(ExecInformationPool::GetInstance()->isUsing());
    EXPECT_TRUE(CopybookMacroInformationPool::GetInstance()->GetMissingCopybookMacroList().empty());
    EXPECT_FALSE(tavix::TavixErrorHandler::getErrorHandler()->hasOccuredError());
}

} // namespace
