// Checks our machine makes where no reference machine can: a condition code
// outside 0 to 3 at a conditional branch, operand addresses at the end of the
// storage image, and the link information of the linkage branches. The fatal
// paths run in child processes.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "InsnCases.h"
#include "support/PlacedRun.h"
#include "support/TavixaRun.h"
#include "support/TempDir.h"
#include "support/VmRunnerRun.h"
#include "vm/DataArea.h"
#include "vm/Interpreter.h"
#include "vm/VM.h"
#include "vm/instructions/BranchLink.h"

using namespace tavix::vm;

namespace tavix::test {
namespace {

// The instruction bytes (hex) with the condition code given; register 14
// addresses kPlacedAt + 0x100.
PlacedRun withCc(const std::string& hex, int8_t cc) {
    // Register 14 supplies the target for the branches under test: with code placed at 0x200000, a
    // taken branch through it lands on 0x200100. The mode is not named here and so keeps the
    // default of PlacedRun.
    return {.hex = hex, .regs = {{14, kPlacedAt + 0x100}}, .cc = cc};
}

struct InvalidCcCase {
    const char* what;
    const char* hex;
    // Signed, so that a case can hold a code below the valid range; -1 must also appear in the
    // message as -1, not as 255.
    int8_t cc;
    const char* shown;
};

TEST(MachineChecksTest, ConditionCodeOutsideZeroToThreeEndsTheRun) {
    // BC with mask 0 and BCR with register 0 never branch, yet they must stop as well. The
    // condition code is thus checked before the mask or the target register decides anything.
    const InvalidCcCase cases[] = {
        {"BC 15", "47F0E000", 4, "4"},   {"BC 0 (whatever the mask)", "4700E000", 4, "4"},
        {"BCR 15,14", "07FE", 5, "5"},   {"BCR 15,0", "07F0", 4, "4"},
        {"BRC 8", "A7840004", -1, "-1"}, {"BRCL 15", "C0F400000003", 127, "127"},
    };
    for (const InvalidCcCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ChildResult child = runPlacedInChild(withCc(c.hex, c.cc));
        EXPECT_EQ(child.status, 255);
        // The newline closes the number, so an expected 4 cannot match a message that shows 40.
        EXPECT_NE(child.output.find(std::string("[ASSERT] TAVIXE3005: INVALID CC. CC = ") + c.shown + "\n"),
                  std::string::npos)
            << child.output;
        // The count includes the branch that failed, the single instruction started in this run.
        EXPECT_NE(child.output.find("EXECUTED INSTRUCTION COUNT = [1]"), std::string::npos) << child.output;
    }
}

TEST(MachineChecksTest, ConditionCodeInRangeDoesNotStopTheBranch) {
    // 3 is the highest valid code, and mask 15 accepts it, so the branch must be taken to register
    // 14's address.
    const ChildResult child = runPlacedInChild(withCc("47F0E000", 3), printPc);
    EXPECT_EQ(child.status, 0) << child.output;
    EXPECT_NE(child.output.find("PC=200100"), std::string::npos) << child.output;
}

struct EdgeCase {
    const char* what;
    // Passed to the EDGE program in its parameter, next to the address, to pick the instruction it
    // tries.
    int selector; // 0 MVI, 1 L, 2 LG, 3 STG, 4 LA
    uint64_t address;
    const char* fault; // shown address of the refused access; null: allowed
};

std::string paramHex(uint64_t address, int selector) {
    char text[40];
    std::snprintf(text, sizeof text, "%016llX%02X0000000000000000", static_cast<unsigned long long>(address), selector);
    // The format yields 34 digits: 16 for the address, 2 for the selector and 16 zeros. Cutting at
    // 32 leaves a 16-byte parameter with the address in bytes 0-7, the selector in byte 8 and
    // zeros after it. A selector above 0xFF would print more than two digits and shift that
    // layout.
    return std::string(text).substr(0, 32);
}

TEST(MachineChecksTest, OperandAddressesAreCheckedAgainstTheStorageLimit) {
    TempDir dir;
    const RunResult as = runTavixa({"-i", fixture("vm_insn/EDGE.asmi").string(), "-o", "EDGE.asmo"}, dir.path());
    // Stops the test here, because the runs below load the module assembled into this directory.
    ASSERT_EQ(as.status, 0) << as.out << as.err;
    // L fits at 0x3FFFFFFB, where its four bytes end on 0x3FFFFFFE. For 0x100000000 the text shows
    // 0, which equals the low 32 bits, yet the access must be refused, so the check cannot rest on
    // those bits alone. LA only computes an address and therefore passes.
    const EdgeCase cases[] = {
        {"MVI at the last byte", 0, 0x3FFFFFFE, nullptr},
        {"MVI one byte beyond", 0, 0x3FFFFFFF, "1073741823"},
        {"L ending at the last byte", 1, 0x3FFFFFFB, nullptr},
        {"L crossing the end", 1, 0x3FFFFFFC, "1073741820"},
        {"L at 1 GiB", 1, 0x40000000, "1073741824"},
        {"LG at a negative 64-bit address", 2, 0xFFFFFFFFFFFFFFF8, "-8"},
        {"LG far above the image", 2, 0x0000000100000000, "0"},
        {"STG ending at the last byte", 3, 0x3FFFFFF7, nullptr},
        {"STG crossing the end", 3, 0x3FFFFFF8, "1073741816"},
        {"LA beyond the image touches no storage", 4, 0x7FFFFFFFFFFFFFFF, nullptr},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult run =
            runVmRunner(dir.path().string(), {"EDGE", "--param-hex", paramHex(c.address, c.selector)});
        if (c.fault == nullptr) {
            // The return code 7 shows that the program ran to its end after the access.
            EXPECT_EQ(run.status, 7) << run.out << run.err;
            EXPECT_NE(run.out.find("RC=7"), std::string::npos) << run.out;
        } else {
            EXPECT_TRUE(refusedAccess(run.status, run.out, c.fault)) << run.err;
            EXPECT_EQ(run.out.find("RC="), std::string::npos) << run.out;
        }
    }
}

struct LinkCase {
    const char* what;
    AddressModeType mode;
    LinkKind kind;
    uint64_t pc;
    uint64_t length;
    uint64_t expected; // register before: 0x12345678FFFFFFFF
};

// Link information in each mode, also at return points the reference runs do
// not reach (the 16 MiB line); condition code and program mask never show.
TEST(MachineChecksTest, LinkInformationInEachMode) {
    constexpr uint64_t high = 0x1234567800000000ull;
    // The return point is pc + length, so 0xFFFFFE + 2 gives 0x1000000. The BAL rows replace the
    // whole register, while the BAS rows in 24-bit and 31-bit mode keep the high word; in 31-bit
    // mode BAS also sets the top bit of the low word, turning 0x1005004 into 0x81005004.
    const LinkCase cases[] = {
        {"BAL, 24-bit", AMODE_24, LinkKind::BranchAndLink, 0x5000, 4, 0x5004},
        {"BALR, 24-bit, no wrap at 16 MiB", AMODE_24, LinkKind::BranchAndLink, 0xFFFFFE, 2, 0x1000000},
        {"BAL, 31-bit", AMODE_31, LinkKind::BranchAndLink, 0x1005000, 4, 0x1005004},
        {"BAL, 64-bit", AMODE_64, LinkKind::BranchAndLink, 0x1005000, 4, 0x1005004},
        {"BAS, 24-bit", AMODE_24, LinkKind::BranchAndSave, 0x5000, 4, high | 0x5004},
        {"BASR, 24-bit, no wrap at 16 MiB", AMODE_24, LinkKind::BranchAndSave, 0xFFFFFE, 2, high | 0x1000000},
        {"BAS, 31-bit", AMODE_31, LinkKind::BranchAndSave, 0x1005000, 4, high | 0x81005004},
        {"BRAS, 64-bit", AMODE_64, LinkKind::BranchAndSave, 0x1005000, 4, 0x1005004},
        {"BASSM, 24-bit", AMODE_24, LinkKind::BranchAndSaveSetMode, 0x5000, 2, 0x5002},
        {"BASSM, 31-bit", AMODE_31, LinkKind::BranchAndSaveSetMode, 0x1005000, 2, 0x81005002},
        {"BASSM, 64-bit", AMODE_64, LinkKind::BranchAndSaveSetMode, 0x1005000, 2, 0x8000000001005002ull},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.what);
        PSW psw;
        psw.setAMODE(c.mode);
        // Both values are nonzero so that they would show in the result if they leaked into the
        // link information.
        psw.setCC(3);
        psw.setProgramMask(0xF);
        Register r;
        // Ones in the low word and a pattern in the high word reveal which bits are replaced and
        // which are kept.
        r.setUInt64Value(high | 0xFFFFFFFF);
        storeLinkInformation(r, c.kind, c.pc, c.length, psw);
        EXPECT_EQ(r.getUInt64Value(), c.expected);
    }
}

} // namespace
} // namespace tavix::test
