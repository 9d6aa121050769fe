// The object writer, read back with the independent reader of the test toolkit.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "assembler/Codegen/ObjectWriter.h"
#include "common/CommDef.h"
#include "support/AsmoReader.h"
#include "support/TempDir.h"

using namespace tavix;
using namespace tavix::assembler;
using tavix::test::AsmoObject;
using tavix::test::readAsmo;
using tavix::test::TempDir;

namespace {

using Bytes = std::vector<uint8_t>;

// The result of one writer call together with everything it printed.
struct Output {
    bool written = false;
    std::string out;
    std::string err;
};

// Captures both output streams around a single call, so the tests can compare the messages
// exactly.
Output write(const std::string& file, bool debug, const ObjectRecordLists& lists)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Output result;
    result.written = ObjectWriter().writeObject(file, debug, lists);
    // Flushed while the capture is still active, so that text left in the C buffers belongs to the
    // result.
    std::fflush(stdout);
    std::fflush(stderr);
    result.out = testing::internal::GetCapturedStdout();
    result.err = testing::internal::GetCapturedStderr();
    return result;
}

// A program of two control sections (80 + 10 bytes) with one record or more of every kind.
struct SampleProgram {
    const std::string longName = std::string(300, 'N'); // length byte 300 % 256 = 44
    // 61 characters, more than a relocation record holds; 51 of them come back.
    const std::string commonName = "!" + std::string(60, 'C');

    // The two sizes add up to the 90 bytes of the image. The locations in the other records count
    // from the start of the whole program, so SUB begins at 80.
    ProgramSizeRecord mainSize{"MAIN", 80};
    ProgramSizeRecord subSize{"SUB", 10};
    ProgramOptionRecord option{"", AMODE_31, AMODE_ANY};
    // A source path in two pieces. The constructor takes the number of pieces and the index of
    // this one, and the first piece has the full 76 characters.
    ProgramPathRecord path0{std::string(76, 'p'), 2, 0};
    ProgramPathRecord path1{"/work/x.asmi", 2, 1};
    EntryRecord mainEntry{"MAIN", 0};
    // 20 characters, two more than the entry record stores.
    EntryRecord longEntry{"ABCDEFGHIJKLMNOPQRST", 80};
    LabelRecord loop{2, "PAYROLL", "LOOP"};
    LabelRecord longLabel{6, std::string(100, 'M'), "X"};
    ExternalSymbolRecord vcon{"SUBPROG", 84, 4};
    // Marks a symbol that is only declared, with no address field waiting for it; it is read back
    // with size 0.
    ExternalSymbolRecord extrn{"OTHER", 2, ExternalSymbolRecord::referenceOnlySize};
    InternalSymbolRecord field{"FIELD", 80, "PAYROLL", 4};
    InternalSymbolRecord longSymbol{longName, 84, longName, 8};
    ProgramDebugRecord lrDebug{"LR", "START", 3, 0};
    // Both names are longer than their fields, and the line number is negative to show that its
    // sign is kept.
    ProgramDebugRecord longDebug{std::string(40, 'o'), std::string(40, 'n'), -1, 86};
    TextRecordRR lr{0, 0x18, 1, 2};
    // The vector is a temporary that ends with this initializer, so the pointer is good only
    // during the constructor call.
    TextRecordData dc{80, Bytes{0, 0, 0, 0x10}.data(), 4, false};
    // Carries FF bytes but is flagged as DS, so a writer that copied them would show up in the
    // image at 84 and 85.
    TextRecordData ds{84, Bytes{0xFF, 0xFF}.data(), 2, true};
    TextRecordData first{86, Bytes{0xAA, 0xAA}.data(), 2, false};
    // Overlaps the first byte of the record before it, so the image must end up with BB AA at 86.
    TextRecordData later{86, Bytes{0xBB}.data(), 1, false};
    RelocateSymbolRecord local{80, 4, 1, " "};
    RelocateSymbolRecord common{88, 2, 3, commonName};

    // The lists point at the members, so this object must outlive the call that uses them. The
    // order of the groups follows the members of ObjectRecordLists and is not the order of the
    // records in the file.
    ObjectRecordLists lists()
    {
        return {{&mainSize, &subSize},
                {&option},
                {&path0, &path1},
                {&mainEntry, &longEntry},
                {&loop, &longLabel},
                {&local, &common},
                {&vcon, &extrn},
                {&field, &longSymbol},
                {&lrDebug, &longDebug},
                {&lr, &dc, &ds, &first, &later}};
    }
};

