// Column layout of intermediate-source lines, remark removal and the
// interpreter's process control block.
#include <gtest/gtest.h>

#include <string>

#include "preprocessor/Interpreter/IPPCB.h"
#include "preprocessor/Interpreter/Interpreter.h"
#include "preprocessor/LineHandler/OperandRemark.h"

using tavix::preprocessor::IPPCB;
using tavix::preprocessor::Interpreter;
using tavix::preprocessor::isQuoteForLiteral;
using tavix::preprocessor::removeOperandRemark;

namespace {

// The three statement fields passed to emitModel(), followed by the exact line expected, trailing
// blanks included.
struct LayoutCase {
    const char* name;
    const char* operation;
    const char* operand;
    const char* line;
};

// The name is padded to 12 columns and the operation to 10. An 11-character name still fits with
// one blank after it; from 12 characters on, fields are separated by single blanks. A sequence
// symbol becomes blanks, but its length still picks the layout, so ".ABCDEFGHIJKL" gives " DS F".
// END keeps its padding without an operand, while operations such as CSECT and RSECT drop the
// operand and end right after the operation.
const LayoutCase layoutCases[] = {
    {"LOOP1", "LR", "1,2", "LOOP1       LR        1,2"},
    {"LOOP1", "LR", "1,2     COPY THE REGISTER", "LOOP1       LR        1,2"},
    {"", "MVC", "A(3),B", "            MVC       A(3),B"},
    {".SEQ", "DS", "0H", "            DS        0H"},
    {"ABCDEFGHIJK", "DS", "F", "ABCDEFGHIJK DS        F"},
    {"ABCDEFGHIJKL", "DS", "F", "ABCDEFGHIJKL DS F"},
    {"ABCDEFGHIJKLMNOP", "DC", "H'1'", "ABCDEFGHIJKLMNOP DC H'1'"},
    {".ABCDEFGHIJKL", "DS", "F", " DS F"},
    {"", "ABCDEFGHIJ", "X", "            ABCDEFGHIJ X"},
    {"", "ABCDEFGHI", "X", "            ABCDEFGHI X"},
    {"", "END", "", "            END       "},
    {"PROG", "CSECT", "IGNORED", "PROG        CSECT"},
    {"", "EJECT", "", "            EJECT"},
    {"D", "DSECT", "", "D           DSECT"},
    {"", "LTORG", "", "            LTORG"},
    {"ABCDEFGHIJKLM", "RSECT", "X", "ABCDEFGHIJKLM RSECT"},
    {"", "COM", "", "            COM"},
    {"", "CXD", "", "            CXD"},
    {"", "REPRO", "", "            REPRO"},
};

TEST(ModelLayout, ColumnsOfEmittedLines) {
    for (const LayoutCase& c : layoutCases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.operation + " " + c.operand);
        EXPECT_EQ(Interpreter::emitModel(c.name, c.operation, c.operand), c.line);
    }
}

struct RemarkCase {
    const char* operand;
    const char* kept;
};

// The operand ends at the first blank outside quotes and parentheses, not counting leading blanks.
// In L'X+1 the quote marks an attribute and opens no string, so the blank after it ends the
// operand. In A'B C the quote does open a string, which never closes, so everything is kept.
// Parentheses are tracked by depth: in A,(B,(C D)),E F the cut comes only after E.
const RemarkCase remarkCases[] = {
    {"1,2 REMARK", "1,2"},
    {"CL3'A B' REMARK", "CL3'A B'"},
    {"L'X+1 REMARK", "L'X+1"},
    {"(A B) REMARK", "(A B)"},
    {"=CL4'IT''S' REMARK", "=CL4'IT''S'"},
    {"  1,2 REMARK", "  1,2"},
    {"C'L'' X' REMARK", "C'L'' X'"},
    {"A,(B,(C D)),E F", "A,(B,(C D)),E"},
    {"NOREMARK", "NOREMARK"},
    {"", ""},
    {"A'B C", "A'B C"},
    {"=C'A B'", "=C'A B'"},
};

TEST(ModelLayout, OperandEndsAtItsRemark) {
    for (const RemarkCase& c : remarkCases) {
        SCOPED_TRACE(c.operand);
        EXPECT_EQ(removeOperandRemark(c.operand), c.kept);
    }
}

// The second argument is the index of the quote. The third, when true, means a string is already
// open, so the quote after L in C'ABL' closes the string and is not read as a length attribute.
TEST(ModelLayout, AttributeQuotesAreNotStrings) {
    EXPECT_TRUE(isQuoteForLiteral("'A'", 0, false));
    EXPECT_FALSE(isQuoteForLiteral("L'X", 1, false));
    EXPECT_TRUE(isQuoteForLiteral("C'ABL'", 5, true));
    // The character before the quote is the digit 3, so the L further left does not make this an
    // attribute.
    EXPECT_TRUE(isQuoteForLiteral("CL3'X'", 3, false));
    for (char letter : std::string("DIKLNOST"))
        EXPECT_FALSE(isQuoteForLiteral(std::string(1, letter) + "'X", 1, false)) << letter;
}

