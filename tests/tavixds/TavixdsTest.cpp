// tavixds run as a program over a temporary data-set root: each scenario is a
// table of command lines with the status and the exact texts they print, and
// the bytes the data sets and unloaded files hold afterwards.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/files/AccountName.h"
#include "host/DataSetRoot.h"
#include "host/LockFile.h"
#include "host/Vexa.h"
#include "support/ProgramRunner.h"
#include "support/TempDir.h"

namespace {

using namespace tavix::test;

// One command line and what it must answer. The two texts are compared whole, so an empty string
// demands silence on that stream.
struct Step {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
};

// The heading of list, which is printed even when no data set matches the pattern.
const std::string kHeader =
    "NAME                                         DSORG RECFM LRECL BLKSIZE KEYLEN KEYOFF VOLSER\n";

// Each test has a temporary folder of its own and with it its own root and catalog, so names such
// as MY.PS can be used again from test to test.
class Tavixds : public ::testing::Test {
protected:
    // Runs the program in the work folder, so relative file names work and come back in the
    // messages as they were given. The root is set for the child alone; a test that calls the
    // library itself must set it in its own process.
    RunResult run(const std::vector<std::string>& args) {
        RunOptions options;
        options.workDir = work_.path();
        options.env["TAVIX_DSROOT"] = root();
        return runProgram(builtProgram("tavixds"), args, options);
    }
    // Plays the steps in order against one root, so a step builds on what the earlier ones left.
    // The checks are EXPECT: after a mismatch the later steps still run, and the trace tells which
    // command line failed.
    void play(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            std::string line;
            for (const std::string& arg : step.args) line += arg + " ";
            SCOPED_TRACE("tavixds " + line);
            const RunResult result = run(step.args);
            EXPECT_EQ(result.status, step.status);
            EXPECT_EQ(result.out, step.out);
            EXPECT_EQ(result.err, step.err);
        }
    }
    // The same through the shell, with `redirection` of its standard output.
    RunResult runRedirected(const std::vector<std::string>& args, const std::string& redirection) {
        // With -c the word after the script becomes $0 and the rest become $@, so the arguments
        // reach the program without being split again. The redirection is pasted into the script,
        // since the shell must read it as syntax.
        std::vector<std::string> words = {"-c", "\"$0\" \"$@\" " + redirection, builtProgram("tavixds")};
        words.insert(words.end(), args.begin(), args.end());
        RunOptions options;
        options.workDir = work_.path();
        options.env["TAVIX_DSROOT"] = root();
        return runProgram("/bin/sh", words, options);
    }
    std::string root() const { return (work_.path() / "root").string(); }
    // Reads the file of a data set directly on its volume, past tavixds, to check the stored bytes
    // and not what a command makes of them.
    std::string data(const std::string& relative) const { return work_.read("root/volumes/TAVIX1/" + relative); }
    bool hasData(const std::string& relative) const { return work_.exists("root/volumes/TAVIX1/" + relative); }

    TempDir work_;
};

TEST_F(Tavixds, FixedRecordsArePaddedOnLoadAndUnloadedAsStored) {
    // The third card begins with two bytes that do not print; print must show them as dots in the
    // text column and exactly in the hex column.
    work_.write("cards.txt", "HELLO\nWORLD 1234\n\xff\x01X");
    // The data set is defined in lower case and then addressed in both cases: names and the RECFM
    // are folded to upper case, as the list row shows.
    play({
        {{"define", "my.fb", "--ps", "--recfm", "fb", "--lrecl", "10", "--blksize", "30"}, 0, "", ""},
        {{"load", "MY.FB", "cards.txt"}, 0, "", ""},
        {{"print", "my.fb"},
         0,
         "       1 |HELLO     | 48454C4C4F2020202020\n"
         "       2 |WORLD 1234| 574F524C442031323334\n"
         "       3 |..X       | FF015820202020202020\n",
         ""},
        {{"unload", "MY.FB", "out.txt"}, 0, "", ""},
        {{"unload", "MY.FB", "out.bin", "--binary"}, 0, "", ""},
        {{"list"}, 0, kHeader + "MY.FB                                        PS    FB       10      30      0      0 TAVIX1\n", ""},
    });
    // Three records of 10 bytes lie end to end without separators. Unloading as text adds a line
    // end after each and keeps the padding, while --binary gives the stored bytes.
    const std::string stored = "HELLO     WORLD 1234\xff\x01X       ";
    EXPECT_EQ(data("MY.FB"), stored);
    EXPECT_EQ(work_.read("out.txt"), "HELLO     \nWORLD 1234\n\xff\x01X       \n");
    EXPECT_EQ(work_.read("out.bin"), stored);

    work_.write("two.bin", "ABCDEFGHIJ0123456789");
    // Its 15 bytes make one whole record and 5 bytes of a second, which a binary load must refuse
    // and not pad.
    work_.write("part.bin", "ABCDEFGHIJ01234");
    play({
        {{"load", "MY.FB", "part.bin", "--binary"}, 255, "", "tavixds: part.bin: record 2 ends after 5 of 10 bytes\n"},
        {{"load", "MY.FB", "two.bin", "--binary"}, 0, "", ""},
    });
    EXPECT_EQ(data("MY.FB"), "ABCDEFGHIJ0123456789");

    // Stored data that end inside a record: print names the fault after the
    // whole records, unload keeps the earlier output file.
    work_.write("root/volumes/TAVIX1/MY.FB", "ABCDEFGHIJ012");
    // The 13 bytes now stored are one record and 3 bytes more.
    play({
        {{"print", "MY.FB"}, 255, "       1 |ABCDEFGHIJ| 4142434445464748494A\n",
         "tavixds: MY.FB: record 2 ends after 3 of 10 bytes\n"},
        {{"unload", "MY.FB", "out.txt"}, 255, "", "tavixds: MY.FB: record 2 ends after 3 of 10 bytes\n"},
    });
    // This is the result of the first unload: the refused one must not have touched it.
    EXPECT_EQ(work_.read("out.txt"), "HELLO     \nWORLD 1234\n\xff\x01X       \n");
}

