// OPEN, CLOSE, OPEN TYPE=J and RDJFCB through the fixtures OPENONE, OPENLIST
// and EXITS. Stub addresses: PUT 8196 (X'2004'), GET 8200 (X'2008'), READ and
// WRITE 8208 (X'2010'), CHECK 8212 (X'2014'), NOTE 8220 (X'201C'); the
// closed-DCB routines from 8354 (X'20A2'), one for each MACRF OPEN serves.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OpenRun.h"

namespace tavix::test {
namespace {

// DCB offsets in OPENONE's result (the DCB starts at 4).
constexpr std::size_t kDcb = 4;

struct MacrfCase {
    const char* name;
    uint16_t macrf;
    uint8_t option;
    const char* routine;  // DCB bytes 49-51 after OPEN
    const char* closed;   // after CLOSE: the closed-DCB routine of the MACRF
};

// CLOSE clears the open flag and leaves in the routine field the routine that
// ends a request through the closed DCB; the next OPEN takes the MACRF back.
TEST(Open, StoresTheRoutineOfTheMacrfAndCloseLeavesTheClosedRoutine) {
    const std::vector<MacrfCase> cases = {
        {"GET move", 0x5000, 0x80, "002008", "0020D2"},  {"GET move and PUT", 0x5050, 0x80, "002008", "0020D6"},
        {"GET locate", 0x4800, 0x80, "002008", "0020CE"}, {"PUT move", 0x0050, 0x8F, "002004", "0020CA"},
        {"PUT locate", 0x0048, 0x8F, "002004", "0020C6"}, {"READ and WRITE", 0x2000, 0x80, "002010", "0020AE"},
        {"WRITE", 0x0020, 0x8F, "002010", "0020A2"},
    };
    for (const MacrfCase& c : cases) {
        SCOPED_TRACE(c.name);
        OpenRun run;
        const std::string data = run.file("data.txt", "LINE ONE\n");
        char input[16];
        std::snprintf(input, sizeof input, "%04X4000%02X", c.macrf, c.option);
        const RunResult r = run.run({"OPENONE", "--param-hex", input, "--param-len", "100"}, {{"DD1", data}});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        const std::vector<uint8_t> out = paramBytes(r.out, 1);
        EXPECT_EQ(wordAt(out, 0), 0u) << "OPEN register 15";
        EXPECT_EQ(out[kDcb + 48], 0x10) << "open flag";
        EXPECT_EQ(hexOf(out, kDcb + 49, 3), c.routine);
        EXPECT_EQ(hexOf(out, kDcb + 53, 3), "002014") << "CHECK";
        EXPECT_EQ(wordAt(out, kDcb + 84), 0u) << "no NOTE for PS";
        EXPECT_EQ(wordAt(out, 92), 0u) << "CLOSE register 15";
        EXPECT_EQ(hexOf(out, 96, 4), std::string("00") + c.closed) << "open flag clear, the closed routine";
    }
}

// A MACRF the DCB macro cannot write is named in hexadecimal.
TEST(Open, AMacrfWithoutRoutineEndsTheStepAsAbendS013) {
    OpenRun run;
    const std::string data = run.file("data.txt", "LINE\n");
    const RunResult r = run.run({"OPENONE", "--param-hex", "1234400080", "--param-len", "100"}, {{"DD1", data}});
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.out.find("TAVIX: ABEND=S013 DD DD1: not supported MACRF=X'1234', at X'"), std::string::npos) << r.out;
    EXPECT_EQ(run.read("data.txt"), "LINE\n");
}

TEST(Open, AFailedEntryEndsTheListAndLeavesTheOthersAsTheyWere) {
    OpenRun run;
    const std::string a = run.file("a.txt", "A\n");
    const std::string c = run.file("c.txt", "C\n");
    const RunResult r = run.run({"OPENLIST", "THREE", "--param-len", "20"}, {{"DDA", a}, {"DDC", c}});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<uint8_t> out = paramBytes(r.out, 0);
    EXPECT_EQ(wordAt(out, 0), 8u);
    EXPECT_EQ(hexOf(out, 4, 8), "1000200800002014") << "DDA open with GET and CHECK";
    EXPECT_EQ(hexOf(out, 12, 8), "0000500000000000") << "DDC untouched";
    EXPECT_NE(r.out.find("4005: DD NOT FOUND IN SVC 19. DDNAME(NODD)"), std::string::npos) << r.out;
}

TEST(Open, AFailedOpenLeavesNoHandlerBehind) {
    // Each OPEN reaches the DD lookup again (two 4005 messages); CLOSE then
    // finds nothing to close.
    OpenRun run;
    const RunResult r = run.run({"OPENLIST", "REOPEN", "--param-len", "12"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<uint8_t> out = paramBytes(r.out, 0);
    EXPECT_EQ(hexOf(out, 0, 12), "000000080000000800000000");
    const std::string message = "4005: DD NOT FOUND IN SVC 19. DDNAME(NODD)";
    const std::size_t first = r.out.find(message);
    ASSERT_NE(first, std::string::npos) << r.out;
    EXPECT_NE(r.out.find(message, first + 1), std::string::npos) << r.out;
    // CLOSE of a DCB that is not open says so in one line.
    EXPECT_EQ(r.out.find("4024: INVALID DCB ADDRESS"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("TAVIX: WARNING, TRYING TO CLOSE UNOPEND DATASET = [NODD    ]\n"), std::string::npos)
        << r.out;
}

TEST(Open, TheRegisterZeroFormReadsEightByteEntries) {
    OpenRun run;
    const std::string a = run.file("a.txt", "A\n");
    const RunResult r = run.run({"OPENLIST", "R0FORM", "--param-len", "12"}, {{"DDA", a}});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(hexOf(paramBytes(r.out, 0), 0, 12), "000000001000200800002014");
}

TEST(Open, ABlockOutsideTheStorageEndsTheRunWithTheProtectionMessage) {
    OpenRun run;
    const RunResult r = run.run({"OPENLIST", "R0BAD"});
    // The program's abend S0C4, as a program check at the SVC.
    EXPECT_EQ(r.status, 0xC4) << r.out;
    EXPECT_EQ(r.out.rfind("TAVIX: TRYING TO ACCESS PROTECTED ADDRESS = [2147483392]\nTAVIX: ABEND=S0C4 program check "
                          "X'04': PROTECTION EXCEPTION: ADDRESS OUTSIDE THE STORAGE, at X'",
                          0),
              0u)
        << r.out;
    EXPECT_NE(r.out.find(" IEF450I - ABEND=S0C4\n"), std::string::npos) << r.out;
}

TEST(Close, ANeverOpenedDcbWarnsAndGivesZero) {
    OpenRun run;
    const RunResult r = run.run({"OPENLIST", "CLOSEN", "--param-len", "4"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(wordAt(paramBytes(r.out, 0), 0), 0u);
    EXPECT_EQ(r.out, "TAVIX: WARNING, TRYING TO CLOSE UNOPEND DATASET = [DDC     ]\nRC=0\nP0=00000000\n");
}

TEST(OpenExit, RunsBeforeTheOpenAndReturnsThroughRegister14) {
    OpenRun run;
    const std::string data = run.file("data.txt", "LINE\n");
    const RunResult r = run.run({"EXITS", "OEXIT", "--param-len", "24"}, {{"DD1", data}});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<uint8_t> out = paramBytes(r.out, 0);
    EXPECT_EQ(out[0], 0x00) << "the DCB is not open yet in the exit";
    EXPECT_EQ(wordAt(out, 4), wordAt(out, 20)) << "register 14 in the exit: the SVC's address";
    EXPECT_EQ(out[8], 0x01) << "the exit ran";
    EXPECT_EQ(wordAt(out, 12), 0u) << "OPEN register 15";
    EXPECT_EQ(wordAt(out, 16), wordAt(out, 20)) << "register 14 after OPEN: the SVC's address";
}

TEST(OpenExit, AnExitThatEndsTheRunEndsIt) {
    OpenRun run;
    const std::string data = run.file("data.txt", "LINE\n");
    const RunResult r = run.run({"EXITS", "EXITEND"}, {{"DD1", data}});
    EXPECT_EQ(r.status, 42) << r.out << r.err;
    EXPECT_EQ(r.out, "RC=42\n");
    EXPECT_FALSE(r.timedOut);
}

TEST(OpenExit, AListOfFourteenEntriesWithoutEndMarkEndsTheStepAsAbendS013) {
    OpenRun run;
    const std::string data = run.file("data.txt", "LINE\n");
    const RunResult r = run.run({"EXITS", "LONGX"}, {{"DD1", data}});
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.out.find("TAVIX: ABEND=S013 DD DD1: the exit list at X'"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("' has no end mark X'80' in its 14 entries, at "), std::string::npos) << r.out;
}

TEST(OpenTypeJ, TakesTheRecordAttributesOfTheJfcb) {
    // The catalog says FB 80/800; the JFCB's F 80/80 reach the DCB, also past
    // an inactive entry (code 0) before the JFCB's.
    for (const char* entry : {"TYPEJ", "TYPEJ0"}) {
        OpenRun run;
        const std::string data = run.file("data.dat", std::string(160, 'X'));
        const RunResult r =
            run.run({"EXITS", entry, "--param-len", "9"}, {{"DD1", data + ",RECFM=FB,LRECL=80,BLKSIZE=800"}});
        ASSERT_EQ(r.status, 0) << entry << r.out << r.err;
        EXPECT_EQ(hexOf(paramBytes(r.out, 0), 0, 9), "00000000" "80" "0050" "0050") << entry;
    }
}

// An exit-list entry OPEN TYPE=J does not serve ends the step as the
// mainframe's OPEN ends it.
TEST(OpenTypeJ, AnEntryItDoesNotServeEndsTheStepAsAbendS013) {
    OpenRun run;
    const std::string data = run.file("data.dat", std::string(160, 'X'));
    const RunResult r = run.run({"EXITS", "TYPEJX"}, {{"DD1", data + ",RECFM=FB,LRECL=80,BLKSIZE=800"}});
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.out.find("TAVIX: ABEND=S013 DD DD1: OPEN TYPE=J does not serve EXLST entry code 10"), std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("[ASSERT]"), std::string::npos) << r.out;
}

std::string jfcbBlanks(std::size_t length) {
    std::string hex;
    for (std::size_t i = 0; i < length; ++i) hex += "20";
    return hex;
}

// The JFCB's first 148 bytes: name, DSORG, RECFM, BLKSIZE, LRECL, volume
// serials; the other bytes keep the fixture's blanks.
std::string jfcbHex(const std::string& dsname, const char* sizes, const std::string& volsers) {
    const auto padded = [](const std::string& text, std::size_t length) {
        const std::vector<uint8_t> bytes(text.begin(), text.end());
        return hexOf(bytes, 0, text.size()) + jfcbBlanks(length - text.size());
    };
    return padded(dsname, 44) + jfcbBlanks(54) + "4000" "90" "20" + sizes + jfcbBlanks(12) + padded(volsers, 30);
}

TEST(Rdjfcb, FillsTheJfcbFromTheDdAndTheCatalog) {
    OpenRun run;
    RunOptions define;
    define.env["TAVIX_DSROOT"] = run.path("root");
    ASSERT_EQ(runProgram(builtProgram("tavixds"),
                         {"define", "TEST.JFCB.DATA", "--ps", "--recfm", "FB", "--lrecl", "80", "--blksize", "800"},
                         define)
                  .status,
              0);
    const std::string host = run.file("host.txt", "LINE\n");
    struct Case {
        const char* name;
        std::string dd;
        std::string jfcb;
    };
    const std::vector<Case> cases = {
        {"cataloged", "DSN=TEST.JFCB.DATA", jfcbHex("TEST.JFCB.DATA", "03200050", "TAVIX1")},
        {"host file: no block size", host, jfcbHex(host.substr(0, 44), "00000050", "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = run.run({"EXITS", "RDJFCB", "--param-len", "152"}, {{"DD1", c.dd}});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        const std::vector<uint8_t> out = paramBytes(r.out, 0);
        EXPECT_EQ(wordAt(out, 0), 0u);
        EXPECT_EQ(hexOf(out, 4, 148), c.jfcb);
    }
}

TEST(Rdjfcb, WithoutDdLeavesTheJfcbAndGivesFour) {
    OpenRun run;
    const RunResult r = run.run({"EXITS", "RDJFCB", "--param-len", "152"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.rfind("RDJFCB: NO EXIST DD\n", 0), 0u) << r.out;
    const std::vector<uint8_t> out = paramBytes(r.out, 0);
    EXPECT_EQ(wordAt(out, 0), 4u);
    EXPECT_EQ(hexOf(out, 4, 148), jfcbBlanks(148));
}

} // namespace
} // namespace tavix::test
