#pragma once
// Running programs at program levels of a task: a level lasts while its
// program runs in the virtual machine; RETURN ends it, XCTL puts another
// program in its place, an ABEND goes through to the transaction.
#include <string>

#include "tools/cicstx/CicsTask.h"

namespace tavix::cicstx {

// Whether `program` is found along STEPLIB (else LD_LIBRARY_PATH); it is
// loaded into the machine when found.
bool findProgram(const std::string& program);

// A new level for `program` while the scope lasts.
class LevelScope {
public:
    LevelScope(CicsTask& task, std::string program) : task_(task), level_(task.enterLevel(std::move(program))) {}
    ~LevelScope() { task_.leaveLevel(); }
    LevelScope(const LevelScope&) = delete;
    LevelScope& operator=(const LevelScope&) = delete;
    ProgramLevel& level() { return level_; }

private:
    CicsTask& task_;
    ProgramLevel& level_;
};

// Runs the level's program, and the programs XCTL names after it, until the
// level ends.
void runLevel(CicsTask& task, ProgramLevel& level);

// Ends the transaction with `code`: the innermost active HANDLE ABEND program
// is noted to run first unless `cancel`.
[[noreturn]] void abendTransaction(CicsTask& task, std::string code, bool cancel = false);

} // namespace tavix::cicstx
