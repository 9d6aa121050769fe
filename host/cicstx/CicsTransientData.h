#pragma once
// Transient-data queues for a CICS transaction run. Queue QUEUE (1-4 chars,
// trailing blanks ignored) is what DD_<QUEUE> names: SYSOUT=* writes each
// record as a line on standard output; a host file takes one line per record
// (WRITEQ appends, READQ reads on line by line, DELETEQ empties the file).
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "host/cicstx/CicsFileControl.h"

namespace tavix::cicstx {

// One per transaction run.
class CicsTransientData {
public:
    CicsTransientData();
    ~CicsTransientData();
    CicsTransientData(const CicsTransientData&) = delete;
    CicsTransientData& operator=(const CicsTransientData&) = delete;

    FileResult write(std::string_view queue, std::string_view data); // WRITEQ TD
    FileResult read(std::string_view queue);                          // READQ TD: next record, QZERO at end
    FileResult erase(std::string_view queue);                         // DELETEQ TD

private:
    struct Queue;
    std::map<std::string, std::unique_ptr<Queue>, std::less<>> queues_;
};

} // namespace tavix::cicstx
