// Size and address analysis: DS sizes, offsets, ORG targets and the analysis errors.
#include "Analysis.h"
#include "AsmModule.h"
#include "BookgenError.h"
#include "CobolWriter.h"
#include "RecordBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using bookgen_test::buildModule;

// Checks what analyze() works out for a list of assembler statements: sizes, running offsets, the
// statement an ORG points to, and the error text when it gives up. Each fixture test hands source
// lines to buildModule(), which fills the global topModule; analyze() then annotates the
// statements there, and a helper flattens them so they can be checked by index. Module and label
// table outlive a test, so both are cleared at teardown, and a test that analyses several inputs
// clears the label table between them.
class AnalysisTest : public testing::Test {
protected:
    void TearDown() override
    {
        reinitSymtab(topModule.labelSymtab);
        tidyModule();
    }

    // The statements of all DSECTs in source order.
    static std::vector<asmInstruction*> statements()
    {
        std::vector<asmInstruction*> all;
        // DSECT lines have no entry of their own, so an index counts only the DS and ORG
        // statements: seven source lines with two DSECTs give five entries.
        for (asmDSection* section = topModule.dsecList; section; section = section->next)
            for (asmInstruction* statement = section->instList; statement; statement = statement->next)
                all.push_back(statement);
        return all;
    }

    // analyze()'s status and standard error.
    static std::pair<int, std::string> analyzeCaptured()
    {
        testing::internal::CaptureStderr();
        const int status = analyze();
        return {status, testing::internal::GetCapturedStderr()};
    }
};

TEST(DecimalValue, LeadingNumberOfTheText)
{
    // Leading blanks and a sign are accepted, the number ends at the first other character, no
    // digits give 0, and values outside int are clamped to its limits.
    struct Case {
        const char* text;
        int value;
    } cases[] = {{"12", 12}, {"  7", 7}, {"-3", -3}, {"+5", 5}, {"4AB", 4}, {"AB4", 0}, {"", 0},
                 {"99999999999999", 2147483647}, {"-99999999999999", -2147483647 - 1}};
    for (const Case& c : cases)
        EXPECT_EQ(decimalValueOfText(c.text), c.value) << c.text;
}

TEST_F(AnalysisTest, SizesCountOnlyExplicitDuplicationAndByteLength)
{
    // Size is duplication times length, and only a numeric length after L counts: 3CL4 is 3 * 4 =
    // 12, while F and (4)H give 0 because the type's own length is not used here.
    struct Case {
        const char* operand;
        int size;
    } cases[] = {{"3CL4", 12}, {"XL4", 4},  {"0CL80", 0}, {"F", 0},     {"CL(N)", 0}, {"(4)H", 0},
                 {"(4)HL2", 8}, {"CL8", 8}, {"2FL4", 8},  {"LDL16", 16}, {"C'AB'", 0}, {"CL99999999999", 2147483647}};
    std::vector<std::string> lines = {"SEC DSECT"};
    for (const Case& c : cases)
        lines.push_back(std::string(" DS ") + c.operand);
    buildModule(lines);
    ASSERT_EQ(analyze(), 0);
    const auto all = statements();
    ASSERT_EQ(all.size(), std::size(cases));
    int address = 0;
    for (std::size_t index = 0; index < all.size(); ++index) {
        EXPECT_EQ(all[index]->instAllocSize, cases[index].size) << cases[index].operand;
        EXPECT_EQ(all[index]->instOperandVec->opSize, cases[index].size) << cases[index].operand;
        EXPECT_EQ(all[index]->instVirtualAddress, address) << cases[index].operand;
        // Added in long long because the last case starts at address 56, and 56 + 2147483647 would
        // overflow an int.
        address = static_cast<int>(std::min<long long>(2147483647LL, 0LL + address + cases[index].size));
    }
}

TEST_F(AnalysisTest, OffsetsRunOnAcrossDsectsAndOrgDoesNotMoveThemBack)
{
    buildModule({"ONE DSECT", "A DS CL8", " ORG A", "B DS CL4", "TWO DSECT", "C DS XL2", " ORG A"});
    ASSERT_EQ(analyze(), 0);
    const auto all = statements();
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[1]->instVirtualAddress, 8);  // the ORG stays at the running offset
    EXPECT_EQ(all[2]->instVirtualAddress, 8);
    EXPECT_EQ(all[3]->instVirtualAddress, 12);
    EXPECT_EQ(all[4]->orgTarget, all[0]);  // a label of an earlier DSECT is found
    // Two ORGs name A, yet org is 1: it marks a target and does not count the references.
    EXPECT_EQ(all[0]->org, 1);
    EXPECT_EQ(all[2]->org, 0);
}

TEST_F(AnalysisTest, OrgFindsALabelFurtherDownAndANamedOrg)
{
    buildModule({"SEC DSECT", " ORG B", "B DS CL4", "X ORG B", " ORG X"});
    ASSERT_EQ(analyze(), 0);
    const auto all = statements();
    EXPECT_EQ(all[0]->orgTarget, all[1]);
    EXPECT_EQ(all[3]->orgTarget, all[2]);
    // An ORG can itself be a target once it has a label, although it takes no storage.
    EXPECT_EQ(all[2]->org, 1);
    EXPECT_EQ(all[2]->instAllocSize, 0);
}

TEST_F(AnalysisTest, Failures)
{
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        const char* message;
    } cases[] = {
        {"no DSECT", {" DS CL4"}, "A Macro must has at least one DSECT instruction\n"},
        {"ORG without operand", {"S DSECT", "A DS CL4", " ORG"}, "Org Symbol was not resolved\n"},
        {"ORG of a label in a later DSECT", {"S DSECT", " ORG B", "T DSECT", "B DS F"}, "Org Symbol was not resolved\n"},
        {"ORG of an attribute reference", {"S DSECT", "A DS CL4", " ORG L'A"}, "Org Symbol was not resolved\n"},
        {"ORG of a literal", {"S DSECT", "A DS CL4", " ORG =F'1'"}, "Org Symbol was not resolved\n"},
        {"ORG of an arithmetic expression", {"S DSECT", "A DS CL4", " ORG A+4"}, "Org Symbol was not resolved\n"},
        {"ORG of a decimal number", {"S DSECT", "A DS CL4", " ORG 12"}, "Org Symbol was not resolved\n"},
        {"label twice in one DSECT", {"S DSECT", "A DS CL4", "A DS CL4"}, "Symbol was duplicated\n"},
        {"label twice across DSECTs", {"S DSECT", "A DS CL4", "T DSECT", "A ORG A"}, "Symbol was duplicated\n"},
    };
    for (const Case& c : cases) {
        buildModule(c.lines);
        const auto [status, error] = analyzeCaptured();
        EXPECT_EQ(status, BOOKGEN_FAILURE) << c.what;
        EXPECT_EQ(error, std::string("[BOOKGEN:ERROR] ") + c.message) << c.what;
        // Labels such as A recur from case to case; one left in the table could turn the expected
        // message into a duplicate error.
        reinitSymtab(topModule.labelSymtab);
    }
}

TEST_F(AnalysisTest, ALabelIsNewAgainInTheNextInput)
{
    for (int input = 0; input < 2; ++input) {
        buildModule({"S DSECT", "A DS CL4", " ORG A"});
        EXPECT_EQ(analyze(), 0) << input;
        reinitSymtab(topModule.labelSymtab);
        tidyModule();
        // The offset must restart too, or the next input's first item would not begin at 0.
        EXPECT_EQ(topModule.currentAddress, 0);
    }
}

} // namespace
