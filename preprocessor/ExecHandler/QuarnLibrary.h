#pragma once
// Reaching the EXEC CICS translator: $STONEGATE_HOME/lib/libquarn.so, opened
// at the first EXEC CICS statement of the run and kept open for the rest of
// it, its entry quarn_translate looked up once.
#include "host/quarn/quarn.h"

namespace tavix::preprocessor {

// The translator's result, or -1 when it cannot be reached; why not (message
// 9000 and which variable to set) is printed once per run.
int callQuarnLibrary(const char* cicsstmt, quarn_result_t* result, int pgmlang, int dbg, int flags);

} // namespace tavix::preprocessor
