#pragma once
// CICS programs of programs/ compiled by tavix --enable-cics (the others,
// without DFHEIENT, by plain tavix) into a directory
// of their own, run by tavixcics (STEPLIB that directory) over a data-set root
// of their own; tavixds over the same root.
#include <map>
#include <string>
#include <vector>

#include "support/ProgramRunner.h"
#include "support/TempDir.h"

namespace tavix::test {

class CicsStep {
public:
    // <sourceDir>/<program>.asm for each; fails the test (ADD_FAILURE) when
    // tavix does not compile one of them.
    explicit CicsStep(const std::vector<std::string>& programs, const std::string& sourceDir = TAVIX_CICS_PROGRAMS);

    // tavixcics <args> with the variables of `env` (DD_ ... ) and `input` on
    // standard input.
    RunResult run(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {},
                  const std::string& input = "") const;
    RunResult tavixds(const std::vector<std::string>& args) const;
    // A key-sequenced cluster (key at offset 0) defined and loaded from the
    // lines of `records` by tavixds; false (with ADD_FAILURE) when tavixds fails.
    bool makeKsds(const std::string& dsname, int keyLength, int lrecl, const std::string& records) const;
    const TempDir& dir() const { return dir_; }

private:
    TempDir dir_;
};

} // namespace tavix::test
