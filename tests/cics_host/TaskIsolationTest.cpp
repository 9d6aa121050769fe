// Transactions run one after the other in one process, as a transaction
// monitor runs them: a run finds nothing the one before it left.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CicsStep.h"
#include "support/ChildProcess.h"
#include "support/ResourceProbe.h"
#include "tools/cicstx/Transaction.h"
#include "vm/TavixVM.h"

namespace tavix::test {
namespace {

TEST(TaskIsolation, NextRunFindsNoBrowseHeldRecordOrQueueLeftBehind) {
    const CicsStep step({"CICSLFT", "CICSHLD", "CICSCLN"});
    const std::string records = step.dir().write("records.txt", "0001FIRST RECORD\n0002SECOND RECORD\n");
    ASSERT_TRUE(step.makeKsds("CICS.KSDS", 4, 40, records));
    setenv("STEPLIB", step.dir().path().c_str(), 1);
    setenv("TAVIX_DSROOT", (step.dir().path() / "root").c_str(), 1);
    setenv("DD_CICSKS", "DSN=CICS.KSDS", 1);
    unsetenv("TAVIX_LOG");

    // CICSLFT leaves a browse and a queue, CICSHLD a record held for update;
    // CICSCLN after each finds none of them.
    for (const auto& [leaving, returned] : {std::pair{"CICSLFT", "LEFT"}, std::pair{"CICSHLD", "HELD"}}) {
        SCOPED_TRACE(leaving);
        const cicstx::TransactionResult left = cicstx::runTransaction(leaving, "", "LEFT");
        ASSERT_EQ(left.status, cicstx::TransactionStatus::Ok) << left.message;
        EXPECT_EQ(left.commarea.value_or(""), returned);
        TAVIX_VM_CLEAR();
        const cicstx::TransactionResult clean = cicstx::runTransaction("CICSCLN", "", "CLEN");
        ASSERT_EQ(clean.status, cicstx::TransactionStatus::Ok) << clean.message;
        EXPECT_EQ(clean.commarea.value_or(""), "BIQ");
        TAVIX_VM_CLEAR();
    }
}

// A program check (here under EX) ends its transaction as the abend ASRA,
// returned to the caller, not its process: the next transaction runs, and
// its BAL links as it should (nothing of the EX is left behind). In a child,
// which the check would end were it the process's end.
TEST(TaskIsolation, AProgramCheckEndsOnlyItsTransactionAsAsra) {
    const CicsStep step({"CICSPCK"});
    setenv("STEPLIB", step.dir().path().c_str(), 1);
    setenv("TAVIX_DSROOT", (step.dir().path() / "root").c_str(), 1);
    unsetenv("TAVIX_LOG");
    const ChildResult runs = runInChild([] {
        const cicstx::TransactionResult checked = cicstx::runTransaction("CICSPCK", "PCHK", "PCHK");
        std::printf("first: %s\n", checked.message.c_str());
        if (checked.status != cicstx::TransactionStatus::Abend || checked.abendCode != "ASRA") std::_Exit(2);
        const cicstx::TransactionResult next = cicstx::runTransaction("CICSPCK", "", "GOOD");
        std::printf("next: %s\n", next.message.c_str());
        if (next.status != cicstx::TransactionStatus::Ok || next.commarea.value_or("") != "DONE") std::_Exit(3);
        std::fflush(stdout);
        std::_Exit(0);
    });
    EXPECT_EQ(runs.status, 0) << runs.output;
    EXPECT_NE(runs.output.find("TAVIX: ABEND=S0C7 program check X'07': DATA EXCEPTION: INVALID PACKED DATA, at X'"),
              std::string::npos)
        << runs.output;
    EXPECT_NE(runs.output.find("first: transaction PCHK program CICSPCK abended with code ASRA"), std::string::npos)
        << runs.output;
    EXPECT_EQ(runs.output.find("IEF450I"), std::string::npos) << runs.output;
}

// A transaction is a task: the resource CICSENQ's ENQ takes and keeps ends
// with the transaction, whether it returns or abends, before TAVIX_VM_CLEAR:
// another process takes it at once, and the next run in this process is
// granted it again (rather than ending the process by ABEND S138). An XCTL
// goes on with the same task: CICSDEQ, reached so, still holds what CICSENQ
// took (its DEQ is no ABEND S130). Each sequence runs in a child, which such
// an ABEND would end.
TEST(TaskIsolation, AResourceAnEnqKeepsEndsWithTheTransaction) {
    const CicsStep step({"CICSENQ", "CICSDEQ"});
    setenv("STEPLIB", step.dir().path().c_str(), 1);
    setenv("TAVIX_DSROOT", (step.dir().path() / "root").c_str(), 1);
    unsetenv("TAVIX_LOG");
    const struct {
        const char* commarea;
        cicstx::TransactionStatus status;
    } cases[] = {
        {"", cicstx::TransactionStatus::Ok},
        {"ABND", cicstx::TransactionStatus::Abend},
        {"XCTL", cicstx::TransactionStatus::Ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commarea);
        const ChildResult runs = runInChild(
            [&] {
                for (int run = 1; run <= 2; ++run) {
                    const cicstx::TransactionResult result = cicstx::runTransaction("CICSENQ", c.commarea, "ENQT");
                    if (result.status != c.status) {
                        std::printf("run %d: %s\n", run, result.message.c_str());
                        std::_Exit(2);
                    }
                    if (!anotherProcessIsGranted(resourceRecord("TAVIXQ", "CICSENQ.HELD"))) {
                        std::printf("run %d: the resource is held after the transaction\n", run);
                        std::_Exit(3);
                    }
                    TAVIX_VM_CLEAR();
                }
            },
            60);
        EXPECT_EQ(runs.status, 0) << runs.output;
    }
}

// A LINK past the levels the machine nests (CICSREC links to itself without
// end) is that transaction's abend, AICA as a runaway task's, returned to the
// caller, which goes on: the next transaction runs and returns its COMMAREA.
// In a child, which an end of the process from inside the call would end.
TEST(TaskIsolation, ARunawayLinkAbendsItsTransactionAndTheCallerGoesOn) {
    const CicsStep step({"CICSREC", "CICSECH"});
    setenv("STEPLIB", step.dir().path().c_str(), 1);
    setenv("TAVIX_DSROOT", (step.dir().path() / "root").c_str(), 1);
    unsetenv("TAVIX_LOG");
    const ChildResult child = runInChild(
        [] {
            const cicstx::TransactionResult runaway = cicstx::runTransaction("CICSREC", "", "RECU");
            std::printf("%s\n", runaway.message.c_str());
            if (runaway.status != cicstx::TransactionStatus::Abend || runaway.abendCode != "AICA") std::_Exit(2);
            const cicstx::TransactionResult next = cicstx::runTransaction("CICSECH", "ABCDEFGH", "ECHO");
            std::printf("%s\n", next.commarea.value_or("no COMMAREA").c_str());
            if (next.status != cicstx::TransactionStatus::Ok) std::_Exit(3);
        },
        120);
    EXPECT_EQ(child.status, 0) << child.output;
    EXPECT_NE(child.output.find("TAVIX: ENTRY RUNS NESTED MORE THAN 256 DEEP: ENTRY [CICSREC]"), std::string::npos)
        << child.output;
    EXPECT_NE(child.output.find("transaction RECU program CICSREC abended with code AICA\n"), std::string::npos)
        << child.output;
    EXPECT_NE(child.output.find("SEENEFGH\n"), std::string::npos) << child.output;
}

// Transactions in a row in one process without TAVIX_VM_CLEAR, after one that
// returned, abended or set a HANDLE label: each gives what it gives alone. The
// CWA the prologue copies ends with its task: a run that kept its address read
// freed memory. A HANDLE label ends with its program, an XCTL included. In a
// child, which the address sanitizer's report would end.
TEST(TaskIsolation, TransactionsInARowWithoutAResetFindNothingTheOneBeforeLeft) {
    const CicsStep step({"CICSPGL", "CICSABN"});
    setenv("STEPLIB", step.dir().path().c_str(), 1);
    setenv("TAVIX_DSROOT", (step.dir().path() / "root").c_str(), 1);
    unsetenv("TAVIX_LOG");
    using cicstx::TransactionStatus;
    const struct {
        const char* program;
        const char* commarea;
        TransactionStatus status;
        const char* result; // the COMMAREA returned, or the abend code
    } runs[] = {
        {"CICSPGL", "SET", TransactionStatus::Ok, "SET"},
        {"CICSPGL", "", TransactionStatus::Ok, "ON"},
        {"CICSPGL", "XCTL", TransactionStatus::Ok, "ON"},
        {"CICSABN", "", TransactionStatus::Abend, "ABC1"},
        {"CICSPGL", "", TransactionStatus::Ok, "ON"},
    };
    const ChildResult child = runInChild(
        [&] {
            int failed = 0;
            for (const auto& r : runs) {
                const cicstx::TransactionResult result = cicstx::runTransaction(r.program, r.commarea, "TRN1");
                const std::string got =
                    result.status == TransactionStatus::Abend ? result.abendCode : result.commarea.value_or("");
                if (result.status != r.status || got != r.result) {
                    std::printf("%s %s: got [%s] %s\n", r.program, r.commarea, got.c_str(), result.message.c_str());
                    failed = 2;
                }
            }
            std::fflush(stdout);
            std::_Exit(failed);
        },
        60);
    EXPECT_EQ(child.status, 0) << child.output;
}

// How the object file of a program is replaced by another of the same size,
// its modification time kept.
struct Replacement {
    std::string name;
    void (*replace)(const std::filesystem::path& object, const std::filesystem::path& by);
};

void setModificationTime(const std::filesystem::path& file, const struct timespec& time) {
    const struct timespec times[2] = {time, time};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

const Replacement kReplacements[] = {
    {"RewrittenInPlace",
     [](const std::filesystem::path& object, const std::filesystem::path& by) {
         struct stat before {};
         ASSERT_EQ(::stat(object.c_str(), &before), 0);
         const std::string bytes = readFile(by);
         std::FILE* out = std::fopen(object.c_str(), "r+b");
         ASSERT_NE(out, nullptr);
         std::fwrite(bytes.data(), 1, bytes.size(), out);
         std::fclose(out);
         setModificationTime(object, before.st_mtim);
     }},
    {"RenamedOver",
     [](const std::filesystem::path& object, const std::filesystem::path& by) {
         struct stat before {};
         ASSERT_EQ(::stat(object.c_str(), &before), 0);
         const std::filesystem::path next = object.string() + ".next";
         std::filesystem::copy_file(by, next);
         setModificationTime(next, before.st_mtim);
         std::filesystem::rename(next, object);
     }},
};

class ProgramReplaced : public testing::TestWithParam<Replacement> {};

// The parsed program outlives the machine's clear; a transaction after its file
// was replaced, even at once and with the same size and time, runs the new one.
TEST_P(ProgramReplaced, NextTransactionRunsTheNewProgram) {
    const CicsStep one({"CICSVER"}, std::string(TAVIX_CICS_PROGRAMS) + "/one");
    const CicsStep two({"CICSVER"}, std::string(TAVIX_CICS_PROGRAMS) + "/two");
    const std::filesystem::path object = one.dir().path() / "CICSVER.asmo";
    const std::filesystem::path other = two.dir().path() / "CICSVER.asmo";
    ASSERT_EQ(std::filesystem::file_size(object), std::filesystem::file_size(other));
    setenv("STEPLIB", one.dir().path().c_str(), 1);
    setenv("TAVIX_DSROOT", (one.dir().path() / "root").c_str(), 1);
    unsetenv("TAVIX_LOG");
    // Past the clock tick of the compilation, so that the first read is kept.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    const auto transaction = [] {
        TAVIX_VM_CLEAR();
        const cicstx::TransactionResult result = cicstx::runTransaction("CICSVER", "", "VERS");
        EXPECT_EQ(result.status, cicstx::TransactionStatus::Ok) << result.message;
        return result.commarea.value_or("");
    };
    EXPECT_EQ(transaction(), "ONE1");
    EXPECT_EQ(transaction(), "ONE1");
    GetParam().replace(object, other);
    EXPECT_EQ(transaction(), "TWO2");
    EXPECT_EQ(transaction(), "TWO2");
}

INSTANTIATE_TEST_SUITE_P(CicsHost, ProgramReplaced, testing::ValuesIn(kReplacements),
                         [](const testing::TestParamInfo<Replacement>& info) { return info.param.name; });

} // namespace
} // namespace tavix::test
