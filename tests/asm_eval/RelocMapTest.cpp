// Relocation counts and how they classify a value.
#include <cstdint>
#include <string>

#include "EvalHarness.h"

using namespace tavix::assembler;

namespace tavix::test {
namespace {

TEST(RelocMapTest, ClassifiesCounts)
{
    // Sections with a count of 0 do not disturb a valid result: A 0, S 1 and T 0 together are
    // simply relocatable in S. The flag is not just the sum of the counts, since A -1 with B 3
    // gives -1 and not 2. Invalid combinations are also printed, with one line for each section
    // listed.
    const struct {
        RelocMap counts;
        int relocCnt;
        const char* section;
        const char* printed;
    } cases[] = {
        {{}, 0, "", ""},
        {{{"S", 0}}, 0, "", ""},
        {{{"S", 1}}, 1, "S", ""},
        {{{"!COM", 1}}, 1, "!COM", ""},
        {{{"A", 0}, {"S", 1}, {"T", 0}}, 1, "S", ""},
        {{{"S", 2}}, 2, "", "S: 2\n"},
        {{{"S", -1}}, -1, "", "S: -1\n"},
        {{{"A", 1}, {"B", 1}}, 2, "", "A: 1\nB: 1\n"},
        {{{"A", 1}, {"B", 0}, {"C", 1}}, 2, "", "A: 1\nB: 0\nC: 1\n"},
        {{{"A", -1}, {"B", 3}}, -1, "", "A: -1\nB: 3\n"},
        {{{"", 1}}, 1, "", ""},
        // Counts beyond the flag's range stay invalid instead of wrapping to 0 or 1.
        {{{"S", 256}}, 127, "", "S: 256\n"},
        {{{"S", 257}}, 127, "", "S: 257\n"},
        {{{"S", -300}}, -128, "", "S: -300\n"},
    };
    for (const auto& c : cases) {
        int8_t relocCnt = 99;
        // "?" shows that the section is really written, even when an absolute value leaves it
        // empty.
        std::string section = "?";
        const std::string printed = stdoutOf([&] { Evaluator::evaluateRelocMap(c.counts, relocCnt, section); });
        SCOPED_TRACE(c.printed);
        EXPECT_EQ(relocCnt, c.relocCnt);
        // The section name is compared just for the two valid flags, 0 and 1.
        if (c.relocCnt == 0 || c.relocCnt == 1) {
            EXPECT_EQ(section, c.section);
        }
        EXPECT_EQ(printed, c.printed);
    }
}

TEST(RelocMapTest, AddsAndSubtractsCountsPerSection)
{
    RelocMap total{{"A", 1}};
    // B is not in the total yet and starts from 0, so it becomes -1, while A becomes 2.
    Evaluator::addRelocCnt(total, {{"A", 1}, {"B", -1}});
    EXPECT_EQ(total, (RelocMap{{"A", 2}, {"B", -1}}));
    Evaluator::subRelocCnt(total, {{"A", 1}, {"C", 1}});
    EXPECT_EQ(total, (RelocMap{{"A", 1}, {"B", -1}, {"C", -1}}));
    // Saturating, never wrapping.
    RelocMap big{{"A", INT32_MAX}};
    Evaluator::addRelocCnt(big, {{"A", INT32_MAX}});
    EXPECT_EQ(big.at("A"), INT32_MAX);
    // Taking away -1 adds 1, so the upper limit has to hold for subtraction as well.
    Evaluator::subRelocCnt(big, {{"A", -1}});
    EXPECT_EQ(big.at("A"), INT32_MAX);
}

TEST(RelocMapTest, InsertingASectionTwiceIsAnInternalError)
{
    RelocMap counts;
    Evaluator::insertRelocCnt(counts, "S");
    EXPECT_EQ(counts, (RelocMap{{"S", 1}}));
    const std::string printed = stdoutOf([&] { Evaluator::insertRelocCnt(counts, "S"); });
    EXPECT_EQ(printed, "TAVIX: RELOCATION SYMBOL ALREAY EXIST [S]\n");
    // The message does not stop the insertion: the count still rises to 2, which no longer passes
    // as a valid address.
    EXPECT_EQ(counts, (RelocMap{{"S", 2}}));
}

} // namespace
} // namespace tavix::test
