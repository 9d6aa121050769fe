// ASKTIME and FORMATTIME. ABSTIME is the local time in milliseconds since
// 1900-01-01 00:00, packed decimal of 8 bytes. FORMATTIME's DATE and
// FULLDATE take the form MMDDYY and MMDDYYYY (DATEFORM gives "MMDDYY").
#include <chrono>
#include <ctime>
#include <string>

#include "tools/cicstx/BigEndian.h"
#include "tools/cicstx/CicsCommands.h"

namespace tavix::cicstx {

namespace {

constexpr int64_t kMillisecondsPerDay = 86'400'000;
// 70 years of 365 days plus the 17 leap days from 1904 to 1968; 1900 was no leap year.
constexpr int64_t kDays1900To1970 = 25'567;

// Takes UTC milliseconds since 1970, shifts them by the zone offset in force at this moment, then
// moves the origin back to 1900. An offset of one hour east, tm_gmtoff 3600, adds 3,600,000.
int64_t absoluteTimeNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const int64_t utcMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    return utcMs + int64_t{local.tm_gmtoff} * 1000 + kDays1900To1970 * kMillisecondsPerDay;
}

// The calendar of an ABSTIME.
struct Moment {
    int dayCount; // days since 1900-01-01
    int year, month, day, dayOfYear, dayOfWeek;
    int hour, minute, second;
};

// Splits an ABSTIME into whole days, which give the calendar fields, and the rest of the day,
// which gives the clock. The value is already local time, so no zone is applied again. It must not
// be negative, as division and remainder round toward zero; formattime() refuses such values
// first.
Moment momentOf(int64_t abstime) {
    using namespace std::chrono;
    Moment m{};
    m.dayCount = static_cast<int>(abstime / kMillisecondsPerDay);
    const sys_days days{std::chrono::days{m.dayCount - kDays1900To1970}};
    const year_month_day date{days};
    m.year = static_cast<int>(date.year());
    m.month = static_cast<int>(static_cast<unsigned>(date.month()));
    m.day = static_cast<int>(static_cast<unsigned>(date.day()));
    m.dayOfYear = static_cast<int>((days - sys_days{date.year() / January / 1}).count()) + 1;
    // 0 is Sunday and 6 Saturday; ABSTIME 0, 1900-01-01, was a Monday and gives 1.
    m.dayOfWeek = static_cast<int>(weekday{days}.c_encoding());
    // Evaluated left to right, the remainder first: 90,061,000 is day 1 with 3,661,000 ms left, so
    // 3661 seconds and 01:01:01. Odd milliseconds are dropped.
    const int64_t seconds = abstime % kMillisecondsPerDay / 1000;
    m.hour = static_cast<int>(seconds / 3600);
    m.minute = static_cast<int>(seconds / 60 % 60);
    m.second = static_cast<int>(seconds % 60);
    return m;
}

// Pads with zeros on the left, then keeps the last `width` characters, so the result has exactly
// that length: 5 in width 2 is "05", 12026 in width 4 is "2026". putText() relies on this, as it
// does not check lengths.
std::string digits(int value, int width) {
    std::string text = std::to_string(value);
    text.insert(0, static_cast<std::size_t>(std::max(0, width - static_cast<int>(text.size()))), '0');
    return text.substr(text.size() - static_cast<std::size_t>(width));
}

// A date by its pattern: YYYY, YY, MM, DDD (day of the year), DD, and '/'
// for the separator (left out when there is none).
std::string formatDate(std::string_view pattern, const Moment& m, std::optional<char> separator) {
    std::string text;
    for (std::size_t i = 0; i < pattern.size();) {
        const std::string_view rest = pattern.substr(i);
        // Longer names are tried before their own beginnings, YYYY before YY and DDD before DD;
        // the other way round YYYY would come out as the two-digit year twice. Day 60 of 2024 by
        // "YY/DDD" is "24/060", or "24060" without a separator.
        if (rest.starts_with("YYYY")) text += digits(m.year, 4), i += 4;
        else if (rest.starts_with("YY")) text += digits(m.year % 100, 2), i += 2;
        else if (rest.starts_with("MM")) text += digits(m.month, 2), i += 2;
        else if (rest.starts_with("DDD")) text += digits(m.dayOfYear, 3), i += 3;
        else if (rest.starts_with("DD")) text += digits(m.day, 2), i += 2;
        else {
            if (separator) text += *separator;
            ++i;
        }
    }
    return text;
}

// Ties an option name to the pattern formatDate() fills in for it.
struct DateOption {
    std::string_view option;
    std::string_view pattern;
};

// formattime() goes through the whole table, so one request may ask for several dates at once. The
// length of a pattern is the most its option writes to the caller's area.
constexpr DateOption kDateOptions[] = {
    {"DATE", "MM/DD/YY"},         {"FULLDATE", "MM/DD/YYYY"}, {"DDMMYY", "DD/MM/YY"},   {"DDMMYYYY", "DD/MM/YYYY"},
    {"MMDDYY", "MM/DD/YY"},       {"MMDDYYYY", "MM/DD/YYYY"}, {"YYDDD", "YY/DDD"},      {"YYDDMM", "YY/DD/MM"},
    {"YYMMDD", "YY/MM/DD"},       {"YYYYDDD", "YYYY/DDD"},    {"YYYYDDMM", "YYYY/DD/MM"}, {"YYYYMMDD", "YYYY/MM/DD"}};

// Ties an option name to the Moment field it reports, by pointer to member, so a further number
// needs just a row in the table.
struct NumberOption {
    std::string_view option;
    int Moment::*field;
};

constexpr NumberOption kNumberOptions[] = {{"DAYCOUNT", &Moment::dayCount},
                                           {"DAYOFMONTH", &Moment::day},
                                           {"DAYOFWEEK", &Moment::dayOfWeek},
                                           {"MONTHOFYEAR", &Moment::month},
                                           {"YEAR", &Moment::year}};

// DATESEP or TIMESEP: its character, `standard` when written without one.
std::optional<char> separatorOf(const CicsRequest& request, std::string_view option, char standard) {
    // Three cases: option absent, no separator; option without a value, the standard one; option
    // with a value, its first character. The date 01/02/24 shrinks to 010224 in the first case.
    if (!request.has(option)) return std::nullopt;
    const char* given = request.area(option);
    return given != nullptr ? *given : standard;
}

// Copies the characters alone, with no terminating null and no blank padding; the target must have
// room for all of them.
void putText(char* target, const std::string& text) { std::copy(text.begin(), text.end(), target); }

} // namespace