TEST_F(Tavixds, VariableRecordsGetTheirDescriptorWordOnLoadAndLoseItOnUnload) {
    work_.write("lines.txt", "AB\n\nXYZ\n");
    const std::string stored = std::string("\0\x06\0\0AB\0\x04\0\0\0\x07\0\0XYZ", 17);
    // LRECL 8 counts the descriptor word too, so a record holds at most 4 bytes of data.
    play({
        {{"define", "MY.VB", "--ps", "--recfm", "VB", "--lrecl", "8"}, 0, "", ""},
        {{"load", "MY.VB", "lines.txt"}, 0, "", ""},
        {{"print", "MY.VB"}, 0, "       1 |AB| 4142\n       2 ||\n       3 |XYZ| 58595A\n", ""},
        {{"unload", "MY.VB", "out.txt"}, 0, "", ""},
        {{"unload", "MY.VB", "out.bin", "--binary"}, 0, "", ""},
    });
    EXPECT_EQ(data("MY.VB"), stored);
    EXPECT_EQ(work_.read("out.txt"), "AB\n\nXYZ\n");
    EXPECT_EQ(work_.read("out.bin"), stored);

    // The bad files below start with this same valid record, so the fault is in record 2 and the
    // message has to count. Their second lengths are 3, too small for the descriptor itself, 9,
    // above LRECL, and 8 with just 6 bytes left.
    work_.write("good.bin", std::string("\0\x08\0\0ABCD", 8));
    work_.write("short.bin", std::string("\0\x08\0\0ABCD\0\x03\0\0", 12));
    work_.write("long.bin", std::string("\0\x08\0\0ABCD\0\x09\0\0ABCDE", 17));
    work_.write("cut.bin", std::string("\0\x08\0\0ABCD\0\x08\0\0AB", 14));
    play({
        {{"load", "MY.VB", "short.bin", "--binary"}, 255, "", "tavixds: short.bin: record 2 has length 3, not 4 to LRECL 8\n"},
        {{"load", "MY.VB", "long.bin", "--binary"}, 255, "", "tavixds: long.bin: record 2 has length 9, not 4 to LRECL 8\n"},
        {{"load", "MY.VB", "cut.bin", "--binary"}, 255, "", "tavixds: cut.bin: record 2 ends before its 8 bytes\n"},
        {{"load", "MY.VB", "good.bin", "--binary"}, 0, "", ""},
    });
    // The load replaces the data set: nothing remains of the three records loaded from lines.txt.
    EXPECT_EQ(data("MY.VB"), std::string("\0\x08\0\0ABCD", 8));
}

TEST_F(Tavixds, LineAndUndefinedRecordsKeepTheirBytes) {
    // The last line has no line end; the load must take it as a record all the same, and the
    // unload writes the line end it lacked.
    work_.write("text.txt", "first line\n  indented\nlast without end");
    // Its second line is one byte longer than the LRECL 20 of MY.TEXT.
    work_.write("wide.txt", "short\n" + std::string(21, 'W') + "\n");
    // The longest line of text.txt has 16 bytes and just fits MY.U. Loaded with --binary, the same
    // file is read as descriptor words: its first two bytes, "fi", are X'6669' = 26217, the length
    // in the message.
    play({
        {{"define", "MY.TEXT", "--ps", "--recfm", "L", "--lrecl", "20"}, 0, "", ""},
        {{"load", "MY.TEXT", "text.txt"}, 0, "", ""},
        {{"unload", "MY.TEXT", "out.txt"}, 0, "", ""},
        {{"load", "MY.TEXT", "wide.txt", "--binary"}, 255, "", "tavixds: wide.txt: record 2 is longer than LRECL 20\n"},
        {{"define", "MY.U", "--ps", "--recfm", "U", "--lrecl", "0"}, 255, "",
         "tavixds: MY.U: RECFM U takes a BLKSIZE (or an LRECL)\n"},
        // A U block is described by BLKSIZE alone.
        {{"define", "MY.U0", "--ps", "--recfm", "U", "--blksize", "4"}, 0, "", ""},
        {{"load", "MY.U0", "wide.txt"}, 255, "", "tavixds: wide.txt line 1: longer than the 4 bytes a record of MY.U0 holds\n"},
        {{"define", "MY.U", "--ps", "--recfm", "U", "--lrecl", "16", "--blksize", "16"}, 0, "", ""},
        {{"load", "MY.U", "wide.txt"}, 255, "",
         "tavixds: wide.txt line 2: longer than the 16 bytes a record of MY.U holds\n"},
        {{"load", "MY.U", "text.txt"}, 0, "", ""},
        {{"print", "MY.U"}, 0,
         "       1 |first line| 6669727374206C696E65\n"
         "       2 |  indented| 2020696E64656E746564\n"
         "       3 |last without end| 6C61737420776974686F757420656E64\n",
         ""},
        {{"unload", "MY.U", "blocks.bin", "--binary"}, 0, "", ""},
        {{"load", "MY.U", "text.txt", "--binary"}, 255, "",
         "tavixds: text.txt: record 1 has length 26217, not 4 to 20 (BLKSIZE 16 and the descriptor word)\n"},
        {{"load", "MY.U", "blocks.bin", "--binary"}, 0, "", ""},
    });
    // The refused binary load of wide.txt came after this text was stored and must have left it
    // alone.
    EXPECT_EQ(data("MY.TEXT"), "first line\n  indented\nlast without end\n");
    EXPECT_EQ(work_.read("out.txt"), "first line\n  indented\nlast without end\n");
    // Each U block after its descriptor word, so that it keeps its length.
    const std::string blocks = std::string("\0\x0E\0\0", 4) + "first line" + std::string("\0\x0E\0\0", 4) +
                               "  indented" + std::string("\0\x14\0\0", 4) + "last without end";
    // X'0E' is 10 bytes of data plus 4, X'14' is 16 plus 4, the largest length that BLKSIZE 16
    // allows.
    EXPECT_EQ(work_.read("blocks.bin"), blocks);
    // The stored form equals the unloaded one, so a binary unload can be loaded again without
    // change.
    EXPECT_EQ(data("MY.U"), blocks);
}

