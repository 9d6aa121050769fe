// Compare (signed and logical, every operand width) and test under mask,
// against qemu-s390x (which also sees that no register or byte changes).
// Expected condition codes are worked out by hand; the trace texts are
// checked in a child run.
#include <cctype>
#include <cstdlib>
#include <string>

#include "InsnCases.h"
#include "support/ChildProcess.h"
#include "vm/DataArea.h"
#include "vm/Interpreter.h"
#include "vm/Logger.h"
#include "vm/VM.h"

using namespace tavix::vm;

namespace tavix::test {
namespace {

constexpr uint64_t kHigh = 0x1234567800000000ull;

// One compare from the condition code 3 (which no compare can give).
CaseBuilder compare(const std::string& what, std::vector<Line> code, int cc, Amode mode = Amode::A64) {
    CaseBuilder c(what, std::move(code), mode);
    c.cc(3).expect(condition(cc));
    return c;
}

// Data area: 0: 80000001, 4: FFFFFFFF, 8: 0102030405060708, 16: 8000 7FFF,
// 20: FF7F 1234, 24: 0, 28: 7FFFFFFF, 32: 00000001, 36 to 63: zeros.
TEST(CompareTest, SignedCompares) {
    TAVIX_REQUIRE_REFERENCE();
    const std::vector<RefCase> cases = {
        compare("CR of -1 and 1", {"CR 2,3"}, 1).reg(2, 0xFFFFFFFF).reg(3, 1).expect(gpr(2, 0xFFFFFFFF)),
        compare("CR of 1 and -1", {"CR 2,3"}, 2).reg(2, 1).reg(3, 0xFFFFFFFF),
        compare("CR ignores the high words", {"CR 2,3"}, 0).reg(2, kHigh | 7).reg(3, 0xFFFFFFFF00000007),
        compare("CR of -2^31 and 2^31 - 1", {"CR 2,3"}, 1).reg(2, 0x80000000).reg(3, 0x7FFFFFFF),
        compare("CR of a register with itself", {"CR 4,4"}, 0),
        compare("C of 2^31 - 1 with the word at 28", {"C 2,28(0,11)"}, 0).reg(2, kHigh | 0x7FFFFFFF),
        compare("C with the word at an odd address (000001FF)", {"C 2,1(0,11)"}, 1).reg(2, 0x100),
        compare("C of 0 with 80000001 (negative)", {"C 2,0(0,11)"}, 2).reg(2, 0),
        compare("CH sign-extends X'8000'", {"CH 2,16(0,11)"}, 0).reg(2, kHigh | 0xFFFF8000),
        compare("CH with the halfword at an odd address (007F)", {"CH 2,17(0,11)"}, 2).reg(2, 0x80),
        compare("CH of -1 with X'FF7F' (-129)", {"CH 2,20(0,11)"}, 2).reg(2, 0xFFFFFFFF),
        compare("CHI with X'FFFF' compares with -1", {Line("CHI 2,X'FFFF'", "chi 2,-1")}, 0).reg(2, kHigh | 0xFFFFFFFF),
        compare("CHI of 2^32 + 5 with 5 looks at the low word", {"CHI 2,5"}, 0).reg(2, 0x100000005),
        compare("CHI of -2^31 with -32768", {"CHI 2,-32768"}, 1).reg(2, 0x80000000),
        compare("CGHI of 2^32 + 5 with 5", {"CGHI 2,5"}, 2).reg(2, 0x100000005),
        compare("CGHI sign-extends to 64 bits", {"CGHI 2,-1"}, 0).reg(2, ~uint64_t{0}),
        compare("CGHI of 0xFFFFFFFF with -1", {"CGHI 2,-1"}, 2).reg(2, 0xFFFFFFFF),
        compare("CGR of -2^63 and 2^63 - 1", {"CGR 2,3"}, 1).reg(2, 0x8000000000000000).reg(3, 0x7FFFFFFFFFFFFFFF),
        compare("CGR decided by the high words", {"CGR 2,3"}, 2).reg(2, 0x0000000100000000).reg(3, 0xFFFFFFFF),
        compare("CGR of equal registers", {"CGR 2,3"}, 0).reg(2, kHigh | 9).reg(3, kHigh | 9),
        compare("CG with the doubleword at 0 (negative)", {"CG 2,0(0,11)"}, 2).reg(2, 0),
        compare("CG with the doubleword at an odd address", {"CG 2,9(0,11)"}, 0).reg(2, 0x0203040506070880),
        compare("CG with a negative displacement", {"LA 12,48(0,11)", "CG 2,-40(0,12)"}, 1).reg(2, 0x0102030405060707),
    };
    reference().check(cases);
}

TEST(CompareTest, LogicalCompares) {
    TAVIX_REQUIRE_REFERENCE();
    const std::vector<RefCase> cases = {
        compare("CLR of FFFFFFFF and 1", {"CLR 2,3"}, 2).reg(2, 0xFFFFFFFF).reg(3, 1),
        compare("CLR of 1 and FFFFFFFF", {"CLR 2,3"}, 1).reg(2, 1).reg(3, 0xFFFFFFFF),
        compare("CLR ignores the high words", {"CLR 2,3"}, 0).reg(2, kHigh | 0x80000000).reg(3, 0x80000000),
        compare("CL with the word at 0", {"CL 2,0(0,11)"}, 1).reg(2, 0x7FFFFFFF),
        compare("CL with the word at an address ending in 3 (01FFFFFF)", {"CL 2,3(0,11)"}, 0)
            .reg(2, kHigh | 0x01FFFFFF),
        compare("CL of FFFFFFFF with 7FFFFFFF", {"CL 2,28(0,11)"}, 2).reg(2, 0xFFFFFFFF),
        compare("CLY with a negative displacement", {"LA 12,48(0,11)", "CLY 2,-44(0,12)"}, 0).reg(2, 0xFFFFFFFF),
        compare("CLY of 0 with 1", {"CLY 2,32(0,11)"}, 1).reg(2, kHigh),
        compare("CLGR of all ones and 1", {"CLGR 2,3"}, 2).reg(2, ~uint64_t{0}).reg(3, 1),
        compare("CLGR of 2^32 and 2^33", {"CLGR 2,3"}, 1).reg(2, 0x100000000).reg(3, 0x200000000),
        compare("CLGR of equal registers", {"CLGR 2,2"}, 0),
        compare("CLG with the doubleword at 0", {"CLG 2,0(0,11)"}, 2).reg(2, 0x8000000200000000),
        compare("CLG with the doubleword at an odd address", {"CLG 2,9(0,11)"}, 1).reg(2, 0x0203040506070800),
        compare("CLG of equal doublewords", {"CLG 2,8(0,11)"}, 0).reg(2, 0x0102030405060708),
        compare("CLGFR of 2^32 with a low word of 2^32 - 1", {"CLGFR 2,3"}, 2)
            .reg(2, 0x100000000)
            .reg(3, kHigh | 0xFFFFFFFF),
        compare("CLGFR zero-extends the low word", {"CLGFR 2,3"}, 0).reg(2, 0x80000000).reg(3, 0xFFFFFFFF80000000),
        compare("CLGFR of a small register with a large low word", {"CLGFR 2,3"}, 1).reg(2, 5).reg(3, 6),
        compare("CLFI with X'FFFFFFFF' is unsigned", {"CLFI 2,X'FFFFFFFF'"}, 0).reg(2, kHigh | 0xFFFFFFFF),
        compare("CLFI of 0 with 1", {"CLFI 2,1"}, 1).reg(2, kHigh),
        compare("CLFI of 80000000 with 7FFFFFFF", {"CLFI 2,X'7FFFFFFF'"}, 2).reg(2, 0x80000000),
        compare("CLI of X'80' with X'7F' is unsigned", {"CLI 0(11),X'7F'"}, 2),
        compare("CLI of X'01' with X'FF'", {"CLI 3(11),X'FF'"}, 1),
        compare("CLI of X'FF' with X'FF'", {"CLI 4(11),X'FF'"}, 0),
        compare("CLIY with a negative displacement", {"LA 12,48(0,11)", "CLIY -27(12),X'7F'"}, 0),
        compare("CLIY of X'00' with X'01'", {"CLIY 24(11),X'01'"}, 1),
        compare("CLHHSI of X'0001' with X'FFFF'", {"CLHHSI 34(11),X'FFFF'"}, 1),
        compare("CLHHSI of X'8000' with X'7FFF' is unsigned", {"CLHHSI 16(11),X'7FFF'"}, 2),
        compare("CLHHSI at an odd address (X'007F')", {"CLHHSI 17(11),X'007F'"}, 0),
        compare("CL in 24-bit mode", {"CL 2,4(0,11)"}, 0, Amode::A24).reg(2, 0xFFFFFFFF),
        compare("CLI in 31-bit mode", {"CLI 21(11),X'80'"}, 1, Amode::A31),
    };
    reference().check(cases);
}

TEST(CompareTest, TestUnderMask) {
    TAVIX_REQUIRE_REFERENCE();
    const std::vector<RefCase> cases = {
        compare("TM with a zero mask", {"TM 4(11),X'00'"}, 0),
        compare("TM of X'81' with X'C0': mixed", {"MVI 40(11),X'81'", "TM 40(11),X'C0'"}, 1),
        compare("TM of X'81' with X'81': all ones", {"MVI 40(11),X'81'", "TM 40(11),X'81'"}, 3),
        compare("TM of X'81' with X'7E': all zeros", {"MVI 40(11),X'81'", "TM 40(11),X'7E'"}, 0),
        compare("TM of X'81' with X'03': mixed with the leftmost bit zero is still 1",
                {"MVI 40(11),X'81'", "TM 40(11),X'03'"}, 1),
        compare("TM of X'FF' with X'FF'", {"TM 4(11),X'FF'"}, 3),
        compare("TM in 24-bit mode", {"TM 0(11),X'81'"}, 1, Amode::A24),
        compare("TMY with a negative displacement", {"LA 12,48(0,11)", "TMY -28(12),X'F0'"}, 3),
        compare("TMY mixed", {"TMY 21(11),X'C0'"}, 1),
        compare("TMY with a zero mask", {"TMY 20(11),X'00'"}, 0),
        compare("TMLH X'8001': bit 32 one, bit 47 zero", {"TMLH 2,X'8001'"}, 2).reg(2, 0x80000000),
        compare("TMLH X'8001': bit 32 zero, bit 47 one", {"TMLH 2,X'8001'"}, 1).reg(2, 0x00010000),
        compare("TMLH all selected bits one", {"TMLH 2,X'8001'"}, 3).reg(2, 0x80010000),
        compare("TMLH all selected bits zero", {"TMLH 2,X'8001'"}, 0).reg(2, 0xFFFFFFFF7FFEFFFF),
        compare("TMLH with a zero mask", {"TMLH 2,X'0000'"}, 0).reg(2, ~uint64_t{0}),
        compare("TMLH with a full mask on ones", {"TMLH 2,X'FFFF'"}, 3).reg(2, 0xFFFF0000),
        compare("TMLH mixed under a mask of one middle run", {"TMLH 2,X'0FF0'"}, 2).reg(2, 0x08000000),
        compare("TMLL X'8001': bit 48 one, bit 63 zero", {"TMLL 2,X'8001'"}, 2).reg(2, 0x8000),
        compare("TMLL X'8001': bit 48 zero, bit 63 one", {"TMLL 2,X'8001'"}, 1).reg(2, 0xFFFF0001),
        compare("TMLL all selected bits one", {"TMLL 2,X'00F0'"}, 3).reg(2, 0xF0),
        compare("TMLL all selected bits zero", {"TMLL 2,X'00F0'"}, 0).reg(2, 0xFFFFFF0F),
        compare("TMLL with a zero mask", {"TMLL 2,X'0000'"}, 0).reg(2, 0xFFFF),
        compare("TMLL with a single-bit mask", {"TMLL 2,X'0001'"}, 3).reg(2, 1),
    };
    reference().check(cases);
}

TEST(CompareTest, TraceTexts) {
    expectTraceTexts({{"1923", "CR    "},          {"59205000", "C     "},     {"49205000", "CH    "},
                      {"A72E0001", "CHI  "},       {"A72F0001", "CGHI  "},     {"B9200023", "CGR   "},
                      {"E32050000020", "CG    "},  {"1523", "CLR   "},         {"55205000", "CL    "},
                      {"E32050000055", "CLY    "}, {"B9210023", "CLGR  "},     {"E32050000021", "CLG    "},
                      {"B9310023", "CLGFR "},      {"C22F00000001", "CLFI  "}, {"95015000", "CLI   "},
                      {"EB0150000055", "CLIY  "},  {"E55550000001", "CLHHSI"}, {"91015000", "TM    "},
                      {"EB0150000051", "TMY   "},  {"A7200001", "TMLH   "},    {"A7210001", "TMLL   "}});
}

} // namespace
} // namespace tavix::test
