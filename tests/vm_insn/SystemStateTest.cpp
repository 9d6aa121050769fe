// Addressing-mode, PSW-field and system instructions, LAE, store clock,
// interlocked updates, TRAP2 and KLMD. qemu-s390x is the reference for SAM*,
// IPM, SPM, TAM, LAE, LAM, CS, CDS, CSG and TS; it runs neither IPK, SSK,
// SSKE, SAC, CPYA, TPROT nor TRAP2 in user mode, and its clock counts from
// 1900, so those run in our machine alone. Fatal and storage-limit paths run
// in children.
#include <sys/time.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "InsnCases.h"
#include "support/PlacedRun.h"
#include "vm/DataArea.h"
#include "vm/Interpreter.h"
#include "vm/InterruptHandler.h"
#include "vm/Logger.h"
#include "vm/VM.h"

using namespace tavix::vm;

namespace tavix::test {
namespace {

// High word ORed into the operands of the 32-bit compares, which must neither use nor change it:
// kHigh | 0x7FFFFFFF has to match the storage word X'7FFFFFFF', and bits 0-31 must still hold it
// afterwards.
constexpr uint64_t kHigh = 0x1234567800000000ull;
const std::string kLaeWhy = "LAE writes the whole register: the address in the low word, zeros in bits 0-31";

// Register n of a case start with bits 32-39 replaced.
uint64_t withPswByte(int n, uint64_t byte) { return (defaultRegister(n) & ~0xFF000000ull) | (byte << 24); }

TEST(SystemStateTest, ModesAndPswFields) {
    TAVIX_REQUIRE_REFERENCE();
    // IPM shows the condition code in bits 34-35 and the program mask in bits 36-39, so code 2
    // with mask 0 gives X'20'. SPM reads the same bits: X'EC' is 1110 1100, the two leading bits
    // are ignored, and code 2 with mask X'C' comes back as X'2C'. The closing SPM 3 clears the
    // mask and keeps code 2. LT of the zero word at offset 24 sets code 0, so only SPM 4 can bring
    // back code 1.
    const std::vector<RefCase> cases = {
        CaseBuilder("SAM24 from 64-bit mode", {"SAM24"}).expect(amode(Amode::A24)),
        CaseBuilder("SAM31 from 24-bit mode", {"SAM31"}, Amode::A24).expect(amode(Amode::A31)),
        CaseBuilder("SAM64 from 31-bit mode", {"SAM64"}, Amode::A31).expect(amode(Amode::A64)),
        CaseBuilder("IPM with condition code 2 and mask 0", {"IPM 1"}).cc(2).expect(gpr(1, withPswByte(1, 0x20))),
        CaseBuilder("IPM with condition code 3 keeps the other bits", {"IPM 2"}, Amode::A24)
            .cc(3)
            .expect(gpr(2, withPswByte(2, 0x30)))
            .expect(condition(3)),
        CaseBuilder("SPM sets condition code and mask from bits 34-39; IPM reads them back",
                    {"SPM 1", "IPM 2", "SPM 3"})
            .reg(1, 0xFFFFFFFFEC00FFFFull)
            .reg(3, 0x20000000)
            .expect(gpr(2, withPswByte(2, 0x2C)))
            .expect(condition(2)),
        CaseBuilder("SPM of IPM's result restores condition code 1", {"IPM 4", "LT 5,24(0,11)", "SPM 4"})
            .cc(1)
            .expect(condition(1)),
        CaseBuilder("TAM in 24-bit mode", {"TAM"}, Amode::A24).cc(2).expect(condition(0)),
        CaseBuilder("TAM in 31-bit mode", {"TAM"}, Amode::A31).cc(0).expect(condition(1)),
        CaseBuilder("TAM in 64-bit mode", {"TAM"}).cc(2).expect(condition(3)),
        CaseBuilder("LAM changes no general register", {"LA 3,39(0,11)", "NILL 3,X'FFF8'", "LAM 0,3,0(3)"})
            .expect(gpr(0, defaultRegister(0)))
            .expect(gpr(2, defaultRegister(2))),
    };
    reference().check(cases);
}

TEST(SystemStateTest, LoadAddressExtended) {
    TAVIX_REQUIRE_REFERENCE();
    // The sum is cut to the addressing mode and to the low word. In 31-bit mode X'80001000' + 4
    // loses its top bit and gives X'1004'; in 64-bit mode X'100001000' becomes X'1000'. The last
    // case names register 0 as index and base, which adds nothing, so the displacement 1 is the
    // whole address.
    const std::vector<RefCase> cases = {
        CaseBuilder("LAE in 64-bit mode below 4 GB", {"LAE 1,4(2,3)"})
            .reg(2, 0x10)
            .reg(3, 0x1000)
            .expect(gpr(1, 0x1014)),
        CaseBuilder("LAE in 64-bit mode above 4 GB keeps the low 32 bits", {"LAE 1,0(0,3)"})
            .reg(3, 0x0000000100001000ull)
            .differs(gpr(1, 0x1000), kLaeWhy),
        CaseBuilder("LAE in 31-bit mode drops bit 32 and the high word of the base", {"LAE 1,4(0,3)"}, Amode::A31)
            .reg(3, kHigh | 0x80001000)
            .differs(gpr(1, 0x1004), kLaeWhy),
        CaseBuilder("LAE in 24-bit mode", {"LAE 1,0(0,3)"}, Amode::A24)
            .reg(3, 0xFFFFFFFFFF123456ull)
            .differs(gpr(1, 0x123456), kLaeWhy),
        CaseBuilder("LAE leaves the condition code", {"LAE 0,1(0,0)"}).cc(3).expect(condition(3)).expect(gpr(0, 1)),
    };
    reference().check(cases);
}

// The data areas of a batch need not be aligned, while CS, CDS, CSG and LAM
// want aligned operands on the reference: the first doubleword
// boundary at or after offset 32 of the data area, in register 7, filled
// from fixed offsets.
std::vector<Line> aligned(const std::string& fill, std::vector<Line> rest) {
    // Adding 7 to offset 32 and clearing the low three bits rounds up to a multiple of 8. With the
    // data area at X'1004', LA gives X'102B' and NILL leaves X'1028', which is offset 36. The
    // result lies at offsets 32 to 39, so a doubleword there ends at offset 46 at the latest.
    std::vector<Line> code = {"LA 7,39(0,11)", "NILL 7,X'FFF8'"};
    if (!fill.empty()) code.push_back(Line(fill));
    code.insert(code.end(), rest.begin(), rest.end());
    return code;
}

// L replaces just the low word of its register, so the expected value is the starting high word
// from here joined with the word from storage.
uint64_t highOf(int n) { return defaultRegister(n) & 0xFFFFFFFF00000000ull; }

TEST(SystemStateTest, InterlockedUpdates) {
    TAVIX_REQUIRE_REFERENCE();
    // The operand's offset depends on the alignment, so the compare cases load it into register 6
    // instead of checking storage at a fixed offset. In the unequal CDS case LG puts X'7FFFFFFF'
    // into the low word of register 3 while register 2 still matches, which shows that both words
    // count. The IPM between the two TS saves the first condition code before the second TS
    // overwrites it. X'7F' gives code 0 since only the leftmost bit is tested.
    const std::vector<RefCase> cases = {
        CaseBuilder("CS equal: stores the low word of R3", aligned("MVC 0(4,7),28(11)", {"CS 2,4,0(7)", "L 6,0(0,7)"}))
            .reg(2, kHigh | 0x7FFFFFFF)
            .reg(4, kHigh | 0x11223344)
            .expect(gpr(6, highOf(6) | 0x11223344))
            .expect(gpr(2, kHigh | 0x7FFFFFFF))
            .expect(condition(0)),
        CaseBuilder("CS unequal: the low word of R1 receives the storage word",
                    aligned("MVC 0(4,7),28(11)", {"CS 2,4,0(7)", "L 6,0(0,7)"}), Amode::A31)
            .reg(2, kHigh | 5)
            .reg(4, 0)
            .expect(gpr(6, highOf(6) | 0x7FFFFFFF))
            .expect(gpr(2, kHigh | 0x7FFFFFFF))
            .expect(condition(1)),
        CaseBuilder("CDS 2,4 equal: stores the pair 4-5", aligned("MVC 0(8,7),8(11)", {"CDS 2,4,0(7)", "LG 6,0(0,7)"}))
            .reg(2, kHigh | 0x01020304)
            .reg(3, kHigh | 0x05060708)
            .reg(4, kHigh | 0xAABBCCDD)
            .reg(5, kHigh | 0xEEFF0011)
            .expect(gpr(6, 0xAABBCCDDEEFF0011ull))
            .expect(condition(0)),
        CaseBuilder("CDS 2,4 unequal: the pair 2-3 receives the doubleword, high words kept",
                    aligned("MVC 0(8,7),8(11)", {"LG 3,24(0,11)", "CDS 2,4,0(7)", "LG 6,0(0,7)"}))
            .reg(2, kHigh | 0x01020304)
            .expect(gpr(2, kHigh | 0x01020304))
            .expect(gpr(3, 0x05060708))
            .expect(gpr(6, 0x0102030405060708ull))
            .expect(condition(1)),
        CaseBuilder("CSG equal stores all 64 bits of R3",
                    aligned("MVC 0(8,7),8(11)", {"CSG 2,4,0(7)", "LG 6,0(0,7)"}))
            .reg(2, 0x0102030405060708ull)
            .reg(4, 0x1122334455667788ull)
            .expect(gpr(6, 0x1122334455667788ull))
            .expect(condition(0)),
        CaseBuilder("CSG unequal loads all 64 bits of R1", aligned("MVC 0(8,7),8(11)", {"CSG 2,4,0(7)"}))
            .reg(2, 0)
            .expect(gpr(2, 0x0102030405060708ull))
            .expect(condition(1)),
        CaseBuilder("TS on X'00' gives 0 and X'FF'; again gives 1", {"TS 24(11)", "IPM 5", "TS 24(11)"})
            .cc(3)
            .expect(gpr(5, withPswByte(5, 0x00)))
            .expect(storage(24, {0xFF, 0, 0, 0}))
            .expect(condition(1)),
        CaseBuilder("TS on X'7F': leftmost bit zero", {"TS 28(11)"})
            .cc(2)
            .expect(storage(28, {0xFF, 0xFF, 0xFF, 0xFF}))
            .expect(condition(0)),
        CaseBuilder("TS on X'80'", {"TS 0(11)"}).expect(storage(0, {0xFF, 0, 0, 1})).expect(condition(1)),
    };
    reference().check(cases);
}

// Instructions qemu-s390x does not run in user mode, and BSM (which it lacks).
TEST(SystemStateTest, InstructionsWithoutEffect) {
    // BSM with a second register of 0 does not branch; it puts the mode into bit 32 of register
    // 14, so X'1000' becomes X'80001000' only because SAM31 ran first. In the second case IPK
    // alone changes register 2, while register 1 and condition code 1 must come through the five
    // instructions unchanged.
    const std::vector<RefCase> cases = {
        CaseBuilder("SAM31 then BSM 14,0 stores the 31-bit indicator", {"SAM31", "BSM 14,0"}, Amode::A24)
            .reg(14, 0x1000)
            .expect(gpr(14, 0x80001000))
            .expect(amode(Amode::A31)),
        CaseBuilder("IPK with key 0 clears bits 56-63 of register 2",
                    {"IPK", "SSK 1,2", "SSKE 1,2", "SAC 0(0)", "CPYA 1,2"})
            .cc(1)
            .expect(gpr(2, defaultRegister(2) & ~0xFFull))
            .expect(gpr(1, defaultRegister(1)))
            .expect(condition(1)),
        CaseBuilder("TPROT sets condition code 0", {"TPROT 0(11),0(0)"}, Amode::A31).cc(3).expect(condition(0)),
    };
    reference().checkOurs(cases);
}

uint64_t bigEndian(const std::vector<uint8_t>& bytes, size_t offset) {
    uint64_t v = 0;
    // The first byte ends in the top eight bits: bytes 00 00 00 00 00 00 01 02 give X'0102' = 258.
    // The caller must leave eight bytes from offset on, as nothing is checked here.
    for (size_t i = 0; i < 8; ++i) v = (v << 8) | bytes[offset + i];
    return v;
}

uint64_t nowMicros() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    return static_cast<uint64_t>(tv.tv_sec) * 1000000u + static_cast<uint64_t>(tv.tv_usec);
}

// The clock counts microseconds from 1970 (not 1900): the stored value lies
// between the host times taken around the run.
TEST(SystemStateTest, StoreClockHoldsTheHostTime) {
    std::vector<RefCase> cases = {
        CaseBuilder("STCK and STCKE", {"STCK 32(11)", "STCKE 40(11)"}).cc(3).expect(condition(0)),
    };
    // STCK fills offsets 32-39 and STCKE offsets 40-55. The X'EE' background lets a zero byte
    // prove that it was stored, and byte 56 prove that STCKE stopped after 16 bytes.
    cases[0].data.assign(64, 0xEE);
    const uint64_t before = nowMicros();
    const BatchRun run = reference().runOurs(cases);
    const uint64_t after = nowMicros();
    ASSERT_TRUE(run.ok) << run.diagnostics;
    ASSERT_EQ(run.states.size(), 1u);
    const CapturedState& s = run.states[0];
    EXPECT_EQ(s.cc, 0u);
    const uint64_t stck = bigEndian(s.data, 32);
    // Bit 51 of the clock stands for one microsecond, so the low 12 bits lie below that unit and a
    // shift by 12 gives microseconds: one second is X'F4240000', and X'F4240' is 1000000.
    EXPECT_EQ(stck & 0xFFF, 0u);
    EXPECT_GE(stck >> 12, before);
    EXPECT_LE(stck >> 12, after);
    EXPECT_EQ(s.data[40], 0u);
    // STCKE stores a zero byte first, so its clock value begins one byte in, at offset 41. It runs
    // after STCK and may not show an earlier time.
    const uint64_t stcke = bigEndian(s.data, 41);
    EXPECT_EQ(stcke & 0xFFF, 0u);
    EXPECT_GE(stcke >> 12, stck >> 12);
    EXPECT_LE(stcke >> 12, after);
    for (size_t i = 49; i < 56; ++i) EXPECT_EQ(s.data[i], 0u) << i;
    EXPECT_EQ(s.data[56], 0xEE);
}

// ---- in a child: the machine of this process, instructions placed by hand

// Runs `count` instructions `hex` at kPlacedAt in 31-bit mode with register 5
// = r5, at log level `level`, with an operation exit at `exitCode1` when not 0;
// prints PC and condition code after them.
ChildResult runIn31(const std::string& hex, int count, uint64_t r5 = 0, int level = 0, uint64_t exitCode1 = 0) {
    // The lambda holds references to the parameters of runIn31, so it has to run before runIn31
    // returns. With exitCode1 = 0 an operation exception finds no exit and ends the child.
    const auto prepare = [&](VM* vm) {
        if (exitCode1 != 0)
            vm->getInterpreter()->getInterruptHandler()->set(InterruptHandler::OPERATION, exitCode1);
        Logger::getInstance()->setLogLevel(static_cast<uint64_t>(level));
    };
    // The printing callback comes after the last instruction; a child ended by a program check or
    // by TRAP2 prints no PC line, which the expected texts of the fatal cases rely on.
    return runPlacedInChild(
        {.hex = hex, .regs = {{5, r5}}, .mode = AMODE_31, .setup = prepare, .count = count}, [](VM* vm) {
            DataArea* data = vm->getDataArea();
            std::printf("PC=%llx CC=%d\n", static_cast<unsigned long long>(data->getPSW()->getPC()),
                        data->getPSW()->getCC());
        });
}

// One instruction that ends the child. completion selects the comparison: with null the whole
// output must equal the expected text, otherwise that text need only be its beginning.
struct FatalCase {
    const char* what;
    const char* hex;
    const char* completion; // null: a failure of the machine (status 255)
    std::string output;     // the whole output, the IEF450I line aside
};

TEST(SystemStateTest, FatalInstructions) {
    const std::string count = "EXECUTED INSTRUCTION COUNT = [1]\n";
    const std::string at = ", at X'00200000' (IN NO PROGRAM)\n";
    const FatalCase cases[] = {
        {"CDS 3,4", "BB345000", "S0C6",
         "TAVIX: ABEND=S0C6 program check X'06': SPECIFICATION EXCEPTION: ODD REGISTER 3 NAMES AN EVEN-ODD PAIR" + at +
             count},
        {"CDS 2,5", "BB255000", "S0C6",
         "TAVIX: ABEND=S0C6 program check X'06': SPECIFICATION EXCEPTION: ODD REGISTER 5 NAMES AN EVEN-ODD PAIR" + at +
             count},
        {"TRAP2", "01FF", nullptr, count + "TRAP2 occured. Stopping the program\n"},
        {"KLMD", "B93F0024", "S0C1",
         "TAVIX: ABEND=S0C1 program check X'01': OPERATION EXCEPTION: KLMD NOT SUPPORTED" + at + count},
    };
    for (const FatalCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ChildResult child = runIn31(c.hex, 1, 0x200100);
        if (c.completion == nullptr) {
            EXPECT_EQ(child.status, 255);
            EXPECT_EQ(child.output, c.output);
            continue;
        }
        EXPECT_TRUE(endedByProgramCheck(child.status, child.output, c.completion, ""));
        EXPECT_EQ(child.output.substr(0, c.output.size()), c.output);
    }
}

// Two steps are run: KLMD raises the operation exception, which sets the PC to X'200010' =
// 2097168, and the LHI there moves it on to X'200014'. The 12 zero bytes after KLMD fill the gap
// up to the exit. The 1 in the SPIE line is the interruption code.
TEST(SystemStateTest, KlmdReachesTheOperationExit) {
    // KLMD at kPlacedAt, the exit at kPlacedAt + 0x10 (LHI 1,1).
    const ChildResult child =
        runIn31("B93F0024" "0000000000000000" "00000000" "A7180001", 2, 0, 0, kPlacedAt + 0x10);
    EXPECT_EQ(child.status, 0) << child.output;
    EXPECT_EQ(child.output, "SPIE = [2097168], [1]\nPC=200014 CC=0\n");
}

// EX and its target are one step, so the second step is the LHI at the exit. The PC must stay
// where the exception put it: if EX then moved it on by its own four bytes, the LHI would be
// missed.
TEST(SystemStateTest, AnExitTakenByAnExecutedInstructionStands) {
    // EX 0,8(0,5) of the KLMD at kPlacedAt + 8; the exit at kPlacedAt + 0x10 (LHI 1,1).
    const ChildResult child =
        runIn31("44005008" "00000000" "B93F0024" "00000000" "A7180001", 2, kPlacedAt, 0, kPlacedAt + 0x10);
    EXPECT_EQ(child.status, 0) << child.output;
    EXPECT_EQ(child.output, "SPIE = [2097168], [1]\nPC=200014 CC=0\n");
}

// hex uses displacement 0, so r5 is the operand address itself. fault is the decimal text of the
// refused address; with null the instruction must run and the child end with status 0.
struct LimitCase {
    const char* what;
    const char* hex; // one instruction addressing 0(5)
    uint64_t r5;
    const char* fault; // shown address; null: allowed
};

TEST(SystemStateTest, StorageOperandsAtTheEndOfStorage) {
    // The last byte of storage is X'3FFFFFFE'. An eight-byte STCK at X'3FFFFFF7' ends right there,
    // while one byte higher it is refused; STCKE with 16 bytes has its limit at X'3FFFFFEF'. The
    // fault shows where the operand starts, not the first byte outside: X'3FFFFFF8' is 1073741816.
    const LimitCase cases[] = {
        {"STCK ending at the last byte", "B2055000", 0x3FFFFFF7, nullptr},
        {"STCK crossing the end", "B2055000", 0x3FFFFFF8, "1073741816"},
        {"STCKE ending at the last byte", "B2785000", 0x3FFFFFEF, nullptr},
        {"STCKE crossing the end", "B2785000", 0x3FFFFFF0, "1073741808"},
        {"TS at the last byte", "93005000", 0x3FFFFFFE, nullptr},
        {"TS beyond the image", "93005000", 0x3FFFFFFF, "1073741823"},
        {"CS crossing the end", "BA245000", 0x3FFFFFFC, "1073741820"},
        {"CDS crossing the end", "BB245000", 0x3FFFFFF8, "1073741816"},
        {"CSG crossing the end", "EB2450000030", 0x3FFFFFF8, "1073741816"},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ChildResult child = runIn31(c.hex, 1, c.r5);
        if (c.fault == nullptr) {
            EXPECT_EQ(child.status, 0) << child.output;
        } else {
            EXPECT_TRUE(refusedAccess(child.status, child.output, c.fault));
        }
    }
}

TEST(SystemStateTest, TraceLines) {
    // SAM31; IPM 1; SPM 1; SSK 1,2; SSKE 1,2; IPK; SAC 0(5); CPYA 1,2; LAM 0,15,0(5);
    // TPROT 0(5),8(5); LAE 1,4(2,5); STCK 0(5); TS 0(5); CS 2,4,0(5); CDS 2,4,0(5);
    // CSG 2,4,0(5).
    const std::string code = "010D" "B2220010" "0410" "0812" "B22B0012" "B20B0000" "B2195000" "B24D0012"
                             "9A0F5000" "E50150005008" "51125004" "B2055000" "93005000" "BA245000" "BB245000"
                             "EB2450000030";
    // Register 5 = X'201000' keeps the stores of STCK and TS clear of the code at X'200000'. The
    // decimal addresses grow by the instruction lengths; the last, 2097208, plus the six bytes of
    // CSG is X'20003E'. Condition code 1 comes from that CSG, which finds register 2 unequal.
    const ChildResult child = runIn31(code, 16, 0x201000, 3);
    EXPECT_EQ(child.status, 0) << child.output;
    EXPECT_EQ(child.output, "2097152  ==>  SAM31 \n"
                            "2097154  ==>  IPM     1\n"
                            "2097158  ==>  SPM     1,0\n"
                            "2097160  ==>  SSK   1,2\n"
                            "2097162  ==>  SSKE   1,2\n"
                            "2097166  ==>  IPK   \n"
                            "2097170  ==>  SAC     0(5)\n"
                            "2097174  ==>  CPYA    1,2\n"
                            "2097178  ==>  LAM      0,15,0(5)\n"
                            "2097182  ==>  TPROT   0(5),8(5)\n"
                            "2097188  ==>  LAE     1,4(2,5)\n"
                            "2097192  ==>  STCK    0(5)\n"
                            "2097196  ==>  TS      0(5)\n"
                            "2097200  ==>  CS     2,4,0(5)\n"
                            "2097204  ==>  CDS     2,4,0(5)\n"
                            "2097208  ==>  CSG     2,4,0(5)\n"
                            "PC=20003e CC=1\n");
}

} // namespace
} // namespace tavix::test
