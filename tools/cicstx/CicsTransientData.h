#pragma once
// Transient-data queues for a CICS transaction run. Queue QUEUE (1-4 chars,
// trailing blanks ignored) is what DD_<QUEUE> names: SYSOUT=* writes each
// record as a line on the transaction's output; a host file takes one line
// per record (WRITEQ appends, READQ reads on line by line, DELETEQ empties the
// file; a line longer than 32767 bytes, the largest record, is IOERR with a
// message naming file and line, and the file is read no further); a sequential data set (DSN=) takes one record each, through the
// data-set layer; DUMMY discards what is written. A queue without its DD: QIDERR.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "host/Lorn.h"
#include "tools/cicstx/CicsFileControl.h"
#include "host/dd/DdStatement.h"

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
    // The DD entry of a queue and its one data set.
    struct Target {
        lorn_dcbs* dcbs = nullptr;
        const host::DdDataSet* dd = nullptr;
    };
    // The queue's state for this run, null with `failure` set when the step
    // has no such queue or its DD cannot be one.
    Queue* find(std::string_view queue, Target& out, FileResult& failure);

    std::map<std::string, std::unique_ptr<Queue>, std::less<>> queues_;
};

} // namespace tavix::cicstx
