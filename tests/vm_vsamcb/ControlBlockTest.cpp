// GENCB, MODCB, SHOWCB and TESTCB from assembler programs run in the VM: the
// blocks they build and change, what they show of blocks without an open
// cluster, and the lists they refuse.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ProgramText.h"
#include "ServiceStep.h"

namespace tavix::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A GENCB ACB without a work area gets a zeroed 76-byte block below 16 MB
// with the fixed fields, then the elements.
TEST(Gencb, AcbWithoutWorkAreaIsANewBlockBelowTheLine) {
    ServiceStep program(continued({"GENCB BLK=ACB,AM=VSAM,DDNAME=FILEA,MACRF=(KEY,SEQ,IN),", "BUFND=3,STRNO=2"}) +
                        "         LR    2,1\n"
                        "         LR    3,15\n"
                        "         TVXDBGMEM 0(76,2),0\n"
                        "         SRL   2,24\n"
                        "         AR    2,3\n"
                        "         LR    15,2\n");
    const RunResult r = program.run();
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string block = Bytes(76)
                                  .put(0, {0xA0, 0x10, 0x00, 0x4C})
                                  .put(12, {0x94, 0x00, 0x00, 0x02, 0x00, 0x03})
                                  .put(24, {0x80, 0x00, 0x00, 0x08})
                                  .text(40, "FILEA   ")
                                  .put(48, {0x02, 0x00})
                                  .dump();
    EXPECT_EQ(r.out, block + "RC=0\n");
}

// GENCB RPL writes its fixed fields and elements into the work area and
// leaves the other bytes; without OPTCD options it gives KEY and SEQ.
TEST(Gencb, RplInAWorkAreaKeepsTheOtherBytes) {
    ServiceStep program(continued({"GENCB BLK=RPL,WAREA=MYRPL,LENGTH=76,ACB=MYACB,AREA=BUF,",
                                   "AREALEN=80,KEYLEN=8,RECLEN=40"}) +
                        "         TVXDBGMEM MYRPL(24),0\n"
                        "         TVXDBGMEM MYRPL+40(36),0\n"
                        "         LA    15,4\n"
                        "         LA    2,MYRPL\n"
                        "         CR    1,2\n"
                        "         BNE   OUT\n"
                        "         CLC   MYRPL+24(4),=A(MYACB)\n"
                        "         BNE   OUT\n"
                        "         CLC   MYRPL+32(4),=A(BUF)\n"
                        "         BNE   OUT\n"
                        "         SR    15,15\n"
                        "OUT      DS    0H\n",
                        "MYRPL    DC    76X'FF'\n"
                        "MYACB    DS    XL76\n"
                        "BUF      DS    CL80\n");
    const RunResult r = program.run();
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string head = Bytes(24, 0xFF).put(0, {0x00, 0x10, 0x00, 0x4C}).put(15, {0x01, 0x00, 0x08}).dump();
    const std::string tail = Bytes(36, 0xFF)
                                 .put(0, {0x20, 0x80, 0x00, 0x00})
                                 .put(8, {0, 0, 0, 40, 0, 0, 0, 80})
                                 .put(28, {0x40, 0x00})
                                 .dump();
    EXPECT_EQ(r.out, head + tail + "RC=0\n");
}

// MODCB changes the options named and keeps the others; its block and
// operands may come in registers.
TEST(Modcb, ChangesTheNamedOptionsAndFields) {
    ServiceStep program("         MODCB RPL=MYRPL,OPTCD=(DIR)\n"
                        "         MODCB ACB=MYACB,MACRF=(NFX)\n"
                        "         LA    2,MYACB\n"
                        "         LA    3,7\n"
                        "         MODCB ACB=(2),DDNAME=FILEB,BUFNI=(3)\n"
                        "         TVXDBGMEM MYRPL+40(4),0\n"
                        "         TVXDBGMEM MYACB+12(12),0\n"
                        "         TVXDBGMEM MYACB+40(8),0\n"
                        "         SR    15,15\n",
                        "MYRPL    DC    XL40'00',X'2080',XL34'00'\n"
                        "MYACB    DC    XL12'00',X'94',XL7'00',X'5E',XL55'00'\n");
    const RunResult r = program.run();
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, Bytes(4).put(0, {0x40, 0x80}).dump() +
                         Bytes(12).put(0, {0x94}).put(6, {0x00, 0x07, 0x5C}).dump() +
                         Bytes(8).text(0, "FILEB   ").dump() + "RC=0\n");
}

