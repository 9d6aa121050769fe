// VSAM programs end to end: programs/*.asm compiled by tavix with
// samples/maclib and run by vm_runner with DD_ variables against clusters
// defined, loaded and read back with tavixds.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "DataSetStep.h"
#include "support/ProgramRunner.h"

using namespace tavix::test;

namespace {

std::string lines(const std::vector<std::string>& texts, std::size_t length = 0) {
    std::string out;
    for (const auto& t : texts) out += (length != 0 ? fixedRecord(t, length) : t) + "\n";
    return out;
}

// Cluster JOB.KSDS (key 3 bytes at 0, 20-byte records) loaded from
// `records` by tavixds.
void defineKsds(const DataSetStep& step, const std::vector<std::string>& records) {
    EXPECT_EQ(step.tavixds({"define", "JOB.KSDS", "--ksds", "--keylen", "3", "--keyoff", "0", "--lrecl", "20"}).status,
              0);
    if (!records.empty()) {
        const RunResult loaded = step.tavixds({"load", "JOB.KSDS", step.hostFile("load.txt", lines(records))});
        EXPECT_EQ(loaded.status, 0) << loaded.out << loaded.err;
    }
}

std::string unload(const DataSetStep& step, const std::string& dsname) {
    const std::string file = step.hostFile("unloaded.txt");
    const RunResult r = step.tavixds({"unload", dsname, file});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    return step.read("unloaded.txt");
}

// vm_runner ended normally with the program's return code, which it printed.
void expectRc(const RunResult& run, int rc) {
    EXPECT_EQ(run.status, rc) << run.out << run.err;
    EXPECT_NE(run.out.find("RC=" + std::to_string(rc) + "\n"), std::string::npos) << run.out << run.err;
}

const std::vector<std::string> kNames = {"010 ALPHA", "020 BRAVO", "030 CHARLIE", "040 DELTA", "050 ECHO"};

TEST(VsamKsds, LoadsInAndOutOfKeyOrderAndCountsDuplicateKeys) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    const struct {
        const char* name;
        std::vector<std::string> input;
        int duplicates;
    } cases[] = {
        {"in key order", kNames, 0},
        {"out of order with a duplicate", {"040 DELTA", "010 ALPHA", "050 ECHO", "010 AGAIN", "030 CHARLIE", "020 BRAVO"}, 1},
    };
    for (const auto& c : cases) {
        DataSetStep step("KSLOAD");
        defineKsds(step, {});
        const RunResult run =
            step.run({{"SYSIN", step.hostFile("in.txt", lines(c.input))}, {"KSDS", "DSN=JOB.KSDS,DISP=OLD"}});
        expectRc(run, c.duplicates);
        EXPECT_EQ(unload(step, "JOB.KSDS"), lines(kNames, 20)) << c.name;
    }
}

TEST(VsamKsds, ReadsByKeyGenericKgeBackwardSkipSequentialAndToTheEnd) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    DataSetStep step("KSREAD");
    defineKsds(step, kNames);
    const std::string out = step.hostFile("out.txt");
    const RunResult run = step.run({{"KSDS", "DSN=JOB.KSDS,DISP=SHR"}, {"SYSUT2", out}});
    expectRc(run, 0);
    EXPECT_EQ(step.read("out.txt"), lines({"030 CHARLIE", "NOT FOUND   RC8", "020 BRAVO", "030 CHARLIE", "040 DELTA",
                                           "010 ALPHA", "050 ECHO", "END OF DATA RC8", "050 ECHO", "040 DELTA",
                                           "020 BRAVO", "050 ECHO"}));
}

TEST(VsamKsds, UpdatesAndErases) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    DataSetStep step("KSUPD");
    defineKsds(step, kNames);
    const RunResult run = step.run({{"KSDS", "DSN=JOB.KSDS,DISP=OLD"}});
    expectRc(run, 0);
    EXPECT_EQ(unload(step, "JOB.KSDS"), lines({"010 ALPHA", "020 BRAVO2", "040 DELTA", "050 ECHO"}));
    const RunResult printed = step.tavixds({"print", "JOB.KSDS"});
    EXPECT_NE(printed.out.find("020 BRAVO2"), std::string::npos) << printed.out;
}

