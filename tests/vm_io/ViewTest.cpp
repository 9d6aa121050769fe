// Control-block views: DD names, record-format and organisation texts, the
// open flag with the MACRF it keeps, 24-bit fields, ACB options and RPL
// option codes.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "StorageBlocks.h"
#include "support/ChildProcess.h"
#include "vm/Memory.h"
#include "vm/io_refactoring/wrapper/ACBWrapper.h"
#include "vm/io_refactoring/wrapper/DCBWrapper.h"
#include "vm/io_refactoring/wrapper/RPLWrapper.h"

using namespace tavix::vm;
using tavix::test::expectRunEnds;
using tavix::test::runInChild;

namespace {

// Lays out control blocks byte by byte and checks what the wrappers read from them and write back.
// The DCB and ACB tests wrap a zeroed host buffer, fresh for each test or table row, so byte
// offsets can be poked and inspected directly beside the wrapper calls. The RPL tests instead
// place their fields at addresses in one Memory object that the suite shares, and the wrapper
// reads through it. Inputs that end the process are run through the child-process helpers, which
// keeps the test run itself alive and lets the message be checked.
struct Block {
    std::array<uint8_t, DCBWrapper::kLength> bytes{};
    // Copies exactly eight bytes to offset 40, so the argument must supply eight: pad short names
    // with blanks, and count embedded NULs as characters.
    void ddname(const char* field8) { std::memcpy(bytes.data() + 40, field8, 8); }
};

TEST(DCBView, DDNameIsCutAtTheFirstBlank) {
    // The last row has NULs only behind a blank: the name is already cut at the blank, so "IN"
    // comes back and the run goes on. A full eight-character name such as SYSUT123 has no blank
    // and is taken whole.
    const struct {
        const char* field;
        const char* name;
    } cases[] = {{"SYSIN   ", "SYSIN"}, {"SYSUT123", "SYSUT123"}, {"A B     ", "A"}, {"        ", ""},
                 {"IN \0\0\0\0\0", "IN"}};
    for (const auto& c : cases) {
        Block b;
        b.ddname(c.field);
        EXPECT_EQ(DCBWrapper(b.bytes.data()).GetDDNAME(), c.name) << c.field;
        EXPECT_EQ(ACBWrapper(b.bytes.data()).GetDDNAME(), c.name) << c.field;
    }
}

TEST(DCBView, ANulBeforeAnyBlankEndsTheRun) {
    const auto r = runInChild([] {
        Block b;
        // The NUL at index 2 comes before the first blank at index 6, which is what separates this
        // field from the accepted "IN " followed by NULs.
        b.ddname("IN\0OUT  ");
        DCBWrapper(b.bytes.data()).GetDDNAME();
    });
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.output.find("[ASSERT] TAVIXE4000: DDNAME SHOULDN'T HAVE NULL CHARACTER"), std::string::npos)
        << r.output;
}

TEST(DCBView, RecordFormatBytesReadAsText) {
    // The codes are sums of bits: X'80' is F, X'40' is V, both together are U, X'10' adds B and
    // X'04' adds A, so X'94' = 80 + 10 + 04 reads FBA. Two rows do not follow this: X'00' reads as
    // FB, and X'FF' as a whole is L.
    const struct {
        uint8_t code;
        const char* text;
    } cases[] = {{0x80, "F"},  {0x90, "FB"}, {0x94, "FBA"}, {0x00, "FB"}, {0x40, "V"},
                 {0x50, "VB"}, {0x54, "VBA"}, {0xC0, "U"},  {0xC4, "UA"}, {0xFF, "L"}};
    for (const auto& c : cases) {
        Block b;
        DCBWrapper dcb(b.bytes.data());
        dcb.SetRECFM(c.code);
        EXPECT_EQ(dcb.GetRECFMString(), c.text) << int(c.code);
    }
}

