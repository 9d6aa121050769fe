// EXEC CICS statements through tavixpp with our own libquarn.so: each becomes
// the descriptor (public function code, argument and option flags) and the
// slot/kind pairs its options give; the whole output assembles.
#include <gtest/gtest.h>

#include "ExecRun.h"
#include "support/TavixaRun.h"

using namespace exectest;

namespace {

// Translates one program holding a list of CICS statements and compares each expansion with the
// descriptor and argument pairs in a table. The preprocessor runs once for the suite, and the
// tests share that result and its directory. Each test cuts out a statement's generated lines with
// block, which finds them by the statement's comment. A new table row therefore needs its text to
// be unique and its symbols to be defined in the source built by SetUpTestSuite.
struct Translated {
    const char* statement; // as written from column 10, at most 62 characters
    // Forty hex digits for 20 bytes. The function code comes first, the argument flags end at the
    // 12th byte and the option flags fill the last eight. Slot n sets bit n of the argument flags:
    // READ uses slots 0, 1, 2 and 7, so 1 + 2 + 4 + 128 gives 87. GTEQ sets 08 in the last byte
    // and NOHANDLE 80 in the 13th.
    const char* descriptor;
    std::vector<std::pair<int, int>> pairs; // (slot, kind) per argument word
};

// Function codes are the public EIBFN values; kinds: 1 DV_INT16, 2 DV_INT32,
// 4 DV_CHAR, 6 DA_INT16, 9 DA_PK8, 10 DA_CHAR, 11 DA_VOID, 14 PTRREF, 17 LABEL, 20 EIB.
const std::vector<Translated> translated = {
    {"EXEC CICS ADDRESS EIB(5) COMMAREA(6)", "0202000000000000000000090000000000000000", {{0, 14}, {3, 14}}},
    {"EXEC CICS HANDLE CONDITION NOTFND(NOREC) LENGERR", "0204000000000000000000070000000000000000",
     {{0, 2}, {1, 17}, {2, 2}}},
    {"EXEC CICS ASSIGN USERID(USER)", "0208000000000000000040000000000000000000", {{14, 10}}},
    {"EXEC CICS IGNORE CONDITION QIDERR ITEMERR", "020A000000000000000000030000000000000000", {{0, 2}, {1, 2}}},
    {"EXEC CICS RECEIVE INTO(REC) LENGTH(RL)", "0402000000000000000000110000000000000000", {{0, 11}, {4, 6}}},
    {"EXEC CICS READ FILE('CUSTF') INTO(REC) RIDFLD(KEY) RESP(RC)", "0602000000000000000000870000000000000000",
     {{0, 4}, {1, 11}, {2, 11}, {7, 20}}},
    {"EXEC CICS WRITE FILE('CUSTF') FROM(REC) RIDFLD(KEY) LENGTH(80)", "06040000000000000000000F0000000000000000",
     {{0, 4}, {1, 11}, {2, 11}, {3, 1}}},
    {"EXEC CICS REWRITE FILE('CUSTF') FROM(REC) LENGTH(80)", "0606000000000000000000070000000000000000",
     {{0, 4}, {1, 11}, {2, 1}}},
    {"EXEC CICS DELETE FILE('CUSTF') RIDFLD(KEY)", "0608000000000000000000030000000000000000", {{0, 4}, {1, 11}}},
    {"EXEC CICS STARTBR FILE('CUSTF') RIDFLD(KEY) GTEQ", "060C000000000000000000030000000000000008",
     {{0, 4}, {1, 11}}},
    {"EXEC CICS READNEXT FILE('CUSTF') SET(8) RIDFLD(KEY)", "060E0000000000000000000D0000000000000000",
     {{0, 4}, {2, 11}, {3, 14}}},
    {"EXEC CICS ENDBR FILE('CUSTF')", "0612000000000000000000010000000000000000", {{0, 4}}},
    {"EXEC CICS WRITEQ TD QUEUE('CSSL') FROM(REC) LENGTH(80)", "0802000000000000000000070000000000000000",
     {{0, 4}, {1, 11}, {2, 1}}},
    {"EXEC CICS WRITEQ TS QUEUE('TSQ1') FROM('HELLO WORLD')", "0A02000000000000000000030000000000000000",
     {{0, 4}, {1, 11}}},
    {"EXEC CICS READQ TS QUEUE('TSQ1') INTO(REC) LENGTH(RL) ITEM(2)", "0A04000000000000000000170000000000000000",
     {{0, 4}, {1, 11}, {2, 1}, {4, 6}}},
    {"EXEC CICS DELETEQ TS QUEUE('TSQ1') NOHANDLE", "0A06000000000000000000018000000000000000", {{0, 4}}},
    {"EXEC CICS GETMAIN SET(5) FLENGTH(100) INITIMG(X'00')", "0C020000000000000000000B0000000000000000",
     {{0, 14}, {1, 2}, {3, 4}}},
    {"EXEC CICS FREEMAIN DATA(REC)", "0C04000000000000000000010000000000000000", {{0, 11}}},
    {"EXEC CICS LINK PROGRAM('PROGB') COMMAREA(CA) LENGTH(10)", "0E02000000000000000000070000000000000000",
     {{0, 4}, {1, 11}, {2, 1}}},
    {"EXEC CICS XCTL PROGRAM('PROGC')", "0E04000000000000000000010000000000000000", {{0, 4}}},
    {"EXEC CICS LOAD PROGRAM('PROGD') SET(7) RESP(RC)", "0E06000000000000000000830000000000000000",
     {{0, 4}, {1, 14}, {7, 20}}},
    {"EXEC CICS RETURN TRANSID('T1') COMMAREA(CA) LENGTH(10)", "0E08000000000000000000070000000000000000",
     {{0, 4}, {1, 11}, {2, 1}}},
    {"EXEC CICS RELEASE PROGRAM('PROGD')", "0E0A000000000000000000010000000000000000", {{0, 4}}},
    {"EXEC CICS ABEND ABCODE('ABCD')", "0E0C000000000000000000010000000000000000", {{0, 4}}},
    {"EXEC CICS HANDLE ABEND PROGRAM('ABEXIT')", "0E0E000000000000000000010000000000000000", {{0, 4}}},
    {"EXEC CICS ASKTIME ABSTIME(TIME)", "1002000000000000000000010000000000000000", {{0, 9}}},
    {"EXEC CICS START TRANSID('T2')", "1008000000000000000000010000000000000000", {{0, 4}}},
    {"EXEC CICS RETRIEVE INTO(REC) LENGTH(RL)", "100A000000000000000000050000000000000000", {{0, 11}, {2, 6}}},
    {"EXEC CICS SYNCPOINT", "1602000000000000000000000000000000000000", {}},
    {"EXEC CICS SEND TEXT FROM(REC) LENGTH(80)", "1806000000000000000000030000000000000000", {{0, 11}, {1, 1}}},
    {"EXEC CICS FORMATTIME ABSTIME(TIME) YYYYMMDD(DATE)", "4A02000000000000002000010000000000000000",
     {{0, 9}, {21, 10}}},
};

// Writes a kind as the generated code does, with two hex digits: 20 is 1 * 16 + 4 and becomes
// XL1'14'. The value must be between 0 and 255, or the first index would leave the digit table.
std::string hexByte(int value)
{
    static const char digits[] = "0123456789ABCDEF";
    return std::string("XL1'") + digits[value >> 4] + digits[value & 15] + "'";
}

// One run of tavixpp and tavixa over a program holding every statement.
class OurTranslator : public testing::Test {
protected:
    // Runs once before the first test of the suite, so a failed run shows up in the tests that
    // read the result and not here.
    static void SetUpTestSuite()
    {
        std::string source = "PGM      DFHEIENT\n";
        for (const Translated& statement : translated) {
            // Nine blanks leave the name field empty and put the statement in column 10. With at
            // most 62 characters it ends by column 71, before the continuation column 72.
            source += std::string(9, ' ') + statement.statement + "\n";
        }
        // These are the symbols the statements name, needed for the output to assemble. Their
        // types fit the use: RL is a halfword length, RC a fullword response and TIME a packed
        // field of eight bytes.
        source += "NOREC    DS    0H\nREC      DS    CL80\nKEY      DS    CL8\nRL       DS    H\n"
                  "RC       DS    F\nCA       DS    CL10\nTIME     DS    PL8\nDATE     DS    CL8\n"
                  "USER     DS    CL8\n         END   PGM\n";
        CicsRunSetup setup;
        // Replaces the default home, which points at the scripted translator. The script stays
        // empty because the answers come from the library under this home.
        setup.home = std::string(TAVIX_BUILD_HOME);
        // The directory must exist before runCics writes into it, and it is kept after the run
        // because OutputAssembles works in it again.
        dir = new tavix::test::TempDir;
        result = new CicsRun(runCics(*dir, source, setup));
    }
    // Runs after the last test of the suite. Until then the tests may use both objects, so no test
    // may delete them.
    static void TearDownTestSuite()
    {
        delete result;
        delete dir;
    }

