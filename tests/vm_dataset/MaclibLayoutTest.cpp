// The macro library's expansions, byte for byte: programs/LAYOUT.asm places a
// DCB, an exit list, an OPEN list and a WRITE's DECB at known offsets; the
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
    ASSERT_EQ(image.size(), 176u);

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
    // (set from BLKSIZE when it runs), DCB, area (EOD), key, then at 20 the
    // address of the word at 24, which holds XL + 1.
    EXPECT_EQ(image.substr(114, 28), zeros(4) + bytes({0x80, 0x20, 0, 0}) + zeros(4) + bytes({0, 0, 0, 88}) + zeros(4) +
                                         bytes({0, 0, 0, 138, 0, 0, 0, 93}));
    // FIND: register 1 negated (LCR 1,1), SVC 18.
    EXPECT_EQ(image.substr(172, 4), bytes({0x13, 0x11, 0x0A, 18}));
}

} // namespace
