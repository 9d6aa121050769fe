// Simulated storage: big-endian accessors, the limit test at the image's end,
// the refusal message, and what creating the image costs.
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ChildProcess.h"
#include "vm/Memory.h"

using namespace tavix::vm;

namespace tavix {
namespace {

using test::runInChild;

class MemoryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { mem = new Memory(); }
    static void TearDownTestSuite() {
        delete mem;
        mem = nullptr;
    }
    static Memory* mem;
};
Memory* MemoryTest::mem = nullptr;

std::vector<uint8_t> bytesAt(const Memory& m, uint64_t addr, std::size_t n) {
    const uint8_t* p = m.getCheckedPtr(addr, n);
    return {p, p + n};
}

TEST_F(MemoryTest, ValuesAreStoredMostSignificantByteFirst) {
    mem->setUInt64Value(0x100, 0x0102030405060708ull);
    EXPECT_EQ(bytesAt(*mem, 0x100, 8), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    mem->setUInt32Value(0x201, 0xA1B2C3D4u); // unaligned
    EXPECT_EQ(bytesAt(*mem, 0x201, 4), (std::vector<uint8_t>{0xA1, 0xB2, 0xC3, 0xD4}));
    mem->setUInt16Value(0x303, 0xBEEF);
    EXPECT_EQ(bytesAt(*mem, 0x303, 2), (std::vector<uint8_t>{0xBE, 0xEF}));
    mem->setUInt8Value(0x400, 0x7F);
    EXPECT_EQ(mem->getUInt8Value(0x400), 0x7F);

    EXPECT_EQ(mem->getUInt64Value(0x100), 0x0102030405060708ull);
    EXPECT_EQ(mem->getUInt32Value(0x201), 0xA1B2C3D4u);
    EXPECT_EQ(mem->getUInt16Value(0x303), 0xBEEF);
}

TEST_F(MemoryTest, SignedReadsGiveTwosComplement) {
    mem->setInt32Value(0x500, -2);
    EXPECT_EQ(mem->getInt32Value(0x500), -2);
    EXPECT_EQ(mem->getUInt32Value(0x500), 0xFFFFFFFEu);
    EXPECT_EQ(mem->getInt16Value(0x502), -2);
    EXPECT_EQ(mem->getInt8Value(0x503), -2);
    mem->setInt64Value(0x508, INT64_MIN);
    EXPECT_EQ(mem->getInt64Value(0x508), INT64_MIN);
    EXPECT_EQ(mem->getUInt8Value(0x508), 0x80);
}

TEST_F(MemoryTest, AccessesEndingOnTheLastByteSucceed) {
    mem->setUInt32Value(0x3FFFFFFB, 0x11223344);
    EXPECT_EQ(mem->getUInt32Value(0x3FFFFFFB), 0x11223344u);
    mem->setUInt8Value(0x3FFFFFFE, 0x99);
    EXPECT_EQ(mem->getUInt8Value(0x3FFFFFFE), 0x99);
    mem->setUInt64Value(0x3FFFFFF7, 0x8877665544332211ull);
    EXPECT_EQ(mem->getUInt64Value(0x3FFFFFF7), 0x8877665544332211ull);
    EXPECT_EQ(mem->getMemPtr(0x3FFFFFFE), mem->getBase() + 0x3FFFFFFE);
    EXPECT_EQ(mem->getCheckedPtr(0x3FFFFF00, 0xFF), mem->getBase() + 0x3FFFFF00);
}

struct Refusal {
    const char* name;
    std::function<void(Memory&)> access;
    const char* shownAddress;
};

TEST_F(MemoryTest, AccessesLeavingTheImageEndTheProcessWithTheProtectionMessage) {
    char host[16] = {};
    const std::vector<Refusal> cases = {
        {"word ending past the image", [](Memory& m) { (void)m.getUInt32Value(0x3FFFFFFC); }, "1073741820"},
        {"byte at 0x3FFFFFFF", [](Memory& m) { (void)m.getUInt8Value(0x3FFFFFFF); }, "1073741823"},
        {"byte at 0x40000000", [](Memory& m) { m.setUInt8Value(0x40000000, 1); }, "1073741824"},
        {"byte at 0xFFFFFFFF shows -1", [](Memory& m) { (void)m.getUInt8Value(0xFFFFFFFF); }, "-1"},
        {"doubleword store", [](Memory& m) { m.setUInt64Value(0x3FFFFFF8, 0); }, "1073741816"},
        {"halfword read", [](Memory& m) { (void)m.getUInt16Value(0x3FFFFFFE); }, "1073741822"},
        {"address above 32 bits", [](Memory& m) { (void)m.getUInt8Value(0x100000005ull); }, "5"},
        {"checked pointer of a range", [](Memory& m) { (void)m.getCheckedPtr(0x3FFFFF00, 0x100); }, "1073741568"},
        {"one-byte pointer", [](Memory& m) { (void)m.getMemPtr(0x3FFFFFFF); }, "1073741823"},
        {"copy destination", [](Memory& m) { m.copy(0x3FFFFFF0, 0x1000, 0x10); }, "1073741808"},
        {"move source", [](Memory& m) { m.move(0x1000, 0x3FFFFFF8, 8); }, "1073741816"},
        {"length that wraps", [](Memory& m) { m.set(0x10, 0, ~uint64_t{0}); }, "16"},
        {"host to storage",
         [&host](Memory& m) { m.copyVirtualToTavix(0x3FFFFFFA, host, sizeof host); }, "1073741818"},
        {"storage to host",
         [&host](Memory& m) { m.copyTavixToVirtual(host, 0x3FFFFFFA, sizeof host); }, "1073741818"},
        {"zero length at the end", [](Memory& m) { m.set(0x3FFFFFFF, 0, 0); }, "1073741823"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = runInChild([&] {
            c.access(*mem);
            std::printf("NOT REFUSED\n");
        });
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.output, std::string("TAVIX: TRYING TO ACCESS PROTECTED ADDRESS = [") + c.shownAddress + "]\n");
    }
}

TEST_F(MemoryTest, AddressWordIsMaskedByMode) {
    mem->setUInt32Value(0x600, 0xFFFFFFFF);
    EXPECT_EQ(mem->getAddressValue(0x600, AMODE_24), 0xFFFFFFu);
    EXPECT_EQ(mem->getAddressValue(0x600, AMODE_31), 0x7FFFFFFFu);
    EXPECT_EQ(mem->getAddressValue(0x600, AMODE_64), 0x7FFFFFFFu);
    EXPECT_EQ(mem->getAddressValue(0x600, AMODE_ANY), 0x7FFFFFFFu);
}

TEST_F(MemoryTest, MoveOfOverlappingRangesActsLikeACopyThroughATemporary) {
    const char text[] = "ABCDEFGH";
    mem->copyVirtualToTavix(0x700, text, 8);
    mem->move(0x702, 0x700, 6);
    char out[9] = {};
    mem->copyTavixToVirtual(out, 0x700, 8);
    EXPECT_STREQ(out, "ABABCDEF");
    mem->set(0x700, '*', 3);
    mem->moveTavixToVirtual(out, 0x700, 8);
    EXPECT_STREQ(out, "***BCDEF");
}

// Reads the resident set size of this process in bytes.
long residentBytes() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return -1;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = -1;
    std::fclose(f);
    return resident * 4096;
}

TEST(MemoryCreation, TheImageIsNotTouchedWhenCreated) {
    const long before = residentBytes();
    auto image = std::make_unique<Memory>();
    const long after = residentBytes();
    EXPECT_LT(after - before, 8L << 20);
    EXPECT_EQ(image->getUInt64Value(0x3FFFFFF7), 0u); // zero pages on first touch
    EXPECT_EQ(image->getUInt32Value(0x20000000), 0u);
}

TEST(MemoryCreation, NoImageEndsWithTheLaunchMessage) {
    const auto r = runInChild([] {
        // Room for small allocations, not for a 1 GiB image.
        long pages = 0;
        FILE* f = std::fopen("/proc/self/statm", "r");
        if (f == nullptr || std::fscanf(f, "%ld", &pages) != 1) std::_Exit(3);
        std::fclose(f);
        const rlim_t limit = static_cast<rlim_t>(pages) * 4096 + (256u << 20);
        const rlimit rl{limit, limit};
        setrlimit(RLIMIT_AS, &rl);
        Memory m;
        std::printf("CREATED\n");
    });
    EXPECT_EQ(r.status, 255) << r.output;
    EXPECT_NE(r.output.find("CURRENT MEMORY USAGE (free -m)\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("[ASSERT] TAVIXE3014: TAVIX VM LAUNCH FAILED. AT LEAST 1023MB OF MEMORY SHOULD BE "
                            "AVAILABLE TO LANUNCH TAVIX VM.\n"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("EXECUTED INSTRUCTION COUNT"), std::string::npos);
    EXPECT_EQ(r.output.find("CREATED"), std::string::npos);
}

} // namespace
} // namespace tavix