TEST(DCBView, RecordFormatTextsStoreTheirByteByPrefix) {
    // The longest known prefix decides, and what follows it is dropped: FBM stores the byte of FB
    // (X'90'), FX that of F, VS that of V and LINE that of L. Storing and reading back therefore
    // need not return the text given.
    const struct {
        const char* text;
        uint8_t code;
    } cases[] = {{"FBA", 0x94}, {"FB", 0x90}, {"FBM", 0x90}, {"F", 0x80},  {"FX", 0x80}, {"VBA", 0x54},
                 {"VB", 0x50},  {"VS", 0x40}, {"V", 0x40},   {"UA", 0xC4}, {"U", 0xC0},  {"L", 0xFF},
                 {"LINE", 0xFF}};
    for (const auto& c : cases) {
        Block b;
        DCBWrapper dcb(b.bytes.data());
        dcb.SetRECFMString(c.text);
        EXPECT_EQ(b.bytes[36], c.code) << c.text;
    }
}

TEST(DCBView, UnknownRecordFormatsEndTheRun) {
    // Each body is a plain function pointer, so its lambda cannot capture and has to build its own
    // block. X'10' is the B bit with no F, V or U beside it. The last row uses X'4000', which a
    // DCB reads as PS but an ACB view does not accept.
    const struct {
        const char* name;
        void (*body)();
        const char* message;
    } cases[] = {
        {"text XX", [] { Block b; DCBWrapper(b.bytes.data()).SetRECFMString("XX"); },
         "TAVIXE4003: RECFM_STRING IS NOT IMPLEMENTED"},
        {"byte X'10'", [] { Block b; b.bytes[36] = 0x10; DCBWrapper(b.bytes.data()).GetRECFMString(); },
         "TAVIXE4002: RECFM NOT FOUND"},
        {"DSORG X'0100'", [] { Block b; b.bytes[26] = 1; DCBWrapper(b.bytes.data()).GetDSORGString(); },
         "TAVIXE4001: DSORG NOT FOUND"},
        {"DSORG text XX", [] { Block b; DCBWrapper(b.bytes.data()).SetDSORGString("XX"); },
         "TAVIXE4004: DSORG_STRING IS NOT IMPLEMENTED"},
        {"ACB DSORG PS", [] { Block b; b.bytes[26] = 0x40; ACBWrapper(b.bytes.data()).GetDSORGString(); },
         "TAVIXE4001: DSORG NOT FOUND"},
    };
    for (const auto& c : cases) expectRunEnds(c.name, c.body, c.message);
}

TEST(DCBView, OrganisationTextsCompareTwoCharacters) {
    const struct {
        const char* text;
        uint16_t code;
    } cases[] = {{"PO", 0x0200}, {"DA", 0x2000}, {"PS", 0x4000}, {"PSU", 0x4000}, {"IS", 0x8000}};
    for (const auto& c : cases) {
        Block b;
        DCBWrapper dcb(b.bytes.data());
        dcb.SetDSORGString(c.text);
        EXPECT_EQ(dcb.GetDSORG(), c.code) << c.text;
        // The halfword is big-endian whatever the host: PS puts X'40' at offset 26 and X'00' at
        // 27, and 40 << 8 | 00 gives 4000.
        EXPECT_EQ(b.bytes[26] << 8 | b.bytes[27], c.code);
        // Only two characters survive the round trip, so PSU comes back as PS.
        EXPECT_EQ(dcb.GetDSORGString(), std::string(c.text).substr(0, 2));
    }
}

