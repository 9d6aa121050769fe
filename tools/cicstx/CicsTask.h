#pragma once
// One transaction run: its EXEC interface block, CWA, the stack of program
// levels (LINK adds one) with their COMMAREA and condition handling, its
// temporary-storage queues, files and transient-data queues. The task being
// run is the one the host functions of host/CicsHost.h serve.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tools/cicstx/CicsConditions.h"
#include "tools/cicstx/CicsTransientData.h"
#include "tools/cicstx/ExecInterfaceBlock.h"
#include "tools/cicstx/ProgramEnd.h"
#include "tools/cicstx/TaskFiles.h"
#include "tools/cicstx/TempStorage.h"

namespace tavix::cicstx {

inline constexpr int32_t kMaxCommareaLength = 32763;
inline constexpr int32_t kCwaLength = 512;

// One program level: the program, its COMMAREA (the caller's storage after a
// LINK; a copy of the level's own at the top and after XCTL) and how it
// handles conditions and abends.
struct ProgramLevel {
    std::string program;
    char* commarea = nullptr; // null: none
    int32_t commareaLength = 0;
    std::unique_ptr<char[]> ownCommarea; // kMaxCommareaLength bytes once used
    ConditionTable conditions{};
    std::string abendProgram; // HANDLE ABEND PROGRAM
    bool abendActive = false;
    bool ended = false;                      // RETURN or XCTL ended the running program
    std::optional<ProgramTransfer> transfer; // XCTL: the program that goes on
};

class CicsTask {
public:
    // `tempStorageLimit`: the bytes its temporary-storage queues may hold.
    explicit CicsTask(std::string_view transid, std::size_t tempStorageLimit = kDefaultTempStorageLimit);
    ~CicsTask();
    CicsTask(const CicsTask&) = delete;
    CicsTask& operator=(const CicsTask&) = delete;

    // The task being run; null outside a transaction.
    static CicsTask* current();

    const std::string& transid() const { return transid_; }
    ExecInterfaceBlock& eib() { return eib_; }
    char* cwa() { return cwa_.get(); }

    // The running program's level; there is one while a program runs.
    ProgramLevel& level() { return levels_.back(); }
    bool running() const { return !levels_.empty(); }
    // Level `k`, 0 being the transaction's first program.
    const ProgramLevel& levelAt(std::size_t k) const { return levels_[k]; }
    std::size_t depth() const { return levels_.size(); }
    ProgramLevel& enterLevel(std::string program);
    void leaveLevel();
    // The level starts afresh with `program` (XCTL): no handling, no COMMAREA.
    void restartLevel(ProgramLevel& level, std::string program);
    // The level's COMMAREA: a copy of `bytes`, or the caller's `area`.
    void keepCommarea(ProgramLevel& level, std::string_view bytes);
    void lendCommarea(ProgramLevel& level, char* area, int32_t length);

    TempStorage& tempStorage() { return tempStorage_; }
    TaskFiles& files() { return files_; }
    CicsTransientData& transientData() { return transientData_; }
    // The bytes a SET option points the program to, until the next command.
    std::string& setBuffer() { return setBuffer_; }

    // The HANDLE CONDITION branch of the last command: the condition, once.
    void noteBranch(int32_t resp) { branch_ = resp; }
    int32_t takeBranch() { return std::exchange(branch_, 0); }

    // What the transaction leaves: the COMMAREA and TRANSID of its RETURN, and
    // after an ABEND its code and the HANDLE ABEND program to run.
    std::optional<std::string> returnedCommarea;
    std::string nextTransid;
    std::string abendCode;
    std::string abendedProgram;
    std::string abendExit;

private:
    void showCommareaLength();

    std::string transid_;
    ExecInterfaceBlock eib_;
    std::unique_ptr<char[]> cwa_;
    std::deque<ProgramLevel> levels_;
    TempStorage tempStorage_;
    TaskFiles files_;
    CicsTransientData transientData_;
    std::string setBuffer_;
    int32_t branch_ = 0;
    CicsTask* outer_;
};

} // namespace tavix::cicstx