// SHOWCB of an RPL stores a word a field when LENGTH has room for all of
// them; otherwise it stores none and returns register 15 = 4, reason code 9.
TEST(Showcb, RplFieldsNeedRoomInTheOutputArea) {
    ServiceStep program(std::string("         GENCB BLK=RPL,WAREA=MYRPL,AREALEN=80,KEYLEN=8\n") +
                            continued({"SHOWCB RPL=MYRPL,AREA=OUT,LENGTH=12,", "FIELDS=(AREALEN,KEYLEN,RPLLEN)"}) +
                            "         TVXDBGMEM OUT(12),0\n"
                            "         XC    OUT,OUT\n" +
                            continued({"SHOWCB RPL=MYRPL,AREA=OUT,LENGTH=8,", "FIELDS=(AREALEN,KEYLEN,RPLLEN)"}) +
                            "         SLL   15,4\n"
                            "         AR    15,0\n"
                            "         OC    OUT,OUT\n"
                            "         BZ    DONE\n"
                            "         LA    15,1\n"
                            "DONE     DS    0H\n",
                        "MYRPL    DS    XL76\n"
                        "OUT      DS    XL12\n");
    const RunResult r = program.run();
    EXPECT_EQ(r.status, 4 * 16 + 9) << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr(Bytes(12).put(3, {80}).put(7, {8}).put(11, {76}).dump()));
    EXPECT_THAT(r.out, HasSubstr("TAVIX: please to make sure the length field in SHOWCB: LENGTH 8 holds no 12 bytes "
                                 "(register 15 = 4, reason code 9 in register 0)\n"));
}

// SHOWCB of an ACB with a LENGTH too short for the fields asked stores
// nothing: register 15 = 4, reason code 9.
TEST(Showcb, AcbFieldsNeedRoomInTheOutputArea) {
    ServiceStep program("         GENCB BLK=ACB,DDNAME=NOSUCH\n"
                        "         LR    2,1\n"
                        "         SHOWCB ACB=(2),AREA=OUT,LENGTH=4,FIELDS=(ERROR,KEYLEN)\n"
                        "         SLL   15,4\n"
                        "         AR    15,0\n"
                        "         CLC   OUT,=8X'FF'\n"
                        "         BE    DONE\n"
                        "         LA    15,1\n"
                        "DONE     DS    0H\n",
                        "OUT      DC    8X'FF'\n");
    const RunResult r = program.run();
    EXPECT_EQ(r.status, 4 * 16 + 9) << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr("LENGTH 4 holds no 8 bytes (register 15 = 4, reason code 9 in register 0)\n"));
}

// Without an open cluster: SHOWCB ACB shows 0 with the 3019 message, SHOWCB
// of the record length gives 4, TESTCB gives condition code 2.
TEST(Showcb, AcbWithoutAnOpenClusterShowsZeros) {
    ServiceStep program("         GENCB BLK=ACB,DDNAME=NOSUCH\n"
                        "         LR    2,1\n"
                        "         SHOWCB ACB=(2),AREA=OUT,LENGTH=8,FIELDS=(ERROR,KEYLEN)\n"
                        "         TVXDBGMEM OUT(8),0\n"
                        "         GENCB BLK=RPL,WAREA=MYRPL,ACB=(2),RECLEN=40\n"
                        "         LA    1,MYRPL\n"
                        "         VCBCALL 76\n"
                        "         LR    3,15\n"
                        "         TESTCB ACB=(2),ATRB=(KSDS,ESDS,RRDS)\n"
                        "         BNE   NOTOPEN\n"
                        "         LA    3,1(0,3)\n"
                        "NOTOPEN  LR    15,3\n",
                        "OUT      DC    8X'FF'\n"
                        "MYRPL    DS    XL76\n");
    const RunResult r = program.run();
    ASSERT_EQ(r.status, 4) << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr("3019: SHOWCB: VSAM DATASET IS NOT OPENED.\n"));
    EXPECT_THAT(r.out, HasSubstr(Bytes(8).dump()));
    EXPECT_THAT(r.out, HasSubstr("SHOWCBRPL76: DATASET IS NOT OPENED FOR TARGET ACB\n"));
    EXPECT_THAT(r.out, HasSubstr("RC=4\n"));
}