TEST(DCBView, ThreeByteFieldsKeepTheirFirstByte) {
    Block b;
    b.bytes[32] = 0x7E; // byte before EODAD
    b.bytes[36] = 0x90; // RECFM before EXLST
    b.bytes[20] = 0x05; // BUFNO before BUFCB
    DCBWrapper dcb(b.bytes.data());
    // The top byte of each value is dropped rather than stored: AB012000 leaves 012000 in the
    // field and X'7E' in the byte before it. A plain four-byte store would overwrite RECFM or
    // BUFNO, which share a word with these addresses.
    dcb.SetEODAD(0xAB012000);
    dcb.SetEXLST(0xFF345678);
    dcb.SetBUFCB(0x00112233);
    EXPECT_EQ(dcb.GetEODAD(), 0x012000u);
    EXPECT_EQ(dcb.GetEXLST(), 0x345678u);
    EXPECT_EQ(dcb.GetBUFCB(), 0x112233u);
    EXPECT_EQ(b.bytes[32], 0x7E);
    EXPECT_EQ(dcb.GetRECFM(), 0x90);
    EXPECT_EQ(dcb.GetBUFNO(), 0x05);
    // SYNAD has no neighbour in its word, so all 32 bits are kept, the X'80' at offset 56
    // included.
    dcb.SetSYNAD(0x80012345);
    EXPECT_EQ(dcb.GetSYNAD(), 0x80012345u);
    EXPECT_EQ(b.bytes[56], 0x80);
    dcb.SetLRECL(0x1234);
    dcb.SetBLKSIZE(0x5678);
    dcb.SetKEYOFF(0x9ABC);
    EXPECT_EQ((std::array<uint8_t, 2>{b.bytes[82], b.bytes[83]}), (std::array<uint8_t, 2>{0x12, 0x34}));
    EXPECT_EQ(dcb.GetBLKSIZE(), 0x5678);
    EXPECT_EQ(dcb.GetKEYOFF(), 0x9ABC);
}

TEST(DCBView, CloseRestoresTheMacrfThatOpenOverlaid) {
    Block b;
    DCBWrapper dcb(b.bytes.data());
    dcb.SetMACR(0x5000);
    // SetOFLGS toggles the flag. Turning the open flag on also saves the MACRF halfword, here
    // 5000, because the bytes that hold it are about to be reused.
    dcb.SetOFLGS(DCBWrapper::kOpenFlag);
    EXPECT_EQ(b.bytes[48], 0x10);
    // OPEN stores a routine address over offsets 49 to 51.
    b.bytes[49] = 0x00;
    b.bytes[50] = 0x20;
    b.bytes[51] = 0x08;
    // The same call now turns the flag off and puts the saved 5000 over the 2008 left at offsets
    // 50 and 51.
    dcb.SetOFLGS(DCBWrapper::kOpenFlag);
    EXPECT_EQ(b.bytes[48], 0x00);
    EXPECT_EQ(dcb.GetMACR(), 0x5000);
    EXPECT_EQ(b.bytes[49], 0x00); // only the halfword at 50 comes back
}

TEST(DCBView, OtherFlagsOnlyToggle) {
    Block b;
    DCBWrapper dcb(b.bytes.data());
    dcb.SetMACR(0x0048);
    dcb.SetOFLGS(0x02);
    // MACRF changes between the two toggles of X'02'. Had that flag saved and restored a copy like
    // the open flag, 0048 would come back instead of 1111.
    dcb.SetMACR(0x1111);
    dcb.SetOFLGS(0x02);
    EXPECT_EQ(b.bytes[48], 0x00);
    EXPECT_EQ(dcb.GetMACR(), 0x1111);
    // A close without a saved copy writes nothing back.
    b.bytes[48] = 0x10;
    // The open bit was poked straight into the block, bypassing SetOFLGS, so no copy was saved and
    // the toggle that clears it must leave 1111 alone.
    dcb.SetOFLGS(DCBWrapper::kOpenFlag);
    EXPECT_EQ(dcb.GetMACR(), 0x1111);
}

