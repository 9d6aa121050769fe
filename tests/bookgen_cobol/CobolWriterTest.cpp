// The copybook writer: exact copybooks for tables of record sets, every one of
// them (where COBOL allows) accepted by cobc; line layout, names, limits.
#include "Analysis.h"
#include "AsmModule.h"
#include "BookgenError.h"
#include "CobolWriter.h"
#include "support/ProgramRunner.h"
#include "RecordBuilder.h"
#include <filesystem>
#include <iterator>

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using bookgen_test::buildModule;
using tavix::test::TempDir;

// Expected lines: a line ending in '~' is written blank-padded to 72 columns.
std::string copybookText(const std::vector<std::string>& lines)
{
    std::string text;
    for (std::string line : lines) {
        // The marker goes before padding, so the line comes out at exactly 72 characters. A line
        // without it is compared as written, which matters for the bare "02 " line that stands
        // before a 61-character name.
        if (!line.empty() && line.back() == '~') {
            line.pop_back();
            line.resize(72, ' ');
        }
        text += line + "\n";
    }
    return text;
}

std::vector<std::string> linesOf(const std::string& text)
{
    // Line ends are dropped, so a missing newline at the end of the text does not show here; only
    // a comparison of whole texts catches that.
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// What one convert() call produced. The two output texts hold only what convertMacro() wrote,
// because capturing starts after analyze() has finished.
struct Conversion {
    int status = -1;
    std::string copybook;
    std::string out;
    std::string err;
};

class CobolWriterTest : public testing::Test {
protected:
    // convert() already tidies after itself; this covers a test that builds a module and calls
    // convertMacro() directly.
    void TearDown() override { tidyModule(); }

    // Analyses and writes the records of the lines as one input, with the copybook in the
    // temporary directory under the given name.
    Conversion convert(const std::vector<std::string>& lines, bool displayMode = false,
                       const std::string& name = "BOOK.cpy")
    {
        buildModule(lines);
        // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile
        // in a function that returns a Conversion.
        EXPECT_EQ(analyze(), 0);
        // The labels are gone before writing starts, so the writer has to work from what analyze()
        // stored in the statements, such as orgTarget.
        reinitSymtab(topModule.labelSymtab);
        const std::string path = (dir.path() / name).string();
        // The array only points into path, so path has to stay alive and unchanged until
        // convertMacro() returns.
        const char* names[] = {path.c_str()};
        CopybookOutputs outputs{names, 1, 0, displayMode};
        Conversion result;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        result.status = convertMacro("INPUT.asmi", outputs);
        result.err = testing::internal::GetCapturedStderr();
        result.out = testing::internal::GetCapturedStdout();
        // Read whatever the status was: after a failed conversion this shows whether a copybook
        // that was already there has been left alone.
        result.copybook = dir.read(name);
        tidyModule();
        return result;
    }

    // cobc's verdict on the copybook inside a minimal program; empty when accepted.
    std::string cobcComplaint(const std::string& copybook)
    {
        const std::string cobc = tavix::test::findInPath("cobc");
        // Without a compiler the answer is the same as for an accepted copybook, so the tests
        // still pass on such a machine and rest on the text comparisons alone.
        if (cobc.empty())
            return {};
        dir.write("CHECK.cpy", copybook);
        const auto program = dir.write("CHECK.cbl", "       IDENTIFICATION DIVISION.\n"
                                                    "       PROGRAM-ID. CHECK.\n"
                                                    "       DATA DIVISION.\n"
                                                    "       WORKING-STORAGE SECTION.\n"
                                                    "       COPY \"CHECK.cpy\".\n"
                                                    "       PROCEDURE DIVISION.\n"
                                                    "           STOP RUN.\n");
        tavix::test::RunOptions options;
        // The program names its copybook without a folder, so cobc has to run in the directory
        // where CHECK.cpy was just written.
        options.workDir = dir.path();
        options.timeoutSeconds = 120;
        const auto run = tavix::test::runProgram(cobc, {"-fsyntax-only", program.string()}, options);
        if (run.timedOut)
            return "cobc timed out";
        // GnuCOBOL does not implement USAGE BIT and holds a PIC 1 item to 38 positions, so
        // the 64- and 128-bit items (and wider lengths) draw an error that is the compiler's
        // limit, not the copybook's.
        std::string complaint;
        for (const std::string& line : linesOf(run.err + run.out))
            if (line.find("error:") != std::string::npos &&
                line.find("numeric field cannot be larger than 38 digits") == std::string::npos)
                complaint += line + "\n";
        // Catches a failure that printed no error line, which would otherwise look like
        // acceptance. If the 38-digit limit was reported, a non-zero status is expected: a
        // copybook whose only complaint is a PIC 1(0064) item ends up here with an empty complaint
        // and passes.
        if (complaint.empty() && run.status != 0 && run.err.find("38 digits") == std::string::npos)
            complaint = "cobc status " + std::to_string(run.status) + ": " + run.err;
        return complaint;
    }

    TempDir dir;
};

// The lengths sit on the limits of a level 02 line. The level takes 12 columns and " PIC X(0004)."
// takes 13, so 47 characters end exactly in column 72 and 48 push the picture to the next line.
// With 61 the name itself no longer fits, as 12 + 61 = 73, and it moves down as well.
const std::string name47(47, 'M');
const std::string name48(48, 'N');
const std::string name61(61, 'P');

struct RecordSet {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::string> copybook;
    // False skips only the compiler; the text is still compared. It is set for two rows: one
    // redefines B-ORG before that name has been defined, the other carries @ and # into COBOL
    // names.
    bool validCobol = true;
};

// The display mode test takes the first row through front(), so that row has to stay one that
// converts without error.
const std::vector<RecordSet>& recordSets()
{
    // An ORG back to a sized item wraps the item in a -ORG group and puts what follows into a
    // REDEFINES group until the target's size is used up. In the first row A has 8 bytes, B and C
    // fill 4 + 4 of them, and D therefore returns to level 02. Generated item names and REDEFINES
    // groups draw on one counter, so REC-0001 is followed by A-RED-02. Items with duplication 0
    // get no line and use no number.
    static const std::vector<RecordSet> sets = {
        {"worked example",
         {"SEC DSECT", "A DS CL8", " ORG A", "B DS CL4", "C DS CL4", "D DS 2F", "E DS XL2"},
         {"       01 SEC.~",
          "         02 A-ORG.~",
          "           03 A PIC X(0008).",
          "         02 A-RED-01 REDEFINES A-ORG.~",
          "           03 B PIC X(0004).",
          "           03 C PIC X(0004).",
          "         02 D PIC 1(0032) USAGE BIT OCCURS 002 TIMES.",
          "         02 E PIC 1(0016) USAGE BIT."}},
        {"duplication and generated names",
         {"REC DSECT", " DS 3CL4", " DS 0CL80", "X DS CL2", " DS 2XL2", " DS F", "Y DS C"},
         {"       01 REC.~",
          "         02 REC-0001 PIC X(0004) OCCURS 003 TIMES.",
          "         02 X PIC X(0002).",
          "         02 REC-0002 PIC 1(0016) USAGE BIT OCCURS 002 TIMES.",
          "         02 REC-0003 PIC 1(0032) USAGE BIT.",
          "         02 Y PIC X(0001)."}},
        {"a REDEFINES group takes the same counter",
         {"REC DSECT", " DS CL2", "A DS CL4", " ORG A", "B DS CL4"},
         {"       01 REC.~",
          "         02 REC-0001 PIC X(0002).",
          "         02 A-ORG.~",
          "           03 A PIC X(0004).",
          "         02 A-RED-02 REDEFINES A-ORG.~",
          "           03 B PIC X(0004)."}},
        {"ORG of a target without explicit size stays in its group",
         {"S DSECT", "A DS F", " ORG A", "B DS CL4"},
         {"       01 S.~",
          "         02 A-ORG.~",
          "           03 A PIC 1(0032) USAGE BIT.",
          "           03 B PIC X(0004)."}},
        {"ORG of a zero-duplication target opens no group",
         {"S DSECT", "A DS 0CL80", " ORG A", "B DS CL4"},
         {"       01 S.~",
          "         02 B PIC X(0004)."}},
        {"two ORGs of one target and a second group",
         {"S DSECT", "A DS CL4", " ORG A", "B DS CL2", "C DS CL2", " ORG A", "D DS XL4", "E DS CL1"},
         {"       01 S.~",
          "         02 A-ORG.~",
          "           03 A PIC X(0004).",
          "         02 A-RED-01 REDEFINES A-ORG.~",
          "           03 B PIC X(0002).",
          "           03 C PIC X(0002).",
          "         02 A-RED-02 REDEFINES A-ORG.~",
          "           03 D PIC 1(0032) USAGE BIT.",
          "         02 E PIC X(0001)."}},
        // D closes B's REDEFINES group and falls back to B's level, inside A's REDEFINES group.
        {"an ORG group opened inside a REDEFINES group",
         {"S DSECT", "A DS CL8", " ORG A", "B DS CL4", " ORG B", "C DS CL4", "D DS CL4"},
         {"       01 S.~",
          "         02 A-ORG.~",
          "           03 A PIC X(0008).",
          "         02 A-RED-01 REDEFINES A-ORG.~",
          "           03 B-ORG.~",
          "             04 B PIC X(0004).",
          "           03 B-RED-02 REDEFINES B-ORG.~",
          "             04 C PIC X(0004).",
          "           03 D PIC X(0004)."}},
        {"a second DSECT is one level deeper",
         {"ONE DSECT", "A DS CL4", "TWO DSECT", "B DS H", " DSECT", " DS XL1"},
         {"       01 ONE.~",
          "         02 A PIC X(0004).",
          "       01 TWO.~",
          "           03 B PIC 1(0016) USAGE BIT.",
          "       01 DSECT.~",
          "             04 DSECT-0001 PIC 1(0008) USAGE BIT."}},
        {"an ORG of an item further down redefines at level 01",
         {"S DSECT", " ORG B", "B DS CL4", "C DS CL4"},
         {"       01 S.~",
          "       01 B-RED-01 REDEFINES B-ORG.~",
          "         02 B-ORG.~",
          "           03 B PIC X(0004).",
          "         02 C PIC X(0004)."},
         false},
        {"long names move to the next line",
         {"S DSECT", name47 + " DS CL4", name48 + " DS CL4", name61 + " DS CL4", name48 + "X DS 2CL4"},
         {"       01 S.~",
          "         02 " + name47 + " PIC X(0004).",
          "         02 " + name48 + "~",
          "        PIC X(0004).",
          "         02 ",
          "       " + name61 + "~",
          "        PIC X(0004).",
          "         02 " + name48 + "X~",
          "        PIC X(0004) OCCURS 002 TIMES."}},
        {"values wider than their fields",
         {"S DSECT", "A DS CL12345", "B DS 1234CL2", "C DS XL2000"},
         {"       01 S.~",
          "         02 A PIC X(12345).",
          "         02 B PIC X(0002) OCCURS 1234 TIMES.",
          "         02 C PIC 1(16000) USAGE BIT."}},
        // Names are taken as written: the assembler's @, # and $ are not COBOL characters.
        {"assembler name characters pass as written",
         {"S@ DSECT", "#A DS CL1", " DS F"},
         {"       01 S@.~",
          "         02 #A PIC X(0001).",
          "         02 S@-0001 PIC 1(0032) USAGE BIT."},
         false},
    };
    return sets;
}

TEST_F(CobolWriterTest, RecordSetsGiveTheirCopybooksAndCobcAcceptsThem)
{
    const bool haveCobc = !tavix::test::findInPath("cobc").empty();
    if (!haveCobc)
        std::cout << "cobc not found: copybooks are not checked by a COBOL compiler\n";
    for (const RecordSet& set : recordSets()) {
        const Conversion result = convert(set.lines);
        EXPECT_EQ(result.status, 0) << set.what;
        EXPECT_EQ(result.err, "") << set.what;
        EXPECT_EQ(result.copybook, copybookText(set.copybook)) << set.what;
        // Fixed-format COBOL does not read columns 73 to 80 as program text, so anything written
        // past column 72 would be lost to the compiler.
        for (const std::string& line : linesOf(result.copybook))
            EXPECT_LE(line.size(), 72u) << set.what;
        if (set.validCobol) {
            EXPECT_EQ(cobcComplaint(result.copybook), "") << set.what << "\n" << result.copybook;
        }
    }
}

TEST_F(CobolWriterTest, EveryTypeGetsItsPicture)
{
    // Only plain C becomes PIC X, counted in bytes; the other types become bit items. An explicit
    // length replaces the type's own one, so FL3 is 3 * 8 = 24 bits. A length of 0 or an
    // expression such as (N) falls back to the type's length: XL0 gives 8 bits and CL0 one
    // character.
    struct Case {
        const char* operand;
        const char* picture;
    } cases[] = {
        {"C", "X(0001)."}, {"CL3", "X(0003)."},  {"CL0", "X(0001)."},
        {"X", "1(0008) USAGE BIT."},  {"B", "1(0008) USAGE BIT."},  {"P", "1(0008) USAGE BIT."},
        {"Z", "1(0008) USAGE BIT."},  {"CA", "1(0008) USAGE BIT."}, {"CE", "1(0008) USAGE BIT."},
        {"G", "1(0016) USAGE BIT."},  {"H", "1(0016) USAGE BIT."},  {"Y", "1(0016) USAGE BIT."},
        {"S", "1(0016) USAGE BIT."},  {"CU", "1(0016) USAGE BIT."}, {"QY", "1(0020) USAGE BIT."},
        {"SY", "1(0020) USAGE BIT."}, {"F", "1(0032) USAGE BIT."},  {"E", "1(0032) USAGE BIT."},
        {"A", "1(0032) USAGE BIT."},  {"V", "1(0032) USAGE BIT."},  {"J", "1(0032) USAGE BIT."},
        {"R", "1(0032) USAGE BIT."},  {"U", "1(0032) USAGE BIT."},  {"EH", "1(0032) USAGE BIT."},
        {"EB", "1(0032) USAGE BIT."}, {"ED", "1(0032) USAGE BIT."}, {"D", "1(0064) USAGE BIT."},
        {"Q", "1(0064) USAGE BIT."},  {"DH", "1(0064) USAGE BIT."}, {"DB", "1(0064) USAGE BIT."},
        {"DD", "1(0064) USAGE BIT."}, {"FD", "1(0064) USAGE BIT."}, {"AD", "1(0064) USAGE BIT."},
        {"VD", "1(0064) USAGE BIT."}, {"JD", "1(0064) USAGE BIT."}, {"QD", "1(0064) USAGE BIT."},
        {"RD", "1(0064) USAGE BIT."}, {"LH", "1(0128) USAGE BIT."}, {"LB", "1(0128) USAGE BIT."},
        {"LQ", "1(0128) USAGE BIT."}, {"LD", "1(0128) USAGE BIT."}, {"FL3", "1(0024) USAGE BIT."},
        {"XL0", "1(0008) USAGE BIT."}, {"PL(N)", "1(0008) USAGE BIT."},
    };
    std::vector<std::string> lines = {"T DSECT"};
    std::vector<std::string> expected = {"       01 T.~"};
    int index = 0;
    for (const Case& c : cases) {
        // Numbered labels keep the items distinct, since analyze() rejects a repeated label, and
        // keep generated names out of the expected lines.
        const std::string label = "I" + std::to_string(++index);
        lines.push_back(label + " DS " + c.operand);
        expected.push_back("         02 " + label + " PIC " + c.picture);
    }
    const Conversion result = convert(lines);
    EXPECT_EQ(linesOf(result.copybook), linesOf(copybookText(expected)));
    EXPECT_EQ(cobcComplaint(result.copybook), "");
}

TEST_F(CobolWriterTest, DisplayModeRepeatsEveryLineOnStandardOutput)
{
    const RecordSet& example = recordSets().front();
    const Conversion result = convert(example.lines, true);
    // The echo has to match the file byte for byte, padding blanks included, with the file name
    // message after it.
    EXPECT_EQ(result.out, result.copybook + "output filename = " + (dir.path() / "BOOK.cpy").string() + "\n");
    const Conversion quiet = convert(example.lines, false);
    EXPECT_EQ(quiet.out, "output filename = " + (dir.path() / "BOOK.cpy").string() + "\n");
}

TEST_F(CobolWriterTest, MoreThanAHundredOrgGroups)
{
    std::vector<std::string> lines = {"S DSECT"};
    for (int group = 1; group <= 150; ++group) {
        const std::string target = "T" + std::to_string(group);
        // The 4 bytes of each R item fill its 4-byte target, which closes the REDEFINES group, so
        // the next T item starts again at level 02 instead of nesting.
        lines.insert(lines.end(), {target + " DS CL4", " ORG " + target, "R" + std::to_string(group) + " DS XL4"});
    }
    const Conversion result = convert(lines);
    ASSERT_EQ(result.status, 0) << result.err;
    const auto written = linesOf(result.copybook);
    // One 01 line, then four lines per group: 1 + 150 * 4 = 601. This must be an ASSERT, because
    // the next step goes back four lines from the end.
    ASSERT_EQ(written.size(), 1u + 150u * 4u);
    const std::vector<std::string> lastGroup(written.end() - 4, written.end());
    EXPECT_EQ(lastGroup, linesOf(copybookText({"         02 T150-ORG.~",
                                               "           03 T150 PIC X(0004).",
                                               "         02 T150-RED-150 REDEFINES T150-ORG.~",
                                               "           03 R150 PIC 1(0032) USAGE BIT."})));
    EXPECT_EQ(cobcComplaint(result.copybook), "");
}

TEST_F(CobolWriterTest, WhatNoLineCanHoldStopsTheRunWithoutPassingColumn72)
{
    // Items of each further DSECT sit one level deeper, starting at 02, so the item of the 32nd
    // DSECT is the first to need level 33.
    std::vector<std::string> deep;
    for (int section = 1; section <= 40; ++section)
        deep.insert(deep.end(), {"D" + std::to_string(section) + " DSECT", " DS CL1"});
    // A name moved to its own line starts in column 8, which leaves room for 65 characters: 66
    // letters are one too many, and so are 61 letters plus "-ORG.". A DSECT name stays on its 01
    // line, where 10 columns, 62 letters and the period make 73.
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::string error;
    } cases[] = {
        {"a level deeper than 32", deep, "Level 33 does not fit a copybook line\n"},
        {"a name of 66 characters", {"S DSECT", std::string(66, 'L') + " DS CL1"},
         "Name does not fit a copybook line: " + std::string(66, 'L') + "\n"},
        {"an ORG group name of 66 characters", {"S DSECT", std::string(61, 'G') + " DS CL1", " ORG " + std::string(61, 'G')},
         "Name does not fit a copybook line: " + std::string(61, 'G') + "-ORG.\n"},
        {"a DSECT name of 62 characters", {std::string(62, 'S') + " DSECT", "A DS CL1"},
         "Name does not fit a copybook line: " + std::string(62, 'S') + ".\n"},
    };
    // A copybook of the same name from an earlier run stays as it was.
    dir.write("BOOK.cpy", "EARLIER\n");
    for (const Case& c : cases) {
        const Conversion result = convert(c.lines);
        EXPECT_EQ(result.status, BOOKGEN_FAILURE) << c.what;
        EXPECT_EQ(result.err, "[BOOKGEN:ERROR] " + c.error) << c.what;
        EXPECT_EQ(result.out.find("output filename"), std::string::npos) << c.what;
        EXPECT_EQ(result.copybook, "EARLIER\n") << c.what;
        // The earlier BOOK.cpy must be the only entry. This count holds because the test never
        // calls cobcComplaint(), which would add its CHECK files to the same directory.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
                  1)
            << c.what << ": no partial copybook is left";
    }
    // The deepest level that fits ends exactly in column 72.
    deep.resize(31 * 2);
    // Each DSECT takes two source lines, so 31 of them remain and the last item lands on level 32.
    const Conversion fits = convert(deep);
    EXPECT_EQ(fits.status, 0) << fits.err;
    const auto written = linesOf(fits.copybook);
    ASSERT_GE(written.size(), 2u);
    // Level 02 is indented by 9 blanks and each further level by 2 more, so level 32 has 9 + 30 *
    // 2 = 69 blanks, and "32 " fills columns 70 to 72.
    EXPECT_EQ(written[written.size() - 2], std::string(69, ' ') + "32 ");
    // The number is 31 because the counter runs on across DSECTs within one input; only the prefix
    // changes with the DSECT.
    EXPECT_EQ(written.back(), "       D31-0031 PIC X(0001).");
}

