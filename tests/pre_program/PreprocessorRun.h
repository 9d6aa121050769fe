#pragma once
// Runs tavixpp as a child process.
#include <string>
#include <vector>

#include "support/ProgramRunner.h"

namespace pretest {

tavix::test::RunResult runTavixpp(const std::vector<std::string>& args, const tavix::test::RunOptions& options = {});

// "[TAVIXPP: SUCC(0)] <input>\n" and the FAIL form.
std::string succLine(const std::string& input);
std::string failLine(int rc, const std::string& input);

extern const char* const UsageText;

} // namespace pretest
