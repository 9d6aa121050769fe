#pragma once
// A check of a hostile case: the files a run leaves in its directory; what a killed step
// leaves for the next.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "DataSetStep.h"
#include "support/TempDir.h"

namespace tavix::test {

// The run leaves exactly these files in its directory (no partial output, no temporary
// file); a file with a given content still holds it.
std::function<void(const std::filesystem::path&)> leaves(std::map<std::string, std::optional<std::string>> files);

// Runs `step`, whose program opens DD OUT for output, puts a record and waits on its WTOR
// (PSHOLD), with DD OUT = `dd` and the variables of `env`, and kills it (SIGKILL) once it
// holds its output open: the name of the temporary it left in `folder`; empty, with a
// failure added, when it left none.
std::string killedStepsTemporary(const DataSetStep& step, const std::string& dd, const std::filesystem::path& folder,
                                 const std::map<std::string, std::string>& env = {});

} // namespace tavix::test