// Writes the sample, reads it back and checks each kind of record in turn. Several names are too
// long on purpose, to fix where the text is cut and what the length field says then.
TEST(ObjectWriter, WritesEveryRecordInOrderWithDebugInformation)
{
    TempDir dir;
    const std::string file = (dir.path() / "PAYROLL.asmo").string();
    SampleProgram program;
    const Output output = write(file, true, program.lists());
    ASSERT_TRUE(output.written) << output.err;
    EXPECT_EQ(output.out, "tavixa: produce .asmo file with debugging information\n"
                          "tavixa: Program size of " + file + " = 90 byte\n");
    EXPECT_EQ(output.err, "");

    const AsmoObject object = readAsmo(file);
    EXPECT_EQ(object.problems, std::vector<std::string>{});
    // The whole sequence is compared, so an extra, missing or moved record fails. Both 9 entries
    // are the debug records, which disappear when the flag is off; 127 closes the file.
    EXPECT_EQ(object.kinds, (std::vector<int>{6, 7, 8, 8, 2, 2, 3, 3, 1, 1, 0, 0, 9, 9, 4, 4, 5, 5, 127}));

    ASSERT_TRUE(object.programSize);
    // The two section sizes are merged into a single record: 80 + 10. The addressing modes are
    // zero here, as they travel in the option record.
    EXPECT_EQ(object.programSize->size, 90u);
    EXPECT_EQ(object.programSize->amode, 0);
    EXPECT_EQ(object.programSize->rmode, 0);

    ASSERT_EQ(object.options.size(), 1u);
    // The option was given an empty name, which comes back as eight blanks.
    EXPECT_EQ(object.options[0].name, "        ");
    EXPECT_EQ(object.options[0].amode, AMODE_31);
    EXPECT_EQ(object.options[0].rmode, AMODE_ANY);

    EXPECT_EQ(object.sourcePath(), std::string(76, 'p') + "/work/x.asmi");

    ASSERT_EQ(object.entries.size(), 2u);
    EXPECT_EQ(object.entries[0].name, "MAIN");
    EXPECT_EQ(object.entries[0].location, 0);
    // The length field keeps the original 20 although only 18 characters are stored, so a reader
    // can tell that the name was cut.
    EXPECT_EQ(object.entries[1].nameLength, 20);
    EXPECT_EQ(object.entries[1].name, "ABCDEFGHIJKLMNOPQR");
    EXPECT_EQ(object.entries[1].location, 80);

    ASSERT_EQ(object.labels.size(), 2u);
    EXPECT_EQ(object.labels[0].text, "(PAYROLL)LOOP");
    EXPECT_EQ(object.labels[0].textLength, 13);
    EXPECT_EQ(object.labels[0].location, 2);
    // The length counts the parentheses too: 1 + 100 + 1 + 1 = 103. The stored text ends after 68
    // characters, before the closing parenthesis.
    EXPECT_EQ(object.labels[1].textLength, 103);
    EXPECT_EQ(object.labels[1].text, "(" + std::string(67, 'M'));
    EXPECT_EQ(object.labels[1].location, 6);

    ASSERT_EQ(object.externals.size(), 2u);
    EXPECT_EQ(object.externals[0].name, "SUBPROG");
    EXPECT_EQ(object.externals[0].location, 84);
    EXPECT_EQ(object.externals[0].size, 4);
    EXPECT_EQ(object.externals[1].name, "OTHER");
    EXPECT_EQ(object.externals[1].size, 0) << "a plain EXTRN names no field to fill";

    ASSERT_EQ(object.symbols.size(), 2u);
    EXPECT_EQ(object.symbols[0].name, "FIELD");
    EXPECT_EQ(object.symbols[0].program, "PAYROLL");
    EXPECT_EQ(object.symbols[0].programLength, 7);
    EXPECT_EQ(object.symbols[0].location, 80);
    EXPECT_EQ(object.symbols[0].size, 4);
    // The length is a single byte and wraps at 256, while the text is cut to the field. The same
    // 300-character name therefore shows 44 twice, but 18 characters as a symbol and 42 as a
    // program.
    EXPECT_EQ(object.symbols[1].nameLength, 44);
    EXPECT_EQ(object.symbols[1].name, std::string(18, 'N'));
    EXPECT_EQ(object.symbols[1].programLength, 44);
    EXPECT_EQ(object.symbols[1].program, std::string(42, 'N'));
    EXPECT_EQ(object.symbols[1].location, 84);
    EXPECT_EQ(object.symbols[1].size, 8);

    ASSERT_EQ(object.debugInfos.size(), 2u);
    EXPECT_EQ(object.debugInfos[0].opcode, "LR");
    EXPECT_EQ(object.debugInfos[0].name, "START");
    EXPECT_EQ(object.debugInfos[0].line, 3);
    EXPECT_EQ(object.debugInfos[0].location, 0);
    // The two fields differ in width: of 40 characters each, the opcode keeps 34 and the name 33.
    EXPECT_EQ(object.debugInfos[1].opcode, std::string(34, 'o'));
    EXPECT_EQ(object.debugInfos[1].name, std::string(33, 'n'));
    EXPECT_EQ(object.debugInfos[1].line, -1);
    EXPECT_EQ(object.debugInfos[1].location, 86);

    // DS storage stays zero; the later of two records at one location wins.
    Bytes image(90, 0);
    // 0x18 0x12 is LR 1,2, with one register in each half of the second byte. Offset 83 is the
    // last byte of the four-byte constant at 80, whose other bytes are zero.
    image[0] = 0x18;
    image[1] = 0x12;
    image[83] = 0x10;
    image[86] = 0xBB;
    image[87] = 0xAA;
    EXPECT_EQ(object.image, image);
    ASSERT_EQ(object.texts.size(), 2u);
    // 90 bytes are cut into a full record of 76 and a rest of 14.
    EXPECT_EQ(object.texts[0].count, 76);
    EXPECT_EQ(object.texts[1].count, 14);

    ASSERT_EQ(object.relocations.size(), 2u);
    EXPECT_EQ(object.relocations[0].location, 80);
    EXPECT_EQ(object.relocations[0].elemSize, 4);
    EXPECT_EQ(object.relocations[0].count, 1);
    EXPECT_EQ(object.relocations[0].section, " ");
    EXPECT_EQ(object.relocations[1].location, 88);
    EXPECT_EQ(object.relocations[1].elemSize, 2);
    EXPECT_EQ(object.relocations[1].count, 3);
    EXPECT_EQ(object.relocations[1].section, program.commonName.substr(0, 51));
    EXPECT_TRUE(object.hasEnd);
}

