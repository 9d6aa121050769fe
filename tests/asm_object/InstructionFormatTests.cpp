// Instruction-format encoders against GNU as for s390x: every case is assembled at test
// time and the encoder must produce the same bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "assembler/Codegen/Record.h"
#include "support/ProgramRunner.h"
#include "support/TempDir.h"

using namespace tavix;
using namespace tavix::assembler;
using tavix::test::TempDir;

namespace {

using Bytes = std::vector<uint8_t>;

// Each half byte is printed as a number of its own, so no zero padding is needed: 0x0A gives "0a".
// The shift and the mask yield int, which keeps the stream from printing characters.
std::string hex(const uint8_t* data, size_t size)
{
    std::ostringstream text;
    text << std::hex;
    for (size_t i = 0; i < size; ++i) {
        text << (i ? " " : "") << (data[i] >> 4) << (data[i] & 0xF);
    }
    return text.str();
}

// Returns the first executable match in PATH order. An unset PATH is treated as empty, and empty
// entries are skipped instead of standing for the current directory.
std::optional<std::string> findOnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(dir) / program;
        if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
    }
    return std::nullopt;
}

// The .text bytes that GNU as gives for one instruction (possibly followed by padding).
Bytes assembleWithGnuAs(const std::string& as, const std::string& objcopy, const std::string& instruction)
{
    TempDir dir;
    dir.write("t.s", " " + instruction + "\n");
    const auto o = (dir.path() / "t.o").string();
    const auto bin = (dir.path() / "t.bin").string();
    const auto assembled = test::runProgram(as, {"-march=z13", "-o", o, (dir.path() / "t.s").string()});
    // The fatal ASSERT macros need a function that returns void, so a failure here is recorded and
    // the function goes on.
    EXPECT_EQ(assembled.status, 0) << instruction << ": " << assembled.err;
    const auto copied = test::runProgram(objcopy, {"-O", "binary", "--only-section=.text", o, bin});
    EXPECT_EQ(copied.status, 0) << copied.err;
    const std::string text = test::readFile(bin);
    return Bytes(text.begin(), text.end());
}

// Pairs the reference source with a factory for the record. The factory leaves the location open,
// so the test chooses it.
struct FormatCase {
    const char* instruction; // GNU as source of the reference bytes
    std::function<std::unique_ptr<TextRecord>(uint64_t lc)> make;
};

// Binds every constructor argument except the location, which comes first in each encoder. The
// arguments are captured by value because the returned function outlives this call. Only Encoder
// is named at the call; the argument types are deduced, so the braces in the table below decide
// what the constructor receives.
template <typename Encoder, typename... Args>
std::function<std::unique_ptr<TextRecord>(uint64_t)> encoder(Args... args)
{
    return [=](uint64_t lc) { return std::make_unique<Encoder>(lc, args...); };
}

