#pragma once
// Reaching the EXEC CICS translator: $STONEGATE_HOME/lib/libquarn.so, entry
// quarn_translate, opened and closed for every statement.
#include "host/quarn/quarn.h"

namespace tavix::preprocessor {

// The translator's result, or -1 (message 9000 printed) when it cannot be reached.
int callQuarnLibrary(const char* cicsstmt, quarn_result_t* result, int pgmlang, int dbg, int flags);

} // namespace tavix::preprocessor
