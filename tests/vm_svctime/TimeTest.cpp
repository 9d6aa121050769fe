// TIME (SVC 11) against the host clock and STIMER (SVC 47) waits.
#include <chrono>
#include <ctime>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "ServiceStep.h"
#include "vm/Runtime/SystemRuntime.h"

namespace tavix::test {
namespace {

// The packed word reads as hexadecimal digits: a 0, three digits of years since 1900, three digits
// of the day of the year, and the sign F. So 2024-03-01 is 0, 124, 061, F.
struct JulianCase {
    int year, month, day;
    uint32_t packed;
};

// The day of the year comes from the calendar: 2100 is no leap year.
TEST(TimeDate, PacksYearsSince1900AndTheDayOfTheYear) {
    // The first of March shows whether February had 29 days: 31 + 29 + 1 = 61 in 2024, but 60 in
    // 2023 and 2100. Day 366 in 2000 shows that a century year divisible by 400 is a leap year.
    const JulianCase cases[] = {{2024, 3, 1, 0x0124061Fu}, {2023, 3, 1, 0x0123060Fu}, {2100, 3, 1, 0x0200060Fu},
                                {2000, 12, 31, 0x0100366Fu}, {1999, 1, 1, 0x0099001Fu}};
    for (const JulianCase& c : cases) {
        std::tm date{};
        date.tm_year = c.year - 1900;
        date.tm_mon = c.month - 1;
        date.tm_mday = c.day;
        // Going through time_t and back works out tm_yday, which the fields set above don't give.
        // Both calls use UTC, so the host's time zone can't move the day.
        const std::time_t when = timegm(&date);
        std::tm filled{};
        gmtime_r(&when, &filled);
        EXPECT_EQ(vm::packJulianDate(filled), c.packed) << c.year << "-" << c.month << "-" << c.day;
    }
}

// The program shows registers 0 and 1 after TIME as 16 hexadecimal digits
// (UNPK gives zone 3, which TR turns into the digit's character).
const char* kShowTime = "         TIME  DEC\n"
                        "         ST    0,WORK\n"
                        "         ST    1,WORK+4\n"
                        "         UNPK  HEX(9),WORK(5)\n"
                        "         UNPK  HEX+8(9),WORK+4(5)\n"
                        "         TR    HEX(16),TRTAB-X'30'\n"
                        "         LA    1,MSG\n"
                        "         SVC   35\n"
                        "         SR    15,15\n";
// Each UNPK reads one byte past its word and writes a ninth character of no use. That is why WORK
// has 9 bytes and HEX 17: the second UNPK overwrites the first one's extra character, and its own
// falls outside the message. The length 20 counts the 4 bytes of the prefix and the 16 digits.
const char* kShowTimeData = "WORK     DS    XL9\n"
                            "MSG      DC    AL2(20),AL2(0)\n"
                            "HEX      DS    CL17\n"
                            "TRTAB    DC    C'0123456789ABCDEF'\n";

// Reads the digits as decimal, leading zeros included. std::stoi throws when the text starts with
// no number, so the caller matches the output's form first.
int digits(const std::string& text, std::size_t at, std::size_t count) { return std::stoi(text.substr(at, count)); }

TEST(Time, DecimalTimeAndDateFollowTheHostClock) {
    ServiceStep program(kShowTime, kShowTimeData);
    // The host clock is read on both sides of the run, so the time shown has to lie between the
    // two readings.
    const std::time_t before = std::time(nullptr);
    const RunResult r = program.run({{"TZ", "UTC"}});
    const std::time_t after = std::time(nullptr);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    ASSERT_TRUE(std::regex_match(r.out, std::regex("[0-9]{8}0[0-9]{6}F\nRC=0\n"))) << r.out;
    const std::string shown = r.out.substr(0, 16);

    // Register 0 holds hours, minutes, seconds and hundredths, two digits each, and the hundredths
    // are left out. 01020345 gives 3600 + 120 + 3 = 3723 seconds after the start of the UTC day.
    const std::time_t dayStart = before - before % 86400;
    const std::time_t reported =
        dayStart + digits(shown, 0, 2) * 3600 + digits(shown, 2, 2) * 60 + digits(shown, 4, 2);
    // The time shown carries no day and is added to the day of the first reading. A run that ends
    // on the next day could be placed almost 24 hours too early.
    if (after - after % 86400 != dayStart) GTEST_SKIP() << "the run crossed midnight";
    EXPECT_GE(reported, before - 1) << shown;
    EXPECT_LE(reported, after + 1) << shown;

    std::tm utc{};
    gmtime_r(&before, &utc);
    char date[32];
    // tm_year already counts from 1900, while tm_yday starts at 0 and needs the 1.
    std::snprintf(date, sizeof date, "0%03d%03dF", utc.tm_year, utc.tm_yday + 1);
    EXPECT_EQ(shown.substr(8), date);
}

struct TimeCodeCase {
    const char* request;
    int status;
};

// The request code is the low 4 bits of register 1: 2 served, 4 ends with
// 99, any other with 255.
TEST(Time, RequestCodesOtherThanDecimalEndTheStep) {
    // X'12' is served because only its low 4 bits count: 2, with the 1 above them ignored.
    const TimeCodeCase cases[] = {{"X'12'", 0}, {"X'04'", 99}, {"X'03'", 255}, {"X'00'", 255}};
    for (const TimeCodeCase& c : cases) {
        // The SVC is coded directly, without the TIME macro, so that register 1 holds exactly the
        // code under test.
        ServiceStep program(std::string("         L     1,=A(") + c.request + ")\n"
                                                                       "         SVC   11\n"
                                                                       "         SR    15,15\n");
        const RunResult r = program.run();
        EXPECT_EQ(r.status, c.status) << c.request << r.out << r.err;
        // A refused code ends the run before the program returns, so the message stands alone
        // without an RC line.
        EXPECT_EQ(r.out, c.status == 0 ? "RC=0\n" : "not supported flag in TIME macro\n") << c.request;
    }
}

// BINTVL counts hundredths of a second in binary and DINTVL gives hhmmssth as characters, so
// F'150' and C'00000150' are both 1.5 seconds. In the refused operand the blank is the fifth byte,
// seen as 20 in the message's hexadecimal.
struct IntervalCase {
    const char* operand;
    const char* interval;
    int rc;
    double leastSeconds;
    const char* output; // standard output, whole: the message and vm_runner's RC line
};

TEST(Stimer, WaitsTheIntervalOrRefusesDigitsThatAreNotDigits) {
    const IntervalCase cases[] = {
        {"BINTVL", "F'150'", 0, 1.5, "RC=0\n"},
        {"DINTVL", "C'00000150'", 0, 1.5, "RC=0\n"},
        {"DINTVL", "C'0000 150'", 8, 0,
         "TAVIX: time value for STIMER (DINTVL) is invalid = [0x3030303020313530]\nRC=8\n"},
    };
    for (const IntervalCase& c : cases) {
        // The body doesn't clear register 15 after STIMER, so the RC line shows the return code of
        // the service itself.
        ServiceStep program(std::string("         STIMER WAIT,") + c.operand + "=INTV\n",
                            std::string("INTV     DC    ") + c.interval + "\n");
        // The clock starts after the program is built but still covers the start of the runner.
        // The time measured can therefore exceed the wait, and only a lower bound is checked.
        const auto start = std::chrono::steady_clock::now();
        const RunResult r = program.run();
        const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(r.status, c.rc) << c.interval << r.err;
        EXPECT_EQ(r.out, c.output) << c.interval;
        EXPECT_GE(waited.count(), c.leastSeconds) << c.interval;
    }
}

} // namespace
} // namespace tavix::test
