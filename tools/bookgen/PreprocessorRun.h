#pragma once
// Starts tavixpp, found along PATH, with the argument list "-i" <source> (no
// shell) and waits for it. True when it ran and ended with status 0.
#include <string>

bool runPreprocessor(const std::string& source);
