#pragma once
// Starts tavixpp, found along PATH, with the argument list "-i" <source> (no
// shell) and waits for it. Empty when it ran and ended with status 0; else the
// failure: the program that could not be run and the cause, or "Preprocessed
// fail!" when it ran and failed. The child gets SIGTERM when bookgen ends first
// (even by SIGKILL), so that it writes no file after the run is gone.
#include <string>

std::string runPreprocessor(const std::string& source);

// Makes SIGTERM, SIGINT and SIGHUP stop a running tavixpp and wait for it before
// the run's temporary files are removed and the process ends by the signal. To be
// called before the first temporary file is made.
void stopPreprocessorOnSignals();
