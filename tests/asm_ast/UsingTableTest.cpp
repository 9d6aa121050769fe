// USING tables: base-register choice and the PUSH/POP stack.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "AstFixture.h"
#include "assembler/AST/BaseRegInfo.h"
#include "assembler/AST/Module.h"
#include "assembler/AST/Section.h"
#include "assembler/AST/SectionBaseRegInfo.h"
#include "assembler/AST/Token.h"
#include "assembler/AST/TopLevel.h"
#include "error/TavixErrorHandler.h"

using namespace tavix;
using namespace tavix::assembler;

namespace {

// One mapping as insertSectionBaseRegInfo takes it. The end is inclusive: with start 0 and end
// 4095, address 4095 is covered and 4096 is not.
struct Using {
    uint8_t reg;
    int64_t start;
    int64_t end;
    const char* section;
};

class UsingTableTest : public AstTest {
protected:
    void SetUp() override {
        module = TopLevel::getTopLevelInstance("")->getProgramInstance("PGM.asmi");
        main = new Section("MAIN", SECTION_CONTROL);
        module->insertSection(main);
    }
    // The table belongs to the module and not to a section, so a USING set through main or through
    // another section shows up here.
    SectionBaseRegInfo& table() { return *module->getBaseRegisters(); }
    // reg must lie in 0 to 15: GetBaseReg gives nullptr for 16, and the result is dereferenced
    // here.
    bool covers(uint8_t reg, const std::string& section) {
        return table().GetBaseReg(reg)->GetSectionName() == section;
    }
    // The handler holds its messages until report() writes them to stderr, so the capture has to
    // surround that call and not the lookup that caused them.
    static std::string report() {
        testing::internal::CaptureStderr();
        TavixErrorHandler::getErrorHandler()->report();
        return testing::internal::GetCapturedStderr();
    }
    static size_t count(const std::string& text, const std::string& part) {
        size_t n = 0;
        // The search resumes one character after the start of a match, so overlapping matches
        // count too: "AA" occurs twice in "AAA".
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
            ++n;
        }
        return n;
    }

    Module* module = nullptr;
    Section* main = nullptr;
};

TEST_F(UsingTableTest, NewTableIsCleared) {
    SectionBaseRegInfo fresh;
    // -1 marks a free register, since 0 is a valid start for a USING.
    for (const BaseRegInfo& entry : fresh.GetRegisters()) {
        EXPECT_EQ(entry.GetStart(), -1);
        EXPECT_EQ(entry.GetEnd(), -1);
        EXPECT_EQ(entry.GetSectionName(), "");
    }
    // Registers run from 0 to 15. Beyond them a read gives nullptr, while the two writes below
    // only have to return, so no expectation follows them.
    EXPECT_EQ(fresh.GetBaseReg(16), nullptr);
    fresh.SetBaseReg(16, 0, 4095, "MAIN"); // ignored
    fresh.EraseBaseReg(200);               // ignored
}

TEST_F(UsingTableTest, BaseRegisterChoice) {
    // Among the USINGs of the section that cover the address, the smallest displacement wins, and
    // the higher register breaks a tie. For address 100, register 12 from 0 gives displacement 100
    // and register 11 from 100 gives 0, so 11 is chosen; at address 50 register 11 does not cover
    // yet and 12 is left.
    const struct Case {
        const char* what;
        std::vector<Using> usings;
        int64_t address;
        uint8_t reg;
        int64_t base;
    } cases[] = {
        {"tie goes to the higher register", {{12, 0, 4095, "MAIN"}, {11, 0, 4095, "MAIN"}}, 100, 12, 0},
        {"displacement 0 wins", {{12, 0, 4095, "MAIN"}, {11, 100, 4195, "MAIN"}}, 100, 11, 100},
        {"only the lower start covers", {{12, 0, 4095, "MAIN"}, {11, 100, 4195, "MAIN"}}, 50, 12, 0},
        {"higher register at displacement 0", {{12, 100, 4195, "MAIN"}, {11, 0, 4095, "MAIN"}}, 100, 12, 100},
        {"register 0 alone", {{0, 16, 4111, "MAIN"}}, 40, 0, 16},
        {"last covered address", {{5, 0, 4095, "MAIN"}}, 4095, 5, 0},
        {"other section ignored", {{12, 0, 4095, "OTHER"}, {3, 0, 4095, "MAIN"}}, 8, 3, 0},
    };
    for (const Case& c : cases) {
        // The cases share one module. Without clearing, register 12 from 100 to 4195 would still
        // be set at the "last covered address" case and beat register 5 with displacement 3995
        // against 4095.
        module->clearBaseRegitserMap();
        for (const Using& u : c.usings) {
            module->insertSectionBaseRegInfo(u.section, u.reg, u.start, u.end);
        }
        // Register and start come from two separate lookups, which must settle on the same USING.
        EXPECT_EQ(main->findBaseRegister(c.address, nullptr), c.reg) << c.what;
        EXPECT_EQ(main->findBaseAddress(c.address, nullptr), c.base) << c.what;
    }
    EXPECT_FALSE(TavixErrorHandler::getErrorHandler()->hasOccuredSevere());
}

