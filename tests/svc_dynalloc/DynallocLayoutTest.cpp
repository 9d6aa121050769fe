// The DYNALLOC macros' expansions, byte for byte: programs/DYNLAYT.asm places
// the SVC, a request block and three text units at known offsets; the
// expected bytes are written from the request layout the system reads.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "DataSetStep.h"
#include "support/AsmoReader.h"

namespace tavix::test {
namespace {

std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

TEST(DynallocLayout, RequestBlockAndTextUnits) {
    DataSetStep step("DYNLAYT");
    const AsmoObject object = readAsmo(step.dir().path() / "DYNLAYT.asmo");
    ASSERT_TRUE(object.problems.empty()) << object.problems.front();
    const std::string image(object.image.begin(), object.image.end());
    ASSERT_EQ(image.size(), 63u);
    // SVC 99, then two bytes to the word boundary.
    EXPECT_EQ(image.substr(0, 2), bytes({0x0A, 99}));
    // Pointer word at 4: high bit and the block at 8.
    EXPECT_EQ(image.substr(4, 4), bytes({0x80, 0, 0, 8}));
    // Block: length 20, verb 1, the pointer list (28) at +8.
    EXPECT_EQ(image.substr(8, 20), bytes({20, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 28, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Pointer list: TU1 at 36, TU2 at 45 marked last.
    EXPECT_EQ(image.substr(28, 8), bytes({0, 0, 0, 36, 0x80, 0, 0, 45}));
    // Key, value count, then each value's length and bytes.
    EXPECT_EQ(image.substr(36, 9), bytes({0, 1, 0, 1, 0, 3}) + "DD1");
    EXPECT_EQ(image.substr(45, 14), bytes({0, 16, 0, 2, 0, 2}) + "V1" + bytes({0, 4}) + "VOL2");
    EXPECT_EQ(image.substr(59, 4), bytes({0, 28, 0, 0}));
}

} // namespace
} // namespace tavix::test