Response asktime(CicsTask& task, const CicsRequest& request) {
    task.eib().stampTime();
    // The clock is read again for ABSTIME, after the EIB has been stamped; without ABSTIME the
    // stamp is the whole effect.
    if (char* abstime = request.area("ABSTIME")) putPacked(abstime, static_cast<uint64_t>(absoluteTimeNow()), 8, 0xC);
    return {};
}

Response formattime(CicsTask&, const CicsRequest& request) {
    const char* abstime = request.area("ABSTIME");
    // A missing ABSTIME becomes -1 and so shares the INVREQ answer with a negative result of
    // getPacked(), before any output area is written.
    const int64_t value = abstime == nullptr ? -1 : getPacked(abstime, 8);
    if (value < 0) return {RESP_INVREQ};
    const Moment m = momentOf(value);
    // Read once and shared by all dates of the request; TIME has its own separator below.
    const std::optional<char> dateSeparator = separatorOf(request, "DATESEP", '/');
    for (const DateOption& date : kDateOptions)
        if (char* target = request.area(date.option)) putText(target, formatDate(date.pattern, m, dateSeparator));
    if (char* target = request.area("DATEFORM")) putText(target, "MMDDYY");
    for (const NumberOption& number : kNumberOptions)
        if (char* target = request.area(number.option))
            putFullword(target, m.*number.field);
    if (char* target = request.area("TIME")) {
        // Half past nine and five seconds is "09:30:05" with a bare TIMESEP and "093005" without
        // it, so the area needs 8 or 6 bytes.
        const std::optional<char> separator = separatorOf(request, "TIMESEP", ':');
        std::string text = digits(m.hour, 2);
        for (const int part : {m.minute, m.second}) {
            if (separator) text += *separator;
            text += digits(part, 2);
        }
        putText(target, text);
    }
    return {};
}

} // namespace tavix::cicstx