// A text file written with CR LF line ends loads as with LF alone: the CR of a
// line end is no data (a CR elsewhere is), also for the length a record holds.
TEST_F(Tavixds, CarriageReturnsOfLineEndsAreDroppedOnLoad) {
    work_.write("crlf.txt", "ABCD\r\nC\rD\r\n\r\n");
    play({
        {{"define", "MY.FB", "--ps", "--recfm", "FB", "--lrecl", "4"}, 0, "", ""},
        {{"load", "MY.FB", "crlf.txt"}, 0, "", ""},
        {{"define", "MY.VB", "--ps", "--recfm", "VB", "--lrecl", "8"}, 0, "", ""},
        {{"load", "MY.VB", "crlf.txt"}, 0, "", ""},
        {{"define", "MY.TEXT", "--ps", "--recfm", "L", "--lrecl", "4"}, 0, "", ""},
        {{"load", "MY.TEXT", "crlf.txt"}, 0, "", ""},
    });
    // The empty third line becomes a record of 4 blanks, so the stored data have 12 bytes.
    EXPECT_EQ(data("MY.FB"), "ABCDC\rD     ");
    // With descriptor words the lengths are 8, 7 and 4, 19 bytes in total; the empty line is kept
    // as a bare descriptor.
    EXPECT_EQ(data("MY.VB"), std::string("\0\x08\0\0ABCD\0\x07\0\0C\rD\0\x04\0\0", 19));
    EXPECT_EQ(data("MY.TEXT"), "ABCD\nC\rD\n\n");
}

TEST_F(Tavixds, PartitionedDataSetsHoldMembersAsFiles) {
    work_.write("a.txt", "ONE\nTWO\n");
    // A member must be named to read a partitioned data set and must not be named for another
    // kind. A member name that is too long makes the whole name invalid, which is told apart from
    // a valid name with no member behind it.
    play({
        {{"define", "MY.LIB", "--po", "--recfm", "FB", "--lrecl", "4", "--blksize", "40"}, 0, "", ""},
        {{"load", "my.lib(mem1)", "a.txt"}, 0, "", ""},
        {{"print", "MY.LIB(MEM1)"}, 0, "       1 |ONE | 4F4E4520\n       2 |TWO | 54574F20\n", ""},
        {{"print", "MY.LIB(MEM2)"}, 255, "", "tavixds: MY.LIB(MEM2): no such member\n"},
        {{"print", "MY.LIB"}, 255, "", "tavixds: MY.LIB is partitioned: name a member, MY.LIB(MEMBER)\n"},
        {{"load", "MY.LIB(TOOLONGNAME)", "a.txt"}, 255, "", "tavixds: 'MY.LIB(TOOLONGNAME)' is not a valid data-set name\n"},
        {{"define", "MY.PS", "--ps", "--recfm", "F", "--lrecl", "4"}, 0, "", ""},
        {{"load", "MY.PS(MEM1)", "a.txt"}, 255, "", "tavixds: MY.PS is not partitioned: MY.PS(MEM1) names no member\n"},
        {{"delete", "MY.LIB"}, 0, "", ""},
    });
    // Deleting the library takes its members with it, although MEM1 was never deleted by itself.
    EXPECT_FALSE(hasData("MY.LIB"));
}

TEST_F(Tavixds, VsamDefinitionsAreStoredForLaterUse) {
    // MY.KSDS is defined first but listed second, since list sorts by name. Without --blksize a
    // cluster shows 4096. A cluster that was never loaded prints as empty with status 0, and a
    // pattern without a match is no error either.
    play({
        {{"define", "MY.KSDS", "--ksds", "--keylen", "8", "--keyoff", "2", "--lrecl", "100"}, 0, "", ""},
        {{"define", "MY.ESDS", "--esds", "--lrecl", "200", "--blksize", "8192"}, 0, "", ""},
        {{"define", "MY.RRDS", "--rrds", "--lrecl", "50"}, 0, "", ""},
        {{"list", "MY.*DS"},
         0,
         kHeader + "MY.ESDS                                      ESDS  -       200    8192      0      0 TAVIX1\n"
                   "MY.KSDS                                      KSDS  -       100    4096      8      2 TAVIX1\n"
                   "MY.RRDS                                      RRDS  -        50    4096      0      0 TAVIX1\n",
         ""},
        {{"print", "MY.RRDS"}, 0, "", ""},
        {{"delete", "MY.KSDS"}, 0, "", ""},
        {{"list", "**.KSDS"}, 0, kHeader, ""},
    });
    EXPECT_FALSE(hasData("MY.KSDS"));
}

