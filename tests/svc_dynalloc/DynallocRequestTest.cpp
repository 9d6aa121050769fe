// DYNALLOC requests laid out in storage and read into the host's allocation
// record: names, dispositions, attributes and the fields' size limits.
#include "vm/Runtime/DynallocRequest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "vm/Memory.h"

namespace tavix::vm {
namespace {

// One text unit before it is laid out. Values are raw bytes that may hold zeros, and an empty
// vector gives a unit with a value count of 0.
struct Unit {
    uint16_t key;
    std::vector<std::string> values;
};

// Lays out the pointer word, the request block, the pointer list and the
// units, then reads them.
DynallocRequest readUnits(uint8_t verb, const std::vector<Unit>& units) {
    // The storage is shared by all calls, so the range is cleared first. Otherwise a short request
    // would still hold bytes of a longer one before it. Word, block, list and units must together
    // stay within these 0x10000 bytes.
    static Memory memory;
    constexpr uint64_t kWord = 0x10000;
    constexpr uint64_t kBlock = kWord + 4;
    constexpr uint64_t kList = kBlock + 20;
    memory.set(kWord, 0, 0x10000);
    // The high bit marks the only, and so last, pointer of the parameter list. Addresses here stay
    // below 0x20000, so the bit never collides with one.
    memory.setUInt32Value(kWord, 0x80000000u | kBlock);
    memory.setUInt8Value(kBlock, 20);
    memory.setUInt8Value(kBlock + 1, verb);
    memory.setUInt32Value(kBlock + 8, kList);
    // Units start right behind the pointer list: with two units the list is at 0x10018 and the
    // first unit at 0x10020.
    uint64_t at = kList + 4 * units.size();
    for (std::size_t i = 0; i < units.size(); ++i) {
        memory.setUInt32Value(kList + 4 * i, static_cast<uint32_t>(at) | (i + 1 == units.size() ? 0x80000000u : 0));
        memory.setUInt16Value(at, units[i].key);
        memory.setUInt16Value(at + 2, static_cast<uint16_t>(units[i].values.size()));
        // Steps over key and count. Each value then takes 2 length bytes plus its own, without
        // padding, so a unit with the one value DD1 is 4 + 2 + 3 = 9 bytes and the next may start
        // at an odd address.
        at += 4;
        for (const std::string& value : units[i].values) {
            memory.setUInt16Value(at, static_cast<uint16_t>(value.size()));
            memory.copyVirtualToTavix(at + 2, value.data(), value.size());
            at += 2 + value.size();
        }
    }
    return readDynallocRequest(memory, kWord);
}

// Stops at the field's size, so a field filled to its last byte without a terminator is not read
// past its end.
std::string field(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

// Blanks that pad the names are dropped before the member is put in parentheses. Without keys 5
// and 6 both dispositions are KEEP, and without key 4 the status is SHR.
TEST(DynallocRequest, MemberJoinsTheDataSetNameAndDefaultsStay) {
    const DynallocRequest request =
        readUnits(1, {{1, {"OUTFILE "}}, {2, {"PAY.MASTER  "}}, {3, {"M1      "}}, {4, {"\x04"}}});
    EXPECT_EQ(request.verb, 1);
    EXPECT_EQ(request.ddname, "OUTFILE");
    EXPECT_EQ(request.dsname, "PAY.MASTER(M1)");
    EXPECT_EQ(request.record.disp.status, DISP_STATUS_NEW);
    EXPECT_EQ(request.record.disp.normal, DISP_TERM_KEEP);
    EXPECT_EQ(request.record.disp.abnormal, DISP_TERM_KEEP);
    EXPECT_TRUE(request.refusal.empty());

    const DynallocRequest plain = readUnits(1, {{1, {"DD1"}}, {2, {"PAY.OLD"}}});
    EXPECT_EQ(plain.dsname, "PAY.OLD");
    EXPECT_EQ(plain.record.disp.status, DISP_STATUS_SHR);
}

TEST(DynallocRequest, StatusAndDispositionBytes) {
    const struct {
        uint16_t key;
        char byte;
        int expected;
    } cases[] = {
        {4, '\x04', DISP_STATUS_NEW},   {4, '\x01', DISP_STATUS_OLD},     {4, '\x02', DISP_STATUS_MOD},
        {4, '\x08', DISP_STATUS_SHR},   {0x0801, '\x00', DISP_STATUS_SHR}, {5, '\x01', DISP_TERM_UNCATLG},
        {5, '\x02', DISP_TERM_CATLG},   {5, '\x04', DISP_TERM_DELETE},    {5, '\x08', DISP_TERM_KEEP},
        {6, '\x01', DISP_TERM_UNCATLG}, {6, '\x02', DISP_TERM_CATLG},     {6, '\x04', DISP_TERM_DELETE},
        {6, '\x08', DISP_TERM_KEEP},
    };
    for (const auto& c : cases) {
        // A NEW status first shows that a first key byte of 8 overrides it.
        const auto record = readUnits(1, {{4, {"\x04"}}, {c.key, {std::string(1, c.byte)}}}).record;
        // Key 0x0801 falls through to the status, as key 4 does.
        const int actual = c.key == 5 ? record.disp.normal : c.key == 6 ? record.disp.abnormal : record.disp.status;
        EXPECT_EQ(actual, c.expected) << "key " << c.key << " byte " << int(c.byte);
    }
}

// Bit 0x80 gives F, 0x40 V, both together add U, and 0x10 gives B; the 0x04 in X'54' adds no
// letter. A second unit replaces the letters of the first, so C0 then 90 is FB, not FVUFB.
TEST(DynallocRequest, RecordFormatLettersStartTheFieldEachTime) {
    const struct {
        std::vector<std::string> bytes;
        std::string letters;
    } cases[] = {
        {{"\x90"}, "FB"}, {{"\xC0"}, "FVU"}, {{"\x54"}, "VB"}, {{"\x80"}, "F"}, {{"\xC0", "\x90"}, "FB"},
    };
    for (const auto& c : cases) {
        std::vector<Unit> units;
        for (const std::string& byte : c.bytes) units.push_back({73, {byte}});
        const auto record = readUnits(1, units).record;
        EXPECT_EQ(field(record.dsattr.recfm, sizeof record.dsattr.recfm), c.letters) << c.letters;
    }
}

// A repeated unit adds to the list instead of replacing it, unlike the record format.
TEST(DynallocRequest, VolumeSerialsEachEndWithAComma) {
    auto record = readUnits(1, {{16, {"VOL001", "VOL002"}}}).record;
    EXPECT_STREQ(record.volume.vlist, "VOL001,VOL002,");
    record = readUnits(1, {{16, {"VOL001"}}, {16, {"VOL003"}}}).record;
    EXPECT_STREQ(record.volume.vlist, "VOL001,VOL003,");
}

// Numbers are read high byte first: 00 1F 40 is 8000. The strings carry explicit lengths because a
// plain literal would end at its first zero byte. Keys 13 and 15 have no value, so they can act
// only by being present.
TEST(DynallocRequest, SpaceAndAttributeValues) {
    const DynallocRequest request =
        readUnits(1, {{9, {std::string("\x00\x1F\x40", 3)}},
                      {10, {std::string("\x01\x00\x00", 3)}},
                      {11, {std::string("\x00\x00\x05", 3)}},
                      {13, {}},
                      {15, {}},
                      {19, {"\x03"}},
                      {21, {"SYSALLDA"}},
                      {66, {std::string("\x00\x50", 2)}},
                      {48, {std::string("\x1F\x40", 2)}},
                      {60, {std::string("\x02\x00", 2)}}});
    const fenn_request& record = request.record;
    EXPECT_EQ(record.space.avgval, 8000);
    EXPECT_EQ(record.space.primary, 65536);
    EXPECT_EQ(record.space.secondary, 5);
    EXPECT_EQ(record.space.flags, 0x11);
    EXPECT_EQ(record.volume.volcnt, 3);
    EXPECT_EQ(field(record.volume.unit, sizeof record.volume.unit), "SYSALLDA");
    EXPECT_EQ(record.dsattr.lrecl, 80);
    EXPECT_EQ(record.dsattr.blksize, 8000);
    EXPECT_EQ(field(record.dsattr.dsorg, sizeof record.dsattr.dsorg), "PO");

    // Key 8 after key 9 replaces the average length 0x010203 with -1.
    EXPECT_EQ(readUnits(1, {{9, {"\x01\x02\x03"}}, {8, {}}}).record.space.avgval, -1);
}

// An eight-byte value counts from its low end: 00 00 27 10 is 10000 and the leading FF bytes are
// ignored. A four-byte value leaves the block size at 0.
TEST(DynallocRequest, BlockSizeByValueLength) {
    const struct {
        std::string value;
        int blksize;
    } cases[] = {
        {std::string("\x0F\xA0", 2), 4000},
        {std::string("\xFF\xFF\xFF\xFF\x00\x00\x27\x10", 8), 10000},
        {std::string("\x00\x00\x0F\xA0", 4), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(readUnits(1, {{48, {c.value}}}).record.dsattr.blksize, c.blksize);
}

// Bits 0x0200 and 0x2000 take precedence over 0x4000, which gives PS only when neither is set.
TEST(DynallocRequest, OrganisationBits) {
    const struct {
        std::string value;
        std::string dsorg;
    } cases[] = {
        {std::string("\x42\x00", 2), "PO"}, {std::string("\x60\x00", 2), "DA"},
        {std::string("\x40\x00", 2), "PS"}, {std::string("\x00\x80", 2), ""},
    };
    for (const auto& c : cases) {
        const auto record = readUnits(1, {{60, {c.value}}}).record;
        EXPECT_EQ(field(record.dsattr.dsorg, sizeof record.dsattr.dsorg), c.dsorg);
    }
}

// A DD name is measured up to its first blank, so 300 letters after "DD1 " do no harm. Volumes are
// measured with their commas: 4094 + 1 fits in 4095, while 2047 + 1 + 2047 + 1 = 4096 is refused.
TEST(DynallocRequest, ValuesLongerThanTheirFieldsAreRefused) {
    const struct {
        Unit unit;
        bool refused;
    } cases[] = {
        {{1, {std::string(255, 'D')}}, false},
        {{1, {std::string(256, 'D')}}, true},
        {{1, {"DD1 " + std::string(300, 'X')}}, false},
        {{2, {std::string(256, 'P')}}, true},
        {{3, {std::string(256, 'M')}}, true},
        {{21, {std::string(10, 'U')}}, false},
        {{21, {std::string(11, 'U')}}, true},
        {{16, {std::string(4094, 'V')}}, false},
        {{16, {std::string(4095, 'V')}}, true},
        {{16, {std::string(2047, 'V'), std::string(2047, 'W')}}, true},
    };
    for (const auto& c : cases) {
        const DynallocRequest request = readUnits(1, {c.unit});
        EXPECT_EQ(!request.refusal.empty(), c.refused) << c.unit.key << " " << c.unit.values[0].size();
    }
    EXPECT_EQ(readUnits(1, {{21, {std::string(11, 'U')}}}).refusal,
              "DYNALLOC: unit longer than 10 characters, request refused");
    // The name limit holds for verb 2 as well.
    EXPECT_EQ(readUnits(2, {{1, {std::string(256, 'D')}}}).refusal,
              "DYNALLOC: DD name longer than 255 characters, request refused");
}

// With verb 2, a key 5 unit beside the name brings no refusal.
TEST(DynallocRequest, UnallocationTakesTheDdName) {
    const DynallocRequest request = readUnits(2, {{1, {"OUTFILE "}}, {5, {"\x04"}}});
    EXPECT_EQ(request.verb, 2);
    EXPECT_EQ(request.ddname, "OUTFILE");
    EXPECT_TRUE(request.refusal.empty());
}

} // namespace
} // namespace tavix::vm