TEST(ControlBlock, InvocationCounterHasAtLeastFourDigits) {
    IPPCB* pcb = IPPCB::getPCB();
    int count = std::stoi(pcb->getSYSNDX());
    // This branch runs only if nothing has raised the counter yet; it checks the padding, 1 being
    // shown as 0001.
    if (count == 0) {
        pcb->incSYSNDX();
        EXPECT_EQ(pcb->getSYSNDX(), "0001");
        count = 1;
    }
    // Counting on to 12345 shows that four digits are a minimum and not a limit. If the counter is
    // already past that, the loop does nothing and the value is compared as it stands.
    for (; count < 12345; ++count)
        pcb->incSYSNDX();
    EXPECT_EQ(pcb->getSYSNDX(), std::to_string(count));
}

TEST(ControlBlock, SynonymChainsAndTheirEnds) {
    IPPCB* pcb = IPPCB::getPCB();
    // The table outlives a single test, so these words are unmapped first to start from a known
    // state.
    for (const char* word : {"SYNA", "SYNB", "SYNC", "CYC1", "CYC2", "SELF"})
        pcb->removeOpSyn(word);
    pcb->addOpSyn("SYNA", "SYNB");
    pcb->addOpSyn("SYNB", "SYNX");
    // The lookup follows the whole chain: SYNA leads to SYNB, SYNB to SYNX, and SYNX has no
    // mapping. A word without any mapping is returned unchanged.
    EXPECT_EQ(pcb->lookupOpSyn("SYNA"), "SYNX");
    EXPECT_EQ(pcb->lookupOpSyn("UNMAPPED"), "UNMAPPED");

    // A later mapping of a word replaces the earlier one.
    pcb->addOpSyn("SYNC", "SYND");
    pcb->addOpSyn("SYNC", "SYNE");
    EXPECT_EQ(pcb->lookupOpSyn("SYNC"), "SYNE");
    pcb->removeOpSyn("SYNC");
    pcb->addOpSyn("SYNC", "SYNE");
    EXPECT_EQ(pcb->lookupOpSyn("SYNC"), "SYNE");

    // A cycle ends at the last word not yet visited.
    pcb->addOpSyn("CYC1", "CYC2");
    pcb->addOpSyn("CYC2", "CYC1");
    // From CYC1 the lookup reaches CYC2, whose mapping leads back to the visited CYC1, so it stops
    // there. Without the visited check it would never end; SELF is the shortest such cycle.
    EXPECT_EQ(pcb->lookupOpSyn("CYC1"), "CYC2");
    pcb->addOpSyn("SELF", "SELF");
    EXPECT_EQ(pcb->lookupOpSyn("SELF"), "SELF");
}

TEST(ControlBlock, OrdinarySymbolCounts) {
    IPPCB* pcb = IPPCB::getPCB();
    const int before = pcb->countOrdinarySymbol("ORDCOUNT");
    pcb->testAndAddOrdinarySymbol("ORDCOUNT");
    pcb->testAndAddOrdinarySymbol("ORDCOUNT");
    EXPECT_EQ(pcb->countOrdinarySymbol("ORDCOUNT"), before + 2);
    // Sequence symbols, variable symbols and the comment asterisk are not ordinary symbols, so
    // adding them leaves their count at zero.
    for (const char* ignored : {".SEQ", "&VAR", "*"}) {
        pcb->testAndAddOrdinarySymbol(ignored);
        EXPECT_EQ(pcb->countOrdinarySymbol(ignored), 0) << ignored;
    }
    EXPECT_EQ(pcb->countOrdinarySymbol("NEVERSEEN"), 0);
}

TEST(ControlBlock, MacroNamesNewestFirst) {
    IPPCB* pcb = IPPCB::getPCB();
    const size_t base = pcb->getSYSMACSize();
    pcb->addSYSMAC("OUTER");
    pcb->addSYSMAC("INNER");
    EXPECT_EQ(pcb->getSYSMAC(0), "INNER");
    EXPECT_EQ(pcb->getSYSMAC(1), "OUTER");
    // With two names added the last valid index is base + 1, so base + 5 is past the end. Indexes
    // outside the range, negative ones too, give an empty name and do not fail.
    EXPECT_EQ(pcb->getSYSMAC(static_cast<int32_t>(base) + 5), "");
    EXPECT_EQ(pcb->getSYSMAC(-1), "");
    pcb->removeSYSMAC();
    pcb->removeSYSMAC();
    EXPECT_EQ(pcb->getSYSMACSize(), base);
    // This makes three more removals than there are entries, so removing from an empty list must
    // leave the size at 0 and not wrap around.
    for (size_t i = 0; i < base + 3; ++i)
        pcb->removeSYSMAC();
    EXPECT_EQ(pcb->getSYSMACSize(), 0u);
}

} // namespace
