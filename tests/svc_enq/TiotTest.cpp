// The TIOT image and its entries as the Tiot classes write them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "vm/Runtime/Tiot.h"

namespace tavix::vm {
namespace {

// Builds an entry in which just the DD name and the first status byte vary, so that the expected
// images below need to account for those two alone.
Tioe entry(const std::string& ddname, uint8_t statusA = Tioe::STTAINIT) {
    return Tioe(statusA, Tioerloc(), ddname, 0, Tioe::STTCINIT, Tioe::STTBINIT, 0);
}

// Calls Extract twice: without a buffer it answers the size needed, then it fills a buffer of
// exactly that size. The checks are EXPECT because ASSERT cannot be used in a function that
// returns a value.
std::string image(const Tiot& tiot) {
    uint64_t size = 0;
    EXPECT_EQ(tiot.Extract(nullptr, &size), Tiot::TIOT_ERROR_SUCCESS);
    // The filler is neither zero nor blank, so a byte that Extract leaves unwritten shows up in
    // the comparison.
    std::string bytes(size, '\x55');
    EXPECT_EQ(tiot.Extract(reinterpret_cast<uint8_t*>(bytes.data()), &size), Tiot::TIOT_ERROR_SUCCESS);
    return bytes;
}

TEST(TiotImage, JobStepAndTwoEntriesOneMarkedJoblib) {
    Tiot tiot("PAYJOB", "STEP1", "");
    tiot.AddTioe(entry("SYSIN"));
    tiot.AddTioe(entry("JOBLIB", Tioe::TIOSJBLB));
    const std::string bytes = image(tiot);
    const std::string zero3(3, '\0');
    // The header is three 8-byte names, the last one blank here. An entry begins with its own
    // length, X'14' = 20, and a zero byte ends the list: 24 + 2 * 20 + 1 = 65 bytes.
    const std::string expected = std::string("PAYJOB  STEP1           ") +
                                 "\x14" + std::string(3, '\0') + "SYSIN   " + zero3 + '\0' + '\0' + zero3 +
                                 "\x14\x10" + std::string(2, '\0') + "JOBLIB  " + zero3 + '\0' + '\0' + zero3 +
                                 '\0';
    ASSERT_EQ(bytes.size(), 65u);
    EXPECT_EQ(bytes, expected);
}

TEST(TiotImage, WithoutEntriesIsHeaderAndEndByte) {
    const std::string bytes = image(Tiot("", "", ""));
    EXPECT_EQ(bytes, std::string(24, ' ') + '\0');
}

TEST(TiotImage, NamesLongerThanEightAreCut) {
    Tiot tiot("LONGJOBNAME", "STEPNAME9", "JOBSTEP99");
    tiot.AddTioe(entry("DDNAME123"));
    const std::string bytes = image(tiot);
    // The three names are cut to 8 bytes each, so they fill the 24-byte header without a gap. The
    // entry follows at 24 with its DD name 4 bytes in, at 28.
    EXPECT_EQ(bytes.substr(0, 24), "LONGJOBNSTEPNAMEJOBSTEP9");
    EXPECT_EQ(bytes.substr(28, 8), "DDNAME12");
}

TEST(TioeImage, FieldsAtTheirOffsetsWith24BitAddresses) {
    // Both addresses have more than 24 bits: X'12345678' must come out as 34 56 78 and X'FFABCDEF'
    // as AB CD EF.
    const Tioe tioe(0x80, Tioerloc(7, Tioerloc::TIOEDYNM), "AB", 0x12345678, 0x21, 0x42, 0xFFABCDEF);
    std::string bytes(20, '\x55');
    int size = 20;
    ASSERT_EQ(tioe.Extract(reinterpret_cast<uint8_t*>(bytes.data()), &size), Tioe::TIOE_ERROR_SUCCESS);
    // The literal is split around the name because A and B are hex digits and would be taken into
    // the escape before them.
    EXPECT_EQ(bytes, std::string("\x14\x80\x07\x10" "AB      " "\x34\x56\x78\x21\x42\xAB\xCD\xEF", 20));
}

TEST(TioeExtract, SizeAndBufferCases) {
    struct Case {
        bool withBuffer;
        bool withSize;
        int size;
        int result;
        int sizeAfter;
        bool written;
    };
    // A null buffer is a question for the size, a size one byte short is refused and left as it
    // was, and a size larger than needed is not reduced to 20.
    const Case cases[] = {
        {true, false, 0, Tioe::TIOE_ERROR_INVALID_PARM, 0, false},
        {false, true, 0, Tioe::TIOE_ERROR_SUCCESS, 20, false},
        {true, true, 19, Tioe::TIOE_ERROR_NOT_ENOUGH_BUFFER, 19, false},
        {true, true, 20, Tioe::TIOE_ERROR_SUCCESS, 20, true},
        {true, true, 64, Tioe::TIOE_ERROR_SUCCESS, 64, true},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> buffer(64, 0x55);
        int size = c.size;
        const int result = entry("SYSIN").Extract(c.withBuffer ? buffer.data() : nullptr, c.withSize ? &size : nullptr);
        EXPECT_EQ(result, c.result) << "size " << c.size;
        EXPECT_EQ(size, c.withSize ? c.sizeAfter : c.size) << "size " << c.size;
        EXPECT_EQ(buffer[0], c.written ? 20 : 0x55) << "size " << c.size;
        // Byte 20 lies just past the entry and must keep its filler even when the caller offers 64
        // bytes.
        EXPECT_EQ(buffer[20], 0x55) << "size " << c.size;
    }
}

TEST(TiotExtract, SizeAndBufferCases) {
    Tiot tiot("J", "S", "");
    tiot.AddTioe(entry("SYSIN"));
    struct Case {
        bool withBuffer;
        bool withSize;
        uint64_t size;
        int result;
        uint64_t sizeAfter;
        bool written;
    };
    // One entry makes 24 + 20 + 1 = 45 bytes, so 44 is the largest size that must be refused.
    const Case cases[] = {
        {true, false, 0, Tiot::TIOT_ERROR_INVALID_PARM, 0, false},
        {false, true, 0, Tiot::TIOT_ERROR_SUCCESS, 45, false},
        {true, true, 44, Tiot::TIOT_ERROR_NOT_ENOUGH_BUFFER, 44, false},
        {true, true, 45, Tiot::TIOT_ERROR_SUCCESS, 45, true},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> buffer(64, 0x55);
        uint64_t size = c.size;
        const int result = tiot.Extract(c.withBuffer ? buffer.data() : nullptr, c.withSize ? &size : nullptr);
        EXPECT_EQ(result, c.result) << "size " << c.size;
        EXPECT_EQ(size, c.withSize ? c.sizeAfter : c.size) << "size " << c.size;
        EXPECT_EQ(buffer[0], c.written ? 'J' : 0x55) << "size " << c.size;
        EXPECT_EQ(buffer[45], 0x55) << "size " << c.size;
    }
}

TEST(TiotEntries, GetAtOutsideTheRangeGivesTheFirstEntry) {
    Tiot tiot("J", "S", "");
    tiot.AddTioe(entry("FIRST"));
    tiot.AddTioe(entry("SECOND"));
    EXPECT_EQ(tiot.GetCountofTioe(), 2);
    EXPECT_EQ(tiot.GetAt(1).GetDDNAME(), "SECOND");
    // Index 2 equals the count and is the first one past the end.
    for (const int i : {-1, 2, 100}) EXPECT_EQ(tiot.GetAt(i).GetDDNAME(), "FIRST") << i;
}

TEST(TiotEntries, CopiesAreIndependentValues) {
    Tiot tiot("J", "S", "");
    tiot.AddTioe(entry("FIRST"));
    Tiot copy = tiot;
    copy.AddTioe(entry("SECOND"));
    EXPECT_EQ(tiot.GetCountofTioe(), 1);
    EXPECT_EQ(copy.GetCountofTioe(), 2);
    // After the assignment index 1 must give SECOND; had the entry not been copied, GetAt would
    // fall back to FIRST.
    tiot = copy;
    EXPECT_EQ(tiot.GetAt(1).GetDDNAME(), "SECOND");
    const Tioe defaulted;
    EXPECT_EQ(defaulted.GetDDNAME(), "        ");
    EXPECT_EQ(defaulted.GetLINK(), Tioerloc::LINKINIT);
}

} // namespace
} // namespace tavix::vm