// The encoders take field values, not source operands. Lengths are passed minus one: mvc with
// length 256 passes 255, tp with length 3 passes 2. Branch distances are in halfwords: .+0x10000
// passes 0x8000 and .+8 passes 4. Signed immediates carry the bit pattern of the source, so 0x8001
// is written as -32767 and 255 as -1.
const std::vector<FormatCase>& formatCases()
{
    // The argument order follows the encoder, not the source: RX takes the displacement before
    // index and base, RSa takes both registers first, and SSE takes each base before its
    // displacement. TextRecordSSe and TextRecordSSE are different formats whose names differ only
    // in case. An opcode of two bytes may be split in the instruction: 0xE304 puts E3 first and 04
    // last.
    static const std::vector<FormatCase> cases = {
        {"pr", encoder<TextRecordE>(0x0101)},
        {"svc 13", encoder<TextRecordI>(0x0A, uint8_t{13})},
        {"lr 1,2", encoder<TextRecordRR>(0x18, uint8_t{1}, uint8_t{2})},
        {"bcr 15,14", encoder<TextRecordRR>(0x07, uint8_t{15}, uint8_t{14})},
        {"lgr 1,2", encoder<TextRecordRRE>(0xB904, uint8_t{1}, uint8_t{2})},
        {"lhi 15,-1", encoder<TextRecordRI>(0xA708, uint8_t{15}, int16_t{-1})},
        {"tmll 3,0x8001", encoder<TextRecordRI>(0xA701, uint8_t{3}, int16_t{-32767})},
        {"lgfi 1,-2", encoder<TextRecordRIL>(0xC001, uint8_t{1}, int32_t{-2})},
        {"brasl 14,.+0x10000", encoder<TextRecordRIL>(0xC005, uint8_t{14}, int32_t{0x8000})},
        {"stm 14,12,12(13)", encoder<TextRecordRSa>(0x90, uint8_t{14}, uint8_t{12}, int32_t{12}, uint8_t{13})},
        {"sla 1,63", encoder<TextRecordRSa>(0x8B, uint8_t{1}, uint8_t{0}, int32_t{63}, uint8_t{0})},
        {"brxh 1,3,.+8", encoder<TextRecordRSI>(0x84, uint8_t{1}, uint8_t{3}, int16_t{4})},
        {"brxle 1,3,.-4", encoder<TextRecordRSI>(0x85, uint8_t{1}, uint8_t{3}, int16_t{-2})},
        {"tp 0(3,1)", encoder<TextRecordRSLa>(0xEBC0, int32_t{0}, uint8_t{2}, uint8_t{1})},
        {"tp 4095(16,15)", encoder<TextRecordRSLa>(0xEBC0, int32_t{4095}, uint8_t{15}, uint8_t{15})},
        {"stmg 14,12,24(13)", encoder<TextRecordRSY>(0xEB24, uint8_t{14}, uint8_t{12}, int32_t{24}, uint8_t{13})},
        {"lmg 14,12,-524288(15)",
         encoder<TextRecordRSY>(0xEB04, uint8_t{14}, uint8_t{12}, int32_t{-524288}, uint8_t{15})},
        {"la 1,8(2,3)", encoder<TextRecordRX>(0x41, uint8_t{1}, int32_t{8}, uint8_t{2}, uint8_t{3})},
        {"st 15,4095(14,13)", encoder<TextRecordRX>(0x50, uint8_t{15}, int32_t{4095}, uint8_t{14}, uint8_t{13})},
        {"lg 1,-8(0,13)", encoder<TextRecordRXY>(0xE304, uint8_t{1}, int32_t{-8}, uint8_t{0}, uint8_t{13})},
        {"stg 1,524287(2,3)", encoder<TextRecordRXY>(0xE324, uint8_t{1}, int32_t{524287}, uint8_t{2}, uint8_t{3})},
        {"ts 0(1)", encoder<TextRecordS>(0x93, int16_t{0}, uint8_t{1})},
        {"stck 16(2)", encoder<TextRecordS>(0xB205, int16_t{16}, uint8_t{2})},
        {"mvi 8(1),0x40", encoder<TextRecordSI>(0x92, int32_t{8}, uint8_t{1}, int8_t{0x40})},
        {"cli 4095(15),255", encoder<TextRecordSI>(0x95, int32_t{4095}, uint8_t{15}, int8_t{-1})},
        {"clhhsi 8(1),5", encoder<TextRecordSIL>(uint16_t{0xE555}, int32_t{8}, uint8_t{1}, int16_t{5})},
        {"mvhi 0(2),-1", encoder<TextRecordSIL>(uint16_t{0xE54C}, int32_t{0}, uint8_t{2}, int16_t{-1})},
        {"oiy 0(1),15", encoder<TextRecordSIY>(0xEB56, int32_t{0}, uint8_t{1}, int8_t{15})},
        {"mviy -1(1),255", encoder<TextRecordSIY>(0xEB52, int32_t{-1}, uint8_t{1}, int8_t{-1})},
        {"mvc 0(8,1),0(2)",
         encoder<TextRecordSSa>(0xD2, int32_t{0}, uint8_t{7}, uint8_t{1}, int32_t{0}, uint8_t{2})},
        {"mvc 4095(256,15),1(14)",
         encoder<TextRecordSSa>(0xD2, int32_t{4095}, uint8_t{255}, uint8_t{15}, int32_t{1}, uint8_t{14})},
        {"pack 0(4,1),0(2,2)",
         encoder<TextRecordSSb>(0xF2, int32_t{0}, uint8_t{3}, uint8_t{1}, int32_t{0}, uint8_t{1}, uint8_t{2})},
        {"ap 10(16,3),20(16,4)",
         encoder<TextRecordSSb>(0xFA, int32_t{10}, uint8_t{15}, uint8_t{3}, int32_t{20}, uint8_t{15}, uint8_t{4})},
        {"srp 0(4,1),0(2),5",
         encoder<TextRecordSSc>(0xF0, int32_t{0}, uint8_t{3}, uint8_t{1}, int32_t{0}, uint8_t{2}, int8_t{5})},
        {"lmd 1,3,0(2),8(4)",
         encoder<TextRecordSSe>(0xEF, uint8_t{1}, int32_t{0}, uint8_t{2}, uint8_t{3}, int32_t{8}, uint8_t{4})},
        {"pka 0(1),0(16,2)",
         encoder<TextRecordSSf>(0xE9, int32_t{0}, uint8_t{1}, int32_t{0}, uint8_t{15}, uint8_t{2})},
        {"tprot 0(1),8(2)", encoder<TextRecordSSE>(0xE501, uint8_t{1}, int16_t{0}, uint8_t{2}, int16_t{8})},
    };
    return cases;
}