TEST_F(Tavixds, ClustersLoadByKeyAddressAndNumber) {
    // The key is the 3 bytes from offset 2, so the digit in front does not count: the lines must
    // come out as AAA, BBB, CCC, that is 2, 3, 1.
    work_.write("keys.txt", "1 CCC z\n2 AAA x\n3 BBB y\n");
    // The first bytes differ but the keys are equal, so the load must compare the key and not the
    // record.
    work_.write("dup.txt", "x AAA\ny AAA\n");
    work_.write("short.txt", "1 CCC\n1 A\n");
    work_.write("long.txt", "1 CCC 4567\n2 DDD 45678\n");
    work_.write("log.txt", "first\nsecond!\n3rd\n");
    work_.write("slots.txt", "one\ntwo\n");
    work_.write("gap.txt", "one\n\nthree\n");
    // The number in front is the position in key order, not the line of the input file. These
    // records are shorter than LRECL and are not padded.
    const std::string keyed = "       1 |2 AAA x| 32204141412078\n"
                              "       2 |3 BBB y| 33204242422079\n"
                              "       3 |1 CCC z| 3120434343207A\n";
    play({
        {{"define", "MY.KSDS", "--ksds", "--keylen", "3", "--keyoff", "2", "--lrecl", "10"}, 0, "", ""},
        {{"load", "MY.KSDS", "keys.txt"}, 0, "", ""},
        {{"print", "MY.KSDS"}, 0, keyed, ""},
        {{"load", "MY.KSDS", "dup.txt"}, 255, "", "tavixds: dup.txt line 2: the key of the record is the key of an earlier one\n"},
        {{"load", "MY.KSDS", "short.txt"}, 255, "",
         "tavixds: short.txt line 2: the record ends before its key (KEYOFF 2, KEYLEN 3)\n"},
        {{"load", "MY.KSDS", "long.txt"}, 255, "",
         "tavixds: long.txt line 2: longer than the 10 bytes a record of MY.KSDS holds\n"},
        {{"print", "MY.KSDS"}, 0, keyed, ""},
        {{"unload", "MY.KSDS", "keys.out"}, 0, "", ""},
        {{"define", "MY.ESDS", "--esds", "--lrecl", "20"}, 0, "", ""},
        {{"load", "MY.ESDS", "log.txt"}, 0, "", ""},
        {{"print", "MY.ESDS"},
         0,
         "       1 |first| 6669727374\n"
         "       2 |second!| 7365636F6E6421\n"
         "       3 |3rd| 337264\n",
         ""},
        {{"unload", "MY.ESDS", "log.bin", "--binary"}, 0, "", ""},
        {{"load", "MY.ESDS", "log.bin", "--binary"}, 0, "", ""},
        {{"define", "MY.RRDS", "--rrds", "--lrecl", "5"}, 0, "", ""},
        {{"load", "MY.RRDS", "gap.txt"}, 255, "",
         "tavixds: gap.txt line 2: an empty record (a cluster's records hold 1 byte or more)\n"},
        {{"load", "MY.RRDS", "slots.txt"}, 0, "", ""},
        {{"load", "MY.RRDS(M)", "slots.txt"}, 255, "", "tavixds: MY.RRDS is not partitioned: MY.RRDS(M) names no member\n"},
    });
    EXPECT_EQ(work_.read("keys.out"), "2 AAA x\n3 BBB y\n1 CCC z\n");
    // The lengths 9, 11 and 7 add up to 27 bytes. The literal is split before 3rd because \0
    // followed by the digit 3 would be read as one octal escape.
    EXPECT_EQ(work_.read("log.bin"), std::string("\0\x09\0\0first\0\x0b\0\0second!\0\x07\0\0" "3rd", 27));

    // A program fills slot 5: print shows each record's own number.
    setenv("TAVIX_DSROOT", root().c_str(), 1);
    // The commands run as child processes, but this part opens the data set in the test's own
    // process, so both variables must be set here and taken away again afterwards.
    setenv("DD_SLOTS", "DSN=MY.RRDS", 1);
    tavix::host::resetProcessCatalog();
    ASSERT_EQ(lorn_initialize(), 0);
    const int fd = vexa_batch_open(lorn_get_dcbs(lorn_get("SLOTS")),
                                   VEXA_OPEN_SEQUENTIAL | VEXA_OPEN_DIRECT | VEXA_OPEN_INOUT);
    ASSERT_GE(fd, 0);
    // The slot number is handed over as a key of 4 bytes. Slots 3 and 4 stay empty between the
    // loaded records and this one.
    int slot = 5;
    EXPECT_EQ(vexa_batch_write(fd, -1, &slot, 4, "five", 4, VEXA_VSAM_RRDS), 0);
    // The data set is closed before print, a process of its own, reads it.
    EXPECT_EQ(vexa_batch_close(fd, 0), 0);
    unsetenv("DD_SLOTS");
    tavix::host::resetProcessCatalog();
    unsetenv("TAVIX_DSROOT");
    // Empty slots are passed over but still count, so the numbers go 1, 2, 5.
    play({
        {{"print", "MY.RRDS"},
         0,
         "       1 |one| 6F6E65\n"
         "       2 |two| 74776F\n"
         "       5 |five| 66697665\n",
         ""},
    });
}

TEST_F(Tavixds, IndexedRecordsLoadByTheirKeyAndComeOutInKeyOrder) {
    // The keys are the same as in the KSDS test, but here the records are fixed: 7 bytes are
    // padded to 10, which print shows as three X'20' at the end.
    work_.write("keys.txt", "1 CCC z\n2 AAA x\n3 BBB y\n");
    work_.write("dup.txt", "x AAA\ny AAA\n");
    const std::string printed = "       1 |2 AAA x   | 32204141412078202020\n"
                                "       2 |3 BBB y   | 33204242422079202020\n"
                                "       3 |1 CCC z   | 3120434343207A202020\n";
    // Printing before the first load gives nothing and status 0. The load with a duplicate key
    // must leave the records as they were, which the second print shows. For RECFM F the block
    // size not given becomes the LRECL.
    play({
        {{"define", "MY.IS", "--is", "--keylen", "3", "--keyoff", "2", "--recfm", "F", "--lrecl", "10"}, 0, "", ""},
        {{"print", "MY.IS"}, 0, "", ""},
        {{"load", "MY.IS", "keys.txt"}, 0, "", ""},
        {{"print", "MY.IS"}, 0, printed, ""},
        {{"unload", "MY.IS", "out.txt"}, 0, "", ""},
        {{"unload", "MY.IS", "out.bin", "--binary"}, 0, "", ""},
        {{"load", "MY.IS", "dup.txt"}, 255, "", "tavixds: dup.txt line 2: the key of the record is the key of an earlier one\n"},
        {{"print", "MY.IS"}, 0, printed, ""},
        {{"list"}, 0, kHeader + "MY.IS                                        IS    F        10      10      3      2 TAVIX1\n", ""},
        {{"define", "MY.BAD", "--is", "--recfm", "F", "--lrecl", "10"}, 255, "", "tavixds: MY.BAD: KEYLEN must be 1 to 255\n"},
    });
    EXPECT_EQ(work_.read("out.txt"), "2 AAA x   \n3 BBB y   \n1 CCC z   \n");
    EXPECT_EQ(work_.read("out.bin"), "2 AAA x   3 BBB y   1 CCC z   ");

    // V records: the key offset counts the descriptor word.
    work_.write("short.txt", "B2 text\nC\n");
    // With KEYOFF 4 the key starts at the first byte of data, ZZ and AA. The line C of short.txt
    // has 4 + 1 = 5 bytes with its descriptor, one less than the key needs.
    work_.write("v.txt", "ZZ last\nAA first\n");
    play({
        {{"define", "MY.VIS", "--is", "--keylen", "2", "--keyoff", "4", "--recfm", "VB", "--lrecl", "20"}, 0, "", ""},
        {{"load", "MY.VIS", "short.txt"}, 255, "",
         "tavixds: short.txt line 2: the record ends before its key (KEYOFF 4, KEYLEN 2)\n"},
        {{"load", "MY.VIS", "v.txt"}, 0, "", ""},
        {{"unload", "MY.VIS", "v.out"}, 0, "", ""},
        {{"delete", "MY.IS"}, 0, "", ""},
    });
    // The records come out in key order and without their descriptor words, at their own lengths.
    EXPECT_EQ(work_.read("v.out"), "AA first\nZZ last\n");
    // An indexed data set may have files beside its store; delete must remove these too, or they
    // would stay on the volume without an owner.
    for (const char* file : {"MY.IS", "MY.IS-wal", "MY.IS-shm", "MY.IS-readers"}) EXPECT_FALSE(hasData(file)) << file;
}

