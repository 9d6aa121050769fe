// The label table: hashing, collisions, wrap-around, duplicates and a full table.
#include "AsmRecords.h"
#include "BookgenError.h"
#include "LabelTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Fills a label table through adSymtab and reads it back through lookupSymtab and the buckets
// array. The fixture sets its table up in the constructor and tears it down in the destructor, and
// GoogleTest makes a new fixture per test, so no label carries over. Statements serve as
// distinguishable addresses: the fixture owns them, and as members they outlive the destructor
// body that calls destroySymtab.
class LabelTableTest : public testing::Test {
protected:
    LabelTableTest() { initSymtab(table); }
    ~LabelTableTest() override { destroySymtab(table); }

    // Distinct statements to point at (only their addresses are used).
    asmInstruction* statement(std::size_t index)
    {
        // Grows up to the index asked for, so statement(1) on an empty vector makes two. Growth
        // moves the unique_ptrs and not the instructions, so addresses handed out earlier stay
        // valid.
        while (statements.size() <= index)
            statements.push_back(std::make_unique<asmInstruction>());
        return statements[index].get();
    }

    asmSymtab table;
    std::vector<std::unique_ptr<asmInstruction>> statements;
};

TEST(LabelTableHash, SumOfSignedBytesMadePositiveTimesSeven)
{
    // The sign is dropped from the whole sum, not byte by byte: 0xFF then A gives (65 - 1) * 7 =
    // 448, not 66 * 7 = 462. That row joins two strings because "\xFFA" in one literal would read
    // as a single hex escape.
    struct Case {
        std::string label;
        int hash;
    } cases[] = {
        {"A", (65 * 7) % 4096},
        {"AB", ((65 + 66) * 7) % 4096},
        {"ZZZZZZ-", 4095},                                  // 585 * 7 = 4095
        {std::string(1, '\x80'), (128 * 7) % 4096},         // -128 made positive
        {std::string("\xFF") + "A", ((65 - 1) * 7) % 4096}, // 0xFF counts -1
        {std::string(3, '\x90'), (3 * 112 * 7) % 4096},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getSymtabHash(c.label), c.hash) << c.label;
}

TEST_F(LabelTableTest, LabelsDifferingInCaseAreTwoLabels)
{
    ASSERT_EQ(adSymtab(table, "Abc", statement(0)), 0);
    ASSERT_EQ(adSymtab(table, "ABC", statement(1)), 0);
    EXPECT_EQ(lookupSymtab(table, "Abc"), statement(0));
    EXPECT_EQ(lookupSymtab(table, "ABC"), statement(1));
    EXPECT_EQ(lookupSymtab(table, "abc"), nullptr);
}

TEST_F(LabelTableTest, CollidingLabelsTakeConsecutiveSlotsAndWrapAfterTheLast)
{
    // "AB" and "BA" share a hash; so do "ZZZZZZ-" and "-ZZZZZZ", which hash to slot 4095.
    for (auto [first, second] : {std::pair{"AB", "BA"}, std::pair{"ZZZZZZ-", "-ZZZZZZ"}}) {
        // "AB" gives (65 + 66) * 7 = 917, so the first pair fills slots 917 and 918 and the second
        // 4095 and 0. The pairs share one table without meeting.
        const int home = getSymtabHash(first);
        ASSERT_EQ(home, getSymtabHash(second));
        ASSERT_EQ(adSymtab(table, first, statement(0)), 0);
        ASSERT_EQ(adSymtab(table, second, statement(1)), 0);
        const int next = (home + 1) % ASM_SYMTAB_SLOTS;
        // Must be an ASSERT, since the next line dereferences the slot.
        ASSERT_NE(table.buckets[next], nullptr) << first;
        EXPECT_EQ(table.buckets[next]->key, second);
        EXPECT_EQ(lookupSymtab(table, second), statement(1));
        EXPECT_EQ(lookupSymtab(table, first), statement(0));
    }
    // Pins the home slot to the last one; the loop alone derives its slots from the hash and would
    // pass without any wrap-around.
    EXPECT_EQ(getSymtabHash("ZZZZZZ-"), 4095);
    ASSERT_NE(table.buckets[0], nullptr);
    EXPECT_EQ(table.buckets[0]->key, "-ZZZZZZ");
}

TEST_F(LabelTableTest, DuplicateLabelEndsWithItsMessage)
{
    ASSERT_EQ(adSymtab(table, "A", statement(0)), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(adSymtab(table, "A", statement(1)), BOOKGEN_FAILURE);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[BOOKGEN:ERROR] Symbol was duplicated\n");
    // The failed insert must leave the first statement in place.
    EXPECT_EQ(lookupSymtab(table, "A"), statement(0));
}

TEST_F(LabelTableTest, The4097thLabelFindsTheTableFull)
{
    // The labels L0 to L4095 differ, so none is refused as a duplicate; sharing one statement
    // among them does not matter.
    for (int index = 0; index < ASM_SYMTAB_SLOTS; ++index)
        ASSERT_EQ(adSymtab(table, "L" + std::to_string(index), statement(0)), 0) << index;
    EXPECT_EQ(lookupSymtab(table, "L4095"), statement(0));
    // No empty slot is left to stop the search for an absent label, so it must end another way.
    EXPECT_EQ(lookupSymtab(table, "MISSING"), nullptr);  // a full table still answers
    testing::internal::CaptureStderr();
    EXPECT_EQ(adSymtab(table, "ONE-MORE", statement(1)), BOOKGEN_FAILURE);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[BOOKGEN:ERROR] Symbol table was full\n");
}

TEST_F(LabelTableTest, ReinitReleasesAndEmpties)
{
    ASSERT_EQ(adSymtab(table, "A", statement(0)), 0);
    reinitSymtab(table);
    EXPECT_EQ(lookupSymtab(table, "A"), nullptr);
    // Would return BOOKGEN_FAILURE as a duplicate if the old entry had survived.
    EXPECT_EQ(adSymtab(table, "A", statement(1)), 0);
}

} // namespace
