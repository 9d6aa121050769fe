#pragma once
// Starts tavixpp, found along PATH, with the argument list "-i" <source> (no
// shell) and waits for it. True when it ran and ended with status 0. The child
// gets SIGTERM when bookgen ends first (even by SIGKILL), so that it writes no
// file after the run is gone.
#include <string>

bool runPreprocessor(const std::string& source);

// Makes SIGTERM, SIGINT and SIGHUP stop a running tavixpp and wait for it before
// the run's temporary files are removed and the process ends by the signal. To be
// called before the first temporary file is made.
void stopPreprocessorOnSignals();
