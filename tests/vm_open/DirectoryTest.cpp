// FIND, POINT, BLDL and the directory listing on a partitioned data set of
// three members (MEMA, MEMB, MEMC) written by the fixture DIRS through
// DSN=TEST.LIB(<member>) DDs.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OpenRun.h"

namespace tavix::test {
namespace {

// Runs the fixture DIRS against a small library that is rebuilt for each test, and checks the
// bytes it hands back. Setup defines TEST.LIB and copies two records into each member; the tests
// then open the library without a member name, so that the program itself chooses the position.
// Input goes in as the first parameter and the result comes back in the second, which begins with
// a return code word wherever the test reads one. The helpers build padded records, BLDL lists and
// expected entries as text.
std::string card(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

class Directory : public ::testing::Test {
protected:
    // Later tests rely on these three names and on two records a member: they expect the TTRs
    // 000001, 000002 and 000003 for MEMA, MEMB and MEMC, and the end of data at a third READ.
    void SetUp() override {
        const RunResult define = runProgram(builtProgram("tavixds"),
                                            {"define", "TEST.LIB", "--po", "--recfm", "FB", "--lrecl", "80",
                                             "--blksize", "80"},
                                            options());
        ASSERT_EQ(define.status, 0) << define.out << define.err;
        for (const std::string member : {"MEMA", "MEMB", "MEMC"}) {
            const std::string in = run.file(member + ".txt", member + " FIRST\n" + member + " SECOND\n");
            const RunResult copy = run.run({"DIRS", "COPY"}, {{"IN", in}, {"OUT", "DSN=TEST.LIB(" + member + ")"}});
            ASSERT_EQ(copy.status, 0) << copy.out << copy.err;
        }
    }
    // tavixds must define the library under the same root in which the steps look up DSN=TEST.LIB.
    RunOptions options() const {
        RunOptions o;
        o.env["TAVIX_DSROOT"] = run.path("root");
        return o;
    }
    RunResult onLibrary(const std::vector<std::string>& args) const { return run.run(args, {{"LIB", "DSN=TEST.LIB"}}); }

    OpenRun run;
};

TEST_F(Directory, FindPositionsAtTheMembersFirstRecord) {
    // The 85 bytes are the return code (0 to 3), the 80-byte record (4 to 83) and the first byte
    // of the ECB (84). The member name is padded to 8 characters.
    const RunResult r = onLibrary({"DIRS", "FINDM", "--param-text", "MEMB    ", "--param-len", "85"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<uint8_t> out = paramBytes(r.out, 1);
    EXPECT_EQ(wordAt(out, 0), 0u);
    EXPECT_EQ(std::string(out.begin() + 4, out.begin() + 84), card("MEMB FIRST"));
    EXPECT_EQ(out.at(84), 0x7F) << "the READ is complete";
}

TEST_F(Directory, FindOfAMissingMemberGivesFour) {
    const RunResult r = onLibrary({"DIRS", "FINDM", "--param-text", "NONE    ", "--param-len", "85"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(wordAt(paramBytes(r.out, 1), 0), 4u);
}

TEST_F(Directory, PointTakesTheTtrOfTheDcbsFirstBytes) {
    const RunResult r = onLibrary({"DIRS", "POINTM", "--param-hex", "000003", "--param-len", "85"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<uint8_t> out = paramBytes(r.out, 1);
    EXPECT_EQ(wordAt(out, 0), 0u);
    // TTR 000003 is the one BLDL gives for MEMC, so POINT reaches the same record as a FIND by
    // name would.
    EXPECT_EQ(std::string(out.begin() + 4, out.begin() + 84), card("MEMC FIRST"));
}

TEST_F(Directory, ReadAtTheEndPostsTheEcbWithOrWithoutEodad) {
    struct Case {
        const char* name;
        const char* eodad;
        const char* result;  // ECB after each READ, then A or E
    };
    // A member has two records, so the third X'7F' belongs to the READ that meets the end. The
    // last byte is the ASCII letter: X'41' is A, X'45' is E.
    const std::vector<Case> cases = {
        {"EODAD 1: no exit", "00000001", "7F7F7F41"},
        {"EODAD at a label", "00000000", "7F7F7F45"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = onLibrary({"DIRS", "READEND", "--param-hex", c.eodad, "--param-len", "4"});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(hexOf(paramBytes(r.out, 1), 0, 4), c.result);
        EXPECT_NE(r.out.find("4021: PO DATASET READ EOF"), std::string::npos) << r.out;
    }
}

TEST_F(Directory, APartitionedDcbGetsTheNoteRoutine) {
    // The input is MACRF X'2000', DSORG X'0200' and option X'80'. The same MACRF with DSORG
    // X'4000' leaves the NOTE word 0.
    const RunResult r = run.run({"OPENONE", "--param-hex", "2000020080", "--param-len", "100"}, {{"DD1", "DSN=TEST.LIB"}});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<uint8_t> out = paramBytes(r.out, 1);
    EXPECT_EQ(wordAt(out, 0), 0u);
    EXPECT_EQ(hexOf(out, 4 + 49, 3), "002010") << "READ and WRITE";
    EXPECT_EQ(hexOf(out, 4 + 53, 3), "002014") << "CHECK";
    EXPECT_EQ(wordAt(out, 4 + 84), 0x201Cu) << "NOTE";
}

// List: FF, LL = 12, then entries of a name and a TTR.
std::string listHex(int count, const std::vector<std::string>& names) {
    char head[16];
    // A count of 2 gives 0002000C. The count may exceed the names given: the listing test asks for
    // 3 entries but supplies one name.
    std::snprintf(head, sizeof head, "%04X000C", count);
    std::string hex = head;
    for (const std::string& name : names) {
        // A name may have at most 8 characters, since the unsigned subtraction would wrap for a
        // longer one.
        const std::string padded = name + std::string(8 - name.size(), ' ');
        for (const unsigned char c : padded) {
            char two[3];
            std::snprintf(two, sizeof two, "%02X", c);
            hex += two;
        }
        // Three bytes for the TTR and one more complete the entry of 12.
        hex += "00000000";
    }
    return hex;
}

// Gives 11 of an entry's 12 bytes, the padded name and the TTR; the last byte is not compared.
std::string entryHex(const std::string& name, const char* ttr) {
    std::vector<uint8_t> bytes(name.begin(), name.end());
    bytes.resize(8, ' ');
    return hexOf(bytes, 0, 8) + ttr;
}

TEST_F(Directory, BldlGivesEachEntryItsTtr) {
    const RunResult r = onLibrary({"DIRS", "BLDLM", "--param-hex", listHex(2, {"MEMA", "MEMC"}), "--param-len", "68"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<uint8_t> out = paramBytes(r.out, 1);
    EXPECT_EQ(wordAt(out, 0), 0u);
    // Entries start at 8, after the return code and the list's FF and LL words, and follow each
    // other every 12 bytes: 8, then 20.
    EXPECT_EQ(hexOf(out, 8, 11), entryHex("MEMA", "000001"));
    EXPECT_EQ(hexOf(out, 20, 11), entryHex("MEMC", "000003"));
}

TEST_F(Directory, BldlOfAMissingMemberEndsTheRun) {
    struct Case {
        const char* name;
        std::vector<std::string> members;
        const char* message;
    };
    // MEMAB sorts after MEMA and before MEMB, while MEMZ sorts after MEMC; the two places give
    // different messages.
    const std::vector<Case> cases = {
        {"between two members", {"MEMA", "MEMAB"}, "BLDL: U929 - BLDL-FAILED -CAN NOT FIND MBR TO BUILD FROM (PSB/DBD LIB)\n"},
        {"after the last member", {"MEMZ"}, "BLDL: CAN NOT FIND MBR TO BUILD FROM (PSB/DBD LIB)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = onLibrary(
            {"DIRS", "BLDLM", "--param-hex", listHex(static_cast<int>(c.members.size()), c.members), "--param-len", "68"});
        EXPECT_EQ(r.status, 255);
        // Equality, not a search, also shows that no RC or parameter line follows the message.
        EXPECT_EQ(r.out, c.message);
    }
}

TEST_F(Directory, TheListingStartsAfterTheStartNameAndMarksTheEnd) {
    // MEMA is only the start name and is not listed itself. Of the 3 entries asked for, two are
    // filled and the third, at 8 + 2 * 12 = 32, has X'FF' throughout its name.
    const RunResult r = onLibrary({"DIRS", "LISTM", "--param-hex", listHex(3, {"MEMA"}), "--param-len", "68"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<uint8_t> out = paramBytes(r.out, 1);
    EXPECT_EQ(wordAt(out, 0), 0u);
    EXPECT_EQ(hexOf(out, 8, 11), entryHex("MEMB", "000002"));
    EXPECT_EQ(hexOf(out, 20, 11), entryHex("MEMC", "000003"));
    EXPECT_EQ(hexOf(out, 32, 8), "FFFFFFFFFFFFFFFF");
}

} // namespace
} // namespace tavix::test
