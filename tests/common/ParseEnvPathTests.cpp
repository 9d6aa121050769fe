// ParseEnvPath: plain pairs, variable pairs, and the skipping of empty elements.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/CommUtils.h"

using tavix::CommUtils;
using List = std::vector<std::string>;

namespace {

// The tests put values in the process's real environment, hand ParseEnvPath a list of pairs and
// compare the strings it returns. A pair flagged true names a variable whose value is split at
// colons; one flagged false is itself the element. The fixture unsets its variables around each
// test, so no value passes from one to the next.
constexpr const char* varA = "TAVIX_COMMON_TEST_PATH_A";
constexpr const char* varB = "TAVIX_COMMON_TEST_PATH_B";
constexpr const char* varUnset = "TAVIX_COMMON_TEST_PATH_UNSET";

class ParseEnvPath : public ::testing::Test {
protected:
    // Clearing beforehand also drops values inherited from the shell that started the tests.
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear()
    {
        unsetenv(varA);
        unsetenv(varB);
        unsetenv(varUnset);
    }
    // The last argument of setenv allows overwriting; without it a second call in one test would
    // still see the first value.
    static List oneVariable(const char* value)
    {
        setenv(varA, value, 1);
        return CommUtils::ParseEnvPath({{varA, true}});
    }
};

TEST_F(ParseEnvPath, SplitsAtEveryColon)
{
    // The parentheses around List keep the macro from taking the comma inside the braces as an
    // argument separator.
    EXPECT_EQ(oneVariable("/usr/lib:/opt/lib"), (List{"/usr/lib", "/opt/lib"}));
    EXPECT_EQ(oneVariable("one"), (List{"one"}));
    EXPECT_EQ(oneVariable("a b:c"), (List{"a b", "c"}));
}

TEST_F(ParseEnvPath, EmptyElementsAreSkipped)
{
    // Empty elements are skipped: one would stand for the current directory.
    EXPECT_EQ(oneVariable("a::b:"), (List{"a", "b"}));
    EXPECT_EQ(oneVariable(":a"), (List{"a"}));
    // Two colons bound three empty elements, and all are dropped.
    EXPECT_EQ(oneVariable("::"), List{});
    EXPECT_EQ(oneVariable(":"), List{});
    EXPECT_EQ(oneVariable(":::x:::y:::"), (List{"x", "y"}));
}

TEST_F(ParseEnvPath, SetButEmptyVariableGivesNothing)
{
    EXPECT_EQ(oneVariable(""), List{});
}

TEST_F(ParseEnvPath, UnsetVariableGivesNothing)
{
    EXPECT_EQ(CommUtils::ParseEnvPath({{varUnset, true}}), List{});
}

TEST_F(ParseEnvPath, PlainPairKeepsItsText)
{
    // The colon stays, since only a variable's value is split.
    EXPECT_EQ(CommUtils::ParseEnvPath({{"dir/sub:x", false}}), (List{"dir/sub:x"}));
    // A plain pair is never expanded, even when it names a set variable.
    setenv(varA, "expanded", 1);
    EXPECT_EQ(CommUtils::ParseEnvPath({{varA, false}}), (List{varA}));
}

TEST_F(ParseEnvPath, EmptyPlainPairIsSkipped)
{
    EXPECT_EQ(CommUtils::ParseEnvPath({{"", false}}), List{});
}

TEST_F(ParseEnvPath, EmptyListGivesNothing)
{
    EXPECT_EQ(CommUtils::ParseEnvPath({}), List{});
}

TEST_F(ParseEnvPath, PairsInOrder)
{
    setenv(varA, "x:y", 1);
    setenv(varB, ":z:", 1);
    // varA gives x and y in its own place, the unset variable and the empty pair add nothing, and
    // ":z:" gives z alone.
    const List result = CommUtils::ParseEnvPath(
        {{"first", false}, {varA, true}, {varUnset, true}, {"", false}, {varB, true},
         {"last", false}});
    EXPECT_EQ(result, (List{"first", "x", "y", "z", "last"}));
}

TEST_F(ParseEnvPath, StepLibThenLibraryPath)
{
    // The virtual machine's member search: STEPLIB, then LD_LIBRARY_PATH.
    setenv(varA, "/steplib1::/steplib2", 1);
    setenv(varB, "/ld1:", 1);
    EXPECT_EQ(CommUtils::ParseEnvPath({{varA, true}, {varB, true}}),
              (List{"/steplib1", "/steplib2", "/ld1"}));
}

} // namespace
