// TIME (SVC 11) and STIMER (SVC 47): the local time of day and date in
// decimal, and waits of an interval in hundredths of a second.
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include "common/RunTimeMessage.h"
#include "common/files/StepEnd.h"
#include "vm/Interpreter.h"
#include "vm/Runtime/SVCRuntime.h"
#include "vm/Runtime/SystemRuntime.h"

namespace tavix::vm {

namespace {
// Answers time requests from the host's local clock and serves interval timers by putting the
// calling thread to sleep. SVC 11 returns packed time and date in registers 0 and 1. SVC 47
// decodes a binary or a character interval into seconds and hundredths, and both forms meet in
// waitHundredths. Options outside the supported ones end the step.
constexpr uint32_t kDecimalTimeAndDate = 2;
constexpr uint32_t kTimeCodeEndingWith99 = 4;
constexpr uint8_t kBinaryInterval = 0x1;
constexpr uint8_t kDecimalInterval = 0x3;

void waitHundredths(uint64_t seconds, uint64_t hundredths) {
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    std::this_thread::sleep_for(std::chrono::milliseconds(10 * hundredths));
}
} // namespace

void SVCRuntime::SVC11() {
    // Only the low four bits of register 1 select the format; they are taken before the date
    // replaces the register's contents.
    const uint32_t code = gpr[1]->getUInt32Value() & 0x0F;
    if (code != kDecimalTimeAndDate) {
        runTimeMessage("not supported flag in TIME macro");
        endStepByFailure(code == kTimeCodeEndingWith99 ? 99 : 255);
    }
    const LocalClock clock = readLocalClock();
    gpr[0]->setUInt32Value(packTimeFields(clock.local, clock.microseconds).timeOfDay);
    gpr[1]->setUInt32Value(packJulianDate(clock.local));
    setReturnCode(0);
}

void SVCRuntime::SVC47() {
    // The high digit of this byte picks the interval form and the low digit must be 0, 1 or 3:
    // 0x31 passes the check and selects the decimal form.
    const uint8_t options = static_cast<uint8_t>(gpr[0]->getUInt32Value() >> 24);
    const uint8_t low = options & 0x0F;
    if (low != 0 && low != 1 && low != 3) endWithLine("tavix: unexpected option in STIMER");
    const uint64_t interval = gpr[1]->getUInt32Value();
    switch (options >> 4) {
    case kBinaryInterval: {
        const uint32_t value = memory->getUInt32Value(interval);
        waitHundredths((value & 0x7FFFFFFFu) / 100, value % 100);
        break;
    }
    case kDecimalInterval: {
        char digits[8];
        memory->copyTavixToVirtual(digits, interval, sizeof digits);
        int d[8];
        std::string hex;
        bool valid = true;
        // The loop does not stop at a bad byte, so the message below can show all eight bytes in
        // hexadecimal. An invalid interval gives return code 8 without any wait.
        for (int i = 0; i < 8; ++i) {
            const auto byte = static_cast<unsigned char>(digits[i]);
            char pair[3];
            std::snprintf(pair, sizeof pair, "%02x", byte);
            hex += pair;
            valid = valid && std::isdigit(byte) != 0;
            d[i] = byte - '0';
        }
        if (!valid) {
            runTimeMessage("TAVIX: time value for STIMER (DINTVL) is invalid = [0x" + hex + "]");
            setReturnCode(8);
            return;
        }
        // The digits are HHMMSSth: "01023050" gives 3600 + 120 + 30 = 3750 seconds, and the last
        // two digits add 50 hundredths, slept as 500 milliseconds.
        const uint64_t seconds = (d[0] * 10 + d[1]) * 3600ull + (d[2] * 10 + d[3]) * 60ull + d[4] * 10 + d[5];
        waitHundredths(seconds, static_cast<uint64_t>(d[6] * 10 + d[7]));
        break;
    }
    default:
        endWithLine("tavix: only BINTVL, DINTVL option is supported in STIMER");
    }
    setReturnCode(0);
}

} // namespace tavix::vm
