// The literal slot and getUniqueName.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/CommUtils.h"

using tavix::CommUtils;

namespace {

TEST(LiteralName, GetGivesTheStoredTextAndEmptiesTheSlot)
{
    CommUtils::setLiteralName("=F'1'");
    EXPECT_EQ(CommUtils::getLiteralName(), "=F'1'");
    // The slot is free again for the next literal.
    CommUtils::setLiteralName("=C'AB'");
    EXPECT_EQ(CommUtils::getLiteralName(), "=C'AB'");
}

TEST(LiteralNameDeath, SecondGetStops)
{
    EXPECT_EXIT(
        {
            CommUtils::setLiteralName("=F'1'");
            if (CommUtils::getLiteralName() != "=F'1'") {
                std::exit(1);
            }
            CommUtils::getLiteralName();
        },
        ::testing::ExitedWithCode(255), "tavixa: literal name not set");
}

TEST(LiteralNameDeath, GetOnEmptySlotStops)
{
    EXPECT_EXIT(CommUtils::getLiteralName(), ::testing::ExitedWithCode(255),
                "tavixa: literal name not set");
}

TEST(LiteralNameDeath, SetWhileHeldStops)
{
    EXPECT_EXIT(
        {
            CommUtils::setLiteralName("=F'1'");
            CommUtils::setLiteralName("=F'2'");
        },
        ::testing::ExitedWithCode(255), "tavixa: literal name already set");
}

// The only test that calls getUniqueName, so its counter starts at 0 here.
TEST(UniqueName, CountsFromZeroInOneStaticArea)
{
    const char* first = CommUtils::getUniqueName("X");
    EXPECT_STREQ(first, ".X#0");
    const char* second = CommUtils::getUniqueName("X");
    EXPECT_STREQ(second, ".X#1");
    EXPECT_EQ(first, second); // the same area, reused
    EXPECT_STREQ(CommUtils::getUniqueName("LOOP"), ".LOOP#2");
    EXPECT_STREQ(CommUtils::getUniqueName(""), ".#3");

    // Cut at 1023 characters.
    const std::string longName(2000, 'N');
    const char* cut = CommUtils::getUniqueName(longName);
    EXPECT_EQ(std::strlen(cut), 1023u);
    EXPECT_EQ(std::string(cut), "." + std::string(1022, 'N'));
    EXPECT_STREQ(CommUtils::getUniqueName("Y"), ".Y#5");
}

} // namespace
