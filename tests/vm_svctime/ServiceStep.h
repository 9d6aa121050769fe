#pragma once
// A program of a few statements around a body, compiled with samples/maclib
// and run by vm_runner with the environment a test gives it.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "DataSetStep.h"
#include "support/TempDir.h"

namespace tavix::test {

class ServiceStep {
public:
    // PROG CSECT, SAVE, the body, RETURN with register 15, the data, END.
    ServiceStep(const std::string& body, const std::string& data = "");
    // `redirection`: a shell's redirection of vm_runner's descriptors (">/dev/full").
    RunResult run(const std::map<std::string, std::optional<std::string>>& env = {},
                  const std::string& redirection = "") const;
    const DataSetStep& step() const { return *step_; }

private:
    TempDir source_;
    std::unique_ptr<DataSetStep> step_;
};

} // namespace tavix::test