// Runs both GNU tools once for each case, and is skipped as a whole when either of them is
// missing.
TEST(InstructionFormat, EveryFormatEncodesAsGnuAsDoes)
{
    const auto as = findOnPath("s390x-linux-gnu-as");
    const auto objcopy = findOnPath("s390x-linux-gnu-objcopy");
    if (!as || !objcopy) {
        GTEST_SKIP() << "GNU binutils for s390x are not installed";
    }
    for (const FormatCase& c : formatCases()) {
        SCOPED_TRACE(c.instruction);
        // A location other than zero shows that the record keeps it and that it does not leak into
        // the bytes, since the reference is assembled without it.
        const uint64_t location = 0x1234;
        const std::unique_ptr<TextRecord> record = c.make(location);
        const Bytes reference = assembleWithGnuAs(*as, *objcopy, c.instruction);
        // The reference may be longer because of padding, so only the record's own length is
        // compared. This check must stop the test, or the comparison could read past the
        // reference.
        ASSERT_GE(reference.size(), record->getLength());
        EXPECT_EQ(hex(record->getData(), record->getLength()), hex(reference.data(), record->getLength()));
        EXPECT_EQ(record->getLocationCount(), location);
        EXPECT_FALSE(record->GetIsDSInstruction());
    }
}

// Values that no assembler accepts, cut to their fields.
TEST(InstructionFormat, CutsFieldsThatDoNotFit)
{
    // The expected bytes are written out by hand, as there is no reference to ask for values that
    // are out of range.
    struct CutCase {
        const char* what;
        std::unique_ptr<TextRecord> record;
        const char* expected;
    };
    // 4096 is 0x1000, so its low 12 bits are zero. -1048576 has zero in its low 20 bits; a plain
    // cut would give a high byte of 00, but the expected 80 keeps the value negative. A plain
    // array is used because the records are held by unique_ptr, which cannot be copied out of an
    // initializer list.
    CutCase cases[] = {
        {"12-bit displacement 4096", std::make_unique<TextRecordRX>(0, 0x41, 0, 4096, 0, 0), "41 00 00 00"},
        {"20-bit displacement below -524288 keeps its sign in DH",
         std::make_unique<TextRecordRXY>(0, 0xE304, 1, -1048576, 0, 13), "e3 10 d0 00 80 04"},
        {"S with a two-byte opcode and zero fields", std::make_unique<TextRecordS>(0, 0xB20B, 0, 0),
         "b2 0b 00 00"},
        {"RSI stores the low byte of a wider opcode", std::make_unique<TextRecordRSI>(0, 0x184, 1, 3, 4),
         "84 13 00 04"},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(hex(c.record->getData(), c.record->getLength()), c.expected);
    }
}

// Unlike RSI above, which cuts a wider opcode to its low byte, these formats end the process.
// GoogleTest runs suites whose name ends in DeathTest before the others.
TEST(InstructionFormatDeathTest, OneByteFormatsStopOnAWiderOpcode)
{
    // Each opcode is the ordinary one plus 0x100, for example 0x118 for 0x18, so a silent cut
    // would look like a valid instruction.
    const std::function<void()> wide[] = {
        [] { TextRecordRR(0, 0x118, 1, 2); },
        [] { TextRecordRSa(0, 0x190, 14, 12, 12, 13); },
        [] { TextRecordRX(0, 0x141, 1, 0, 0, 0); },
        [] { TextRecordSSa(0, 0x1D2, 0, 0, 1, 0, 2); },
        [] { TextRecordSSb(0, 0x1F2, 0, 0, 1, 0, 0, 2); },
        [] { TextRecordSI(0, 0x192, 0, 1, 0); },
        [] { TextRecordI(0, 0x10A, 13); },
    };
    for (const auto& make : wide) {
        // The statement runs in a child process, so the exit does not end the test run. The
        // pattern is matched against the child's error output and must follow the encoder's
        // wording letter for letter.
        EXPECT_EXIT(make(), testing::ExitedWithCode(255), "opcode size lager than 1");
    }
}

} // namespace