TEST_F(Tavixds, FailuresNameTheDataSetAndChangeNothing) {
    work_.write("ok.txt", "KEEP\n");
    // FINE fits the 4 bytes exactly and TOO LONG does not, so the load fails after a record it
    // could have stored.
    work_.write("long.txt", "FINE\nTOO LONG\n");
    // The steps after the first three fail, except the closing list, which must still show MY.PS
    // with its first attributes and no MY.NEW. Some failures concern the name, some the options
    // and some the files, and each has status 255.
    play({
        {{"define", "MY.PS", "--ps", "--recfm", "F", "--lrecl", "4"}, 0, "", ""},
        {{"load", "MY.PS", "ok.txt"}, 0, "", ""},
        {{"unload", "MY.PS", "out.txt"}, 0, "", ""},
        {{"define", "MY.PS", "--da", "--recfm", "F", "--lrecl", "8"}, 255, "", "tavixds: MY.PS is cataloged already\n"},
        {{"load", "MY.PS", "long.txt"}, 255, "", "tavixds: long.txt line 2: longer than the 4 bytes a record of MY.PS holds\n"},
        // An endless line is not read whole.
        {{"load", "MY.PS", "/dev/zero"}, 255, "", "tavixds: /dev/zero line 1: longer than the 4 bytes a record of MY.PS holds\n"},
        {{"load", "MY.PS", "missing.txt"}, 255, "", "tavixds: cannot read missing.txt: No such file or directory\n"},
        {{"load", "NOT.THERE", "ok.txt"}, 255, "", "tavixds: NOT.THERE is not cataloged\n"},
        {{"unload", "MY.PS", "no/such/dir/out.txt"}, 255, "",
         "tavixds: cannot write no/such/dir/out.txt: cannot create a temporary file in folder no/such/dir: No such "
         "file or directory\n"},
        {{"delete", "NOT.THERE"}, 255, "", "tavixds: NOT.THERE is not cataloged\n"},
        {{"delete", "../ROOT"}, 255, "", "tavixds: '../ROOT' is not a valid data-set name\n"},
        {{"print", "A..B"}, 255, "", "tavixds: 'A..B' is not a valid data-set name\n"},
        {{"define", "MY.NEW", "--ps", "--po", "--recfm", "F", "--lrecl", "4"}, 255, "",
         "tavixds: MY.NEW: give only one of --ps, --po, --da, --is, --ksds, --esds, --rrds\n"},
        {{"define", "MY.NEW", "--recfm", "F", "--lrecl", "4"}, 255, "",
         "tavixds: MY.NEW: give one of --ps, --po, --da, --is, --ksds, --esds, --rrds\n"},
        {{"define", "MY.NEW", "--ps", "--lrecl", "4"}, 255, "", "tavixds: MY.NEW: give a RECFM\n"},
        {{"define", "MY.NEW", "--ps", "--recfm", "F", "--lrecl", "-4"}, 255, "", "tavixds: --lrecl -4 is not a number\n"},
        {{"define", "MY.NEW", "--ps", "--recfm", "F", "--lrecl", "99999999999"}, 255, "",
         "tavixds: --lrecl 99999999999 is not a number\n"},
        {{"define", "MY.NEW", "--ps", "--recfm", "FB", "--lrecl", "80", "--blksize", "100"}, 255, "",
         "tavixds: MY.NEW: BLKSIZE must be a multiple of LRECL\n"},
        {{"list", "MY..X"}, 255, "", "tavixds: 'MY..X' is not a data-set name pattern\n"},
        {{"list"}, 0, kHeader + "MY.PS                                        PS    F         4       4      0      0 TAVIX1\n", ""},
    });
    // Neither the second define nor the failed loads may have changed the one record.
    EXPECT_EQ(data("MY.PS"), "KEEP");
    // The unload into a missing folder failed and had no reason to touch this earlier output.
    EXPECT_EQ(work_.read("out.txt"), "KEEP\n");
    EXPECT_FALSE(hasData("MY.NEW"));
    // Failed writes leave no temporary file behind.
    std::vector<std::string> volume;
    for (const auto& file : std::filesystem::directory_iterator(root() + "/volumes/TAVIX1"))
        volume.push_back(file.path().filename().string());
    // The whole folder is compared, so a leftover under a name nobody foresaw is found as well.
    EXPECT_EQ(volume, std::vector<std::string>{"MY.PS"});
    // unload does not create the folders of its output path.
    EXPECT_FALSE(work_.exists("no"));
}

