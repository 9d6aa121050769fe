// Sources through the whole miner against their expected documents:
// inventories, and error documents for what makes a run fail. Every
// document is also well-formed for xmllint. TAVIX_UPDATE_GOLDEN=1 rewrites
// the expected documents from the program's output.
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "MinerRun.h"

namespace vadedtest {
namespace {

// `name` selects the source, the expected document and the test's name; `what` only explains a
// failure.
struct GoldenCase {
    const char* name;
    const char* what;
};

// cases/<name>.asm -> golden/<name>.xml
const GoldenCase goldenCases[] = {
    {"plain", "plain statements: names, operands, data expressions, literals, attributes"},
    {"library", "source macro, library macro and COPY from the library directory"},
    {"exec", "EXEC CICS and EXEC SQL statements recorded, not translated"},
    {"svc", "SVC numbers: supported by text only, decimal first term only; others unsupported"},
    {"missing_macro", "a macro found nowhere: error document"},
    {"missing_copybook", "a copybook found nowhere: error document"},
    {"invalid_character", "a character the statement scanner refuses: error document"},
    {"syntax_error", "a statement the grammar refuses: error document"},
};

class VadedGolden : public testing::TestWithParam<GoldenCase> {};

// Even the cases that end in an error document must exit with 0, so the difference between an
// inventory and an error report shows only in the document itself.
TEST_P(VadedGolden, WritesTheExpectedDocument)
{
    const GoldenCase& c = GetParam();
    tavix::test::TempDir dir;
    const tavix::test::RunResult run = mineCase(dir, c.name);
    ASSERT_EQ(run.status, 0) << c.what << "\n" << run.err;
    EXPECT_EQ(run.out, "");
    // xmllint reads the file as the miner wrote it; the text with the library path replaced serves
    // only for the comparison and for rewriting the expected document.
    const std::string documentPath = (dir.path() / (std::string(c.name) + ".asm.xml")).string();
    const std::string document = portable(dir.read(std::string(c.name) + ".asm.xml"));
    // Stops the test here, so that a run without output cannot replace an expected document with
    // an empty one.
    ASSERT_FALSE(document.empty()) << c.what;
    EXPECT_EQ(xmllintComplaint(documentPath), "") << c.what;

    const std::string goldenPath = casesDir() + "/golden/" + c.name + ".xml";
    // Only the presence of the variable counts, so a value of 0 rewrites the documents too.
    if (std::getenv("TAVIX_UPDATE_GOLDEN") != nullptr) {
        // The temporary stream is closed at the end of this statement, so the comparison below
        // already reads the new text and checks what was just written.
        std::ofstream(goldenPath, std::ios::binary) << document;
    }
    EXPECT_EQ(document, tavix::test::readFile(goldenPath)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, VadedGolden, testing::ValuesIn(goldenCases),
                         [](const testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vadedtest