TEST(ACBView, MacrfOptionsTestSetAndClearBits) {
    Block b;
    ACBWrapper acb(b.bytes.data());
    b.bytes[12] = 0x80 | 0x04; // KEY, IN
    b.bytes[13] = 0x02;        // DSN
    b.bytes[20] = 0x01;        // AM31
    b.bytes[23] = 0x80;        // RLS
    // UBF and NUB, and likewise DSN and DDN, are opposites of one another. NUB, NRS and LEW hold
    // here although none of the bits set above stands for them: they are the defaults that a clear
    // bit means.
    const struct {
        const char* name;
        ACBWrapper::MACRFlag option;
        bool holds;
    } cases[] = {{"KEY", ACBWrapper::TAVIX_VSAM_MACR_KEY, true},   {"ADR", ACBWrapper::TAVIX_VSAM_MACR_ADR, false},
                 {"IN", ACBWrapper::TAVIX_VSAM_MACR_IN, true},     {"UBF", ACBWrapper::TAVIX_VSAM_MACR_UBF, false},
                 {"NUB", ACBWrapper::TAVIX_VSAM_MACR_NUB, true},   {"DSN", ACBWrapper::TAVIX_VSAM_MACR_DSN, true},
                 {"DDN", ACBWrapper::TAVIX_VSAM_MACR_DDN, false},  {"NRS", ACBWrapper::TAVIX_VSAM_MACR_NRS, true},
                 {"AM31", ACBWrapper::TAVIX_VSAM_MACR_AM31, true}, {"LEW", ACBWrapper::TAVIX_VSAM_MACR_LEW, true},
                 {"RLS", ACBWrapper::TAVIX_VSAM_MACR_RLS, true}};
    for (const auto& c : cases) EXPECT_EQ(acb.TestMACR(c.option), c.holds) << c.name;
    // GetMACR joins the bytes at 12 and 13 into 8402, while GetMACR1 gives the first of them
    // alone.
    EXPECT_EQ(acb.GetMACR(), 0x8402);
    EXPECT_EQ(acb.GetMACR1(), 0x84);
}

TEST(ACBView, FieldsAndOpenFlags) {
    Block b;
    ACBWrapper acb(b.bytes.data());
    b.bytes[26] = 0x00;
    b.bytes[27] = 0x08;
    b.bytes[36] = 0x80; // EXLST is a whole word
    b.bytes[39] = 0x10;
    b.bytes[62] = 0x01;
    b.bytes[48] = 0x55;
    EXPECT_EQ(acb.GetDSORGString(), "ACB");
    EXPECT_EQ(acb.GetEXLST(), 0x80000010u);
    EXPECT_EQ(acb.GetLRECL(), 0x0100);
    // Unlike the DCB view, the ACB view stores the flag byte as given: 55 becomes 10, where a
    // toggle would have left 45.
    acb.SetOFLGS(0x10);
    EXPECT_EQ(b.bytes[48], 0x10);
}

// One Memory serves the whole suite, made before the first test and deleted after the last. What a
// test writes stays there for the next, so the tests use separate addresses and write the fields
// they read.
class RPLView : public ::testing::Test {
protected:
    static void SetUpTestSuite() { memory = new Memory(); }
    static void TearDownTestSuite() {
        delete memory;
        memory = nullptr;
    }
    static Memory* memory;
};
Memory* RPLView::memory = nullptr;