// A standard output that cannot take what a command prints (a full device, closed,
// open for reading only) fails the command with the cause, whether the failure comes
// while it prints or at its end. Nothing read or changed suffers: a standard output
// the shell left closed is never one of the files the command opens.
TEST_F(Tavixds, AStandardOutputThatCannotBeWrittenFailsTheCommand) {
    std::string cards;
    // Printed, a record of 80 bytes takes 253 characters with its number and hex column, so 1000
    // of them make about 253,000: the failure comes during the printing. The output of list is
    // short, and its failure shows up at the end.
    for (int i = 1; i <= 1000; ++i) cards += "RECORD " + std::to_string(i) + "\n";
    work_.write("cards.txt", cards);
    play({
        {{"define", "MY.PS", "--ps", "--recfm", "FB", "--lrecl", "80"}, 0, "", ""},
        {{"load", "MY.PS", "cards.txt"}, 0, "", ""},
    });
    // /dev/full refuses writes for lack of space. A descriptor that is closed or open for reading
    // only is a bad one for writing, hence the second text for both.
    const std::string full = "tavixds: cannot write standard output: No space left on device\n";
    const std::string unwritable = "tavixds: cannot write standard output: Bad file descriptor\n";
    // A command that fails for its own reason gives that reason alone, even on a full device. One
    // that has nothing to print succeeds whatever its standard output is.
    const struct {
        std::vector<std::string> args;
        const char* redirection;
        int status;
        std::string err;
    } cases[] = {
        {{"print", "MY.PS"}, ">/dev/full", 255, full}, // more than one buffer
        {{"list"}, ">/dev/full", 255, full},
        {{"print", "MY.PS"}, ">&-", 255, unwritable},
        {{"list", "MY.*"}, ">&-", 255, unwritable},
        {{"list"}, "1</dev/null", 255, unwritable},
        {{"print", "NOT.THERE"}, ">/dev/full", 255, "tavixds: NOT.THERE is not cataloged\n"},
        // Nothing to print, nothing lost.
        {{"unload", "MY.PS", "out.txt"}, ">/dev/full", 0, ""},
        {{"define", "MY.NEW", "--ps", "--recfm", "F", "--lrecl", "4"}, ">&-", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.redirection);
        const RunResult result = runRedirected(c.args, c.redirection);
        EXPECT_EQ(result.status, c.status);
        // The redirection takes the output away from the runner, so nothing can arrive here.
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
    }
    std::string unloaded;
    for (int i = 1; i <= 1000; ++i) {
        const std::string record = "RECORD " + std::to_string(i);
        unloaded += record + std::string(80 - record.size(), ' ') + "\n";
    }
    // The unload ran with its standard output on a full device, yet its file must hold the 1000
    // records, each padded to 80 bytes.
    EXPECT_EQ(work_.read("out.txt"), unloaded);
    // MY.NEW was defined with standard output closed and must be in the catalog intact. The block
    // size chosen for MY.PS is a multiple of its LRECL: 349 * 80 = 27920.
    play({{{"list"},
           0,
           kHeader + "MY.NEW                                       PS    F         4       4      0      0 TAVIX1\n" +
               "MY.PS                                        PS    FB       80   27920      0      0 TAVIX1\n",
           ""}});
}

// Without --blksize, a record longer than half a track is given the block the system would
// choose: a block of its own for FB, the longest block for VB.
TEST_F(Tavixds, ALongRecordWithoutBlksizeTakesTheBlockTheSystemChooses) {
    // For FB the block equals the one record of 32760 bytes. For VB the LRECL is 30000, but the
    // block is still 32760, since V blocks need not be a multiple of it.
    play({
        {{"define", "LONG.FB", "--ps", "--recfm", "FB", "--lrecl", "32760"}, 0, "", ""},
        {{"define", "LONG.VB", "--ps", "--recfm", "VB", "--lrecl", "30000"}, 0, "", ""},
        {{"list"},
         0,
         kHeader + "LONG.FB                                      PS    FB    32760   32760      0      0 TAVIX1\n" +
             "LONG.VB                                      PS    VB    30000   32760      0      0 TAVIX1\n",
         ""},
    });
}

// A load from standard input reads what the shell gives it; one started with standard
// input closed (by any name of it) fails naming the cause, and the data set keeps its records.
TEST_F(Tavixds, ALoadFromAClosedStandardInputKeepsTheRecords) {
    work_.write("cards.txt", "OLD\n");
    play({
        {{"define", "MY.PS", "--ps", "--recfm", "FB", "--lrecl", "4"}, 0, "", ""},
        {{"load", "MY.PS", "cards.txt"}, 0, "", ""},
    });
    // The three paths name descriptor 0. A closed descriptor 0 is given to the next file a process
    // opens, so without a check the load could read one of its own files as input.
    for (const std::string input : {"/dev/stdin", "/dev/fd/0", "/proc/self/fd/0"}) {
        SCOPED_TRACE(input);
        const RunResult closed = runRedirected({"load", "MY.PS", input}, "<&-");
        EXPECT_EQ(closed.status, 255);
        EXPECT_EQ(closed.err, "tavixds: cannot read " + input + ": standard input was closed when the program started\n");
        // The old record must survive the refusal, padded to 4 bytes.
        EXPECT_EQ(data("MY.PS"), "OLD ");
    }
    const RunResult piped = runRedirected({"load", "MY.PS", "/dev/stdin"}, "< cards.txt");
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(data("MY.PS"), "OLD ");
    // Input that is open but empty is valid, unlike closed input: the load succeeds and leaves the
    // data set without records.
    const RunResult empty = runRedirected({"load", "MY.PS", "/dev/stdin"}, "< /dev/null");
    EXPECT_EQ(empty.status, 0) << empty.err;
    EXPECT_EQ(data("MY.PS"), "");
}

