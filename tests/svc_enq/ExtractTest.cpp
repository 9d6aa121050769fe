// EXTRACT end to end: the TIOT image a program reads lists the step's DD_
// names under JOBNAME and STEPNAME, JOBLIB marked X'10'.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "DataSetStep.h"

namespace tavix::test {
namespace {

// TIOTLIST's REPORT: the 16-byte records.
std::vector<std::string> records(const std::string& report) {
    std::vector<std::string> out;
    // The bound drops a tail shorter than 16 bytes, so a 40-byte report gives two records and an
    // empty one gives none.
    for (std::size_t at = 0; at + 16 <= report.size(); at += 16) out.push_back(report.substr(at, 16));
    return out;
}

TEST(ExtractTiot, ListsTheDdNamesWithJoblibMarked) {
    DataSetStep step("TIOTLIST");
    setenv("JOBNAME", "PAYJOB", 1);
    setenv("STEPNAME", "STEP1", 1);
    const RunResult run = step.run({{"REPORT", step.hostFile("report.dat") + ",RECFM=FB,LRECL=16"},
                                    {"JOBLIB", step.dir().path().string()},
                                    {"SYSIN", "DUMMY"}});
    // The names are cleared before the first ASSERT can leave the test, because the next test
    // expects a blank header and would inherit them from this process.
    unsetenv("JOBNAME");
    unsetenv("STEPNAME");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    std::vector<std::string> lines = records(step.read("report.dat"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "PAYJOB  STEP1   ");
    // The header must go before the sort, which would otherwise mix it with the DD names.
    lines.erase(lines.begin());
    // Sorting leaves the order in which the image lists the entries out of the comparison.
    std::sort(lines.begin(), lines.end());
    const std::string blanks(7, ' ');
    // A record is the name padded to 8 bytes, one status byte and 7 blanks. The status is appended
    // as a char because a zero byte would end a literal.
    const std::vector<std::string> expected = {
        std::string("JOBLIB  ") + '\x10' + blanks,
        std::string("REPORT  ") + '\0' + blanks,
        std::string("SYSIN   ") + '\0' + blanks,
    };
    EXPECT_EQ(lines, expected);
}

TEST(ExtractTiot, WithoutJobAndStepNamesTheHeaderIsBlank) {
    DataSetStep step("TIOTLIST");
    const RunResult run = step.run({{"REPORT", step.hostFile("report.dat") + ",RECFM=FB,LRECL=16"}});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::vector<std::string> lines = records(step.read("report.dat"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(16, ' '));
    EXPECT_EQ(lines[1], std::string("REPORT  ") + '\0' + std::string(7, ' '));
}

TEST(ExtractFields, AFieldNotServedEndsTheStep) {
    DataSetStep step("EXTBAD");
    const RunResult run = step.run({});
    EXPECT_EQ(run.status, 255) << run.out << run.err;
    // The message may come on either stream, so the two are searched as one text.
    EXPECT_NE((run.out + run.err).find("SVC40: FIELDS NOT SUPPORTED. 256"), std::string::npos) << run.out << run.err;
}

} // namespace
} // namespace tavix::test