// A LENGTH below the fixed 76 bytes: without WAREA the block still has 76
// bytes (the next block does not overlap it); with WAREA it is refused with
// register 15 = 4 and reason code 9, the area untouched.
TEST(Gencb, LengthBelowTheFixedFieldsNeverWritesPastTheBlock) {
    ServiceStep enlarged("         GENCB BLK=ACB,LENGTH=40\n"
                         "         LR    2,1\n"
                         "         GENCB BLK=ACB,LENGTH=40\n"
                         "         SR    1,2\n"
                         "         LPR   1,1\n"
                         "         LA    15,8\n"
                         "         C     1,=F'76'\n"
                         "         BL    OUT\n"
                         "         CLC   0(4,2),=X'A010004C'\n"
                         "         BNE   OUT\n"
                         "         SR    15,15\n"
                         "OUT      DS    0H\n");
    const RunResult r = enlarged.run();
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "not supported block length with out WAREA for GENCB\n"
                     "not supported block length with out WAREA for GENCB\n"
                     "RC=0\n");

    ServiceStep refused("         GENCB BLK=ACB,WAREA=MYACB,LENGTH=40\n"
                        "         SLL   15,4\n"
                        "         AR    15,0\n"
                        "         CLC   MYACB,=40X'EE'\n"
                        "         BE    DONE\n"
                        "         LA    15,1\n"
                        "DONE     DS    0H\n",
                        "MYACB    DC    40X'EE'\n"
                        "GUARD    DC    CL36'GUARD'\n");
    const RunResult s = refused.run();
    EXPECT_EQ(s.status, 4 * 16 + 9) << s.out << s.err;
    EXPECT_THAT(s.out, HasSubstr("GENCB: LENGTH 40 IS BELOW THE 76 BYTES OF THE BLOCK (register 15 = 4, reason code 9 "
                                 "in register 0)\n"));
}

// A list flagged as ended on its header word still has its first element.
TEST(Showcb, HeaderWordFlaggedAsLastStillReadsTheFirstElement) {
    ServiceStep program("         LA    1,PLIST\n"
                        "         VCBCALL 44\n"
                        "         TVXDBGMEM OUT(4),0\n",
                        "PLIST    DC    A(X'80000000'+HDR),A(X'80000000'+ELEM)\n"
                        "HDR      DC    X'C003',H'0',A(MYRPL),A(OUT),H'4',H'0'\n"
                        "ELEM     DC    H'53',H'0'\n"
                        "MYRPL    DC    XL48'00',F'123',XL24'00'\n"
                        "OUT      DS    F\n");
    const RunResult r = program.run();
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr(Bytes(4).put(3, {123}).dump()));
}

struct RefusedList {
    const char* name;
    int routine;        // offset from the routine base
    const char* header; // type and function bytes
    int code;           // the one element's code
    int reason;         // register 0 with register 15 = 4
    const char* message;
};

// The header's fields after type and function: GENCB, MODCB and TESTCB take
// the block at 4 and LENGTH 0 at 8; SHOWCB the block, the output area and
// its length.
std::string headerFields(const RefusedList& c) {
    const bool show = std::string(c.header).substr(2) == "03";
    return show ? ",H'0',A(AREA),A(OUT),H'16',H'0'" : ",H'0',A(AREA),H'0',H'0',F'0'";
}