// ERASE with no GET for update before it erases nothing: message 4026, register
// 15 = 8, the error exit and feedback code 92.
TEST(VsamKsds, EraseWithoutAGetForUpdateIsALogicalError) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    DataSetStep step("KSERASE");
    defineKsds(step, kNames);
    const RunResult run = step.run({{"KSDS", "DSN=JOB.KSDS,DISP=OLD"}});
    expectRc(run, 8);
    EXPECT_NE(run.out.find("4026: KEY IS NOT SPECIFIED IN DELETE OPERATION."), std::string::npos) << run.out;
    EXPECT_EQ(unload(step, "JOB.KSDS"), lines(kNames));
}

// A PUT of a length the cluster refuses is a logical error: a line naming the
// DD, the cluster and the cause, register 15 = 8 and feedback X'6C', the
// error exit when the ACB has one; nothing is stored and the program goes on.
// KSLOAD puts 20-byte records and counts its error exits in its return code;
// PUTNOLEN's RPL gives no length at all.
TEST(VsamKsds, ARecordOfALengthTheClusterRefusesIsALogicalErrorNamingTheCause) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    const struct {
        const char* program;
        const char* lrecl;
        std::string cause;
        int rc;
    } cases[] = {
        {"KSLOAD", "10", "a record of 20 bytes, more than the 10 of the cluster's records", 1},
        {"PUTNOLEN", "20", "no record length given: RECLEN and AREALEN of the RPL are both 0", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        DataSetStep step(c.program);
        ASSERT_EQ(
            step.tavixds({"define", "JOB.KSDS", "--ksds", "--keylen", "3", "--keyoff", "0", "--lrecl", c.lrecl}).status,
            0);
        const RunResult run =
            step.run({{"SYSIN", step.hostFile("in.txt", lines({"010 ALPHA"}))}, {"KSDS", "DSN=JOB.KSDS,DISP=OLD"}});
        expectRc(run, c.rc);
        EXPECT_NE(run.out.find("TAVIX: DD KSDS: JOB.KSDS: " + c.cause + " (register 15 = 8, feedback X'6C')\n"),
                  std::string::npos)
            << run.out << run.err;
        EXPECT_EQ(run.out.find("[ASSERT]"), std::string::npos) << run.out;
        EXPECT_EQ(unload(step, "JOB.KSDS"), "");
    }
}

// A GET into an area shorter than the record is a logical error with
// feedback X'2C': the record's length in RECLEN, nothing written past the
// area, and the record stays next for a GET with a larger area.
TEST(VsamKsds, AGetIntoAShortAreaGivesTheRecordLengthForARetry) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    DataSetStep step("KSSHORT");
    defineKsds(step, kNames);
    const std::string out = step.hostFile("out.txt");
    const RunResult run = step.run({{"KSDS", "DSN=JOB.KSDS,DISP=SHR"}, {"SYSUT2", out}});
    expectRc(run, 0);
    EXPECT_NE(run.out.find("TAVIX: DD KSDS: JOB.KSDS: a record of 9 bytes, longer than its area of 5 bytes "
                           "(register 15 = 8, feedback X'2C')\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(step.read("out.txt"), lines({"GET RC 08 RECLEN 00009 GUARD G", "010 ALPHA"}));
}

// A direct keyed PUT adds the record under the key in the record, whatever
// the search argument (another field, or none).
TEST(VsamKsds, ADirectPutStoresTheRecordUnderItsOwnKey) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    DataSetStep step("KSDIRPUT");
    defineKsds(step, {"010 ALPHA", "050 ECHO"});
    const RunResult run = step.run({{"KSDS", "DSN=JOB.KSDS,DISP=OLD"}});
    expectRc(run, 0);
    EXPECT_EQ(unload(step, "JOB.KSDS"), lines({"010 ALPHA", fixedRecord("025 ARGUMENT", 20),
                                                fixedRecord("035 NO ARGUMENT", 20), "050 ECHO"}));
}

