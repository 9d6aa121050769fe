// The handler registry: keys from the DD-name field, one registration per key,
// lookups, erasure, and the handler type by the block.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "support/ChildProcess.h"
#include "vm/Memory.h"
#include "vm/io_refactoring/IOHandlerFactory.h"
#include "vm/io_refactoring/NVSAMHandler.h"

using namespace tavix::vm;
using tavix::test::runInChild;

namespace {

struct Block {
    std::array<uint8_t, DCBWrapper::kLength> bytes{};
    explicit Block(const char* field8) { std::memcpy(bytes.data() + 40, field8, 8); }
    uint8_t* ptr() { return bytes.data(); }
};

class Registry : public ::testing::Test {
protected:
    void TearDown() override { IOHandlerFactory::Clear(); }
};

TEST_F(Registry, KeysAreTheFieldUpToTheFirstNul) {
    const struct {
        const char* field;
        std::string key;
    } cases[] = {{"IN      ", "IN      "},
                 {"IN\0\0\0\0\0\0", "IN"},
                 {"SYSUT123", "SYSUT123"},
                 {"\0\0\0\0\0\0\0\0", ""},
                 {"A\0B     ", "A"}};
    for (const auto& c : cases) {
        Block b(c.field);
        EXPECT_EQ(IOHandlerFactory::GetKey(b.ptr()), c.key);
    }
}

TEST_F(Registry, BlocksWithOneDDNameShareOneHandler) {
    Block first("SYSUT1  "), second("SYSUT1  ");
    IOHandler* handler = IOHandlerFactory::CreateIOHandler(first.ptr(), nullptr, nullptr);
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->GetIOHandlerType(), IOHANDLER_NVSAM);
    EXPECT_EQ(handler->GetDDNAME(), "SYSUT1");
    EXPECT_FALSE(handler->IsOpen());
    EXPECT_EQ(IOHandlerFactory::CreateIOHandler(second.ptr(), nullptr, nullptr), nullptr);
    EXPECT_EQ(IOHandlerFactory::FindIOHandler(second.ptr()), handler);
    EXPECT_EQ(IOHandlerFactory::EraseIOHandler(second.ptr()), 0);
    EXPECT_EQ(IOHandlerFactory::EraseIOHandler(first.ptr()), 4);
    EXPECT_NE(IOHandlerFactory::CreateIOHandler(second.ptr(), nullptr, nullptr), nullptr);
}

TEST_F(Registry, BlankAndNulPaddedNamesAreDifferentKeys) {
    Block blanks("IN      "), nuls("IN\0\0\0\0\0\0");
    IOHandler* a = IOHandlerFactory::CreateIOHandler(blanks.ptr(), nullptr, nullptr);
    IOHandler* b = IOHandlerFactory::CreateIOHandler(nuls.ptr(), nullptr, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
}

// A lookup finds the handler of a field with the same bytes up to the first
// NUL, whatever follows it, and no other.
TEST_F(Registry, LookupsMatchTheFieldUpToTheFirstNul) {
    const struct {
        const char* registered;
        const char* looked;
        bool found;
    } cases[] = {{"A\0B     ", "A\0\0\0\0\0\0\0", true},
                 {"A\0\x01\x01\x01\x01\x01\x01", "A\0\xFF\0\0\0\0\0", true},
                 {"\0ABCDEFG", "\0\0\0\0\0\0\0\0", true},
                 {"\x80\x01\x01\x01\x01\x01\x01\x01", "\x80\x01\x01\x01\x01\x01\x01\x01", true},
                 {"SYSUT1  ", "SYSUT1 \0", false},
                 {"\x01\0      ", "\x01\x01\0     ", false},
                 {"ABCDEFGH", "ABCDEFG\0", false},
                 {"\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFE", false}};
    for (const auto& c : cases) {
        Block registered(c.registered), looked(c.looked);
        IOHandler* handler = IOHandlerFactory::CreateIOHandler(registered.ptr(), nullptr, nullptr);
        ASSERT_NE(handler, nullptr);
        const auto r = runInChild([&] {
            std::printf("found=%d\n", IOHandlerFactory::FindIOHandler(looked.ptr()) == handler ? 1 : 0);
        });
        EXPECT_NE(r.output.find(c.found ? "found=1" : "found=0"), std::string::npos) << r.output;
        IOHandlerFactory::Clear();
    }
}

TEST_F(Registry, InsertRefusesAPresentKey) {
    Block b("OUT     ");
    EXPECT_TRUE(IOHandlerFactory::InsertIOHandler(b.ptr(), new NVSAMHandler(b.ptr(), nullptr, nullptr)));
    EXPECT_FALSE(IOHandlerFactory::InsertIOHandler(b.ptr(), new NVSAMHandler(b.ptr(), nullptr, nullptr)));
}

TEST_F(Registry, AnUnregisteredBlockPrintsTheInvalidDcbMessage) {
    const auto r = runInChild([] {
        Block b("NOPE    ");
        std::printf("%s\n", IOHandlerFactory::FindIOHandler(b.ptr()) == nullptr ? "none" : "found");
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("4024: INVALID DCB ADDRESS"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("none"), std::string::npos);
}

TEST_F(Registry, AnAcbAlwaysGetsTheVsamHandler) {
    Block b("KSDS    ");
    b.bytes[0] = 0xA0;
    b.bytes[26] = 0x40; // whatever its other fields say
    IOHandler* handler = IOHandlerFactory::CreateIOHandler(b.ptr(), nullptr, nullptr);
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->GetIOHandlerType(), IOHANDLER_VSAM);
    EXPECT_EQ(handler->GetDDNAME(), "KSDS");
}

TEST(BlockPointer, BlocksAreCheckedForTheBytesTheirViewReaches) {
    static Memory* memory = new Memory();
    EXPECT_EQ(IOHandlerFactory::GetBlockPtr(*memory, 0x1000), memory->getBase() + 0x1000);
    const struct {
        const char* name;
        uint64_t address;
        uint8_t first;
        bool refused;
    } cases[] = {{"DCB ending on the last byte", Memory::kSize - DCBWrapper::kLength, 0x00, false},
                 {"DCB one byte over", Memory::kSize - DCBWrapper::kLength + 1, 0x00, true},
                 {"ACB ending on the last byte", Memory::kSize - 64, 0xA0, false},
                 {"ACB one byte over", Memory::kSize - 63, 0xA0, true},
                 {"31-bit address outside", 0x7FFFFFF0, 0x00, true}};
    for (const auto& c : cases) {
        const auto r = runInChild([&] {
            if (c.address < Memory::kSize) memory->setUInt8Value(c.address, c.first);
            IOHandlerFactory::GetBlockPtr(*memory, c.address);
        });
        EXPECT_EQ(r.status, c.refused ? 255 : 0) << c.name;
        EXPECT_EQ(r.output.find("TAVIX: TRYING TO ACCESS PROTECTED ADDRESS") != std::string::npos, c.refused)
            << c.name;
    }
}

} // namespace
