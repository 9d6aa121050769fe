#include "tools/cicstx/TaskFiles.h"

namespace tavix::cicstx {

namespace {
// The process's file control between tasks. Never destroyed: at the end of the
// process the data-set layer it uses may be gone already; every request is
// committed when it returns, so nothing waits for a close.
std::shared_ptr<CicsFileControl>& processFileControl() {
    static auto* control = new std::shared_ptr<CicsFileControl>();
    return *control;
}
} // namespace

TaskFiles::TaskFiles() {
    std::shared_ptr<CicsFileControl>& shared = processFileControl();
    if (!shared) shared = std::make_shared<CicsFileControl>();
    control_ = shared;
}

TaskFiles::~TaskFiles() {
    control_->releaseHeld();
    bool clean = true;
    for (const auto& [file, reqid] : browses_)
        clean = control_->endBrowse(file, reqid).resp == RESP_NORMAL && clean;
    std::shared_ptr<CicsFileControl>& shared = processFileControl();
    if (!clean && shared == control_) shared.reset();
}

void TaskFiles::noteBrowse(std::string_view file, std::string_view reqid, bool open) {
    std::pair<std::string, std::string> browse{std::string(file), std::string(reqid)};
    if (open)
        browses_.insert(std::move(browse));
    else
        browses_.erase(browse);
}

} // namespace tavix::cicstx
