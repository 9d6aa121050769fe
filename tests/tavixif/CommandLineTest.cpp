// The command line: echo lines, usage text, and the -p and -g round trips.
#include <algorithm>

#include <gtest/gtest.h>

#include "TavixifRun.h"
#include "support/TempDir.h"

namespace tavix::test {
namespace {

// Matched as a whole string straight after the echo lines, so the leading blank line, the spacing
// and the closing empty line all count.
const std::string kUsage = "\nUsage : tavixif [options]\nOptions:\n   -i <filename> : specify inupt json file name\n\n";

TEST(CommandLine, AFirstWordThatIsNoOptionOrLacksItsValueGivesTheUsage) {
    // The rows cover an unknown word, an option that comes second instead of first, and each
    // option standing last with no value after it.
    const struct {
        std::vector<std::string> args;
        std::string echo;
    } cases[] = {
        {{"-x"}, "1 = -x\n"},
        {{"a.json", "-i"}, "1 = a.json\n2 = -i\n"},
        {{"-i"}, "1 = -i\n"},
        {{"-p"}, "1 = -p\n"},
        {{"-g"}, "1 = -g\n"},
    };
    for (const auto& c : cases) {
        // A new directory for each row keeps a file left by one run from affecting the
        // empty-directory check of the next.
        TempDir dir;
        const RunResult run = runTavixif(dir.path(), c.args);
        EXPECT_EQ(run.status, 255) << c.echo;
        EXPECT_EQ(run.out, c.echo + kUsage);
        EXPECT_TRUE(filesIn(dir.path()).empty()) << c.echo;
    }
}

TEST(CommandLine, OnlyTheFirstOptionAndItsValueCount) {
    TempDir dir;
    // With version 2 the output is named A_interface.cpp; the version 3 descriptions in the tests
    // below give a name ending in _TAVIX_VM_ENTRY.cpp.
    dir.write("a.json", R"({"version": 2, "program_name": "A", "entry_list": [{"entry_name": "E"}]})");
    const RunResult run = runTavixif(dir.path(), {"-i", "a.json", "-g", "B"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "1 = -i\n2 = a.json\n3 = -g\n4 = B\nA_interface.cpp Interface generation complete\n");
    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"A_interface.cpp", "a.json"}));
}

// Generates once and keeps the source, rewrites the description in place, then generates again and
// compares the two texts.
TEST(CommandLine, RewrittenDescriptionLosesItsCommentsAndGivesTheSameSource) {
    TempDir dir;
    // Holds both comment styles, a line comment and a block comment, so that the searches after
    // the rewrite have something to miss.
    const std::string description = "// entry library of A\n{ \"version\": 3, /* the program */ \"program_name\": \"A\",\n"
                                    "  \"entry_list\": [{\"entry_name\": \"E\", \"variable_parameter_list\": {\"max_length\": 2}}] }\n";
    dir.write("a.json", description);
    ASSERT_EQ(runTavixif(dir.path(), {"-i", "a.json"}).status, 0);
    const std::string before = dir.read("A_TAVIX_VM_ENTRY.cpp");

    const RunResult rewrite = runTavixif(dir.path(), {"-p", "a.json"});
    EXPECT_EQ(rewrite.status, 0) << rewrite.err;
    EXPECT_EQ(rewrite.out, "1 = -p\n2 = a.json\na.jsonJson generation complete\n");
    const std::string styled = dir.read("a.json");
    EXPECT_EQ(styled.find("//"), std::string::npos) << styled;
    EXPECT_EQ(styled.find("/*"), std::string::npos) << styled;
    // The input has no space before this colon, so a match shows that the file was written anew
    // and that the value 2 survived.
    EXPECT_NE(styled.find("\"max_length\" : 2"), std::string::npos) << styled;

    // Without this removal, a second run that wrote nothing would leave the first source in place
    // and the comparison would still pass.
    std::filesystem::remove(dir.path() / "A_TAVIX_VM_ENTRY.cpp");
    ASSERT_EQ(runTavixif(dir.path(), {"-i", "a.json"}).status, 0);
    EXPECT_EQ(dir.read("A_TAVIX_VM_ENTRY.cpp"), before);
    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"A_TAVIX_VM_ENTRY.cpp", "a.json"}));
}

TEST(CommandLine, TemplateIsItsSeventeenLinesAndGivesTenSlots) {
    TempDir dir;
    const RunResult run = runTavixif(dir.path(), {"-g", "PGMA"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "1 = -g\n2 = PGMA\nPGMA.json File generation complete\n");
    const std::string tab = "    ";
    // Compared line by line, so indentation, commas on their own lines and the alphabetical key
    // order are all part of the expected result.
    EXPECT_EQ(fileLines(dir.path() / "PGMA.json"),
              (Lines{"{", tab + "\"entry_list\" :", tab + "[", tab + tab + "{",
                     tab + tab + tab + "\"entry_name\" : \"PGMA\"", tab + tab + ",",
                     tab + tab + "\"variable_parameter_list\" :", tab + tab + "{", tab + tab + tab + "\"max_length\" : 10",
                     tab + tab + "}", tab + tab + "}", tab + "]", tab + ",", tab + "\"program_name\" : \"PGMA\"", tab + ",",
                     tab + "\"version\" : 3", "}"}));

    const RunResult generate = runTavixif(dir.path(), {"-i", "PGMA.json"});
    EXPECT_EQ(generate.status, 0) << generate.err;
    const Lines source = fileLines(dir.path() / "PGMA_TAVIX_VM_ENTRY.cpp");
    // Matches whole lines, so the four leading spaces in the expected statements matter, while
    // their position in the source does not.
    const auto has = [&source](const std::string& line) {
        return std::find(source.begin(), source.end(), line) != source.end();
    };
    // The template's max_length of 10 becomes ten pointers, p0 to p9, and an array of the same
    // size.
    EXPECT_TRUE(has("int PGMA(char *p0, char *p1, char *p2, char *p3, char *p4, char *p5, char *p6, char *p7, char *p8, "
                    "char *p9)"));
    EXPECT_TRUE(has("    tavix_param param[10] = {};"));
    // Both names are PGMA because the template uses the word after -g for the program and for its
    // single entry.
    EXPECT_TRUE(has("    rc = TAVIX_VM_ENTRY(\"PGMA\", \"PGMA\", param, paramCnt);"));
}

} // namespace
} // namespace tavix::test
