// TIME and TIMEUSED: the local time packed into the TIME stub's result area,
// the microseconds since the last machine reset in registers 0 and 1.
#include <sys/time.h>

#include "vm/Interpreter.h"
#include "vm/Runtime/SystemRuntime.h"

namespace tavix::vm {

namespace {
constexpr uint64_t kTimeOfDayOffset = 12;
constexpr uint64_t kDateOffset = 20;

// Two decimal digits of `value` appended to `packed` as one byte.
uint32_t appendDigits(uint32_t packed, int value) {
    return (packed << 8) | static_cast<uint32_t>(((value / 10) % 10) << 4 | (value % 10));
}
// The digits of `value` (`count` of them) appended to `packed`, a nibble each.
uint32_t appendNibbles(uint32_t packed, int value, int count) {
    for (int shift = count - 1; shift >= 0; --shift) {
        int divisor = 1;
        for (int i = 0; i < shift; ++i) divisor *= 10;
        packed = (packed << 4) | static_cast<uint32_t>((value / divisor) % 10);
    }
    return packed;
}
} // namespace

TimeFields packTimeFields(const std::tm& local, long microseconds) {
    uint32_t time = 0;
    for (const int part : {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(microseconds / 10000)})
        time = appendDigits(time, part);
    const int year = local.tm_year + 1900;
    uint32_t date = 0;
    for (const int part : {local.tm_mon + 1, local.tm_mday, year / 100, year % 100}) date = appendDigits(date, part);
    return {time, date};
}

// 0cyydddF: years since 1900 in three digits, the day of the year from the
// host calendar.
uint32_t packJulianDate(const std::tm& local) {
    return (appendNibbles(appendNibbles(0, local.tm_year, 4), local.tm_yday + 1, 3) << 4) | 0xF;
}

LocalClock readLocalClock() {
    timeval now{};
    gettimeofday(&now, nullptr);
    LocalClock clock;
    const std::time_t seconds = now.tv_sec;
    localtime_r(&seconds, &clock.local);
    clock.microseconds = now.tv_usec;
    return clock;
}

void SystemRuntime::TIME(uint64_t stubAddress) {
    const LocalClock clock = readLocalClock();
    const TimeFields fields = packTimeFields(clock.local, clock.microseconds);
    memory->setUInt32Value(stubAddress + kTimeOfDayOffset, fields.timeOfDay);
    memory->setUInt32Value(stubAddress + kTimeOfDayOffset + 4, 0);
    memory->setUInt32Value(stubAddress + kDateOffset, fields.date);
    memory->setUInt32Value(stubAddress + kDateOffset + 4, 0);
    gpr[1]->setUInt32Value(static_cast<uint32_t>(stubAddress));
    gpr[0]->setUInt64Value(0);
    gpr[15]->setUInt64Value(0);
}

void SystemRuntime::TIMEUSED(uint64_t) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now() - startTime);
    const uint64_t count = static_cast<uint64_t>(static_cast<int64_t>(elapsed.count()));
    gpr[0]->setUInt32Value(static_cast<uint32_t>(count >> 32));
    gpr[1]->setUInt32Value(static_cast<uint32_t>(count));
    gpr[15]->setUInt64Value(0);
}

} // namespace tavix::vm
