// The logger: configuration, print conditions, trace lines and watches.
#include "vm/Logger.h"

#include <json/json.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <string>

namespace tavix::vm {

namespace {

// Decides which diagnostic output is wanted and writes it to standard output. clear resets the
// state and reads the configuration; after that checkLogCondition gates messages, labels and trace
// lines by level and start-after count. updateSlowPath condenses level, count, watches and debug
// state into one flag and informs the listener, so a method that changes one of these has to call
// it. The printInstruction methods arrange the operands in assembler notation, with a separator
// table for the punctuation. The constant here is the start-after count that stands for no output
// at all.
constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();

// Also used when the file is valid JSON but the section is missing or a value has the wrong type.
void parseFailed() { std::cout << "Failed to parse log.conf file" << std::endl; }

// Null, or an empty object or array.
bool isEmptyValue(const Json::Value& v) { return v.isNull() || ((v.isObject() || v.isArray()) && v.empty()); }

// separators[i] follows value i, so a table needs an entry for each value, the last one included:
// 100, 8, 13 with kDispLenBase gives "100(8,13)".
std::string join(std::initializer_list<int64_t> values, const char* const* separators) {
    std::string out;
    std::size_t i = 0;
    for (int64_t v : values) {
        out += std::to_string(v);
        out += separators[i++];
    }
    return out;
}

} // namespace

Logger::Logger() = default;

// The object is not deleted at exit, so destructors of static objects can still log.
Logger* Logger::getInstance() {
    static Logger* instance = new Logger();
    return instance;
}

// debugActive and the listener survive a clear. The start-after count also keeps its value when
// the configuration does not set one.
void Logger::clear(bool online) {
    log.clear();
    instCount = 0;
    loadConfig(Level, enableLogAfter, online);
    for (auto& entry : watchMap) entry.second.clear();
    watchMap.clear();
    // Last, because it depends on the new level and count and on the emptied watch map.
    updateSlowPath();
}

// The environment sets the level first and the file may then override it; at an early return the
// level from the environment stands.
void Logger::loadConfig(uint64_t& level, uint64_t& after, bool online) {
    const char* flag = std::getenv("TAVIX_LOG");
    // Only the first three characters count, in capitals: "YES1" switches logging on, "yes" does
    // not.
    level = (flag != nullptr && std::strncmp(flag, "YES", 3) == 0) ? LEVEL_ALL : LEVEL_ZERO;

    const char* home = std::getenv("TAVIX_HOME");
    // A missing home or file is no error and prints nothing, unlike a file that cannot be used.
    if (home == nullptr) return;
    std::ifstream file(std::string(home) + "/config/log.conf", std::ios::binary);
    if (!file.is_open()) return;

    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    Json::Value root;
    std::string errors;
    if (!Json::parseFromStream(builder, file, &root, &errors)) {
        parseFailed();
        return;
    }
    const char* sectionName = online ? "ONLINE" : "BATCH";
    // find may only be called on an object or null, so a root that is an array, for example, is
    // sorted out first.
    const Json::Value* section = root.isObject() ? root.find(sectionName, sectionName + std::strlen(sectionName)) : nullptr;
    if (section == nullptr || isEmptyValue(*section) || !section->isObject()) {
        parseFailed();
        return;
    }

    // A key that is absent yields a null value, which counts as empty and leaves the level as it
    // is.
    const Json::Value& levelValue = (*section)["TAVIX_LOG_LEVEL"];
    if (!isEmptyValue(levelValue)) {
        // asInt throws for a number outside the int range, hence the test. A fraction is dropped,
        // and -1 turns into the largest unsigned value, which passes every level check.
        if (levelValue.isNumeric() && levelValue.isConvertibleTo(Json::intValue))
            level = static_cast<uint64_t>(static_cast<int64_t>(levelValue.asInt()));
        else
            parseFailed();
    }
    const Json::Value& afterValue = (*section)["TAVIX_LOG_AFTER"];
    if (!isEmptyValue(afterValue)) {
        if (afterValue.isNumeric()) {
            // The limit below is 2 to the power 64, the first value that no longer fits;
            // converting it or a negative number would be undefined, so the range is tested before
            // the cast.
            const double d = afterValue.asDouble();
            // Fraction dropped; negative or beyond the range: never reached.
            if (std::isnan(d) || d < 0 || d >= 18446744073709551616.0)
                after = kNever;
            else
                after = static_cast<uint64_t>(d);
            // A configured 0, or 0.5 after the cast, switches the output off. The member's initial
            // 0 does not pass through here and lets output start at once.
            if (after == 0) after = kNever;
        } else {
            parseFailed();
        }
    }
}

// Holds until the next clear, which reads the level from the configuration again.
void Logger::setLogLevel(uint64_t level) {
    Level = level;
    updateSlowPath();
}

void Logger::setDebugActive(bool active) {
    debugActive = active;
    updateSlowPath();
}

// Label lines and traces can only come from level 2 on, and never with a
// start-after count that is never reached.
void Logger::updateSlowPath() {
    // The count decides only whether it can be reached at all: with 1000 the slow path is on from
    // the first instruction, and checkLogCondition holds the lines back until then.
    slowPath = (Level >= LEVEL_LABEL && enableLogAfter != kNever) || !watchMap.empty() || debugActive;
    // Called even when the flag has not changed, so a listener must cope with repeated calls.
    if (slowPathListener != nullptr) slowPathListener(slowPathContext);
}

// Does not call the new listener; whoever registers has to read isSlowPath() for the present
// state.
void Logger::setSlowPathListener(SlowPathListener listener, void* context) {
    slowPathListener = listener;
    slowPathContext = context;
}

void Logger::writeLog(std::string_view text) { std::cout << "message: " << text << std::endl; }

// The text is dropped when the condition fails, while popLog has no such test; pushes and pops may
// therefore not pair up if the level changes in between.
void Logger::pushLog(const std::string& text, uint64_t level) {
    if (checkLogCondition(level)) log.push_back(text);
}

// An empty result means either an empty stack or an empty text.
std::string Logger::popLog() {
    if (log.empty()) return std::string();
    std::string text = std::move(log.back());
    log.pop_back();
    return text;
}

void Logger::printLabel(uint64_t address, const std::string& name, uint64_t level) {
    if (checkLogCondition(level)) std::cout << address << "  ==>  " << name << std::endl;
}

// Flushing cout before and stdout after keeps the order right between the two output buffers. The
// level is not checked here; the caller decides.
void Logger::printCountPrefix() {
    std::cout.flush();
    std::printf("[%08llu] ", static_cast<unsigned long long>(instCount));
    std::fflush(stdout);
}

// For example "4096  ==>  LR  1,2".
void Logger::writeTrace(int64_t pc, const char* text, const std::string& operands) {
    std::cout << pc << "  ==>  " << text;
    if (!operands.empty()) std::cout << "  " << operands;
    std::cout << std::endl;
}

// A second watch on the same location is ignored, so the first size stays.
void Logger::addWatch(uint64_t location, uint64_t size) {
    if (watchMap.count(location) != 0) return;
    // Locations 0 to 15 stand for registers, and their size is not shown.
    if (location < 16)
        std::cout << "TAVIX: WATCHING REGISTER = R" << location << std::endl;
    else
        std::cout << "TAVIX: WATCHING LOCATION:LENGTH  = " << location << ":" << size << std::endl;
    watchMap.emplace(location, Watch(location, size));
    updateSlowPath();
}

// ---- trace lines

#define TAVIX_TRACE_LINE(OPERANDS)                                   \
    do {                                                             \
        if (checkLogCondition(level)) writeTrace(pc, text, OPERANDS); \
    } while (0)

namespace {
// In each table the last string closes the operands; it is empty where nothing follows the last
// value.
const char* const kComma[] = {",", ""};
const char* const kRegDisp[] = {",", ",", "(", ")"};       // r1,r3,d2(b2)
const char* const kRegIndexed[] = {",", "(", ",", ")"};    // r1,d2(x2,b2)
const char* const kDispBase[] = {"(", ")"};                // d2(b2)
const char* const kDispLenBase[] = {"(", ",", ")"};        // d1(l1,b1)
const char* const kDispBaseImm[] = {"(", "),", ""};        // d1(b1),i2
const char* const kSSOne[] = {"(", ",", "),", "(", ")"};   // d1(l,b1),d2(b2)
const char* const kSSTwo[] = {"(", ",", "),", "(", ",", ")"};
const char* const kSSc[] = {"(", ",", "),", "(", "),", ""};
const char* const kSSe[] = {",", ",", "(", "),", "(", ")"}; // r1,r3,d2(b2),d4(b4)
const char* const kSSE[] = {"(", "),", "(", ")"};          // d1(b1),d2(b2)
const char* const kRegRegImm[] = {",", ",", ""};          // r1,r3,i2
const char* const kSingle[] = {""};
} // namespace

// The macro uses the parameters pc, text and level by name and evaluates its operands only when
// the condition holds, so no string is joined for a suppressed line.
void Logger::printInstructionE(int64_t pc, const char* text, uint64_t level) { TAVIX_TRACE_LINE(std::string()); }
void Logger::printInstructionI(int64_t pc, const char* text, int64_t i, uint64_t level) {
    TAVIX_TRACE_LINE(join({i}, kSingle));
}
void Logger::printInstructionRR(int64_t pc, const char* text, int64_t r1, int64_t r2, uint64_t level) {
    TAVIX_TRACE_LINE(join({r1, r2}, kComma));
}
void Logger::printInstructionRRE(int64_t pc, const char* text, int64_t r1, uint64_t level) {
    TAVIX_TRACE_LINE(join({r1}, kSingle));
}
void Logger::printInstructionRRE(int64_t pc, const char* text, int64_t r1, int64_t r2, uint64_t level) {
    TAVIX_TRACE_LINE(join({r1, r2}, kComma));
}
void Logger::printInstructionRI(int64_t pc, const char* text, int64_t r1, int64_t i2, uint64_t level) {
    TAVIX_TRACE_LINE(join({r1, i2}, kComma));
}
void Logger::printInstructionRIL(int64_t pc, const char* text, int64_t r1, int64_t i2, uint64_t level) {
    TAVIX_TRACE_LINE(join({r1, i2}, kComma));
}
// r3 comes last in the call but second in the line: r1 14, d2 12, b2 13, r3 12 prints
// "14,12,12(13)".
void Logger::printInstructionRS(int64_t pc, const char* text, int64_t r1, int64_t d2, int64_t b2, int64_t r3,
                                uint64_t level) {
    TAVIX_TRACE_LINE(join({r1, r3, d2, b2}, kRegDisp));
}
// Takes r3 before d2, so the arguments are reordered for printInstructionRS.
void Logger::printInstructionRSY(int64_t pc, const char* text, int64_t r1, int64_t r3, int64_t d2, int64_t b2,
                                 uint64_t level) {
    printInstructionRS(pc, text, r1, d2, b2, r3, level);
}
void Logger::printInstructionRSL(int64_t pc, const char* text, int64_t d1, int64_t l1, int64_t b1, uint64_t level) {
    TAVIX_TRACE_LINE(join({d1, l1, b1}, kDispLenBase));
}
// i2 comes before r3 in the call and after it in the line.
void Logger::printInstructionRSI(int64_t pc, const char* text, int64_t r1, int64_t i2, int64_t r3, uint64_t level) {
    TAVIX_TRACE_LINE(join({r1, r3, i2}, kRegRegImm));
}
// Index and base are printed even when 0: "1,8(0,13)".
void Logger::printInstructionRX(int64_t pc, const char* text, int64_t r1, int64_t d2, int64_t x2, int64_t b2,
                                uint64_t level) {
    TAVIX_TRACE_LINE(join({r1, d2, x2, b2}, kRegIndexed));
}
void Logger::printInstructionRXY(int64_t pc, const char* text, int64_t r1, int64_t d2, int64_t x2, int64_t b2,
                                 uint64_t level) {
    printInstructionRX(pc, text, r1, d2, x2, b2, level);
}
void Logger::printInstructionS(int64_t pc, const char* text, uint64_t level) { TAVIX_TRACE_LINE(std::string()); }
void Logger::printInstructionS(int64_t pc, const char* text, int64_t d2, int64_t b2, uint64_t level) {
    TAVIX_TRACE_LINE(join({d2, b2}, kDispBase));
}
void Logger::printInstructionSI(int64_t pc, const char* text, int64_t d1, int64_t b1, int64_t i2, uint64_t level) {
    TAVIX_TRACE_LINE(join({d1, b1, i2}, kDispBaseImm));
}
void Logger::printInstructionSIL(int64_t pc, const char* text, int64_t d1, int64_t b1, int64_t i2, uint64_t level) {
    printInstructionSI(pc, text, d1, b1, i2, level);
}
void Logger::printInstructionSIY(int64_t pc, const char* text, int64_t d1, int64_t b1, int64_t i2, uint64_t level) {
    printInstructionSI(pc, text, d1, b1, i2, level);
}
// One length for both operands; the overload with one more argument prints a length for each.
void Logger::printInstructionSS(int64_t pc, const char* text, int64_t d1, int64_t l, int64_t b1, int64_t d2,
                                int64_t b2, uint64_t level) {
    TAVIX_TRACE_LINE(join({d1, l, b1, d2, b2}, kSSOne));
}
void Logger::printInstructionSS(int64_t pc, const char* text, int64_t d1, int64_t l1, int64_t b1, int64_t d2,
                                int64_t l2, int64_t b2, uint64_t level) {
    TAVIX_TRACE_LINE(join({d1, l1, b1, d2, l2, b2}, kSSTwo));
}
void Logger::printInstructionSSc(int64_t pc, const char* text, int64_t d1, int64_t l1, int64_t b1, int64_t d2,
                                 int64_t b2, int64_t i3, uint64_t level) {
    TAVIX_TRACE_LINE(join({d1, l1, b1, d2, b2, i3}, kSSc));
}
// Each base comes before its displacement here, the reverse of the other formats. All are int64_t,
// so the compiler does not notice a swap.
void Logger::printInstructionSSe(int64_t pc, const char* text, int64_t r1, int64_t r3, int64_t b2, int64_t d2,
                                 int64_t b4, int64_t d4, uint64_t level) {
    TAVIX_TRACE_LINE(join({r1, r3, d2, b2, d4, b4}, kSSe));
}
void Logger::printInstructionSSE(int64_t pc, const char* text, int64_t d1, int64_t b1, int64_t d2, int64_t b2,
                                 uint64_t level) {
    TAVIX_TRACE_LINE(join({d1, b1, d2, b2}, kSSE));
}

#undef TAVIX_TRACE_LINE

} // namespace tavix::vm
