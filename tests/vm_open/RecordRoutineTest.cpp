// GET, PUT and the EODAD and SYNAD exits through the fixture RECIO.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OpenRun.h"

namespace tavix::test {
namespace {

struct EndOfDataCase {
    const char* name;
    const char* eodad;  // the DCB's EODAD word; 0: the fixture's EOF label
    const char* data;
    char reached;       // 'E' at the EOF label, 'A' after the GET, 0: the step ends
};

// Without an exit (EODAD 0 to 8191) the end of data ends the step like a
// system abend.
TEST(Get, EndOfDataContinuesAtAnEodadAboveTheLowStorage) {
    const std::vector<EndOfDataCase> cases = {
        {"EODAD at a label", "00000000", "", 'E'},
        {"EODAD 1: no exit", "00000001", "", 0},
        {"EODAD 8191: no exit", "00001FFF", "", 0},
        {"a record: no exit", "00000000", "RECORD\n", 'A'},
    };
    for (const EndOfDataCase& c : cases) {
        SCOPED_TRACE(c.name);
        OpenRun run;
        const std::string data = run.file("data.txt", c.data);
        // Parameter 0 carries the EODAD word in; parameter 1 is the 5-byte answer, register 15 in
        // bytes 0 to 3 and the letter of the place reached in byte 4.
        const RunResult r = run.run({"RECIO", "EOFGET", "--param-hex", c.eodad, "--param-len", "5"}, {{"DD1", data}});
        if (c.reached == 0) {
            EXPECT_EQ(r.status, 255) << r.out << r.err;
            EXPECT_NE(r.out.find("TAVIX: end of data on DD DD1 and no EODAD exit, at X'"), std::string::npos) << r.out;
            continue;
        }
        // Stops here on a failed run, because out.at(4) below throws when the answer is missing or
        // short.
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        const std::vector<uint8_t> out = paramBytes(r.out, 1);
        EXPECT_EQ(wordAt(out, 0), 0u) << "register 15";
        EXPECT_EQ(static_cast<char>(out.at(4)), c.reached);
    }
}

// The DD gives fixed records of 10 bytes, so the 5 letters of FIRST are followed by 5 blanks and
// three records make 30 bytes without line ends. The file is read after the step has ended, when
// the last record, which no further PUT follows, must be there as well.
TEST(Put, LocateModeWritesEachRecordAtTheNextPutOrClose) {
    OpenRun run;
    const std::string out = run.path("out.dat");
    const RunResult r =
        run.run({"RECIO", "PUTLOC", "--param-len", "8"}, {{"DD1", out + ",RECFM=F,LRECL=10,BLKSIZE=10"}});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<uint8_t> result = paramBytes(r.out, 0);
    // One byte for each of the three PUTs, 01 when the buffer came back cleared; the buffer
    // address starts at offset 4, so byte 3 is not checked.
    EXPECT_EQ(hexOf(result, 0, 3), "010101") << "every PUT returns the buffer cleared";
    EXPECT_NE(wordAt(result, 4), 0u) << "register 1: the buffer";
    EXPECT_EQ(run.read("out.dat"), "FIRST     SECOND    THIRD     ");
}

TEST(Close, TheLocateBufferGoesBackToTheHeap) {
    OpenRun run;
    const std::string out = run.path("out.dat");
    const RunResult r =
        run.run({"RECIO", "REOPEN", "--param-len", "8"}, {{"DD1", out + ",RECFM=F,LRECL=10,BLKSIZE=10"}});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<uint8_t> result = paramBytes(r.out, 0);
    // Word 0 is the buffer of the first OPEN, word 4 that of the second. Without this check two
    // zero words would pass as the same buffer.
    EXPECT_NE(wordAt(result, 0), 0u);
    EXPECT_EQ(wordAt(result, 4), wordAt(result, 0)) << "the second OPEN reuses the buffer the first CLOSE gave back";
}

TEST(Get, LocateModeGivesTheBufferInRegister1) {
    OpenRun run;
    // Two records of 10 bytes with no separator: RECFM=F cuts them by LRECL, and the 20-byte
    // answer holds both in the order read.
    const std::string in = run.file("in.dat", "AAAAAAAAAABBBBBBBBBB");
    const RunResult r =
        run.run({"RECIO", "GETLOC", "--param-len", "20"}, {{"DD1", in + ",RECFM=F,LRECL=10,BLKSIZE=10"}});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<uint8_t> result = paramBytes(r.out, 0);
    EXPECT_EQ(std::string(result.begin(), result.end()), "AAAAAAAAAABBBBBBBBBB");
}

// The address in the message is decimal: 2147483647 is X'7FFFFFFF', the highest 31-bit address.
// The status is the low byte of the abend code, X'C4' = 196.
TEST(Get, AnAreaOutsideTheStorageEndsTheRunWithTheProtectionMessage) {
    OpenRun run;
    const std::string data = run.file("data.txt", "RECORD\n");
    const RunResult r = run.run({"RECIO", "GETBAD", "--param-hex", "00000001"}, {{"DD1", data}});
    EXPECT_EQ(r.status, 0xC4) << r.out; // the program's abend S0C4
    EXPECT_NE(r.out.find(" IEF450I - ABEND=S0C4\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("TAVIX: TRYING TO ACCESS PROTECTED ADDRESS = [2147483647]\n"), std::string::npos) << r.out;
}

// The V record of SYNADV is X'llll0000' "VARIABLE RECORD" (20 bytes, LRECL 20).
TEST(Put, ARecordLengthFaultTakesTheSynadExit) {
    // The first two bytes of the parameter are the length for the descriptor word: X'0002' is 2,
    // below the 4 bytes of the word itself, and X'0015' is 21, one above LRECL 20. The third byte
    // is 01 where the SYNAD exit is expected to run and 00 in the test without one.
    struct Case {
        const char* name;
        const char* rdw;
    };
    for (const Case& c : {Case{"RDW length below 4", "000201"}, Case{"RDW length above LRECL", "001501"}}) {
        SCOPED_TRACE(c.name);
        OpenRun run;
        const std::string out = run.path("out.dat");
        const RunResult r = run.run({"RECIO", "SYNADV", "--param-hex", c.rdw, "--param-len", "12"},
                                    {{"DD1", out + ",RECFM=VB,LRECL=20,BLKSIZE=24"}});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        // Three words: register 15, register 1 and the address of the DCB, which the second must
        // equal.
        const std::vector<uint8_t> result = paramBytes(r.out, 1);
        EXPECT_EQ(wordAt(result, 0), 8u) << "register 15 at the SYNAD exit";
        EXPECT_EQ(wordAt(result, 4), wordAt(result, 8)) << "register 1: the DCB";
        // The refused record leaves nothing in the file, not even its descriptor word.
        EXPECT_EQ(run.read("out.dat"), "");
    }
}

TEST(Put, ARecordLengthFaultWithoutSynadEndsTheRun) {
    OpenRun run;
    const std::string out = run.path("out.dat");
    // The same length 2 as in the first SYNAD case, but with 00 as third byte, so the fault has no
    // exit to go to and ends the step as an abend.
    const RunResult r = run.run({"RECIO", "SYNADV", "--param-hex", "000200", "--param-len", "12"},
                                {{"DD1", out + ",RECFM=VB,LRECL=20,BLKSIZE=24"}});
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.out.find("TAVIX: ABEND=S002 DD DD1: PUT of 2 bytes: a record whose descriptor word gives a length "
                         "outside 4 to LRECL 20, at X'"),
              std::string::npos)
        << r.out;
    // The fault must show up as the abend message alone, not as a failed assertion of the runner.
    EXPECT_EQ(r.out.find("[ASSERT]"), std::string::npos) << r.out;
}

TEST(Put, AValidVariableRecordIsWrittenWithItsRdw) {
    OpenRun run;
    const std::string out = run.path("out.dat");
    // X'0014' is 20, exactly LRECL and so the longest length accepted: 4 bytes of descriptor word
    // and 16 of text.
    const RunResult r = run.run({"RECIO", "SYNADV", "--param-hex", "001401", "--param-len", "12"},
                                {{"DD1", out + ",RECFM=VB,LRECL=20,BLKSIZE=24"}});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // The explicit size 20 is needed because the text starts with a zero byte, where a plain C
    // string would end at once.
    EXPECT_EQ(run.read("out.dat"), std::string("\x00\x14\x00\x00VARIABLE RECORD ", 20));
}

} // namespace
} // namespace tavix::test