// A store or catalog file that is missing or empty is an error naming it,
// never a new, empty data set or catalog; define never lies over data.
TEST_F(Tavixds, AMissingOrEmptyStoreIsAnErrorNotANewDataSet) {
    // The line starts with the 3-byte key 001, so the same file could be loaded into the KSDS and
    // the indexed data set too; their loads below fail because of the store alone.
    work_.write("cards.txt", "001 ONE\n");
    play({
        {{"define", "MY.KSDS", "--ksds", "--keylen", "3", "--keyoff", "0", "--lrecl", "10"}, 0, "", ""},
        {{"define", "MY.IS", "--is", "--keylen", "3", "--keyoff", "0", "--recfm", "F", "--lrecl", "10"}, 0, "", ""},
        {{"define", "MY.PS", "--ps", "--recfm", "FB", "--lrecl", "10"}, 0, "", ""},
        {{"load", "MY.PS", "cards.txt"}, 0, "", ""},
    });
    const std::string volume = root() + "/volumes/TAVIX1/";
    // The catalog rows stay as they are while one store is emptied and the other removed, so the
    // commands find a data set that is defined but has no usable data.
    std::filesystem::resize_file(volume + "MY.KSDS", 0);
    std::filesystem::remove(volume + "MY.IS");
    const std::string empty = "tavixds: record store " + volume + "MY.KSDS: the file is empty (0 bytes), not a record store\n";
    // print and load must both refuse. A load replaces the records, but it must not take this as
    // leave to build a new store.
    play({
        {{"print", "MY.KSDS"}, 255, "", empty},
        {{"load", "MY.KSDS", "cards.txt"}, 255, "", empty},
        {{"print", "MY.IS"}, 255, "", "tavixds: MY.IS: its data are missing\n"},
        {{"load", "MY.IS", "cards.txt"}, 255, "", "tavixds: record store " + volume + "MY.IS: No such file or directory\n"},
    });
    // The refused commands must not have written a fresh store into the empty file, nor created
    // the missing one or a file beside it.
    EXPECT_EQ(std::filesystem::file_size(volume + "MY.KSDS"), 0u);
    EXPECT_FALSE(hasData("MY.IS"));
    EXPECT_FALSE(hasData("MY.IS-readers"));

    // Data no catalog row owns stay where they are; a delete of their name
    // removes them and says so.
    work_.write("root/volumes/TAVIX1/MY.OLD", "OLD DATA");
    // The message names the path, the owner and the way out. The owner is the effective user of
    // the test, which wrote the file itself.
    play({{{"define", "MY.OLD", "--ps", "--recfm", "FB", "--lrecl", "10"}, 255, "",
           "tavixds: MY.OLD: " + volume + "MY.OLD, a regular file of user " + tavix::accountName(::geteuid(), false) +
               ", is there already: not replaced; remove it (tavixds delete MY.OLD) and define the name again\n"}});
    EXPECT_EQ(data("MY.OLD"), "OLD DATA");
    // The first delete finds data without a catalog row, removes them and reports it on standard
    // output with status 0. The second finds neither and fails. Then the path is free and the
    // define goes through.
    play({
        {{"delete", "MY.OLD"}, 0, "MY.OLD was not cataloged: the data left at " + volume + "MY.OLD are removed\n", ""},
        {{"delete", "MY.OLD"}, 255, "", "tavixds: MY.OLD is not cataloged\n"},
        {{"define", "MY.OLD", "--ps", "--recfm", "FB", "--lrecl", "10"}, 0, "", ""},
    });
    // The new data set starts empty; nothing of the old bytes shows through.
    EXPECT_EQ(data("MY.OLD"), "");

    std::filesystem::resize_file(root() + "/catalog.db", 0);
    const std::string emptyCatalog =
        "tavixds: catalog " + root() + "/catalog.db: the file is empty (0 bytes), not a catalog\n";
    // define must fail as well: if it took the empty file for a new catalog, the rows of the
    // existing data sets would be lost to view behind it.
    play({
        {{"list"}, 255, "", emptyCatalog},
        {{"define", "MY.PS", "--ps", "--recfm", "FB", "--lrecl", "10"}, 255, "", emptyCatalog},
    });
    // The define that failed on the catalog must not have touched the data already stored under
    // this name.
    EXPECT_EQ(data("MY.PS"), "001 ONE   ");
    EXPECT_EQ(std::filesystem::file_size(root() + "/catalog.db"), 0u);
}

TEST_F(Tavixds, ADataSetOpenForOutputIsNeitherLoadedNorDeleted) {
    work_.write("cards.txt", "NEW\n");
    work_.write("other.txt", "OTHER\n");
    play({
        {{"define", "MY.PS", "--ps", "--recfm", "FB", "--lrecl", "10"}, 0, "", ""},
        {{"load", "MY.PS", "cards.txt"}, 0, "", ""},
    });
    // The lock a program's OPEN for output holds, taken here by the test.
    setenv("TAVIX_DSROOT", root().c_str(), 1);
    // The test process holds the lock while the commands run as other processes, so they meet it
    // as they would a running program. A result below zero means that no lock was obtained.
    const int lock = tavix::host::lockDataForOutput(root() + "/volumes/TAVIX1/MY.PS");
    ASSERT_GE(lock, 0);
    play({
        {{"load", "MY.PS", "other.txt"}, 255, "", "tavixds: MY.PS is locked: in use by another process\n"},
        {{"delete", "MY.PS"}, 255, "", "tavixds: MY.PS is locked: in use by another process\n"},
    });
    // The lock has to be given up before the last delete, which then succeeds: it was the lock
    // alone that stood in the way.
    tavix::host::releaseDataLock(lock);
    unsetenv("TAVIX_DSROOT");
    // The refused load must not have replaced the record, nor the refused delete removed it.
    EXPECT_EQ(data("MY.PS"), "NEW       ");
    play({{{"delete", "MY.PS"}, 0, "", ""}});
    EXPECT_FALSE(hasData("MY.PS"));
}

