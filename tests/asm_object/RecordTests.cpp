// The in-memory object records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "assembler/Codegen/Record.h"

using namespace tavix;
using namespace tavix::assembler;

namespace {

// The text is the module name in parentheses directly followed by the label, with no blank between
// them.
TEST(Record, LabelTextNamesItsModule)
{
    const LabelRecord label(8, "PAYROLL", "LOOP");
    EXPECT_EQ(label.getLabel(), "(PAYROLL)LOOP");
    EXPECT_EQ(label.getLC(), 8);
}

TEST(Record, DefaultTextRecordIsEmpty)
{
    const TextRecord text;
    EXPECT_EQ(text.getLocationCount(), 0u);
    EXPECT_EQ(text.getLength(), 0u);
    EXPECT_EQ(text.getData(), nullptr);
    EXPECT_FALSE(text.GetIsDSInstruction());
}

TEST(Record, TextDataKeepsItsOwnCopyOfTheBytes)
{
    std::vector<uint8_t> bytes = {0xC1, 0xC2, 0xC3};
    const TextRecordData dc(16, bytes.data(), bytes.size(), false);
    // Overwriting the source vector tells a copy from a kept pointer: with bytes.data() kept, the
    // comparison below would read zeros.
    bytes.assign(3, 0);
    // Asserted, not expected, because the next check reads three bytes through getData().
    ASSERT_EQ(dc.getLength(), 3u);
    EXPECT_EQ(std::vector<uint8_t>(dc.getData(), dc.getData() + 3), (std::vector<uint8_t>{0xC1, 0xC2, 0xC3}));
    EXPECT_EQ(dc.getLocationCount(), 16u);
    EXPECT_FALSE(dc.GetIsDSInstruction());
}

TEST(Record, ReservedStorageIsZeroAndFlagged)
{
    // A null pointer with length 6 asks for six zero bytes, and the last argument is what
    // GetIsDSInstruction returns.
    const TextRecordData ds(4, nullptr, 6, true);
    ASSERT_EQ(ds.getLength(), 6u);
    EXPECT_TRUE(std::all_of(ds.getData(), ds.getData() + 6, [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(ds.GetIsDSInstruction());
}

} // namespace
