#pragma once
// The file control a task uses. Clusters stay open from one transaction of a
// process to the next (opening one is most of what a short transaction
// costs), so a task borrows the process's file control and gives it back as
// a new task must find it: the records it held by READ UPDATE are let go
// (and with them the clusters' output locks) and the browses it left are
// ended; when a browse cannot be ended the file control is dropped, the next
// task getting a fresh one.
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "tools/cicstx/CicsFileControl.h"

namespace tavix::cicstx {

class TaskFiles {
public:
    TaskFiles();
    ~TaskFiles();
    TaskFiles(const TaskFiles&) = delete;
    TaskFiles& operator=(const TaskFiles&) = delete;

    CicsFileControl& control() { return *control_; }

    // The browses (file, REQID) the task has open.
    void noteBrowse(std::string_view file, std::string_view reqid, bool open);

private:
    std::shared_ptr<CicsFileControl> control_;
    std::set<std::pair<std::string, std::string>> browses_;
};

} // namespace tavix::cicstx