// The same program as before, so the missing debug records and the missing first message are due
// to the flag alone.
TEST(ObjectWriter, WithoutDebugFlagWritesNoDebugRecords)
{
    TempDir dir;
    const std::string file = (dir.path() / "p.asmo").string();
    SampleProgram program;
    const Output output = write(file, false, program.lists());
    ASSERT_TRUE(output.written) << output.err;
    EXPECT_EQ(output.out, "tavixa: Program size of " + file + " = 90 byte\n");
    const AsmoObject object = readAsmo(file);
    EXPECT_EQ(object.problems, std::vector<std::string>{});
    EXPECT_TRUE(object.debugInfos.empty());
    EXPECT_EQ(object.kinds, (std::vector<int>{6, 7, 8, 8, 2, 2, 3, 3, 1, 1, 0, 0, 4, 4, 5, 5, 127}));
}

TEST(ObjectWriter, CutsTheImageIntoRecordsOf76Bytes)
{
    struct SizeCase {
        uint64_t size;
        std::vector<int> counts;
    };
    // Sizes on both sides of each multiple of 76. A full multiple must not add an empty record, so
    // 152 gives two records and 153 gives three; size 0 gives none.
    const SizeCase cases[] = {{0, {}}, {1, {1}}, {76, {76}}, {77, {76, 1}}, {152, {76, 76}}, {153, {76, 76, 1}}};
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.size);
        TempDir dir;
        const std::string file = (dir.path() / "p.asmo").string();
        ProgramSizeRecord size{"MAIN", c.size};
        ProgramOptionRecord option{"", AMODE_24, AMODE_24};
        ObjectRecordLists lists;
        // No text records are supplied, so the image comes from the declared size alone and must
        // be written as zeros.
        lists.programSizeRecordVector = {&size};
        lists.programOptionRecordVector = {&option};
        ASSERT_TRUE(write(file, false, lists).written);
        const AsmoObject object = readAsmo(file);
        EXPECT_EQ(object.problems, std::vector<std::string>{});
        std::vector<int> counts;
        for (const auto& text : object.texts) {
            counts.push_back(text.count);
        }
        EXPECT_EQ(counts, c.counts);
        EXPECT_EQ(object.image, Bytes(c.size, 0));
    }
}

// The old file has 1000 bytes, so remains of it would follow a shorter new object if it were
// overwritten in place without being cut.
TEST(ObjectWriter, ReplacesAnExistingFile)
{
    TempDir dir;
    const auto file = dir.write("p.asmo", std::string(1000, 'x'));
    ProgramOptionRecord option{"", AMODE_24, AMODE_24};
    ObjectRecordLists lists;
    lists.programOptionRecordVector = {&option};
    ASSERT_TRUE(write(file.string(), false, lists).written);
    const AsmoObject object = readAsmo(file);
    EXPECT_EQ(object.problems, std::vector<std::string>{});
    // The size record is written even though the list of sizes is empty.
    EXPECT_EQ(object.kinds, (std::vector<int>{6, 7, 127}));
}