TEST_F(CobolWriterTest, EachInputStartsAfresh)
{
    // The set uses a generated name and a REDEFINES group, taking numbers 1 and 2. A counter
    // carried over would make the second copybook begin with REC-0003.
    const std::vector<std::string> lines = {"REC DSECT", " DS CL1", "A DS CL2", " ORG A", "B DS CL2"};
    const Conversion first = convert(lines);
    const Conversion second = convert(lines);
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(second.copybook, first.copybook);
}

TEST_F(CobolWriterTest, CopybookNames)
{
    const char* names[] = {"FIRST.cpy", "SECOND.cpy"};
    // The order of the rows matters, because each call may use up a given name. The first two
    // calls take the two given names whatever the input is called; later ones derive the name from
    // the input by replacing what follows the last dot. A dot in a folder part does not count, so
    // dir.d/x becomes dir.d/x.cpy.
    CopybookOutputs outputs{names, 2, 0, false};
    struct Case {
        const char* input;
        const char* copybook;
    } cases[] = {
        {"MAC.asmi", "FIRST.cpy"},       {"MAC.asmi", "SECOND.cpy"},  {"MAC.asmi", "MAC.cpy"},
        {"dir/x.asmi", "dir/x.cpy"},     {"dir.d/x", "dir.d/x.cpy"},  {"./x", "./x.cpy"},
        {"NODOT", "NODOT.cpy"},          {"a.b.c", "a.b.cpy"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(copybookName(c.input, outputs), c.copybook) << c.input;
    // Six more calls came after the list ran out, and the position must not have moved past its
    // end.
    EXPECT_EQ(outputs.next, 2);
}

TEST_F(CobolWriterTest, UncreatableCopybookIsAnError)
{
    buildModule({"S DSECT", "A DS CL1"});
    // The folder "missing" is never created, so opening the output fails before anything can be
    // written.
    const std::string path = (dir.path() / "missing" / "BOOK.cpy").string();
    const char* names[] = {path.c_str()};
    CopybookOutputs outputs{names, 1, 0, false};
    testing::internal::CaptureStderr();
    EXPECT_EQ(convertMacro("IN.asmi", outputs), BOOKGEN_FAILURE);
    // The message names the folder as well as the file, because the copybook is first written to a
    // temporary file beside its final place.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[BOOKGEN:ERROR] Error opening output file: " + path + " (cannot create a temporary file in folder " +
                  (dir.path() / "missing").string() + ": No such file or directory)\n");
}

} // namespace