TEST_F(RPLView, OppositeOptionsHoldExactlyWhenTheirBitIsClear) {
    const uint64_t rpl = 0x5000;
    RPLWrapper view(rpl, memory);
    const struct {
        RPLWrapper::RPLOPTCD option, opposite;
    } pairs[] = {{RPLWrapper::TAVIX_OPTCD_LOC, RPLWrapper::TAVIX_OPTCD_MVE},
                 {RPLWrapper::TAVIX_OPTCD_ASY, RPLWrapper::TAVIX_OPTCD_SYN},
                 {RPLWrapper::TAVIX_OPTCD_KGE, RPLWrapper::TAVIX_OPTCD_KEQ},
                 {RPLWrapper::TAVIX_OPTCD_GEN, RPLWrapper::TAVIX_OPTCD_FKS},
                 {RPLWrapper::TAVIX_OPTCD_BWD, RPLWrapper::TAVIX_OPTCD_FWD},
                 {RPLWrapper::TAVIX_OPTCD_LRD, RPLWrapper::TAVIX_OPTCD_ARD}};
    for (const uint32_t word : {0x00000000u, 0xFFFFFFFFu, 0x84100000u, 0x0A080000u}) {
        memory->setUInt32Value(rpl + 40, word);
        for (const auto& p : pairs) {
            // Exactly one option of a pair holds for any word, and the next check pins down which
            // one. An option's value is its bit number counted from the low end, so LOC is bit 31:
            // 84100000 >> 31 & 1 is 1 and LOC holds, while for 0A080000 it is 0 and MVE holds.
            EXPECT_NE(view.TestOPTCD(p.option), view.TestOPTCD(p.opposite)) << std::hex << word << " " << p.option;
            EXPECT_EQ(view.TestOPTCD(p.option), (word >> p.option & 1) != 0);
        }
    }
    // Byte 0 X'80' is LOC, byte 1 X'80' KEY, byte 2 X'10' CRE.
    memory->setUInt32Value(rpl + 40, 0x80801000u);
    EXPECT_TRUE(view.TestOPTCD(RPLWrapper::TAVIX_OPTCD_LOC));
    EXPECT_TRUE(view.TestOPTCD(RPLWrapper::TAVIX_OPTCD_KEY));
    EXPECT_TRUE(view.TestOPTCD(RPLWrapper::TAVIX_OPTCD_CRE));
    EXPECT_FALSE(view.TestOPTCD(RPLWrapper::TAVIX_OPTCD_DIR));
}

TEST_F(RPLView, AddressFieldsAreMaskedTo24Bits) {
    const uint64_t rpl = 0x6000;
    // Starting at address 0 and moving the view shows that the getters follow the updated address
    // and not the one given at construction.
    RPLWrapper view(0, memory);
    view.UpdateRPLAddr(rpl);
    EXPECT_EQ(view.GetRPLAddr(), rpl);
    memory->setUInt8Value(rpl + 3, 76);
    memory->setUInt32Value(rpl + 8, 0xFF001000);
    memory->setUInt16Value(rpl + 16, 12);
    memory->setUInt32Value(rpl + 24, 0x80002000);
    memory->setUInt32Value(rpl + 32, 0x01003000);
    memory->setUInt32Value(rpl + 36, 0x00004000);
    memory->setUInt32Value(rpl + 44, 0xAA005000);
    // Lengths are whole words: the high bit of the record length must survive, whereas the address
    // fields lose their top byte, as FF001000 reads back as 1000.
    memory->setUInt32Value(rpl + 48, 0x80000001);
    memory->setUInt32Value(rpl + 52, 0x00000200);
    EXPECT_EQ(view.GetRplLen(), 76);
    EXPECT_EQ(view.GetECB(), 0x1000u);
    EXPECT_EQ(view.GetKeyLen(), 12);
    EXPECT_EQ(view.GetACB(), 0x2000u);
    EXPECT_EQ(view.GetBuf(), 0x3000u);
    EXPECT_EQ(view.GetKey(), 0x4000u);
    EXPECT_EQ(view.GetNextRPL(), 0x5000u);
    EXPECT_EQ(view.GetRecLen(), 0x80000001u);
    EXPECT_EQ(view.GetBufLen(), 0x200u);
}

TEST_F(RPLView, AnRplAtTheEndOfStorageIsRefused) {
    // The RPL starts inside storage, but its buffer length lies 52 bytes on, 42 bytes past the
    // end, so the access itself has to be checked and not just the RPL's address.
    const auto r = runInChild([] { RPLWrapper(Memory::kSize - 10, memory).GetBufLen(); });
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.output.find("TAVIX: TRYING TO ACCESS PROTECTED ADDRESS = ["), std::string::npos) << r.output;
}

} // namespace
