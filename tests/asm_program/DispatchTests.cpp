// Statement dispatch seen from outside: record order, label, debug and path records,
// unsupported statements, instruction inventories and the error reports of the phases.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "AssemblerRun.h"

namespace tavix::test {
namespace {

namespace fs = std::filesystem;

std::string dispatchSource() {
    return readFile(fixture("asm_program/dispatch.asmi"));
}

// The fixture without its two statements of an unknown operation word.
std::string supportedSource() {
    std::string source;
    std::istringstream lines(dispatchSource());
    for (std::string text; std::getline(lines, text);) {
        if (text.find("FOO") == std::string::npos) {
            source += text + "\n";
        }
    }
    return source;
}

TEST(TavixaDispatch, RecordsComeInTheFileOrderWithDefaultModes) {
    TempDir dir;
    const Assembly a = assemble(dir, "ORDER", supportedSource(), {"-g"});
    ASSERT_EQ(a.run.status, 0) << a.run.err;
    ASSERT_TRUE(a.objectWritten);
    EXPECT_TRUE(a.asmo.problems.empty()) << a.asmo.problems.front();
    // Guards the three indexes below. Only the first three kinds and the last one are fixed;
    // whatever stands between them is left open.
    ASSERT_GE(a.asmo.kinds.size(), 3u);
    EXPECT_EQ(a.asmo.kinds[0], 6);
    EXPECT_EQ(a.asmo.kinds[1], 7);
    EXPECT_EQ(a.asmo.kinds[2], 8);
    EXPECT_EQ(a.asmo.kinds.back(), 127);
    ASSERT_EQ(a.asmo.options.size(), 1u);
    // The name is eight blanks and not PGM, although the source names its control section.
    EXPECT_EQ(a.asmo.options[0].name, "        ");
    EXPECT_EQ(a.asmo.options[0].amode, 0);
    EXPECT_EQ(a.asmo.options[0].rmode, 0);
}

TEST(TavixaDispatch, LabelRecordsForMachineInstructionsCsectEquAndDsOnly) {
    TempDir dir;
    const Assembly a = assemble(dir, "LABELS", supportedSource());
    ASSERT_EQ(a.run.status, 0) << a.run.err;
    // The prefix in parentheses is the module name, taken from the file name LABELS. PGM and LOOP
    // share location 0 because CSECT and USING take no storage, and VALUE and JUMP share 10
    // because EQU takes none either.
    std::vector<std::pair<std::string, int64_t>> labels;
    for (const AsmoLabel& label : a.asmo.labels) {
        labels.emplace_back(label.text, label.location);
    }
    // DC gets none; EQU carries its own location (10), not its value (8).
    const std::vector<std::pair<std::string, int64_t>> expected = {
        {"(LABELS)PGM", 0}, {"(LABELS)LOOP", 0}, {"(LABELS)AREA", 6}, {"(LABELS)VALUE", 10}, {"(LABELS)JUMP", 10},
    };
    EXPECT_EQ(labels, expected);
}

// A label defined twice fails the assembly: the second definition is named with its file and
// line and the line of the first, and no object file is written.
TEST(TavixaDispatch, ALabelDefinedTwiceFailsTheAssemblyNamingBothLines) {
    TempDir dir;
    const std::string source = line("P", "CSECT") + line("X", "LR", "1,1") + line("X", "LR", "2,2") + line("", "END");
    const Assembly a = assemble(dir, "DUPLAB", source);
    EXPECT_EQ(a.run.status, 255);
    EXPECT_TRUE(a.reported(3, 2016, "SYMBOL ALREADY DEFINED. X, FIRST DEFINED ON LINE 2")) << a.run.err;
    EXPECT_EQ(a.reportLines(2016).size(), 3u) << a.run.err; // once after each phase
    EXPECT_EQ(a.run.err.find("assembly success"), std::string::npos);
    EXPECT_FALSE(a.objectWritten);
}

TEST(TavixaDispatch, DebugRecordsOnlyWithDashG) {
    TempDir dir;
    const Assembly plain = assemble(dir, "NODBG", supportedSource());
    ASSERT_EQ(plain.run.status, 0) << plain.run.err;
    EXPECT_TRUE(plain.asmo.debugInfos.empty());

    const Assembly a = assemble(dir, "DBG", supportedSource(), {"-g"});
    ASSERT_EQ(a.run.status, 0) << a.run.err;
    // The locations are running sums of the statement lengths: LR takes 2 bytes, DC and DS 4 each,
    // J 4 and each of the four L 4. END therefore stands at 2 + 4 + 4 + 4 + 16 = 30. Statements
    // without a name are expected with an empty one, not with that of the section.
    struct Expected {
        int32_t line;
        const char* opcode;
        const char* name;
        int64_t location;
    };
    const Expected expected[] = {
        {1, "CSECT", "PGM", 0}, {2, "USING", "", 0},  {3, "LR", "LOOP", 0}, {4, "DC", "DATA", 2},
        {5, "DS", "AREA", 6},   {6, "EQU", "VALUE", 10}, {7, "J", "JUMP", 10}, {8, "L", "", 14},
        {9, "L", "", 18},       {10, "L", "", 22},     {11, "L", "", 26},   {12, "END", "", 30},
    };
    // The sizes must agree before the loop, which indexes both lists with the same counter.
    ASSERT_EQ(a.asmo.debugInfos.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const AsmoDebugInfo& info = a.asmo.debugInfos[i];
        EXPECT_EQ(info.line, expected[i].line) << i;
        EXPECT_EQ(info.opcode, expected[i].opcode) << i;
        EXPECT_EQ(info.name, expected[i].name) << i;
        EXPECT_EQ(info.location, expected[i].location) << i;
    }
}

TEST(TavixaDispatch, UnknownOperationWordIsASevereErrorWithoutInstInfo) {
    TempDir dir;
    // This is the unfiltered fixture, so the reports carry its own line numbers. Both are
    // expected, which shows that the first unknown word does not end the run.
    const Assembly a = assemble(dir, "UNK", dispatchSource());
    EXPECT_EQ(a.run.status, 255);
    EXPECT_NE(a.run.err.find("line 10: TAVIXE2000 [S] NOT SUPPORTED INSTRUCTION. FOO\n"), std::string::npos)
        << a.run.err;
    EXPECT_NE(a.run.err.find("line 13: TAVIXE2000 [S] NOT SUPPORTED INSTRUCTION. FOO\n"), std::string::npos)
        << a.run.err;
    EXPECT_EQ(a.run.err.find("assembly success"), std::string::npos);
    EXPECT_FALSE(a.objectWritten);
    // The inventories are written on request only, and this run does not pass -inst-info.
    EXPECT_FALSE(dir.exists("UNK_all_inst.txt"));
}

TEST(TavixaDispatch, InstInfoListsInsteadOfReportingAndWritesTheInventories) {
    TempDir dir;
    const Assembly a = assemble(dir, "INV", dispatchSource(), {"-inst-info", "-g"});
    ASSERT_EQ(a.run.status, 0) << a.run.err;
    // The exact comparison shows that with -inst-info the unknown words are not reported at all,
    // not even as warnings.
    EXPECT_EQ(a.run.err, "tavixa: assembly success\n");
    // This inventory names each operation word once, in sorted order. The other one gets a line
    // for each occurrence, hence FOO twice.
    EXPECT_EQ(dir.read("INV_all_inst.txt"), "CSECT\nDC\nDS\nEND\nEQU\nFOO\nJ\nL\nLR\nUSING\n");
    EXPECT_EQ(dir.read("INV_not_supported_inst.txt"), "FOO\nFOO\n");
    // Unsupported statements still get their debug records.
    size_t unsupported = 0;
    for (const AsmoDebugInfo& info : a.asmo.debugInfos) {
        unsupported += info.opcode == "FOO" ? 1 : 0;
    }
    EXPECT_EQ(unsupported, 2u);
}

TEST(TavixaDispatch, SideFilesGoBesideTheObjectFile) {
    TempDir dir;
    fs::create_directories(dir.path() / "out");
    fs::create_directories(dir.path() / "work");
    std::string source = supportedSource();
    // The blanks in front of END match the 12 columns of an empty name, so the PUNCH lands
    // directly before that statement. Were END written in another column, rfind would give npos
    // and insert would throw.
    source.insert(source.rfind("            END"), line("", "PUNCH", "' ENTRY SIDE'"));
    // This FOO stands behind END and is still expected in the inventory.
    dir.write("src/SIDE.asmi", source + line("", "FOO"));
    // Source, object and working directory are three different places, so a side file written
    // beside the wrong one is noticed.
    const RunResult run =
        runTavixa({"-i", "../src/SIDE.asmi", "-o", "../out/SIDE.asmo", "-inst-info"}, dir.path() / "work");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(dir.exists("out/SIDE.asmo"));
    EXPECT_EQ(dir.read("out/SIDE_not_supported_inst.txt"), "FOO\n");
    EXPECT_TRUE(dir.exists("out/SIDE_all_inst.txt"));
    // The quotes are removed, the leading blank is kept and a newline ends the record.
    EXPECT_EQ(dir.read("out/SIDE.punch"), " ENTRY SIDE\n");
    for (const char* elsewhere : {"work/SIDE.punch", "src/SIDE.punch", "work/SIDE_all_inst.txt"}) {
        EXPECT_FALSE(dir.exists(elsewhere)) << elsewhere;
    }
}

TEST(TavixaDispatch, RelativeInputPathIsRecordedBehindTheWorkingDirectory) {
    TempDir dir;
    const Assembly a = assemble(dir, "REL", supportedSource());
    ASSERT_EQ(a.run.status, 0) << a.run.err;
    // The temporary directory may be reached through a symbolic link, so the expected path is
    // resolved first. The recorded prefix is the resolved working directory.
    EXPECT_EQ(a.asmo.sourcePath(), fs::canonical(dir.path()).string() + "/REL.asmi");
}

TEST(TavixaDispatch, AbsoluteInputPathIsRecordedAsItIs) {
    TempDir dir;
    fs::create_directories(dir.path() / "work");
    const fs::path input = dir.write("src/ABS.asmi", supportedSource());
    // The program runs outside the source's directory, so a path wrongly put behind the working
    // directory would show. The comparison uses the input path as given, without resolving links.
    const RunResult run = runTavixa({"-i", input.string(), "-o", "ABS.asmo"}, dir.path() / "work");
    ASSERT_EQ(run.status, 0) << run.err;
    const AsmoObject asmo = readAsmo(dir.path() / "work/ABS.asmo");
    EXPECT_EQ(asmo.sourcePath(), input.string());
    // The module name is the base name.
    EXPECT_EQ(labelLocation(asmo, "(ABS)LOOP"), 0);
}

TEST(TavixaDispatch, PathOfAMultipleOf76CharactersEndsWithAnEmptyPiece) {
    TempDir dir;
    const std::string prefix = dir.path().string() + "/";
    size_t stemLength = 1;
    // The 5 is the length of ".asmi". With a prefix of 20 characters the stem grows to 51, since
    // 20 + 51 + 5 = 76; it never needs more than 76.
    while ((prefix.size() + stemLength + 5) % 76 != 0) {
        ++stemLength;
    }
    const std::string stem(stemLength, 'P');
    const fs::path input = dir.write(stem + ".asmi", supportedSource());
    const RunResult run = runTavixa({"-i", input.string(), "-o", "LONG.asmo"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const AsmoObject asmo = readAsmo(dir.path() / "LONG.asmo");
    // An exact multiple gets one piece more than it needs: 152 characters give 152 / 76 + 1 = 3
    // pieces, the last one empty.
    const size_t count = input.string().size() / 76 + 1;
    ASSERT_EQ(asmo.paths.size(), count);
    for (size_t i = 0; i < count; ++i) {
        // Each record repeats the total and carries its own index, counted from zero.
        EXPECT_EQ(asmo.paths[i].count, static_cast<int8_t>(count));
        EXPECT_EQ(asmo.paths[i].index, static_cast<int8_t>(i));
    }
    EXPECT_TRUE(asmo.paths.back().piece.empty());
    EXPECT_EQ(asmo.sourcePath(), input.string());
}

TEST(TavixaDispatch, AnErrorWhileParsingIsReportedAfterEachPhaseAndStopsTheObjectFile) {
    TempDir dir;
    // A dummy section named like the control section: an error, but parsing completes.
    const std::string source =
        line("P", "CSECT") + line("", "BR", "14") + line("P", "DSECT") + line("", "FOO") + line("", "END");
    const Assembly a = assemble(dir, "PERR", source, {"-inst-info"});
    EXPECT_EQ(a.run.status, 255);
    // The error stays on record from parsing onwards, so it is printed again after each of the
    // three phases.
    EXPECT_EQ(occurrences(a.run.err, "line 3: TAVIXE2016 [E]"), 3u) << a.run.err;
    EXPECT_EQ(a.run.err.find("assembly success"), std::string::npos);
    EXPECT_FALSE(a.objectWritten);
    // Generation ran: the inventories are there.
    EXPECT_EQ(dir.read("PERR_not_supported_inst.txt"), "FOO\n");
}

TEST(TavixaDispatch, AWarningOfGenerationIsReportedOnceAndTheRunSucceeds) {
    TempDir dir;
    // 70000 does not fit the signed 16-bit immediate of AHI, which ends at 32767.
    const std::string source = line("P", "CSECT") + line("", "AHI", "1,70000") + line("", "END");
    const Assembly a = assemble(dir, "WARN", source);
    EXPECT_EQ(a.run.status, 0);
    // One report against three for the parsing error above: the warning first arises in the last
    // phase.
    EXPECT_EQ(occurrences(a.run.err, "[W]"), 1u) << a.run.err;
    EXPECT_NE(a.run.err.find("tavixa: assembly success\n"), std::string::npos);
    EXPECT_TRUE(a.objectWritten);
}

TEST(TavixaDispatch, SyntaxErrorEndsTheRunAfterParsing) {
    TempDir dir;
    const std::string source = line("P", "CSECT") + line("", "LR", "1,,,(") + line("", "END");
    // The inventories are requested so that their absence proves something: parsing itself fails
    // here, and generation, which writes them, is not reached. In the duplicate section case
    // parsing completes and the inventory exists.
    const Assembly a = assemble(dir, "SYN", source, {"-inst-info"});
    EXPECT_EQ(a.run.status, 255);
    EXPECT_NE(a.run.out.find("Parsing failed"), std::string::npos) << a.run.out;
    EXPECT_FALSE(a.objectWritten);
    EXPECT_FALSE(dir.exists("SYN_all_inst.txt"));
}

} // namespace
} // namespace tavix::test
