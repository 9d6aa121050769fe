// A DCB on a VSAM cluster, an ACB on a sequential data set and a data set
// that is not cataloged: OPEN fails (the program sees it), a line names the
// DD, the data set and the cause, and no data set changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>

#include "DataSetStep.h"
#include "support/TempDir.h"

using namespace tavix::test;

namespace {

// Every file under the data-set root but the lock files, with its bytes.
std::map<std::string, std::string> rootFiles(const DataSetStep& step) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(step.root()))
        if (entry.is_regular_file() && entry.path().parent_path().filename() != "locks")
            files[entry.path().string()] = readFile(entry.path());
    return files;
}

// W.KSDS (key 3 bytes at 0, 20-byte records) holding two records, W.PS (FB 80) one.
void defineDataSets(const DataSetStep& step) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"define", "W.KSDS", "--ksds", "--keylen", "3", "--keyoff", "0", "--lrecl", "20"},
          std::vector<std::string>{"load", "W.KSDS", step.hostFile("keys.txt", "010 ALPHA\n020 BRAVO\n")},
          std::vector<std::string>{"define", "W.PS", "--ps", "--recfm", "FB", "--lrecl", "80"},
          std::vector<std::string>{"load", "W.PS", step.hostFile("cards.txt", "A CARD\n")}}) {
        const RunResult run = step.tavixds(args);
        ASSERT_EQ(run.status, 0) << run.out << run.err;
    }
}

struct RefusedOpen {
    const char* name;
    const char* program;  // COPYMV: RC 8 when an OPEN fails; KSREAD: RC 16
    std::map<std::string, std::string> dds;
    int rc;
    const char* cause;
};

const RefusedOpen kRefusedOpens[] = {
    {"DcbOutputOnCluster", "COPYMV", {{"SYSUT1", "in.txt"}, {"SYSUT2", "DSN=W.KSDS,DISP=OLD"}}, 8,
     "TAVIX: DD SYSUT2: data set W.KSDS is a VSAM cluster: a DCB cannot open it"},
    {"DcbInputOnCluster", "COPYMV", {{"SYSUT1", "DSN=W.KSDS,DISP=SHR"}, {"SYSUT2", "out.txt"}}, 8,
     "TAVIX: DD SYSUT1: data set W.KSDS is a VSAM cluster: a DCB cannot open it"},
    {"AcbOnSequential", "KSREAD", {{"KSDS", "DSN=W.PS,DISP=SHR"}, {"SYSUT2", "out.txt"}}, 16,
     "TAVIX: DD KSDS: data set W.PS is not a VSAM cluster: an ACB cannot open it"},
    {"DcbNotCataloged", "COPYMV", {{"SYSUT1", "DSN=W.NONE,DISP=SHR"}, {"SYSUT2", "out.txt"}}, 8,
     "TAVIX: DD SYSUT1: data set W.NONE is not cataloged"},
    {"AcbNotCataloged", "KSREAD", {{"KSDS", "DSN=W.NONE,DISP=SHR"}, {"SYSUT2", "out.txt"}}, 16,
     "TAVIX: DD KSDS: data set W.NONE is not cataloged"},
};

void PrintTo(const RefusedOpen& c, std::ostream* out) { *out << c.name; }

class OpenOrganisation : public testing::TestWithParam<RefusedOpen> {};

TEST_P(OpenOrganisation, TheOpenFailsWithItsCauseAndNothingChanges) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    const RefusedOpen& c = GetParam();
    const DataSetStep step(c.program, std::string(c.program) == "KSREAD" ? TAVIX_VSAM_PROGRAMS
                                                                         : TAVIX_DATASET_PROGRAMS);
    defineDataSets(step);
    const auto before = rootFiles(step);
    std::map<std::string, std::string> dds = c.dds;
    for (auto& [dd, value] : dds)
        if (value.rfind("DSN=", 0) != 0) value = step.hostFile(value, value == "in.txt" ? "A LINE\n" : "");
    const RunResult run = step.run(dds);
    EXPECT_EQ(run.status, c.rc) << run.out << run.err;
    EXPECT_NE(run.out.find("RC=" + std::to_string(c.rc) + "\n"), std::string::npos) << run.out << run.err;
    EXPECT_NE((run.out + run.err).find(c.cause), std::string::npos) << run.out << run.err;
    EXPECT_NE((run.out + run.err).find("4006: VEXA ERROR IN SVC 19"), std::string::npos) << run.out << run.err;
    EXPECT_EQ(rootFiles(step), before);
}

INSTANTIATE_TEST_SUITE_P(Refused, OpenOrganisation, testing::ValuesIn(kRefusedOpens),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