    // The generated lines from the statement's comment to its call.
    static std::string block(const std::string& statement)
    {
        // The statements have no name, so their comment starts with an asterisk and a blank. The
        // newline stops a statement from matching a longer one that begins with the same text.
        const std::size_t begin = result->asmi.find("* " + statement + "\n");
        if (begin == std::string::npos) {
            return "";
        }
        // The first call after the comment ends the block and is itself left out. Without one, the
        // rest of the output is returned.
        const std::size_t end = result->asmi.find("BALR      14,15", begin);
        return result->asmi.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    }

    static tavix::test::TempDir* dir;
    static CicsRun* result;
};

// Static members need a definition outside the class. Both stay null until SetUpTestSuite has run.
tavix::test::TempDir* OurTranslator::dir = nullptr;
CicsRun* OurTranslator::result = nullptr;

} // namespace

TEST_F(OurTranslator, EveryStatementGetsItsDescriptorAndPairs)
{
    ASSERT_EQ(result->run.status, 0) << result->run.out << result->run.err;
    for (const Translated& statement : translated) {
        const std::string generated = block(statement.statement);
        ASSERT_FALSE(generated.empty()) << statement.statement << "\n" << result->asmi;
        // The descriptor is searched without its label, whose number depends on the statements
        // before it. It stays at the front of the list because the later steps treat the first
        // element differently.
        std::vector<std::string> expected = {std::string("DC        XL20'") + statement.descriptor + "'"};
        for (const auto& [slot, kind] : statement.pairs) {
            expected.push_back(asmiLine("", "DC", "AL1(" + std::to_string(slot) + ")"));
            expected.push_back(asmiLine("", "DC", hexByte(kind)));
        }
        // The alignment line closes the list, so an unexpected extra pair makes the comparison
        // fail. For SYNCPOINT, which has no pairs, it must follow the descriptor directly.
        expected.push_back(asmiLine("", "DS", "0H"));
        const std::size_t descriptor = generated.find(expected.front());
        ASSERT_NE(descriptor, std::string::npos) << statement.statement << "\n" << generated;
        std::string pairs;
        // Starts at 1 because element 0 is the descriptor, which has already been found.
        for (std::size_t n = 1; n < expected.size(); ++n) {
            pairs += expected[n] + "\n";
        }
        // The comparison begins on the line after the descriptor and needs the pairs to follow
        // without a gap and in table order.
        const std::size_t pairsStart = generated.find('\n', descriptor) + 1;
        EXPECT_EQ(generated.substr(pairsStart, pairs.size()), pairs) << statement.statement << "\n" << generated;
    }
}