// Lists the routines do not serve change nothing and return register 15 = 4
// with the mainframe's reason code in register 0 (1 function, 2 block type,
// 3 keyword); the program goes on.
TEST(ControlBlockLists, RefusedListsReturnTheReasonCodeAndChangeNothing) {
    const RefusedList cases[] = {
        {"GENCB ACB code", 8, "A001", 77, 3, "not supported element found in GENCB (BLK=ACB): elementID = 77"},
        {"MODCB ACB code", 24, "A002", 52, 3, "not supported element found in GENCB (BLK=ACB): elementID = 52"},
        {"GENCB RPL code", 12, "C001", 9, 3, "not supported element found in GENCB (BLK=RPL): elementID = 9"},
        {"MODCB RPL code", 28, "C002", 18, 3, "not supported element found in GENCB (BLK=RPL)"},
        {"SHOWCB ACB code", 40, "A003", 12, 3, "not supported element found in SHOWCB (BLK=ACB): elementID = 12"},
        {"SHOWCB RPL code", 44, "C003", 54, 3, "not supported element found in SHOWCB: elementID = 54"},
        {"SHOWCB RPL TRANSID", 44, "C003", 95, 3, "TAVIX: TRANSID is not implemented in SHOWCB"},
        {"SHOWCB RPL FTNCD", 44, "C003", 99, 3, "TAVIX: FTNCD is not implemented in SHOWCB"},
        {"GENCB ACB block type", 8, "C001", 9, 2, "not supported block type for GENCB (BLK=ACB)"},
        {"SHOWCB ACB block type", 40, "C003", 11, 2, "not supported block type for GENCB (BLK=ACB)"},
        {"MODCB RPL block type", 28, "A002", 43, 2, "not supported block type for GENCB (BLK=RPL)"},
        {"GENCB ACB function", 8, "A002", 9, 1,
         "not supported function type for GENCB (1 : GENCB, 2 : MODCB, 3 : SHOWCB, 4 : TESTCB)"},
        {"SHOWCB ACB function", 40, "A001", 11, 1,
         "not supported function type for GENCB (1 : GENCB, 2 : MODCB, 3 : SHOWCB, 4 : TESTCB)"},
        {"TESTCB code", 56, "A004", 2, 3, "TESTCB: FIELDS NOT SUPPORTED. 2"},
    };
    for (const RefusedList& c : cases) {
        // The status: 16 times register 15 plus register 0, 1 when AREA or OUT changed.
        ServiceStep program("         LA    1,PLIST\n"
                            "         VCBCALL " +
                                std::to_string(c.routine) +
                                "\n"
                                "         LR    2,15\n"
                                "         SLL   2,4\n"
                                "         AR    2,0\n"
                                "         WTO   'AFTER'\n"
                                "         LR    15,2\n"
                                "         CLC   AREA,AREA0\n"
                                "         BNE   CHANGED\n"
                                "         CLC   OUT,OUT0\n"
                                "         BE    DONE\n"
                                "CHANGED  LA    15,1\n"
                                "DONE     DS    0H\n",
                            "PLIST    DC    A(HDR),A(X'80000000'+ELEM)\n"
                            "HDR      DC    X'" +
                                std::string(c.header) + "'" + headerFields(c) +
                                "\n"
                                "ELEM     DC    H'" +
                                std::to_string(c.code) +
                                "',H'0',F'0',F'0'\n"
                                "AREA     DC    76X'EE'\n"
                                "AREA0    DC    76X'EE'\n"
                                "OUT      DC    16X'EE'\n"
                                "OUT0     DC    16X'EE'\n");
        const RunResult r = program.run();
        EXPECT_EQ(r.status, 4 * 16 + c.reason) << c.name << "\n" << r.out << r.err;
        EXPECT_THAT(r.out, HasSubstr(std::string(c.message))) << c.name;
        EXPECT_THAT(r.out, HasSubstr("(register 15 = 4, reason code " + std::to_string(c.reason) + " in register 0)\n"))
            << c.name;
        EXPECT_THAT(r.out, HasSubstr("AFTER")) << c.name;
        EXPECT_THAT(r.out, Not(HasSubstr("[ASSERT]"))) << c.name;
    }
}

// A list the routine does not serve at all (SHOWCB form 0) ends the run.
TEST(ControlBlockLists, ShowcbFormZeroEndsTheRun) {
    ServiceStep program("         LA    1,PLIST\n"
                        "         VCBCALL 0\n"
                        "         WTO   'AFTER'\n",
                        "PLIST    DC    A(HDR),A(X'80000000'+ELEM)\n"
                        "HDR      DC    X'C003',H'0',A(AREA),A(OUT),H'16',H'0'\n"
                        "ELEM     DC    H'53',H'0',F'0',F'0'\n"
                        "AREA     DS    XL76\n"
                        "OUT      DS    XL16\n");
    const RunResult r = program.run();
    EXPECT_EQ(r.status, 255) << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr("TAVIX: SHOWCB (BLK=RPL) not supported\n"));
    EXPECT_THAT(r.out, Not(HasSubstr("AFTER")));
}

// GENCB RPL without WAREA takes no LENGTH: register 15 = 4, reason code 9.
TEST(Gencb, RplWithoutWorkAreaRefusesALength) {
    ServiceStep program("         GENCB BLK=RPL,LENGTH=100\n"
                        "         SLL   15,4\n"
                        "         AR    15,0\n");
    const RunResult r = program.run();
    EXPECT_EQ(r.status, 4 * 16 + 9) << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr("not supported block length with out WAREA for GENCB (register 15 = 4, reason code 9"));
}

} // namespace
} // namespace tavix::test
