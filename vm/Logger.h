#pragma once
// The virtual machine's diagnostic channel: log level and start-after count,
// the executed-instruction count, trace lines per instruction format, label
// lines, and the storage/register watches. Everything goes to standard output.
//
// Level and start-after count come from TAVIX_LOG and the "BATCH" or "ONLINE"
// section of $TAVIX_HOME/config/log.conf ("TAVIX_LOG_LEVEL", "TAVIX_LOG_AFTER").
//
// isSlowPath(): true when a label line, count prefix, trace line, watch or the
// debug hook could be wanted. It is recomputed whenever the level, the watches
// or the debug state change, and the listener (the interpreter) is told, so
// the run loop swaps its handler table only then.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "vm/Watch.h"

namespace tavix::vm {

class Memory;
class Register;

class Logger {
public:
    enum LOG_LEVEL : uint64_t {
        LEVEL_ZERO = 0,
        LEVEL_ERROR = 1,
        LEVEL_LABEL = 2,
        LEVEL_INSTRUCTION = 3,
        LEVEL_COUNT = 4,
        LEVEL_ALL = 5,
    };

    using WatchMap = std::map<uint64_t, Watch>;

    // The process-wide logger, created on first use.
    static Logger* getInstance();

    // Empties the message stack, sets the count to 0, reads the configuration
    // again (section "ONLINE" when `online`, else "BATCH") and drops every watch.
    void clear(bool online);
    // Reads TAVIX_LOG and log.conf into `level` and `after` (what a step does
    // not set keeps its value).
    void loadConfig(uint64_t& level, uint64_t& after, bool online);

    uint64_t getLogLevel() const { return Level; }
    void setLogLevel(uint64_t level);
    uint64_t getEnableLogAfter() const { return enableLogAfter; }

    // Level at least `level`, and the start-after count reached (count + 1).
    bool checkLogCondition(uint64_t level) const { return Level >= level && enableLogAfter <= instCount + 1; }

    void addInstCount() { ++instCount; }
    uint64_t getInstCount() const { return instCount; }
    // The run loop counts in a local and stores the count before each instruction.
    void setInstCount(uint64_t count) { instCount = count; }

    // Per-instruction gate of the single step and the trace helpers; the run
    // loop picks its handler table by it and is told of every change.
    bool isSlowPath() const { return slowPath; }
    // Called with `context` whenever the slow-path state may have changed
    // (level, watches, debug state, clear); null to stop.
    using SlowPathListener = void (*)(void* context);
    void setSlowPathListener(SlowPathListener listener, void* context);
    // Called by the debug manager when stepping or breakpoints start or stop.
    void setDebugActive(bool active);

    void printLog(std::string_view text, uint64_t level) {
        if (checkLogCondition(level)) writeLog(text);
    }
    void pushLog(const std::string& text, uint64_t level);
    std::string popLog();
    // "<address>  ==>  <name>"
    void printLabel(uint64_t address, const std::string& name, uint64_t level);
    // "[%08llu] " without a line break: the count prefix of a trace line.
    void printCountPrefix();

    // Trace lines: "<pc>  ==>  <text>  <operands>", numbers in decimal.
    void printInstructionE(int64_t pc, const char* text, uint64_t level);
    void printInstructionI(int64_t pc, const char* text, int64_t i, uint64_t level);
    void printInstructionRR(int64_t pc, const char* text, int64_t r1, int64_t r2, uint64_t level);
    void printInstructionRRE(int64_t pc, const char* text, int64_t r1, uint64_t level);
    void printInstructionRRE(int64_t pc, const char* text, int64_t r1, int64_t r2, uint64_t level);
    void printInstructionRI(int64_t pc, const char* text, int64_t r1, int64_t i2, uint64_t level);
    void printInstructionRIL(int64_t pc, const char* text, int64_t r1, int64_t i2, uint64_t level);
    void printInstructionRS(int64_t pc, const char* text, int64_t r1, int64_t d2, int64_t b2, int64_t r3,
                            uint64_t level);
    void printInstructionRSY(int64_t pc, const char* text, int64_t r1, int64_t r3, int64_t d2, int64_t b2,
                             uint64_t level);
    void printInstructionRSL(int64_t pc, const char* text, int64_t d1, int64_t l1, int64_t b1, uint64_t level);
    void printInstructionRSI(int64_t pc, const char* text, int64_t r1, int64_t i2, int64_t r3, uint64_t level);
    void printInstructionRX(int64_t pc, const char* text, int64_t r1, int64_t d2, int64_t x2, int64_t b2,
                            uint64_t level);
    void printInstructionRXY(int64_t pc, const char* text, int64_t r1, int64_t d2, int64_t x2, int64_t b2,
                             uint64_t level);
    void printInstructionS(int64_t pc, const char* text, uint64_t level);
    void printInstructionS(int64_t pc, const char* text, int64_t d2, int64_t b2, uint64_t level);
    void printInstructionSI(int64_t pc, const char* text, int64_t d1, int64_t b1, int64_t i2, uint64_t level);
    void printInstructionSIL(int64_t pc, const char* text, int64_t d1, int64_t b1, int64_t i2, uint64_t level);
    void printInstructionSIY(int64_t pc, const char* text, int64_t d1, int64_t b1, int64_t i2, uint64_t level);
    void printInstructionSS(int64_t pc, const char* text, int64_t d1, int64_t l, int64_t b1, int64_t d2, int64_t b2,
                            uint64_t level);
    void printInstructionSS(int64_t pc, const char* text, int64_t d1, int64_t l1, int64_t b1, int64_t d2,
                            int64_t l2, int64_t b2, uint64_t level);
    void printInstructionSSc(int64_t pc, const char* text, int64_t d1, int64_t l1, int64_t b1, int64_t d2,
                             int64_t b2, int64_t i3, uint64_t level);
    void printInstructionSSe(int64_t pc, const char* text, int64_t r1, int64_t r3, int64_t b2, int64_t d2,
                             int64_t b4, int64_t d4, uint64_t level);
    void printInstructionSSE(int64_t pc, const char* text, int64_t d1, int64_t b1, int64_t d2, int64_t b2,
                             uint64_t level);

    // Adds a watch unless the location has one (prints the watching line).
    void addWatch(uint64_t location, uint64_t size);
    bool hasWatches() const { return !watchMap.empty(); }
    WatchMap::iterator getWatchMapBegin() { return watchMap.begin(); }
    WatchMap::iterator getWatchMapEnd() { return watchMap.end(); }

    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

private:
    void writeLog(std::string_view text);
    Logger();
    void updateSlowPath();
    // "<pc>  ==>  <text>" and, when not empty, "  <operands>"; one line.
    void writeTrace(int64_t pc, const char* text, const std::string& operands);

    std::vector<std::string> log;
    uint64_t Level = 0;
    uint64_t enableLogAfter = 0;
    uint64_t instCount = 0;
    WatchMap watchMap;
    bool debugActive = false;
    bool slowPath = false;
    SlowPathListener slowPathListener = nullptr;
    void* slowPathContext = nullptr;
};

} // namespace tavix::vm
