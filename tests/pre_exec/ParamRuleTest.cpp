// How each argument kind becomes a list entry: one statement with one
// argument per case (call label #0, the argument's labels from #1), assembled.
#include <gtest/gtest.h>

#include "ExecRun.h"
#include "support/TavixaRun.h"

using namespace exectest;

namespace {

// Feeds the preprocessor one scripted argument at a time and checks the list entry, constant and
// kind byte made from it. The source stays the same for the cases, so only the function code and
// the argument in the script line vary. With a single argument the labels are predictable: #0 is
// the call, #1 the argument's entry and #2 its constant when it has one. Two further tests cover
// arguments that get no entry and a literal that is refused.
struct RuleCase {
    const char* label;
    const char* fn;
    const char* arg;                     // <kind>:<move>:<name>
    // Other lines may stand between these, so a case lists just the ones that show its rule.
    std::vector<std::string> expected;   // asmi lines, in order
};

// Symbols the cases name, and the statement around them.
std::string ruleSource()
{
    // The statement has no options of its own, because the script supplies the argument. A symbol
    // used in a case must be defined here or the output will not assemble.
    return "RULEPGM  DFHEIENT\n"
           "         EXEC CICS TEST\n"
           "WSLEN    DS    H\n"
           "FLEN     DS    F\n"
           "AREA     DS    CL80\n"
           "RESPV    DS    F\n"
           "ERR1     DS    0H\n"
           "R5       EQU   5\n"
           "         END   RULEPGM\n";
}

std::string entry(const std::string& label, const std::string& operand)
{
    return asmiLine(label, "DC", operand);
}

// The script gives kinds in decimal and the output has them in hex, so kind 11 is expected as 0B
// and kind 20 as 14.
std::string kindByte(const std::string& hex)
{
    return asmiLine("", "DC", "XL1'" + hex + "'");
}

// A plain number from 0 to 15 is a register and goes into the entry, so 15 gives A(15), but 16 is
// loaded as an address. R5 is also loaded as an address, although it equates to 5. The function
// code matters for a quoted label: under 0x0204 'ERR1' loses its quotes, is loaded as a symbol and
// gets kind 0B, while under 0x0E02 it stays a CL8 constant with kind 11 in hex.
const std::vector<RuleCase> ruleCases = {
    {"Int16ByValue", "0x0E02", "1:1:100",
     {entry("TVXCICS#1", "A(TVXCICS#2)"), entry("TVXCICS#2", "AL2(100)"), kindByte("01")}},
    {"Int16ByAddress", "0x0E02", "1:0:WSLEN",
     {asmiLine("", "LA", "1,WSLEN"), asmiLine("", "ST", "1,TVXCICS#1"), entry("TVXCICS#1", "A(0)"), kindByte("01")}},
    {"Int32ByValue", "0x0C02", "2:1:4096", {entry("TVXCICS#2", "AL4(4096)"), kindByte("02")}},
    {"Int32ByAddress", "0x0C02", "2:0:FLEN", {asmiLine("", "LA", "1,FLEN"), entry("TVXCICS#1", "A(0)")}},
    {"SizeIsLengthAttribute", "0x0E02", "1:1:SIZE(AREA)", {entry("TVXCICS#2", "AL2(L'AREA)")}},
    {"QuotedCharName", "0x0E02", "4:0:'ABCDEFGH'", {entry("TVXCICS#2", "CL8'ABCDEFGH'"), kindByte("04")}},
    {"HexConstant", "0x0E02", "3:0:X'0102'", {entry("TVXCICS#2", "X'0102'"), kindByte("03")}},
    {"CharSymbol", "0x0E02", "4:0:AREA", {asmiLine("", "LA", "1,AREA"), entry("TVXCICS#1", "A(0)")}},
    {"RegisterZero", "0x0E02", "11:0:0", {entry("TVXCICS#1", "A(0)"), kindByte("0B")}},
    {"RegisterFifteen", "0x0E02", "14:0:15", {entry("TVXCICS#1", "A(15)"), kindByte("0E")}},
    {"SixteenIsNoRegister", "0x0E02", "11:0:16", {asmiLine("", "LA", "1,16"), entry("TVXCICS#1", "A(0)")}},
    {"EquatedNameIsNoRegister", "0x0E02", "11:0:R5", {asmiLine("", "LA", "1,R5"), entry("TVXCICS#1", "A(0)")}},
    {"QuotedDataKeepsItsLength", "0x0E02", "10:0:'TEXT FOR THE SCREEN'",
     {entry("TVXCICS#2", "C'TEXT FOR THE SCREEN'"), kindByte("0A")}},
    {"QuotedQueueName", "0x0A02", "15:0:'QUEUE1'", {entry("TVXCICS#2", "CL8'QUEUE1'"), kindByte("0F")}},
    {"ResponseField", "0x0E02", "20:0:RESPV", {asmiLine("", "LA", "1,RESPV"), kindByte("14")}},
    {"HandleLabelIsSymbol", "0x0204", "17:0:'ERR1'",
     {asmiLine("", "LA", "1,ERR1"), asmiLine("", "ST", "1,TVXCICS#1"), kindByte("0B")}},
    {"OtherLabelIsConstant", "0x0E02", "17:0:'ERR1'", {entry("TVXCICS#2", "CL8'ERR1'"), kindByte("11")}},
};

class ParamRule : public testing::TestWithParam<RuleCase> {};

} // namespace

