// Native parameter areas: heap copies (push/pop) and entry-stack copies
// (shared copies of contained buffers, copy-back, release in any order).
#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ChildProcess.h"
#include "vm/DataArea.h"

using namespace tavix::vm;

namespace tavix {
namespace {

using test::runInChild;

class ParameterAreaTest : public ::testing::Test {
protected:
    DataArea area;
    Memory& mem() { return *area.getMemory(); }
    std::string storageText(uint64_t addr, std::size_t n) {
        std::string s(n, '\0');
        mem().copyTavixToVirtual(s.data(), addr, n);
        return s;
    }
};

// A page that faults on any write: proves that unchanged bytes are not copied back.
struct ReadOnlyPage {
    ReadOnlyPage(const char* text) {
        page = static_cast<char*>(mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        std::strcpy(page, text);
        mprotect(page, 4096, PROT_READ);
    }
    ~ReadOnlyPage() { munmap(page, 4096); }
    char* page;
};

// ---- heap copies

TEST_F(ParameterAreaTest, TwoPushesShareOneCopyAndTheLastPopReturnsTheBuffer) {
    char buffer[8] = "ABCDEFG";
    const uint32_t first = area.pushHeap(buffer, 8);
    EXPECT_EQ(area.pushHeap(buffer, 8), first);
    EXPECT_EQ(storageText(first, 7), "ABCDEFG");

    mem().setUInt8Value(first + 1, 'x');
    EXPECT_EQ(area.popHeap(first), nullptr); // one use left
    EXPECT_STREQ(buffer, "AxCDEFG");         // changed bytes are back already
    mem().setUInt8Value(first + 2, 'y');
    EXPECT_EQ(area.popHeap(first), buffer);
    EXPECT_STREQ(buffer, "AxyDEFG");
    EXPECT_EQ(area.findHeapParamMap(buffer), nullptr);
}

TEST_F(ParameterAreaTest, PopOfAnAddressNeverPushedGivesItsHostPointer) {
    EXPECT_EQ(area.popHeap(uint32_t{0x123456}), reinterpret_cast<char*>(mem().getBase()) + 0x123456);
    const auto r = runInChild([&] { (void)area.popHeap(uint32_t{0x40000000}); });
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.output, "TAVIX: TRYING TO ACCESS PROTECTED ADDRESS = [1073741824]\n");
}

TEST_F(ParameterAreaTest, PushAndPopWithoutClearDoNotUseUpTheHeap) {
    char buffer[100] = {};
    const uint32_t addr = area.pushHeap(buffer, 100);
    area.popHeap(addr);
    const int64_t heap24 = area.getHeapPointer24();
    for (int i = 0; i < 100000; ++i) {
        buffer[0] = static_cast<char>(i);
        const uint32_t again = area.pushHeap(buffer, 100);
        ASSERT_EQ(mem().getUInt8Value(again), static_cast<uint8_t>(i));
        ASSERT_EQ(area.popHeap(again), buffer);
    }
    EXPECT_EQ(area.getHeapPointer24(), heap24);
}

TEST_F(ParameterAreaTest, UnchangedHeapCopyIsNotWrittenBack) {
    ReadOnlyPage ro("READ ONLY");
    const uint32_t addr = area.pushHeap(ro.page, 9);
    EXPECT_EQ(area.popHeap(ro.page), ro.page);
    (void)addr;
}

TEST_F(ParameterAreaTest, HeapFailuresEndTheProcess) {
    char buffer[8] = {};
    struct Case {
        const char* name;
        std::function<void()> body;
        const char* output;
    };
    const std::vector<Case> cases = {
        {"null buffer", [&] { area.pushHeap(nullptr, 4); }, "push Param with NULL value\n"},
        {"other length",
         [&] {
             area.pushHeap(buffer, 8);
             area.pushHeap(buffer, 4);
         },
         "TAVIX: push param length not matched\n"},
        {"pop of an unknown buffer", [&] { area.popHeap(buffer); }, "TAVIX: CANNOT FIND ADDRESS FOR popStack()\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = runInChild(c.body);
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.output, c.output);
    }
}

TEST_F(ParameterAreaTest, StoragePointersAreRecognisedUpToTheEndInclusive) {
    const char* base = reinterpret_cast<const char*>(mem().getBase());
    EXPECT_TRUE(area.isVMPtr(base));
    EXPECT_TRUE(area.isVMPtr(base + 0x3FFFFFFF));
    EXPECT_FALSE(area.isVMPtr(base - 1));
    EXPECT_FALSE(area.isVMPtr(base + 0x40000000));
    char local = 0;
    EXPECT_FALSE(area.isVMPtr(&local));
}

// ---- entry-stack copies

TEST_F(ParameterAreaTest, AContainedBufferSharesItsContainersCopy) {
    char block[16] = "0123456789abcde";
    area.generateParamStackMap(block, 8);
    area.generateParamStackMap(block + 2, 4);  // inside the first
    area.generateParamStackMap(block + 6, 8);  // overlaps the first in part
    area.MappingOverlapParam();
    const uint32_t outer = area.generateParamStack(block);
    const uint32_t inner = area.generateParamStack(block + 2);
    const uint32_t partial = area.generateParamStack(block + 6);
    EXPECT_EQ(outer, 0xFFFFFFu - 8 - 8);
    EXPECT_EQ(inner, outer + 2);
    EXPECT_EQ(partial, outer - 8 - 8);
    EXPECT_EQ(area.getStackPointer(), partial);
    EXPECT_EQ(storageText(outer, 8), "01234567");
    EXPECT_EQ(storageText(partial, 8), "6789abcd");
}

TEST_F(ParameterAreaTest, OneBufferGivenTwiceKeepsTheGreaterLength) {
    char block[8] = "ABCDEFG";
    area.generateParamStackMap(block, 4);
    area.generateParamStackMap(block, 8);
    area.MappingOverlapParam();
    const uint32_t a = area.generateParamStack(block);
    EXPECT_EQ(area.generateParamStack(block), a);
    EXPECT_EQ(area.findStackParamMap(block)->getLength(), 8);
    EXPECT_EQ(area.getStackPointer(), 0xFFFFFF - 16);
    EXPECT_EQ(area.flushParamStack(block), nullptr);
    EXPECT_EQ(area.flushParamStack(block), block);
    EXPECT_EQ(area.getStackPointer(), 0xFFFFFF);
}

TEST_F(ParameterAreaTest, CopiesReleasedInAnyOrderAreCopiedBackAndFreeTheStack) {
    // The buffer order that used to end the run: the first inside the third,
    // the second unrelated; released last to first.
    char outer[17] = "OOOOOOOOOOOOOOOO";
    char other[5] = "BBBB";
    char* inner = outer + 4;
    const int64_t top = area.getStackPointer();
    char* order[] = {inner, other, outer};
    const int lengths[] = {4, 4, 16};
    for (int i = 0; i < 3; ++i) area.generateParamStackMap(order[i], lengths[i]);
    area.MappingOverlapParam();
    std::vector<uint32_t> addrs;
    for (char* p : order) addrs.push_back(area.generateParamStack(p));
    ASSERT_EQ(addrs[0], addrs[2] + 4);

    mem().setUInt8Value(addrs[0], 'i');
    mem().setUInt8Value(addrs[1], 'b');
    mem().setUInt8Value(addrs[2], 'o');
    EXPECT_EQ(area.flushParamStack(outer), outer);
    EXPECT_EQ(area.flushParamStack(other), other);
    EXPECT_EQ(area.flushParamStack(inner), inner);
    EXPECT_STREQ(outer, "oOOOiOOOOOOOOOOO");
    EXPECT_STREQ(other, "bBBB");
    EXPECT_EQ(area.getStackPointer(), top);
    EXPECT_EQ(area.getStackParamCount(), 0u);
}

TEST_F(ParameterAreaTest, ANestedEntryReusesTheCopiesOfTheOuterOne) {
    char block[12] = "ABCDEFGHIJK";
    area.generateParamStackMap(block, 10);
    area.MappingOverlapParam();
    const uint32_t outer = area.generateParamStack(block);
    mem().setUInt8Value(outer + 5, 'f');

    // Inner entry: the same buffer and one inside it.
    area.generateParamStackMap(block, 10);
    area.generateParamStackMap(block + 5, 2);
    area.MappingOverlapParam();
    EXPECT_EQ(area.generateParamStack(block + 5), outer + 5);
    EXPECT_EQ(area.findStackParamMap(block)->getReferenceCount(), 1);
    EXPECT_EQ(area.flushParamStack(block + 5), block + 5);
    EXPECT_EQ(block[5], 'f');
    EXPECT_EQ(area.flushParamStack(block), block);
    EXPECT_EQ(area.getStackPointer(), 0xFFFFFF);
}

TEST_F(ParameterAreaTest, UnchangedStackCopyIsNotWrittenBack) {
    ReadOnlyPage ro("CONSTANT");
    area.generateParamStackMap(ro.page, 8);
    area.MappingOverlapParam();
    area.generateParamStack(ro.page);
    EXPECT_EQ(area.flushParamStack(ro.page), ro.page);
}

TEST_F(ParameterAreaTest, FlushByAddressFindsTheRecordOrGivesTheHostPointer) {
    char block[4] = {1, 2, 3, 4};
    area.generateParamStackMap(block, 4);
    area.MappingOverlapParam();
    const uint32_t addr = area.generateParamStack(block);
    EXPECT_EQ(area.findStackParamMap(addr), area.findStackParamMap(block));
    EXPECT_EQ(area.flushParamStack(addr), block);
    EXPECT_EQ(area.flushParamStack(addr), reinterpret_cast<char*>(mem().getBase()) + addr);
}

TEST_F(ParameterAreaTest, StackFailuresEndTheProcess) {
    char block[8] = {};
    struct Case {
        const char* name;
        std::function<void()> body;
        std::string output;
    };
    const std::vector<Case> cases = {
        {"null buffer", [&] { area.generateParamStackMap(nullptr, 4); },
         "[ASSERT] TAVIXE3021: PARAMETER HAVE NULL VALUE.\n"},
        {"null buffer placed", [&] { area.generateParamStack(nullptr); },
         "[ASSERT] TAVIXE3021: PARAMETER HAVE NULL VALUE.\n"},
        {"buffer without record", [&] { area.generateParamStack(block); },
         "[ASSERT] TAVIXE3022: PARAMETER IS NOT IN PARAMMAP.\n"},
        {"flush of an unknown buffer", [&] { area.flushParamStack(block); },
         "TAVIX: CANNOT FIND ADDRESS FOR flushParamStack()\n"},
        {"negative length", [&] { area.generateParamStackMap(block, -1); },
         "TAVIX: INVALID PARAMETER LENGTH = [-1]\n"},
        {"copy in use made longer",
         [&] {
             area.generateParamStackMap(block, 4);
             area.MappingOverlapParam();
             area.generateParamStack(block);
             area.generateParamStackMap(block, 8);
         },
         "TAVIX: PARAMETER LONGER THAN ITS COPY IN USE\n"},
        {"copy below the stack pointer",
         [&] {
             area.generateParamStackMap(block, 4);
             area.MappingOverlapParam();
             const uint32_t a = area.generateParamStack(block);
             area.setStackPointer(a + 100);
             area.flushParamStack(block);
         },
         "param stack corrupted while pop param\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = runInChild(c.body);
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.output, c.output);
    }
}

TEST_F(ParameterAreaTest, MapListingShowsEachRecordInPointerOrder) {
    char block[6] = {0x01, 0x02, 0x7F, static_cast<char>(0x80), static_cast<char>(0xFF), 0};
    area.generateParamStackMap(block + 3, 2);
    area.generateParamStackMap(block, 3);
    area.MappingOverlapParam();
    area.generateParamStack(block);
    area.generateParamStack(block + 3);
    testing::internal::CaptureStdout();
    area.showStackParamMap();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::regex line(R"(current param map\[0\] : Addr=\[16777204\], Ptr=\[0x[0-9a-f]+\], Length=\[3\], Value=\[0x01027f\]
current param map\[1\] : Addr=\[16777194\], Ptr=\[0x[0-9a-f]+\], Length=\[2\], Value=\[0x80ff\]
)");
    EXPECT_TRUE(std::regex_match(out, line)) << out;
}

TEST_F(ParameterAreaTest, HostCopyIntoStorageIsRangeChecked) {
    const char text[] = "HELLO";
    area.copyVirtualToTAVIX(0x2000, text, 5);
    EXPECT_EQ(storageText(0x2000, 5), "HELLO");
    const auto r = runInChild([&] { area.copyVirtualToTAVIX(0x3FFFFFFC, text, 5); });
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.output, "TAVIX: TRYING TO ACCESS PROTECTED ADDRESS = [1073741820]\n");
    EXPECT_EQ(area.getVirtualAddr(0x2000), reinterpret_cast<char*>(mem().getBase()) + 0x2000);
}

} // namespace
} // namespace tavix
