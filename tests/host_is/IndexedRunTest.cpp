// A program PUTs records of an indexed data set out of key order, then GETs
// them by key (fixture ISKEYED).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OpenRun.h"
#include "support/ProgramRunner.h"

namespace tavix::test {
namespace {

// Runs the fixture with a chosen argument and checks the indexed data set from outside the
// program. A first run creates the data set by PUT, a separate tool then unloads it to a text file
// from the same root, and a second run may GET from it, so the steps within one test depend on
// their order. Refused keys are checked in two forms: an abend with its message, or, when a SYNAD
// routine is present, a normal end whose status counts the entries into that routine.
TEST(IndexedDataSet, KeyedPutThenKeyedGetOfAProgram) {
    OpenRun run;
    const RunResult put = run.run({"ISKEYED", "ISPUT"},
                                  {{"DD1", "DSN=PAY.KEYED,DISP=NEW,DSORG=IS,RECFM=F,LRECL=10,KEYLEN=3,KEYOFF=2"}});
    ASSERT_EQ(put.status, 0) << put.out << put.err;

    RunOptions options;
    // The tool must look under the root the run wrote to, or it would not find PAY.KEYED.
    options.env["TAVIX_DSROOT"] = run.path("root");
    const RunResult unloaded =
        runProgram(builtProgram("tavixds"), {"unload", "PAY.KEYED", run.path("out.txt")}, options);
    ASSERT_EQ(unloaded.status, 0) << unloaded.err;
    // The key is bytes 2 to 4 of a record (KEYOFF=2, KEYLEN=3), so AAA, BBB, CCC sets the order.
    // Sorting on the leading digit would give 1, 2, 3 instead of 2, 3, 1.
    EXPECT_EQ(run.read("out.txt"), "2 AAA x   \n3 BBB y   \n1 CCC z   \n") << "stored in key order";

    // The DD names only the data set, so its attributes must come from what the PUT run stored.
    // The 33 bytes are three 10-byte records and 3 bytes of key attributes.
    const RunResult get = run.run({"ISKEYED", "ISGET", "--param-len", "33"}, {{"DD1", "DSN=PAY.KEYED"}});
    ASSERT_EQ(get.status, 0) << get.out << get.err;
    const std::vector<uint8_t> result = paramBytes(get.out, 0);
    // Capping the end at the size keeps a short result from being read past its end; it fails as a
    // mismatch instead.
    EXPECT_EQ(std::string(result.begin(), result.begin() + std::min<std::size_t>(30, result.size())),
              "3 BBB y   2 AAA x   1 CCC z   ");
    EXPECT_EQ(hexOf(result, 30, 3), "030002") << "KEYLEN and KEYOFF from the catalog";
}

// ISDUP in move mode, ISDUPL in locate mode (the duplicate written at CLOSE).
class IndexedDuplicate : public ::testing::TestWithParam<const char*> {};

TEST_P(IndexedDuplicate, PutOfAKeyAlreadyStoredEndsAsAbendS001KeepingTheRecordsBefore) {
    OpenRun run;
    const RunResult put = run.run({"ISKEYED", GetParam()},
                                  {{"DD1", "DSN=PAY.KEYED,DISP=NEW,DSORG=IS,RECFM=F,LRECL=10,KEYLEN=3,KEYOFF=2"}});
    EXPECT_NE(put.status, 0);
    EXPECT_NE(put.out.find("ABEND=S001 DD DD1: PUT of a key the data set holds already"), std::string::npos)
        << put.out << put.err;
    EXPECT_EQ(put.out.find("ASSERT"), std::string::npos) << put.out;

    RunOptions options;
    options.env["TAVIX_DSROOT"] = run.path("root");
    const RunResult unloaded =
        runProgram(builtProgram("tavixds"), {"unload", "PAY.KEYED", run.path("out.txt")}, options);
    ASSERT_EQ(unloaded.status, 0) << unloaded.err;
    EXPECT_EQ(run.read("out.txt"), "2 AAA x   \n") << "the record before the duplicate is kept";
}

INSTANTIATE_TEST_SUITE_P(IndexedDataSet, IndexedDuplicate, ::testing::Values("ISDUP", "ISDUPL"));

TEST(IndexedDataSet, GetByAKeyNotStoredEndsAsAbendS001) {
    OpenRun run;
    const RunResult put = run.run({"ISKEYED", "ISPUT"},
                                  {{"DD1", "DSN=PAY.KEYED,DISP=NEW,DSORG=IS,RECFM=F,LRECL=10,KEYLEN=3,KEYOFF=2"}});
    ASSERT_EQ(put.status, 0) << put.out << put.err;
    // The data set is filled first, so the abend comes from the missing key and not from an empty
    // data set.
    const RunResult get = run.run({"ISKEYED", "ISMISS"}, {{"DD1", "DSN=PAY.KEYED"}});
    EXPECT_NE(get.status, 0);
    EXPECT_NE(get.out.find("ABEND=S001 DD DD1: GET of a key the data set does not hold"), std::string::npos)
        << get.out << get.err;
    EXPECT_EQ(get.out.find("ASSERT"), std::string::npos) << get.out;
}

// A DCB with a SYNAD routine takes it for a key the data set refuses, as for
// the other exceptional conditions (register 1 the DCB, register 15 = 8),
// and the program goes on after the request: no abend. RC: the routine's entries.
TEST(IndexedDataSet, AKeyRefusedTakesTheSynadRoutineOfTheDcb) {
    OpenRun run;
    const RunResult put = run.run({"ISKEYED", "ISDUPS"},
                                  {{"DD1", "DSN=PAY.KEYED,DISP=NEW,DSORG=IS,RECFM=F,LRECL=10,KEYLEN=3,KEYOFF=2"}});
    // Status 1 is one entry into the routine: 0 would mean it was not taken, 2 that one refusal
    // drove it twice.
    EXPECT_EQ(put.status, 1) << put.out << put.err;
    EXPECT_EQ(put.out.find("ABEND"), std::string::npos) << put.out;

    RunOptions options;
    options.env["TAVIX_DSROOT"] = run.path("root");
    const RunResult unloaded =
        runProgram(builtProgram("tavixds"), {"unload", "PAY.KEYED", run.path("out.txt")}, options);
    ASSERT_EQ(unloaded.status, 0) << unloaded.err;
    EXPECT_EQ(run.read("out.txt"), "2 AAA x   \n") << "the duplicate is not stored";

    const RunResult get = run.run({"ISKEYED", "ISMISSS"}, {{"DD1", "DSN=PAY.KEYED"}});
    EXPECT_EQ(get.status, 1) << get.out << get.err;
    EXPECT_EQ(get.out.find("ABEND"), std::string::npos) << get.out;
}

} // namespace
} // namespace tavix::test
