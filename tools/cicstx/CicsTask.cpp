/*
 * Keeps the running task and its stack of program levels. Each change of level or COMMAREA ends in
 * showCommareaLength, so that the EIB shows the length of the level now on top.
 */
#include "tools/cicstx/CicsTask.h"

#include <algorithm>
#include <utility>

namespace tavix::cicstx {

namespace {
CicsTask* runningTask = nullptr;
uint32_t lastTaskNumber = 0;
} // namespace

CicsTask::CicsTask(std::string_view transid, std::size_t tempStorageLimit)
    : transid_(transid), eib_(transid, ++lastTaskNumber), cwa_(new char[kCwaLength]()),
      tempStorage_(tempStorageLimit), outer_(runningTask) {
    // The previous task is kept in outer_ and put back by the destructor, so nested tasks must end
    // in reverse order.
    runningTask = this;
}

CicsTask::~CicsTask() { runningTask = outer_; }

CicsTask* CicsTask::current() { return runningTask; }

ProgramLevel& CicsTask::enterLevel(std::string program) {
    // Adding at the end of a deque leaves references to the outer levels valid.
    ProgramLevel& level = levels_.emplace_back();
    level.program = std::move(program);
    showCommareaLength();
    return level;
}

void CicsTask::leaveLevel() {
    levels_.pop_back();
    if (running()) showCommareaLength();
}

void CicsTask::restartLevel(ProgramLevel& level, std::string program) {
    // The buffer is moved out first because the reset below would free it.
    std::unique_ptr<char[]> own = std::move(level.ownCommarea);
    level = ProgramLevel{};
    level.program = std::move(program);
    level.ownCommarea = std::move(own);
    showCommareaLength();
}

void CicsTask::keepCommarea(ProgramLevel& level, std::string_view bytes) {
    // Zeros beyond the bytes kept: a RETURN that reads past them shows no host memory.
    if (!level.ownCommarea) level.ownCommarea.reset(new char[kMaxCommareaLength]());
    // Longer data is cut: of 40000 bytes, 32763 are kept.
    const std::size_t length = std::min(bytes.size(), std::size_t{kMaxCommareaLength});
    std::copy_n(bytes.data(), length, level.ownCommarea.get());
    lendCommarea(level, level.ownCommarea.get(), static_cast<int32_t>(length));
}

void CicsTask::lendCommarea(ProgramLevel& level, char* area, int32_t length) {
    // Pointer and length agree: a length of zero or less stores null and 0.
    level.commarea = length > 0 ? area : nullptr;
    level.commareaLength = length > 0 ? length : 0;
    showCommareaLength();
}

void CicsTask::showCommareaLength() { eib_.setCommareaLength(running() ? level().commareaLength : 0); }

} // namespace tavix::cicstx
