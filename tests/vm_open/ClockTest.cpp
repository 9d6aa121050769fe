// TIME and TIMEUSED: the packing of the local time, and both routines reached
// through their stubs by the fixture CLOCK.
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OpenRun.h"
#include "vm/Runtime/SystemRuntime.h"

namespace tavix::test {
namespace {

// Checks the packed form of the time in two ways: directly on a fixed calendar time, and through
// the fixture CLOCK, whose result area the run prints and paramBytes turns back into bytes. The
// clock cannot be fixed in a CLOCK run, so those tests compare with limits instead of one exact
// value. Each field holds decimal digits, two to a byte, so its hexadecimal text reads as the time
// itself.
TEST(Time, PacksTheTimeOfDayAndTheDateTwoDigitsAByte) {
    std::tm local{};
    local.tm_hour = 13;
    local.tm_min = 5;
    local.tm_sec = 9;
    local.tm_mday = 13;
    local.tm_mon = 11;
    local.tm_year = 2025 - 1900;
    // 987654 microseconds are 98 whole hundredths, the last byte of X'13050998'; rounding would
    // give 99.
    const vm::TimeFields fields = vm::packTimeFields(local, 987654);
    EXPECT_EQ(fields.timeOfDay, 0x13050998u);
    EXPECT_EQ(fields.date, 0x12132025u);
}

std::string utcText(std::time_t when, const char* format) {
    std::tm utc{};
    gmtime_r(&when, &utc);
    char text[32];
    std::strftime(text, sizeof text, format, &utc);
    return text;
}

TEST(Time, FillsTheStubAreaAndRegisters) {
    OpenRun run;
    const std::time_t before = std::time(nullptr);
    // TZ=UTC makes the program's local time comparable with utcText.
    const RunResult r = run.run({"CLOCK", "TIMEOF", "--param-len", "28"}, {}, {{"TZ", "UTC"}});
    const std::time_t after = std::time(nullptr);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<uint8_t> out = paramBytes(r.out, 0);
    // Only HHMMSS is compared, because std::time has no hundredths to set against the fourth byte.
    const std::string time = hexOf(out, 0, 3);
    EXPECT_GE(time, utcText(before, "%H%M%S"));
    EXPECT_LE(time, utcText(after, "%H%M%S"));
    EXPECT_EQ(wordAt(out, 4), 0u);
    const std::string date = hexOf(out, 8, 4);
    // Either date is right when midnight falls within the run.
    EXPECT_TRUE(date == utcText(before, "%m%d%Y") || date == utcText(after, "%m%d%Y")) << date;
    EXPECT_EQ(wordAt(out, 12), 0u);
    EXPECT_EQ(wordAt(out, 16), 8312u) << "register 1: the stub";
    EXPECT_EQ(wordAt(out, 20), 0u) << "register 0";
    EXPECT_EQ(wordAt(out, 24), 0u) << "register 15";
}

TEST(TimeUsed, GivesTheMicrosecondsSinceTheStartInRegisters0And1) {
    OpenRun run;
    const RunResult r = run.run({"CLOCK", "USED", "--param-len", "12"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<uint8_t> out = paramBytes(r.out, 0);
    EXPECT_EQ(wordAt(out, 0), 0u) << "high word";
    EXPECT_GT(wordAt(out, 4), 0u);
    EXPECT_LT(wordAt(out, 4), 60u * 1000 * 1000) << "less than the run's time limit";
    EXPECT_EQ(wordAt(out, 8), 0u) << "register 15";
}

} // namespace
} // namespace tavix::test