TEST_F(OurTranslator, ArgumentsBecomeAddressesRegistersAndConstants)
{
    // A symbol's address is stored into its word; a register is its number;
    // values, names and quoted data become constants.
    EXPECT_TRUE(hasLinesInOrder(block("EXEC CICS READ FILE('CUSTF') INTO(REC) RIDFLD(KEY) RESP(RC)"),
                                {asmiLine("", "LA", "1,REC"), asmiLine("", "LA", "1,KEY"), asmiLine("", "LA", "1,RC")}));
    // SET(5) names a register, so its number stands in the entry itself. FLENGTH is a fullword
    // constant of four bytes, and the hex literal is taken over as written.
    const std::string getmain = block("EXEC CICS GETMAIN SET(5) FLENGTH(100) INITIMG(X'00')");
    EXPECT_NE(getmain.find("DC        A(5)\n"), std::string::npos) << getmain;
    EXPECT_NE(getmain.find("DC        AL4(100)\n"), std::string::npos) << getmain;
    EXPECT_NE(getmain.find("DC        X'00'\n"), std::string::npos) << getmain;
    const std::string handle = block("EXEC CICS HANDLE CONDITION NOTFND(NOREC) LENGERR");
    EXPECT_TRUE(hasLinesInOrder(handle, {asmiLine("", "LA", "1,NOREC")})) << handle;
    // The conditions are passed as numbers, 13 for NOTFND and 22 for LENGERR. Only NOTFND has a
    // label here, so NOREC is the one address loaded.
    EXPECT_NE(handle.find("DC        AL4(13)\n"), std::string::npos) << handle;
    EXPECT_NE(handle.find("DC        AL4(22)\n"), std::string::npos) << handle;
    const std::string writeq = block("EXEC CICS WRITEQ TS QUEUE('TSQ1') FROM('HELLO WORLD')");
    // The queue name is padded to eight characters by CL8, while the quoted data keeps its own
    // length.
    EXPECT_NE(writeq.find("DC        CL8'TSQ1'\n"), std::string::npos) << writeq;
    EXPECT_NE(writeq.find("DC        C'HELLO WORLD'\n"), std::string::npos) << writeq;
    // LENGTH is a halfword value, hence AL2 and not the AL4 used for FLENGTH.
    EXPECT_NE(block("EXEC CICS RETURN TRANSID('T1') COMMAREA(CA) LENGTH(10)").find("DC        AL2(10)\n"),
              std::string::npos);
}

TEST_F(OurTranslator, OutputAssembles)
{
    ASSERT_FALSE(result->asmi.empty());
    const tavix::test::Assembly assembly = tavix::test::assemble(*dir, "P", result->asmi);
    EXPECT_EQ(assembly.run.status, 0) << assembly.run.out << assembly.run.err;
    EXPECT_TRUE(assembly.objectWritten);
}
