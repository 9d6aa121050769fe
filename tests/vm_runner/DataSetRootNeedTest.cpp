// A step needs a data-set root only when it first uses one: with TAVIX_DSROOT,
// XDG_DATA_HOME and HOME unset (a service, env -i), a step on no data set or on
// host files runs, and the first use of the catalog, a cataloged DD, an ENQ or a
// dynamic allocation is refused saying what to set.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataSetStep.h"
#include "common/files/DataSetRootPath.h"
#include "support/VmRunnerRun.h"

namespace tavix::test {
namespace {

struct RootlessCase {
    const char* name;
    const char* program;
    const char* sourceDir;
    std::map<std::string, std::string> dds;  // "@name": the step's host file `name`
    std::vector<std::string> args;
    int status;
    bool refused;  // the step names the missing root
};

TEST(DataSetRootNeed, OnlyAStepThatUsesADataSetNeedsARoot) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "the tools are not built";
    const std::string catalogRequest = "LSOME.DATA" + std::string(44 - 9, ' ') + "TAVIX1";
    const RootlessCase cases[] = {
        {"the README's SUMTAB: no data set", "SUMTAB", TAVIX_SAMPLES, {}, {}, 10, false},
        {"a host file", "OPENIN", TAVIX_DATASET_PROGRAMS, {{"IN", "@in.txt"}}, {}, 0, false},
        {"a cataloged DD: the OPEN fails", "OPENIN", TAVIX_DATASET_PROGRAMS, {{"IN", "DSN=SOME.DATA"}}, {}, 16, true},
        {"an ENQ: S738", "ENQHOLD", TAVIX_ENQ_PROGRAMS, {}, {}, 0x738 & 0xFF, true},
        {"a dynamic allocation: RC 4", "DYNNEW", TAVIX_DYNALLOC_PROGRAMS, {}, {}, 4, true},
        {"a catalog LOCATE: RC 4, as for a name not cataloged", "CATSVC", TAVIX_CATALOG_PROGRAMS,
         {{"REPORT", "DUMMY"}}, {"--param-text", catalogRequest}, 4, true},
    };
    for (const RootlessCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DataSetStep step(c.program, c.sourceDir);
        std::map<std::string, std::optional<std::string>> env = {
            {"TAVIX_DSROOT", std::nullopt}, {"XDG_DATA_HOME", std::nullopt}, {"HOME", std::nullopt},
            {"STEPCAT", "CATALOG.USER"}};
        for (const auto& [dd, value] : c.dds)
            env["DD_" + dd] = value[0] == '@' ? step.hostFile(value.substr(1), "RECORD\n") : value;
        std::vector<std::string> args = {c.program};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult run = runVmRunner(step.dir().path().string(), args, env);
        const std::string said = run.out + run.err;
        EXPECT_EQ(run.status, c.status) << said;
        EXPECT_EQ(said.find("kelp_initialize"), std::string::npos) << said;
        EXPECT_EQ(said.find(kNoDataSetRoot) != std::string::npos, c.refused) << said;
    }
}

} // namespace
} // namespace tavix::test