// An address no USING covers gives one message from a lookup of register and start: the
// distance beyond the nearest USING below it, else that no base register is set.
TEST_F(UsingTableTest, UncoveredAddressIsReportedOnceWithItsCause) {
    // The message gives displacements, not addresses: with register 11 from 8 to 4103, address
    // 9000 is 9000 - 8 = 8992, and the range ends at 4103 - 8 = 4095.
    const struct {
        const char* what;
        Using using_;
        int64_t address;
        const char* message;
    } cases[] = {
        {"one past end", {12, 0, 4095, "UNCOV"}, 4096,
         "OPERAND HAVE INVALID EXPRESSION. DISPLACEMENT 4096 FROM REGISTER 12 IS OUT OF RANGE OF ITS USING (0 TO "
         "4095) IN UNCOV"},
        {"far past end", {11, 8, 4103, "UNCOV"}, 9000,
         "DISPLACEMENT 8992 FROM REGISTER 11 IS OUT OF RANGE OF ITS USING (0 TO 4095) IN UNCOV"},
        {"before start", {12, 100, 4195, "UNCOV"}, 99, "BASE REGISTER IS NOT SET FOR GIVEN SECTION. UNCOV"},
        {"other section only", {12, 0, 4095, "ELSEWHERE"}, 0, "BASE REGISTER IS NOT SET FOR GIVEN SECTION. UNCOV"},
    };
    auto* uncov = new Section("UNCOV", SECTION_CONTROL);
    module->insertSection(uncov);
    Token* at = newNode<Token>("temp", 42, 1, 1, "X");
    for (const auto& c : cases) {
        // The last two cases expect the same text, so an entry kept from one would be counted
        // again in the other.
        TavixErrorHandler::getErrorHandler()->discardEntries();
        module->clearBaseRegitserMap();
        module->insertSectionBaseRegInfo(c.using_.section, c.using_.reg, c.using_.start, c.using_.end);
        const Section::BaseChoice choice = uncov->findBase(c.address, at);
        // A miss returns register 0 and start 0, which a USING on register 0 could also give. Only
        // the message tells the two apart.
        EXPECT_EQ(choice.regNo, 0) << c.what;
        EXPECT_EQ(choice.start, 0) << c.what;
        const std::string text = report();
        EXPECT_EQ(count(text, c.message), 1u) << c.what << ": " << text;
        // The line number comes from the token. Counting it as well catches a second message with
        // a different text.
        EXPECT_EQ(count(text, "line 42:"), 1u) << c.what << ": " << text;
    }
    TavixErrorHandler::getErrorHandler()->discardEntries();
}

TEST_F(UsingTableTest, SectionUsingAndDrop) {
    auto* other = new Section("OTHER", SECTION_DUMMY);
    module->insertSection(other);
    // The section supplies its own name for the entry. The result is 0 when the table was changed
    // and -1 when the register number is refused.
    EXPECT_EQ(main->insertBaseRegiseter(12, 0, 4095), 0);
    EXPECT_TRUE(covers(12, "MAIN"));
    EXPECT_EQ(table().GetBaseReg(12)->GetEnd(), 4095);

    EXPECT_EQ(other->insertBaseRegiseter(12, 0, 4095), 0); // replaces the MAIN mapping
    EXPECT_TRUE(covers(12, "OTHER"));
    EXPECT_EQ(other->findBaseRegister(10, nullptr), 12);

    EXPECT_EQ(main->insertBaseRegiseter(16, 0, 4095), -1);
    EXPECT_EQ(main->eraseBaseRegister(255), -1);
    // The refused calls must leave the table as it was, with register 12 as the only one in use.
    for (uint8_t reg = 0; reg < 16; ++reg) {
        EXPECT_EQ(covers(reg, ""), reg != 12) << int(reg);
    }

    EXPECT_EQ(main->eraseBaseRegister(12), 0); // clears whichever section it covered
    EXPECT_TRUE(covers(12, ""));
    EXPECT_EQ(table().GetBaseReg(12)->GetStart(), -1);
}

TEST_F(UsingTableTest, PushPopRestoresTheSavedTable) {
    main->insertBaseRegiseter(10, 0, 4095);
    module->pushBaseRegisterMap();
    EXPECT_TRUE(covers(10, "MAIN")); // the pushed table starts as a copy
    // One saved entry is changed and one new entry is added, so the POP has to undo both kinds of
    // change.
    main->insertBaseRegiseter(10, 8192, 12287);
    main->insertBaseRegiseter(9, 0, 4095);
    EXPECT_EQ(table().GetBaseReg(10)->GetStart(), 8192);

    // A POP without a matching PUSH prints a message, so silence shows that this one was counted
    // as matched.
    testing::internal::CaptureStdout();
    module->popBaseRegisterMap();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(table().GetBaseReg(10)->GetStart(), 0);
    EXPECT_TRUE(covers(9, ""));
}

TEST_F(UsingTableTest, PopWithoutPushPrintsAndKeepsTheTable) {
    main->insertBaseRegiseter(12, 0, 4095);
    SectionBaseRegInfo* first = module->getBaseRegisters();
    testing::internal::CaptureStdout();
    module->popBaseRegisterMap();
    // The second POP shows that a refused one leaves the stack usable and is reported again.
    module->popBaseRegisterMap();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "TAVIX: POP USING exceeds PUSH USING count\nTAVIX: POP USING exceeds PUSH USING count\n");
    // The pointers are compared because the very same table must stay current, not an equal copy.
    EXPECT_EQ(module->getBaseRegisters(), first);
    EXPECT_EQ(main->findBaseRegister(100, nullptr), 12);
}

TEST_F(UsingTableTest, DropAllClearsSavedTablesToo) {
    main->insertBaseRegiseter(12, 0, 4095);
    module->pushBaseRegisterMap();
    main->insertBaseRegiseter(11, 0, 4095);
    // Register 12 is set in both the saved and the current table here. If only the current one
    // were cleared, the POP below would bring register 12 back.
    module->clearBaseRegitserMap();
    EXPECT_TRUE(covers(11, ""));
    module->popBaseRegisterMap();
    EXPECT_TRUE(covers(12, ""));
}

} // namespace
