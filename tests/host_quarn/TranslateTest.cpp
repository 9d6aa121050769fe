// Accepted statements: the record the translator fills for each.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/quarn/quarn.h"

namespace {

// Checks what the translator writes for statements it accepts. A table gives each statement its
// function code, two flag words, argument count and filled slots; one loop translates the
// statement and compares the whole argument array, so a value in an unexpected slot fails as well
// as a missing one. The last two tests cover a record that held other bytes before the call and an
// argument of the greatest length. The short names below only keep the table rows readable.
constexpr auto NOTHING = QUARN_ARGVALTYPE_NOTHING;
constexpr auto DV_INT16 = QUARN_ARGVALTYPE_DV_INT16;
constexpr auto DV_INT32 = QUARN_ARGVALTYPE_DV_INT32;
constexpr auto DV_CHAR = QUARN_ARGVALTYPE_DV_CHAR;
constexpr auto DA_INT16 = QUARN_ARGVALTYPE_DA_INT16;
constexpr auto DA_PK8 = QUARN_ARGVALTYPE_DA_PK8;
constexpr auto DA_CHAR = QUARN_ARGVALTYPE_DA_CHAR;
constexpr auto DA_VOID = QUARN_ARGVALTYPE_DA_VOID;
constexpr auto PTRREF = QUARN_ARGVALTYPE_PTRREF;
constexpr auto LABEL = QUARN_ARGVALTYPE_LABEL;
constexpr auto EIB = QUARN_ARGVALTYPE_EIB;

// One filled slot: its index in the record's argument array and what must stand there. The name is
// the argument as written in the statement, quotes included, or the number of a condition as text.
struct Arg {
    int slot;
    quarn_argvaltype_t kind;
    std::string name;
    // Is 1 where a numeric value is given as a constant or expression, such as 100, L'AREA or
    // SIZE(WORK), and 0 where it names a field, such as WSLEN or &LEN. Character literals keep 0.
    int move = 0;
};

struct Case {
    std::string statement;
    int fn;
    // Bit n is set when slot n is filled: slots 0, 2, 3 and 4 give 0x1D. Slots from 64 up have no
    // bit, so RESP in slot 93 of HANDLE CONDITION leaves only 0x1F for slots 0 to 4.
    uint64_t optargflag;
    // Options written without an argument, such as ERASE or UPDATE, set a bit here and take no
    // slot.
    uint64_t optflag;
    // The highest filled slot plus one, not the number of arguments: ADDRESS with slots 0 and 3
    // gives 4, and FORMATTIME with three arguments gives 22 because one is in slot 21.
    int argnum;
    std::vector<Arg> args;
};

// The 64-bit operand is needed for bit(63), used for NOHANDLE; shifting a plain int that far is
// undefined. Valid for n from 0 to 63.
constexpr uint64_t bit(int n) { return uint64_t{1} << n; }

// Slots follow the option and not the order of writing: ADDRESS puts EIB in slot 3 though it comes
// first. QIDERR has no label, so its number fills slot 4 and slot 5 stays empty. Semicolons and
// parentheses inside quotes are plain text, a doubled quote is kept doubled, and blanks around an
// argument are dropped, as in ASKTIME.
const std::vector<Case> kCases = {
    {"EXEC CICS LINK PROGRAM('PROGB') COMMAREA(WORKA) LENGTH(100);", 0x0E02, 7, 0, 3,
     {{0, DV_CHAR, "'PROGB'"}, {1, DA_VOID, "WORKA"}, {2, DV_INT16, "100", 1}}},
    {"EXEC CICS RETURN TRANSID('T001') COMMAREA(CA) LENGTH(WSLEN);", 0x0E08, 7, 0, 3,
     {{0, DV_CHAR, "'T001'"}, {1, DA_VOID, "CA"}, {2, DV_INT16, "WSLEN", 0}}},
    {"EXEC CICS ADDRESS EIB(5) COMMAREA(CAPTR);", 0x0202, bit(0) | bit(3), 0, 4,
     {{0, PTRREF, "CAPTR"}, {3, PTRREF, "5"}}},
    {"EXEC CICS ADDRESS TWA(TWAP) TCTUA(TCP) ACEE(ACP) CWA(CWP);", 0x0202, 0x36, 0, 6,
     {{1, PTRREF, "ACP"}, {2, PTRREF, "CWP"}, {4, PTRREF, "TCP"}, {5, PTRREF, "TWAP"}}},
    {"EXEC CICS HANDLE CONDITION NOTFND(NOREC) ERROR('ERRX') QIDERR RESP(RC);", 0x0204, 0x1F, 0, 94,
     {{0, DV_INT32, "13", 1}, {1, LABEL, "NOREC"}, {2, DV_INT32, "1", 1}, {3, LABEL, "'ERRX'"},
      {4, DV_INT32, "44", 1}, {93, EIB, "RC"}}},
    {"EXEC CICS IGNORE CONDITION LENGERR ITEMERR PGMIDERR;", 0x020A, 7, 0, 3,
     {{0, DV_INT32, "22", 1}, {1, DV_INT32, "26", 1}, {2, DV_INT32, "27", 1}}},
    {"EXEC CICS READQ TS QUEUE('Q1') SET(PTR) LENGTH(LEN) ITEM(1);", 0x0A04, 0x1D, 0, 5,
     {{0, DV_CHAR, "'Q1'"}, {2, DV_INT16, "1", 1}, {3, PTRREF, "PTR"}, {4, DA_INT16, "LEN"}}},
    {"EXEC CICS READQ TD QUEUE(QNAME) SET(7) LENGTH(LEN) NOSUSPEND;", 0x0804, 0xD, 1, 4,
     {{0, DV_CHAR, "QNAME"}, {2, PTRREF, "7"}, {3, DA_INT16, "LEN"}}},
    {"EXEC CICS RETRIEVE SET(P) LENGTH(L);", 0x100A, 6, 0, 3, {{1, PTRREF, "P"}, {2, DA_INT16, "L"}}},
    {"EXEC CICS READ FILE('CUST') INTO(REC) RIDFLD(KEY) LENGTH(RECLEN) UPDATE RESP(RC) RESP2(RC2);", 0x0602,
     0x197, bit(5), 9,
     {{0, DV_CHAR, "'CUST'"}, {1, DA_VOID, "REC"}, {2, DA_VOID, "KEY"}, {4, DA_INT16, "RECLEN"},
      {7, EIB, "RC"}, {8, EIB, "RC2"}}},
    {"EXEC CICS READNEXT FILE(FN) SET(P) RIDFLD(K);", 0x060E, 0xD, 0, 4,
     {{0, DV_CHAR, "FN"}, {2, DA_VOID, "K"}, {3, PTRREF, "P"}}},
    {"EXEC CICS RECEIVE MAP('M1') MAPSET('S1') SET(P) LENGTH(L);", 0x1802, 0x1B, 0, 5,
     {{0, DV_CHAR, "'M1'"}, {1, DV_CHAR, "'S1'"}, {3, PTRREF, "P"}, {4, DA_INT16, "L"}}},
    {"EXEC CICS RECEIVE SET(P) LENGTH(L);", 0x0402, 0x18, 0, 5, {{3, PTRREF, "P"}, {4, DA_INT16, "L"}}},
    {"EXEC CICS SEND MAP('M1') MAPSET('S1') ERASE FREEKB CURSOR;", 0x1804, 3, bit(0) | bit(3) | bit(5), 2,
     {{0, DV_CHAR, "'M1'"}, {1, DV_CHAR, "'S1'"}}},
    {"EXEC CICS GETMAIN SET(9) FLENGTH(L'AREA) INITIMG(X'00') NOHANDLE;", 0x0C02, 0xB, bit(63), 4,
     {{0, PTRREF, "9"}, {1, DV_INT32, "L'AREA", 1}, {3, DV_CHAR, "X'00'"}}},
    {"EXEC CICS GETMAIN SET(PTR) LENGTH(SIZE(WORK));", 0x0C02, 5, 0, 3,
     {{0, PTRREF, "PTR"}, {2, DV_INT16, "SIZE(WORK)", 1}}},
    {"EXEC CICS FREEMAIN DATAPOINTER(PTR);", 0x0C04, 2, 0, 2, {{1, QUARN_ARGVALTYPE_PTRVAL, "PTR"}}},
    {"EXEC CICS LOAD PROGRAM(PGM) SET(EPA) FLENGTH(FL) ENTRY(EP) RESP(RC);", 0x0E06, 0x97, 0, 8,
     {{0, DV_CHAR, "PGM"}, {1, PTRREF, "EPA"}, {2, QUARN_ARGVALTYPE_DA_INT32, "FL"}, {4, PTRREF, "EP"},
      {7, EIB, "RC"}}},
    {"EXEC CICS RELEASE PROGRAM('PROGB');", 0x0E0A, 1, 0, 1, {{0, DV_CHAR, "'PROGB'"}}},
    {"EXEC CICS WRITEQ TD QUEUE('CSMT') FROM('IT''S (OK)') LENGTH(X'0A');", 0x0802, 7, 0, 3,
     {{0, DV_CHAR, "'CSMT'"}, {1, DA_VOID, "'IT''S (OK)'"}, {2, DV_INT16, "X'0A'", 1}}},
    {"EXEC CICS SEND TEXT FROM('A;B') LENGTH(3) ERASE;", 0x1806, 3, 1, 2,
     {{0, DA_VOID, "'A;B'"}, {1, DV_INT16, "3", 1}}},
    {"EXEC CICS WRITE FILE(&FILE) FROM(&REC.X) RIDFLD(KEY+(2*3)) LENGTH(&LEN);", 0x0604, 0xF, 0, 4,
     {{0, DV_CHAR, "&FILE"}, {1, DA_VOID, "&REC.X"}, {2, DA_VOID, "KEY+(2*3)"}, {3, DV_INT16, "&LEN", 0}}},
    {"EXEC  CICS   ASKTIME  ABSTIME (  NOW  )   ;  ", 0x1002, 1, 0, 1, {{0, DA_PK8, "NOW"}}},
    {"EXEC CICS FORMATTIME ABSTIME(NOW) YYYYMMDD(D8) DATESEP('/') TIMESEP;", 0x4A02, 0x200011, bit(1), 22,
     {{0, DA_PK8, "NOW"}, {4, DV_CHAR, "'/'"}, {21, DA_CHAR, "D8"}}},
    {"EXEC CICS HANDLE AID PF3(EXIT) CLEAR;", 0x0206, bit(11), bit(1), 12, {{11, LABEL, "EXIT"}}},
    {"EXEC CICS SYNCPOINT ROLLBACK;", 0x1602, 0, 1, 0, {}},
    {"EXEC CICS DELETEQ TS QUEUE(Q) RESP(R) RESP2(R2);", 0x0A06, 0xD, 0, 4,
     {{0, DV_CHAR, "Q"}, {2, EIB, "R"}, {3, EIB, "R2"}}},
};

TEST(QuarnTranslate, FillsTheRecordOfEachCommand) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        quarn_result_t result;
        // Fatal, since the fields of a refused statement would only add misleading failures.
        ASSERT_EQ(quarn_translate(c.statement.c_str(), &result, 4, 0, 0), 0);
        EXPECT_EQ(result.fn, c.fn);
        EXPECT_EQ(result.fn_sup, 0);
        EXPECT_EQ(result.optargflag, c.optargflag);
        EXPECT_EQ(result.optflag, c.optflag);
        EXPECT_EQ(result.argnum, c.argnum);
        EXPECT_EQ(result.toomany, 0);
        // Starts with every slot empty and then lays the listed ones over it, so slots a row
        // leaves out must be empty too. The index is not checked, so a row's slot must stay below
        // QUARN_MAX_ARGS.
        std::vector<Arg> expected(QUARN_MAX_ARGS, Arg{0, NOTHING, ""});
        for (const Arg& arg : c.args)
            expected[arg.slot] = arg;
        for (int slot = 0; slot < QUARN_MAX_ARGS; ++slot) {
            SCOPED_TRACE("slot " + std::to_string(slot));
            EXPECT_EQ(result.args[slot].argvaltype, expected[slot].kind);
            EXPECT_EQ(std::string(result.args[slot].name), expected[slot].name);
            EXPECT_EQ(result.args[slot].move, expected[slot].move);
        }
    }
}

TEST(QuarnTranslate, ClearsARecordHandedInUncleared) {
    quarn_result_t result;
    // The filler makes anything the translator leaves untouched visible. RETURN without options
    // sets nothing but the function code, so the rest must come back as zero.
    std::memset(&result, 0xAA, sizeof result);
    ASSERT_EQ(quarn_translate("EXEC CICS RETURN;", &result, 4, 0, 0), 0);
    quarn_result_t expected;
    std::memset(&expected, 0, sizeof expected);
    expected.fn = 0x0E08;
    // Compares raw bytes, including any padding between members, so the translator has to clear
    // the record as a block; setting members one by one could fail here.
    EXPECT_EQ(std::memcmp(&result, &expected, sizeof result), 0);
}

TEST(QuarnTranslate, KeepsAnArgumentOfSixtyFourCharacters) {
    const std::string name(64, 'A');
    quarn_result_t result;
    ASSERT_EQ(quarn_translate(("EXEC CICS SEND FROM(" + name + ");").c_str(), &result, 4, 0, 0), 0);
    // The name is read as a C string, so the record needs room for 64 characters and a terminator.
    EXPECT_EQ(std::string(result.args[0].name), name);
}

} // namespace