TEST_P(ParamRule, BuildsItsEntry)
{
    const RuleCase& rule = GetParam();
    tavix::test::TempDir dir;
    // The record has return code 0, argument flags 1 and argnum 1, so the case's argument always
    // lies in slot 0.
    const CicsRun result = runCics(
        dir, ruleSource(), scripted({scriptLine("EXEC CICS TEST;", std::string("0 ") + rule.fn + " 0 1 0 1", {rule.arg})}));
    ASSERT_EQ(result.run.status, 0) << result.run.out << result.run.err;
    EXPECT_TRUE(hasLinesInOrder(result.asmi, rule.expected)) << result.asmi;
    // The slot number is checked here for all cases, which is why the table leaves it out.
    EXPECT_TRUE(hasLinesInOrder(result.asmi, {asmiLine("", "DC", "AL1(0)")})) << result.asmi;
    // Assembling shows that the generated operands are valid, which comparing text alone cannot.
    const tavix::test::Assembly assembly = tavix::test::assemble(dir, "P", result.asmi);
    EXPECT_EQ(assembly.run.status, 0) << assembly.run.out << assembly.run.err;
}

INSTANTIATE_TEST_SUITE_P(Kinds, ParamRule, testing::ValuesIn(ruleCases),
                         [](const testing::TestParamInfo<RuleCase>& info) { return info.param.label; });

TEST(ParamRules, NothingAndEmptyNamesGetNoEntryAndKeepPositions)
{
    tavix::test::TempDir dir;
    // Slot 0 has kind 0, slot 1 has an empty name and slot 2 names AREA. Flags 4 is bit 2, and
    // argnum 3 counts the empty slots too.
    const CicsRun result = runCics(
        dir, ruleSource(),
        scripted({scriptLine("EXEC CICS TEST;", "0 0x0E02 0 4 0 3", {"0:0:", "11:0:", "11:0:AREA"})}));
    ASSERT_EQ(result.run.status, 0) << result.run.out << result.run.err;
    // One argument entry (#1), then the header (#2, #3): slot 2 keeps its index.
    EXPECT_TRUE(hasLinesInOrder(result.asmi, {asmiLine("", "OI", "TVXCICS#2,X'80'"), entry("TVXCICS#1", "A(0)"),
                                              entry("TVXCICS#2", "A(TVXCICS#3)"), asmiLine("", "DC", "AL1(2)"),
                                              kindByte("0B"), asmiLine("", "DS", "0H")}))
        << result.asmi;
    // Numbering the remaining argument from zero would produce this text and give AREA the wrong
    // position.
    EXPECT_EQ(result.asmi.find("AL1(0)"), std::string::npos) << result.asmi;
}

TEST(ParamRules, QuotedFormOtherThanHexIsRefused)
{
    tavix::test::TempDir dir;
    // Kind 3 accepts a literal such as X'0102' in the table above, but the C prefix is refused
    // even though the assembler knows it.
    const CicsRun result =
        runCics(dir, ruleSource(), scripted({scriptLine("EXEC CICS TEST;", "0 0x0E02 0 1 0 1", {"3:0:C'AB'"})}));
    EXPECT_EQ(result.run.status, 255);
    EXPECT_NE(result.run.err.find("not supported data type\n"), std::string::npos) << result.run.err;
    // The refusal leaves no partial output behind.
    EXPECT_TRUE(result.asmi.empty());
}