// One lock per data set whatever names it: a member and its folder, a link
// to its file, a hard link outside the root; and a lock whose lock files were
// removed while it is held still keeps load and delete out. unload reads as a
// reading step does, beside the writer.
TEST_F(Tavixds, ADataSetHeldByAnyOfItsNamesIsNeitherLoadedNorDeleted) {
    work_.write("cards.txt", "NEW\n");
    play({
        {{"define", "MY.PS", "--ps", "--recfm", "FB", "--lrecl", "10"}, 0, "", ""},
        {{"load", "MY.PS", "cards.txt"}, 0, "", ""},
        {{"define", "MY.PO", "--po", "--recfm", "FB", "--lrecl", "10"}, 0, "", ""},
        {{"load", "MY.PO(MEM)", "cards.txt"}, 0, "", ""},
        {{"define", "MY.KSDS", "--ksds", "--keylen", "3", "--keyoff", "0", "--lrecl", "10"}, 0, "", ""},
        {{"load", "MY.KSDS", "cards.txt"}, 0, "", ""},
    });
    const std::string volume = root() + "/volumes/TAVIX1/";
    // Both links lie outside the root. The first leads to the path of MY.PS, the second is another
    // name of the same file as MY.KSDS, so comparing path texts could not match either with its
    // data set.
    std::filesystem::create_symlink(volume + "MY.PS", work_.path() / "link.ps");
    std::filesystem::create_hard_link(volume + "MY.KSDS", work_.path() / "hard.ksds");
    // The expected text differs by kind: a fixed record is unloaded with its padding to 10 bytes,
    // a KSDS record at its own length of 3.
    struct Case {
        std::string held;   // the path the lock is taken by
        std::string name;   // the data set tavixds is given
        bool removeLockFiles;
        std::string unloaded;  // its records, as unload writes them
    } cases[] = {
        {volume + "MY.PO", "MY.PO(MEM)", false, "NEW       \n"},
        {volume + "MY.PO/MEM", "MY.PO(MEM)", false, "NEW       \n"},
        {(work_.path() / "link.ps").string(), "MY.PS", false, "NEW       \n"},
        {(work_.path() / "hard.ksds").string(), "MY.KSDS", false, "NEW\n"},
        {volume + "MY.PS", "MY.PS", true, "NEW       \n"},
        {volume + "MY.KSDS", "MY.KSDS", true, "NEW\n"},
        {volume + "MY.PO", "MY.PO(MEM)", true, "NEW       \n"},
    };
    setenv("TAVIX_DSROOT", root().c_str(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held + (c.removeLockFiles ? ", lock files removed" : ""));
        const int lock = tavix::host::lockDataForOutput(c.held);
        ASSERT_GE(lock, 0);
        // The files are removed after the lock is taken, so the commands find no lock file of the
        // holder and must still be refused.
        if (c.removeLockFiles)
            for (const auto& file : std::filesystem::directory_iterator(root() + "/locks"))
                std::filesystem::remove(file.path());
        const std::string refused = "tavixds: " + c.name + " is locked: in use by another process\n";
        // load and unload are given the member, but delete takes the data set as a whole. For a
        // name without a parenthesis find gives npos and substr returns it unchanged.
        const std::string dataSet = c.name.substr(0, c.name.find('('));
        // The refused load comes first, so the unload between the two refusals also shows that the
        // record is still whole.
        play({
            {{"load", c.name, "cards.txt"}, 255, "", refused},
            {{"unload", c.name, "out.txt"}, 0, "", ""},
            {{"delete", dataSet}, 255, "", "tavixds: " + dataSet + " is locked: in use by another process\n"},
        });
        EXPECT_EQ(work_.read("out.txt"), c.unloaded);
        // The cases use the same data sets again, so each must release its lock before the next
        // one asks for it.
        tavix::host::releaseDataLock(lock);
    }
    unsetenv("TAVIX_DSROOT");
    // With no lock held, MEM must still be readable after the refused deletes of its library, and
    // the KSDS can be deleted, although its lock files were removed while it was locked.
    play({
        {{"unload", "MY.PO(MEM)", "out.txt"}, 0, "", ""},
        {{"delete", "MY.KSDS"}, 0, "", ""},
    });
    EXPECT_EQ(work_.read("out.txt"), "NEW       \n");
}

TEST_F(Tavixds, CommandLineMistakesShowTheUsage) {
    // The usage follows a mistake in the form of the command line: verb, number of operands, or
    // options. A wrong value or data-set name gets its one message without it, as the failures
    // above show.
    const std::string usage =
        "usage: tavixds define <dsname> --ps|--po|--da --recfm <text> --lrecl <n> [--blksize <n>]\n"
        "       tavixds define <dsname> --ps|--po --recfm U --blksize <n>\n"
        "       tavixds define <dsname> --is --keylen <n> --keyoff <n> --recfm <text> --lrecl <n> [--blksize <n>]\n"
        "       tavixds define <dsname> --ksds --keylen <n> --keyoff <n> --lrecl <n> [--blksize <n>]\n"
        "       tavixds define <dsname> --esds|--rrds --lrecl <n> [--blksize <n>]\n"
        "       tavixds list [pattern]\n"
        "       tavixds delete <dsname>\n"
        "       tavixds load <dsname>[(member)] <file> [--binary]\n"
        "       tavixds unload <dsname>[(member)] <file> [--binary]\n"
        "       tavixds print <dsname>[(member)]\n";
    // An empty argument list is a mistake of its own. An option is checked against its verb:
    // --binary belongs to load and unload, so print refuses it, and load refuses it when given
    // twice.
    play({
        {{}, 255, "", "tavixds: no verb given\n" + usage},
        {{"copy", "A", "B"}, 255, "", "tavixds: unknown verb 'copy'\n" + usage},
        {{"load", "A"}, 255, "", "tavixds: load takes 2 operands\n" + usage},
        {{"list", "A", "B"}, 255, "", "tavixds: list takes 0 or 1 operand\n" + usage},
        {{"print", "A", "--binary"}, 255, "", "tavixds: print takes no option --binary\n" + usage},
        {{"define", "A", "--lrecl"}, 255, "", "tavixds: --lrecl needs a value\n" + usage},
        {{"load", "A", "f", "--binary", "--binary"}, 255, "", "tavixds: --binary is given twice\n" + usage},
    });
}

} // namespace
