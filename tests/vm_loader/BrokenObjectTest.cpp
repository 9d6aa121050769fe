// Broken object files: each is refused before anything reaches storage, and loading
// it ends the process with a coded message that names the file.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "LoaderHarness.h"
#include "ObjectBytes.h"
#include "vm/Loader.h"
#include "vm/ObjectFile.h"

using namespace tavix::vm;

namespace tavix::test {
namespace {

// Damages well-formed object files in one place each and checks that they are refused for the
// expected reason. Each table entry pairs a fixture with an edit, and two parameterised tests run
// it: one hands the bytes to ObjectFile::parse, the other writes them to a temporary STEPLIB
// directory and loads them in a child process, since a refusal ends the process. Separate tests
// cover files that do not start with a program-size record, which get another message, and common
// sections that are too large, which are checked by loading. The last test is the counterpart:
// sound objects must parse.
struct BrokenCase {
    const char* name;
    const char* program; // the fixture that is edited
    // Edits the object's bytes in place and may also shorten them.
    std::function<void(std::string&)> edit;
    const char* reason; // the reason the message gives
};

// Most edits sit just past a limit. PROGA is 36 bytes long, so a four-byte external field at 34
// would end at 38, and an entry at 37 lies outside. Text may be 76 bytes long, so 77 is refused. A
// relocation count of 2^62 times an element size of 4 wraps to 0 in 64 bits, so a bounds check
// that simply multiplied would let it through.
const std::vector<BrokenCase>& brokenCases() {
    // Local and static, so the table is built on the first call and the returned reference stays
    // valid for the rest of the process.
    static const std::vector<BrokenCase> cases = {
        {"TextBeyondProgramSize", "RELOC", [](std::string& o) { putLE64(o, 4, 10); }, "TEXT BEYOND PROGRAM SIZE"},
        {"RelocationBeyondProgramSize", "RELOC",
         [](std::string& o) { putLE64(o, recordOffset(o, 5) + 4, 36); }, "RELOCATION BEYOND PROGRAM SIZE"},
        {"RelocationCountOverflows", "RELOC",
         [](std::string& o) { putLE64(o, recordOffset(o, 5) + 20, uint64_t{1} << 62); },
         "RELOCATION BEYOND PROGRAM SIZE"},
        {"RelocationOfElementSizeZero", "RELOC", [](std::string& o) { putLE64(o, recordOffset(o, 5) + 12, 0); },
         "INVALID RELOCATION"},
        {"TruncatedInsideARecord", "RELOC", [](std::string& o) { o.resize(o.size() - 40); },
         "TRUNCATED RECORD AT END OF FILE"},
        {"TruncatedAtARecordBoundary", "RELOC", [](std::string& o) { o.resize(o.size() - kRecord); },
         "END RECORD MISSING (TRUNCATED FILE)"},
        {"UnknownRecordKind", "RELOC", [](std::string& o) { o[recordOffset(o, 0, 2)] = 42; },
         "UNEXPECTED RECORD KIND 42"},
        {"SecondProgramSizeRecord", "RELOC", [](std::string& o) { o[recordOffset(o, 0, 2)] = 6; },
         "UNEXPECTED RECORD KIND 6"},
        {"OptionRecordMissing", "RELOC", [](std::string& o) { o[kRecord] = 3; }, "RECORD 2 IS NOT AN OPTION RECORD"},
        {"InvalidAddressingMode", "RELOC", [](std::string& o) { o[kRecord + 12] = 7; },
         "INVALID ADDRESSING OR RESIDENCY MODE IN RECORD 2"},
        {"TextAfterRelocation", "RELOC", [](std::string& o) { o[recordOffset(o, 5, 1)] = 4; },
         "TEXT RECORD AFTER RELOCATION"},
        {"TextLengthAbove76", "RELOC", [](std::string& o) { o[recordOffset(o, 4) + 2] = 77; },
         "INVALID TEXT LENGTH"},
        {"ExternalFieldBeyondProgramSize", "PROGA", [](std::string& o) { putLE64(o, recordOffset(o, 1) + 22, 34); },
         "EXTERNAL REFERENCE BEYOND PROGRAM SIZE"},
        {"ExternalNameIsAPath", "PROGA", [](std::string& o) { putName(o, recordOffset(o, 1), 2, 4, 18, "../PROGB"); },
         "INVALID EXTERNAL NAME"},
        {"EntryNameWithBlank", "PROGA", [](std::string& o) { putName(o, recordOffset(o, 2, 1), 2, 4, 18, "A HELP"); },
         "INVALID ENTRY NAME"},
        {"EntryBeyondProgramSize", "PROGA", [](std::string& o) { putLE64(o, recordOffset(o, 2, 1) + 22, 37); },
         "ENTRY BEYOND PROGRAM SIZE"},
    };
    return cases;
}

class BrokenObject : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenObject, IsRefusedWithItsReason) {
    const BrokenCase& c = GetParam();
    std::string bytes = objectBytes(c.program);
    c.edit(bytes);
    ObjectFile object;
    EXPECT_FALSE(object.parse(std::vector<uint8_t>(bytes.begin(), bytes.end())));
    EXPECT_NE(object.error().find(c.reason), std::string::npos) << object.error();
    // Each edit leaves the kind of the first record intact, so the fault must not be reported as a
    // missing size record, for which the loader prints a different message.
    EXPECT_FALSE(object.isSizeRecordMissing());
}

TEST_P(BrokenObject, LoadingEndsTheProcessNamingTheFile) {
    const BrokenCase& c = GetParam();
    TempDir dir;
    std::string bytes = objectBytes(c.program);
    c.edit(bytes);
    // The loader looks for the program name with ".asmo" added, so the edited copy must carry the
    // fixture's name to be found.
    const std::filesystem::path file = dir.write(std::string(c.program) + ".asmo", bytes);
    // The machine and the STEPLIB setting are made inside the child, so neither the ended run nor
    // the changed environment reaches later tests. STEPLIB has to be set before loadProgram
    // searches it.
    const ChildResult child = runInChild([&] {
        Machine machine;
        ScopedEnv steplib("STEPLIB", dir.path().string());
        machine.loader().loadProgram(c.program, c.program);
    });
    EXPECT_EQ(child.status, 255) << child.output;
    // The expected text runs from the code through the full path to the reason, so a right reason
    // reported for another file fails.
    const std::string message =
        "[ASSERT] TAVIXE3000: CANNOT FIND LOADABLE PROGRAM. INVALID OBJECT FILE [" + file.string() + "]: " + c.reason;
    EXPECT_NE(child.output.find(message), std::string::npos) << child.output;
}

// The case name becomes part of the test name, so each must be unique and use only characters
// GoogleTest allows there; blanks and hyphens are not among them.
INSTANTIATE_TEST_SUITE_P(Faults, BrokenObject, ::testing::ValuesIn(brokenCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a program-size record first, the loader's own plain message.
TEST(BrokenObjectHeader, MissingSizeRecordEndsWithPlainMessage) {
    // An empty file, a record of the right kind (6) that is one byte short of 80, and a complete
    // record of the wrong kind (7). In each, no whole size record comes first.
    const std::vector<std::string> contents = {"", std::string(79, '\6'), std::string(1, '\7') + std::string(79, '\0')};
    for (const std::string& content : contents) {
        TempDir dir;
        dir.write("PROGY.asmo", content);
        ObjectFile object;
        EXPECT_FALSE(object.parse(std::vector<uint8_t>(content.begin(), content.end())));
        EXPECT_TRUE(object.isSizeRecordMissing());
        const ChildResult child = runInChild([&] {
            Machine machine;
            ScopedEnv steplib("STEPLIB", dir.path().string());
            machine.loader().loadProgram("PROGY", "PROGY");
        });
        EXPECT_EQ(child.status, 255);
        // The plain message must directly follow the instruction count line, which also shows that
        // no coded assert text comes between them.
        EXPECT_NE(child.output.find("EXECUTED INSTRUCTION COUNT = [0]\nTAVIX: PROGRAM SIZE NOT FOUND IN ASMO BINARY\n"),
                  std::string::npos)
            << child.output;
    }
}

// BADDR (offset 36) holding an offset in the common section BIGC far beyond any area.
TEST(BrokenObjectCommon, CommonSectionTooLargeIsRefused) {
    TempDir dir;
    std::string bytes = objectBytes("RELOC");
    // The text of a record starts 4 bytes in, so program offset 36 is at byte 40 of the first text
    // record. The value is stored big-endian, as the program would hold it.
    putBE32(bytes, recordOffset(bytes, 4) + 4 + 36, 0x7FFFFFFF);
    const std::filesystem::path file = dir.write("RELOC.asmo", bytes);
    const ChildResult child = runInChild([&] {
        Machine machine;
        ScopedEnv steplib("STEPLIB", dir.path().string());
        machine.loader().loadProgram("RELOC", "RELOC");
    });
    EXPECT_EQ(child.status, 255);
    EXPECT_NE(child.output.find("INVALID OBJECT FILE [" + file.string() + "]: COMMON SECTION [!BIGC] TOO LARGE"),
              std::string::npos)
        << child.output;
}

// A program whose common section outgrows the area an earlier program made for it.
TEST(BrokenObjectCommon, LargerUseOfAnExistingAreaIsRefused) {
    TempDir dir;
    installObject(dir.path(), "RELOC2");
    std::string bytes = objectBytes("RELOC");
    putBE32(bytes, recordOffset(bytes, 4) + 4 + 32, 5000); // CADDR's second word: offset 5000 in COMA
    const std::filesystem::path file = dir.write("RELOC.asmo", bytes);
    const ChildResult child = runInChild([&] {
        Machine machine;
        ScopedEnv steplib("STEPLIB", dir.path().string());
        // The order matters: RELOC2 has to come first so that COMA already has its 4096-byte area
        // when RELOC asks for more. An offset of 5000 needs 5001 bytes, since the byte at that
        // offset must itself lie inside.
        machine.loader().loadProgram("RELOC2", "RELOC2");
        machine.loader().loadProgram("RELOC", "RELOC");
    });
    EXPECT_EQ(child.status, 255);
    EXPECT_NE(child.output.find("INVALID OBJECT FILE [" + file.string() +
                             "]: COMMON SECTION [!COMA] NEEDS 5001 BYTES, ITS AREA HAS 4096"),
              std::string::npos)
        << child.output;
}

// A well-formed object reads without complaint, and what follows its end record is not read.
TEST(ObjectFileRead, WrittenObjectsParse) {
    for (const char* name : {"PROGA", "PROGB", "PROGX", "PROGY", "RELOC", "RELOC2", "MODE31", "MODEEXT", "NATCALL"}) {
        SCOPED_TRACE(name);
        std::string bytes = objectBytes(name, true);
        // The tail is one full record of kind X'42' followed by three stray bytes. Either would be
        // refused as an unexpected kind or a truncated record if parsing went on past the end
        // record.
        bytes += std::string(kRecord + 3, '\x42');
        ObjectFile object;
        EXPECT_TRUE(object.parse(std::vector<uint8_t>(bytes.begin(), bytes.end()))) << object.error();
    }
}

} // namespace
} // namespace tavix::test