// A program of exactly the limit is written; to /dev/null, as it is 128 MiB.
TEST(ObjectWriter, AcceptsAProgramOfExactlyTheLimit)
{
    if (!std::filesystem::exists("/dev/null")) {
        GTEST_SKIP() << "no /dev/null";
    }
    ProgramSizeRecord size{"MAIN", ObjectWriter::maxProgramSize};
    ProgramOptionRecord option{"", AMODE_24, AMODE_24};
    ObjectRecordLists lists;
    lists.programSizeRecordVector = {&size};
    lists.programOptionRecordVector = {&option};
    const Output output = write("/dev/null", false, lists);
    EXPECT_TRUE(output.written) << output.err;
    // The target is a device, which the writer must not remove.
    EXPECT_TRUE(std::filesystem::exists("/dev/null"));
}

// The first section alone is exactly at the limit and therefore allowed; only the sum, 134217728 +
// 1, is too big. This shows that the total is checked, not each section.
TEST(ObjectWriter, RefusesAProgramAboveTheLimitAndLeavesTheOlderFile)
{
    TempDir dir;
    const auto file = dir.write("big.asmo", "an older object");
    ProgramSizeRecord first{"A", ObjectWriter::maxProgramSize};
    ProgramSizeRecord second{"B", 1};
    ProgramOptionRecord option{"", AMODE_24, AMODE_24};
    ObjectRecordLists lists;
    lists.programSizeRecordVector = {&first, &second};
    lists.programOptionRecordVector = {&option};
    const Output output = write(file.string(), false, lists);
    EXPECT_FALSE(output.written);
    EXPECT_EQ(output.out, "CURRENT PROGRAM SIZE = [134217729]\nLIMITED PROGRAM SIZE = [134217728]\n");
    EXPECT_EQ(output.err, "TAVIXA: PROGRAM SIZE IS TOO BIG\n");
    EXPECT_EQ(dir.read("big.asmo"), "an older object");
    // Counts the directory entries; the older file must be the only one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary file is left";
}

// The instruction is four bytes long and starts at 2 in an image of 4. It begins inside and ends
// at 6, so checking the start alone would not catch it.
TEST(ObjectWriter, RefusesTextOutsideTheImage)
{
    TempDir dir;
    const std::string file = (dir.path() / "p.asmo").string();
    ProgramSizeRecord size{"MAIN", 4};
    ProgramOptionRecord option{"", AMODE_24, AMODE_24};
    TextRecordRX past{2, 0x41, 1, 0, 0, 0};
    ObjectRecordLists lists;
    lists.programSizeRecordVector = {&size};
    lists.programOptionRecordVector = {&option};
    lists.textRecordVector = {&past};
    const Output output = write(file, false, lists);
    EXPECT_FALSE(output.written);
    EXPECT_NE(output.err.find("outside the program image"), std::string::npos) << output.err;
    EXPECT_FALSE(std::filesystem::exists(file));
}

// The parent directory does not exist and must not be created by the writer.
TEST(ObjectWriter, ReportsAFileThatCannotBeCreated)
{
    TempDir dir;
    const std::string file = (dir.path() / "missing" / "p.asmo").string();
    SampleProgram program;
    const Output output = write(file, false, program.lists());
    EXPECT_FALSE(output.written);
    EXPECT_NE(output.err.find("cannot create object file " + file), std::string::npos) << output.err;
    // The size message belongs to a successful write, so nothing may appear on standard output.
    EXPECT_EQ(output.out, "");
    EXPECT_FALSE(std::filesystem::exists(file));
}

// On Linux /dev/full can be opened, but writing to it fails for lack of space. This reaches the
// write error, where the test before stops at creation.
TEST(ObjectWriter, ReportsAFullDevice)
{
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    SampleProgram program;
    const Output output = write("/dev/full", false, program.lists());
    EXPECT_FALSE(output.written);
    EXPECT_NE(output.err.find("cannot write object file /dev/full"), std::string::npos) << output.err;
    // The size must not be announced for an object that was not written completely.
    EXPECT_EQ(output.out.find("Program size"), std::string::npos) << output.out;
    EXPECT_TRUE(std::filesystem::exists("/dev/full")) << "a device is never removed";
}

} // namespace