// OPEN leaves an ACB's exit list (VSAM layout) to the VSAM handler: the end
// of data takes its EODAD entry.
TEST(VsamKsds, AnAcbWithAnExitListOpensAndTakesItsEodadExit) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    DataSetStep step("KSEXLST");
    defineKsds(step, kNames);
    expectRc(step.run({{"KSDS", "DSN=JOB.KSDS,DISP=SHR"}}), 5);
}

// Logical errors take the LERAD exit of an exit list that has one, not its
// SYNAD exit (a list without LERAD: SYNAD, as RRDSNO shows).
TEST(VsamKsds, LogicalErrorsTakeTheLeradExit) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    DataSetStep step("KSLERAD");
    defineKsds(step, kNames);
    const std::string out = step.hostFile("out.txt");
    expectRc(step.run({{"KSDS", "DSN=JOB.KSDS,DISP=OLD"}, {"SYSUT2", out}}), 0);
    EXPECT_EQ(step.read("out.txt"), lines({"LERAD 08", "LERAD 08"}));
    EXPECT_EQ(unload(step, "JOB.KSDS"), lines(kNames));
}

// OPEN takes a block whose first byte is X'A0' as an ACB whatever its DSORG
// field holds: the cluster is read through it.
TEST(VsamKsds, AnAcbWithoutItsDsorgOpensAsAnAcb) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    DataSetStep step("KSDSORG");
    defineKsds(step, kNames);
    expectRc(step.run({{"KSDS", "DSN=JOB.KSDS,DISP=SHR"}}), 5);
}

TEST(VsamKsds, LocateModeReadsThroughOneBuffer) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    DataSetStep step("KSLOC");
    defineKsds(step, kNames);
    const std::string out = step.hostFile("out.txt");
    const RunResult run = step.run({{"KSDS", "DSN=JOB.KSDS,DISP=SHR"}, {"SYSUT2", out}});
    expectRc(run, 0);
    std::vector<std::string> expected = kNames;
    expected.push_back("010 ALPHA");
    EXPECT_EQ(step.read("out.txt"), lines(expected));
}

TEST(VsamKsds, ARecordAreaPastTheStorageEndsTheRunWithAMessage) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    DataSetStep step("KSBAD");
    defineKsds(step, kNames);
    const RunResult run = step.run({{"KSDS", "DSN=JOB.KSDS,DISP=SHR"}});
    EXPECT_EQ(run.status, 0xC4) << run.out << run.err; // the program's abend S0C4
    EXPECT_NE(run.out.find("TAVIX: TRYING TO ACCESS PROTECTED ADDRESS"), std::string::npos) << run.out << run.err;
    EXPECT_NE(run.out.find(" IEF450I - ABEND=S0C4\n"), std::string::npos) << run.out << run.err;
}

// End of data without an exit list goes on after the GET with register 15 =
// 8; request code 4 does nothing; codes the machine does not serve (2, 255)
// are logical errors with feedback X'68', and the program goes on.
TEST(VsamRequest, EndOfDataWithoutExitsAndTheRequestCodes) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    DataSetStep step("VSREQ");
    defineKsds(step, kNames);
    const RunResult run = step.run({{"KSDS", "DSN=JOB.KSDS,DISP=SHR"}});
    expectRc(run, 0);
    EXPECT_NE(run.out.find("CODE 4 DONE\n"), std::string::npos) << run.out;
    for (const char* code : {"2", "255"})
        EXPECT_NE(run.out.find(std::string("TAVIX: DD KSDS: JOB.KSDS: request code ") + code +
                               " is not served: GET 0, PUT 1, POINT 3, ENDREQ 4, ERASE 5 (register 15 = 8, "
                               "feedback X'68')\n"),
                  std::string::npos)
            << run.out;
}

// A request through an RPL whose ACB is not open (closed again) is a logical
// error: a line naming the DD and the request, register 15 = 8 with feedback
// X'44', no exit taken, and the program goes on; the cluster is untouched.
TEST(VsamRequest, ARequestThroughAnAcbNotOpenIsALogicalError) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    DataSetStep step("VSCLOSED");
    defineKsds(step, kNames);
    const RunResult run = step.run({{"KSDS", "DSN=JOB.KSDS,DISP=OLD"}});
    expectRc(run, 0);
    EXPECT_NE(run.out.find("WENT ON\n"), std::string::npos) << run.out;
    for (const char* request : {"GET", "PUT", "POINT", "ERASE", "ENDREQ"})
        EXPECT_NE(run.out.find(std::string("TAVIX: DD KSDS: ") + request +
                               " through an ACB that is not open (register 15 = 8, feedback X'44')\n"),
                  std::string::npos)
            << run.out;
    EXPECT_EQ(run.out.find("4024"), std::string::npos) << run.out;
    EXPECT_EQ(unload(step, "JOB.KSDS"), lines(kNames));
}

