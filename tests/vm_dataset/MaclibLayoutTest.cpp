// The macro library's expansions, byte for byte: programs/LAYOUT.asm places a
// DCB, an exit list, an OPEN list and a WRITE's DECB at known offsets,
// programs/VLAYOUT.asm an ACB, an RPL, a VSAM exit list and a GET RPL=; the
// expected bytes are written from the control-block layouts the system reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "DataSetStep.h"
#include "support/AsmoReader.h"

using namespace tavix::test;

namespace {

std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

std::string zeros(std::size_t n) { return std::string(n, '\0'); }

TEST(MaclibLayout, ExpansionsPlaceTheFieldsTheSystemReads) {
    DataSetStep step("LAYOUT");
    const AsmoObject object = readAsmo(step.dir().path() / "LAYOUT.asmo");
    ASSERT_TRUE(object.problems.empty()) << object.problems.front();
    const std::string image(object.image.begin(), object.image.end());
    ASSERT_EQ(image.size(), 192u);

    // DCB: KEYLEN 16, BUFNO 20, DSORG 26 (PO), EODAD 33 (EOD at 88), RECFM 36
    // (VB), EXLST 37 (XL at 92), DDNAME 40, MACRF 50 (RP,WP), SYNAD 56 (ERR at
    // 90), BLKSIZE 62, LRECL 82.
    const std::string dcb = zeros(16) + bytes({8, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0x02, 0x00}) + zeros(4) +
                            bytes({0, 0, 0, 88, 0x50, 0, 0, 92}) + "SYSUT1  " + bytes({0, 0, 0x24, 0x24}) +
                            zeros(4) + bytes({0, 0, 0, 90, 0, 0, 0x03, 0x20}) + zeros(18) + bytes({0, 84}) + zeros(4);
    EXPECT_EQ(image.substr(0, 88), dcb);
    // Exit list: one entry, the open exit (code 5) with the end mark.
    EXPECT_EQ(image.substr(92, 4), bytes({0x85, 0, 0, 88}));
    // OPEN list: OUTPUT (15), then EXTEND (14) with the end mark, then SVC 19.
    EXPECT_EQ(image.substr(100, 10), bytes({15, 0, 0, 0, 0x8E, 0, 0, 0, 0x0A, 19}));
    // DECB: ECB, length option X'80' (block), request X'20' (write), length 0
    // (set from BLKSIZE when it runs), DCB, area (EOD), at 16 the address of
    // the status area (142), at 20 the address of the word at 24, which
    // holds XL + 1; then the status area, zeros.
    EXPECT_EQ(image.substr(114, 44), zeros(4) + bytes({0x80, 0x20, 0, 0}) + zeros(4) + bytes({0, 0, 0, 88}) +
                                         bytes({0, 0, 0, 142, 0, 0, 0, 138, 0, 0, 0, 93}) + zeros(16));
    // FIND: register 1 negated (LCR 1,1), SVC 18.
    EXPECT_EQ(image.substr(188, 4), bytes({0x13, 0x11, 0x0A, 18}));
}

TEST(MaclibLayout, VsamExpansionsPlaceTheFieldsTheSystemReads) {
    DataSetStep step("VLAYOUT");
    const AsmoObject object = readAsmo(step.dir().path() / "VLAYOUT.asmo");
    ASSERT_TRUE(object.problems.empty()) << object.problems.front();
    const std::string image(object.image.begin(), object.image.end());
    ASSERT_EQ(image.size(), 300u);

    // ACB: identifier, length 76, request routine word (OPEN fills it), MACRF
    // KEY+SEQ+DIR+IN+OUT and SKP, one string, DSORG X'0008', EXLST at 36
    // (152), DD name, open flags X'02'.
    EXPECT_EQ(image.substr(0, 76), bytes({0xA0, 0x10, 0, 76}) + zeros(8) + bytes({0x9E, 0x10, 0, 1}) + zeros(8) +
                                       bytes({0x80, 0, 0, 8}) + zeros(8) + bytes({0, 0, 0, 152}) + "KSDS    " +
                                       bytes({0x02}) + zeros(27));
    // RPL: length 76, key length 3, ACB (0), area (180), search argument
    // (176), OPTCD DIR+KGE and KEY+BWD+UPD, record length 80, area length 100.
    EXPECT_EQ(image.substr(76, 76), bytes({0, 0x10, 0, 76}) + zeros(8) + bytes({0, 0, 0, 1, 0, 3}) + zeros(6) +
                                        zeros(4) + zeros(4) + bytes({0, 0, 0, 180, 0, 0, 0, 176, 0x44, 0x92, 0, 0}) +
                                        zeros(4) + bytes({0, 0, 0, 80, 0, 0, 0, 100}) + zeros(12) +
                                        bytes({0x40, 0}) + zeros(6));
    // Exit list: length 15, EODAD (172) given, LERAD none, SYNAD (174) given.
    EXPECT_EQ(image.substr(152, 20), bytes({0x81, 0, 0, 15, 0, 0x80, 0, 0, 0, 172, 0, 0, 0, 0, 0, 0x80, 0, 0, 0, 174}));
    // GET RPL=: LA 1,RPL1; LA 0,0; SR 15,15; ICM 15,7,25(1); L 15,8(,15); BALR 14,15.
    EXPECT_EQ(image.substr(280, 20), bytes({0x41, 0x10, 0xF0, 76, 0x41, 0, 0, 0, 0x1B, 0xFF, 0xBF, 0xF7, 0x10, 25,
                                            0x58, 0xF0, 0xF0, 8, 0x05, 0xEF}));
}

} // namespace
