#pragma once
// One batch job step on data sets: a program of programs/ compiled by tavix
// with samples/maclib, run by vm_runner with DD_ variables over a data-set
// root of its own; tavixds over the same root.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/BackgroundRun.h"
#include "support/ProgramRunner.h"
#include "support/TempDir.h"

namespace tavix::test {

class DataSetStep {
public:
    // Compiles <sourceDir>/<program>.asm (programs/ by default) into the
    // step's directory; fails the test (ADD_FAILURE) when tavix does not succeed.
    explicit DataSetStep(const std::string& program, const std::string& sourceDir = TAVIX_DATASET_PROGRAMS);

    // vm_runner <program> <args> with DD_<name>=<value> for each DD and the
    // variables of `env`.
    RunResult run(const std::map<std::string, std::string>& dds, const std::vector<std::string>& args = {},
                  const std::map<std::string, std::string>& env = {}) const;
    // The same run in the background, its output in the step's directory.
    std::unique_ptr<BackgroundRun> start(const std::map<std::string, std::string>& dds,
                                         const std::map<std::string, std::string>& env = {}) const;
    // tavixds <args> over the step's data-set root.
    RunResult tavixds(const std::vector<std::string>& args) const;
    // A cataloged data set's records as `tavixds unload --binary` gives them.
    std::string unloadBinary(const std::string& dsname) const;

    // A host file in the step's directory: its full path.
    std::string hostFile(const std::string& name, const std::string& content = "") const;
    std::string read(const std::string& name) const { return dir_.read(name); }
    const TempDir& dir() const { return dir_; }
    std::string root() const;
    const std::string& program() const { return program_; }

private:
    std::map<std::string, std::optional<std::string>> stepEnv(const std::map<std::string, std::string>& dds,
                                                              const std::map<std::string, std::string>& env) const;

    std::string program_;
    TempDir dir_;
};

// A fixed record: the text padded with blanks to `length`.
std::string fixedRecord(const std::string& text, std::size_t length);
// Defines the FB 80 data set `dsname` over `step`'s root and loads `count` records
// "OLD RECORD <i>": their bytes, or empty after a test failure naming what failed.
std::string definedWithOldRecords(const DataSetStep& step, const std::string& dsname, int count);
// A variable record: its 4-byte descriptor word (length + 4, then X'0000') and the text.
std::string variableRecord(const std::string& text);

// Equal bytes; else their lengths and the first offset that differs.
testing::AssertionResult sameBytes(const std::string& actual, const std::string& expected);

// Whether the programs the step needs are built (tavixds among them).
bool dataSetToolsBuilt();

} // namespace tavix::test