TEST(VsamEsds, AddsRecordsAndReadsOneBackByItsAddress) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    DataSetStep step("ESDSRT");
    ASSERT_EQ(step.tavixds({"define", "JOB.ESDS", "--esds", "--lrecl", "20"}).status, 0);
    const std::string out = step.hostFile("out.txt");
    const RunResult run = step.run({{"ESDS", "DSN=JOB.ESDS,DISP=OLD"}, {"SYSUT2", out}});
    expectRc(run, 0);
    EXPECT_EQ(step.read("out.txt"), lines({"RBA 00000", "RBA 00010", "RBA 00025", "FIRST", "SECOND RECORD",
                                           "THIRD RECORD", "SECOND RECORD", "LEN 00015"}));
    EXPECT_EQ(unload(step, "JOB.ESDS"), lines({fixedRecord("FIRST", 10), fixedRecord("SECOND RECORD", 15),
                                                fixedRecord("THIRD RECORD", 20)}));
}

TEST(VsamRrds, WritesAndReadsByNumberPastEmptySlots) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    DataSetStep step("RRDSNO");
    ASSERT_EQ(step.tavixds({"define", "JOB.RRDS", "--rrds", "--lrecl", "10"}).status, 0);
    const std::string out = step.hostFile("out.txt");
    const RunResult run = step.run({{"RRDS", "DSN=JOB.RRDS,DISP=OLD"}, {"SYSUT2", out}});
    expectRc(run, 0);
    EXPECT_EQ(step.read("out.txt"),
              lines({"SYNAD RC8", "00001 ONE", "00003 THREE", "00005 FIVE", "SYNAD RC8"}));
}

struct Killed {
    std::string out;  // all the program wrote, up to its end
    int status = 0;
};

// How often `text` occurs in `out`.
std::size_t countOf(const std::string& out, const std::string& text) {
    std::size_t count = 0;
    for (std::size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++count;
    return count;
}

// Runs the step's program on JOB.KSDS in a child and SIGKILLs it once its
// output holds `text` `times` times.
Killed killedAfter(const DataSetStep& step, const std::string& text, std::size_t times) {
    Killed killed;
    int out[2];
    if (pipe(out) != 0) return killed;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        chdir(step.dir().path().c_str());
        setenv("STEPLIB", step.dir().path().c_str(), 1);
        setenv("TAVIX_DSROOT", step.root().c_str(), 1);
        setenv("DD_KSDS", "DSN=JOB.KSDS,DISP=OLD", 1);
        unsetenv("TAVIX_LOG");
        unsetenv("TAVIX_HOME");
        const std::string runner = builtProgram("vm_runner");
        execl(runner.c_str(), runner.c_str(), step.program().c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    char buffer[4096];
    ssize_t n = 0;
    while (countOf(killed.out, text) < times && (n = read(out[0], buffer, sizeof buffer)) > 0)
        killed.out.append(buffer, static_cast<std::size_t>(n));
    if (pid > 0) {
        kill(pid, SIGKILL);
        while ((n = read(out[0], buffer, sizeof buffer)) > 0) killed.out.append(buffer, static_cast<std::size_t>(n));
        waitpid(pid, &killed.status, 0);
    }
    close(out[0]);
    return killed;
}

// The record a PUT was told is written survives the process killed right after.
TEST(VsamKsds, APutSurvivesSigkillRightAfterItReturned) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    DataSetStep step("KSKILL");
    defineKsds(step, kNames);
    const Killed killed = killedAfter(step, "PUT DONE", 1);
    ASSERT_NE(killed.out.find("PUT DONE"), std::string::npos) << killed.out;
    EXPECT_TRUE(WIFSIGNALED(killed.status));
    EXPECT_EQ(unload(step, "JOB.KSDS"), lines(kNames) + fixedRecord("060 KILLED", 20) + "\n");
}

// KSMANY inserts keys in order, saying PUT DONE after each, and is killed in
// the middle, before the log's first checkpoint and after two: every record
// whose PUT returned is in the cluster (at most the one PUT not yet reported
// besides), in key order.
TEST(VsamKsds, EveryPutThatReturnedSurvivesSigkillDuringInserts) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    for (const std::size_t killAfter : {500u, 9000u}) {
        SCOPED_TRACE(killAfter);
        DataSetStep step("KSMANY");
        ASSERT_EQ(
            step.tavixds({"define", "JOB.KSDS", "--ksds", "--keylen", "8", "--keyoff", "0", "--lrecl", "20"}).status,
            0);
        const Killed killed = killedAfter(step, "PUT DONE", killAfter);
        EXPECT_TRUE(WIFSIGNALED(killed.status)) << killed.out.substr(0, 2000);
        const std::size_t told = countOf(killed.out, "PUT DONE");
        ASSERT_GE(told, killAfter) << killed.out.substr(0, 2000);
        const std::string unloaded = unload(step, "JOB.KSDS");
        const std::size_t records = unloaded.size() / 21;  // 20 bytes and a line end each
        EXPECT_TRUE(records == told || records == told + 1) << told << " told, " << records << " records";
        std::string expected;
        char key[16];
        for (std::size_t i = 0; i < records; ++i) {
            std::snprintf(key, sizeof key, "%08zu", i);
            expected += fixedRecord(key, 20) + "\n";
        }
        EXPECT_EQ(unloaded, expected);
    }
}

