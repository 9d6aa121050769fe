#pragma once
// Where a transaction's own output goes: the lines of SEND and SEND TEXT and
// the records of transient-data queues on SYSOUT=*. Standard output unless
// the process names another stream (tavixcics keeps its standard output for
// that output and lets everything else go to standard error).
#include <cstdio>

namespace tavix::cicstx {

std::FILE* transactionOutput();
void setTransactionOutput(std::FILE* stream);

} // namespace tavix::cicstx