// While KSHOLD holds the cluster open for output (it waits on its WTOR),
// another program's OPEN for output fails with the lock message, tavixds
// neither loads nor deletes the cluster, and readers read it; the record
// KSHOLD was told is written stays.
TEST(VsamKsds, AClusterOpenForOutputLocksOutOtherWriters) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    DataSetStep holder("KSHOLD");
    DataSetStep writer("KSLOAD");
    DataSetStep reader("KSREAD");
    defineKsds(holder, kNames);
    const std::map<std::string, std::string> sameRoot = {{"TAVIX_DSROOT", holder.root()}};
    const auto held = holder.start({{"KSDS", "DSN=JOB.KSDS,DISP=OLD"}});
    ASSERT_TRUE(held->waitForOutput("HELD", 60));

    const RunResult second = writer.run(
        {{"SYSIN", writer.hostFile("in.txt", lines({"070 SECOND"}))}, {"KSDS", "DSN=JOB.KSDS,DISP=OLD"}}, {},
        sameRoot);
    expectRc(second, 16);
    EXPECT_NE(second.out.find("DATASET IS CLOSED WITH LOCK ERROR IN SVC 19. DDNAME(KSDS), DSNAME(JOB.KSDS)"),
              std::string::npos)
        << second.out;
    for (const std::vector<std::string>& verb :
         {std::vector<std::string>{"load", "JOB.KSDS", holder.hostFile("new.txt", "090 NEW\n")},
          std::vector<std::string>{"delete", "JOB.KSDS"}}) {
        const RunResult refused = holder.tavixds(verb);
        EXPECT_EQ(refused.status, 255) << verb[0];
        EXPECT_NE(refused.err.find("JOB.KSDS is locked: in use by another process"), std::string::npos)
            << refused.err;
    }
    const RunResult read =
        reader.run({{"KSDS", "DSN=JOB.KSDS,DISP=SHR"}, {"SYSUT2", reader.hostFile("out.txt")}}, {}, sameRoot);
    expectRc(read, 0);
    EXPECT_NE(holder.tavixds({"print", "JOB.KSDS"}).out.find("060 HELD"), std::string::npos);

    const RunResult ended = held->finish("GO\n");
    expectRc(ended, 0);
    EXPECT_EQ(unload(holder, "JOB.KSDS"), lines(kNames) + fixedRecord("060 HELD", 20) + "\n");
}

} // namespace
