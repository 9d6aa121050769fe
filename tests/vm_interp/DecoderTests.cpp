// Operand decoders, the effective-address rule and opcode reading, on
// instruction bytes placed in storage. Expected fields are worked out by hand
// from the instruction formats.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "Machine.h"

using namespace tavix::vm;

namespace tavix::test {
namespace {

// The decoders hand out a register object for number 0 too, so an unused index prints as x2=0; a
// null pointer would be dereferenced here.
std::string no(const Register* r) { return std::to_string(r->getRegNo()); }

// Decodes the instruction at `pc` with the decoder of `format` and renders the
// delivered fields as "name=value" in the decoder's order.
std::string decode(Interpreter& in, const std::string& format, uint64_t pc) {
    std::ostringstream out;
    Register *r1 = nullptr, *r2 = nullptr, *r3 = nullptr, *x2 = nullptr, *b1 = nullptr, *b2 = nullptr, *b4 = nullptr;
    int64_t d1 = 0, d2 = 0, d4 = 0;
    uint32_t l = 0, l1 = 0, l2 = 0;
    int8_t i8 = 0;
    int16_t i16 = 0;
    int32_t i32 = 0;
    uint8_t i3 = 0;
    // The format names are case-sensitive: SSe has two registers and two storage operands, SSE
    // just two storage operands. In the branches below, the int8_t and uint8_t fields go through
    // int(), since a stream would print them as characters instead of numbers.
    if (format == "I") {
        in.resolveOperandI(pc, i8);
        out << "i1=" << int(i8);
    } else if (format == "RR") {
        in.resolveOperandRR(pc, r1, r2);
        out << "r1=" << no(r1) << " r2=" << no(r2);
    } else if (format == "RRE") {
        in.resolveOperandRRE(pc, r1, r2);
        out << "r1=" << no(r1) << " r2=" << no(r2);
    } else if (format == "RX") {
        in.resolveOperandRX(pc, r1, d2, x2, b2);
        out << "r1=" << no(r1) << " d2=" << d2 << " x2=" << no(x2) << " b2=" << no(b2);
    } else if (format == "RXY") {
        in.resolveOperandRXY(pc, r1, d2, x2, b2);
        out << "r1=" << no(r1) << " d2=" << d2 << " x2=" << no(x2) << " b2=" << no(b2);
    } else if (format == "RS") {
        in.resolveOperandRSa(pc, r1, d2, b2, r3);
        out << "r1=" << no(r1) << " d2=" << d2 << " b2=" << no(b2) << " r3=" << no(r3);
    } else if (format == "RSY") {
        in.resolveOperandRSY(pc, r1, d2, b2, r3);
        out << "r1=" << no(r1) << " d2=" << d2 << " b2=" << no(b2) << " r3=" << no(r3);
    } else if (format == "RSI") {
        in.resolveOperandRSI(pc, r1, r3, i16);
        out << "r1=" << no(r1) << " r3=" << no(r3) << " i2=" << i16;
    } else if (format == "RSLa") {
        in.resolveOperandRSLa(pc, d1, l1, b1);
        out << "d1=" << d1 << " l1=" << l1 << " b1=" << no(b1);
    } else if (format == "RI") {
        in.resolveOperandRI(pc, r1, i16);
        out << "r1=" << no(r1) << " i2=" << i16;
    } else if (format == "RIL") {
        in.resolveOperandRIL(pc, r1, i32);
        out << "r1=" << no(r1) << " i2=" << i32;
    } else if (format == "S") {
        in.resolveOperandS(pc, d2, b2);
        out << "d2=" << d2 << " b2=" << no(b2);
    } else if (format == "SI") {
        in.resolveOperandSI(pc, d1, b1, i8);
        out << "d1=" << d1 << " b1=" << no(b1) << " i2=" << int(i8);
    } else if (format == "SIY") {
        in.resolveOperandSIY(pc, d1, b1, i8);
        out << "d1=" << d1 << " b1=" << no(b1) << " i2=" << int(i8);
    } else if (format == "SIL") {
        in.resolveOperandSIL(pc, d1, b1, i16);
        out << "d1=" << d1 << " b1=" << no(b1) << " i2=" << i16;
    } else if (format == "SSa") {
        in.resolveOperandSSa(pc, d1, l, b1, d2, b2);
        out << "d1=" << d1 << " l=" << l << " b1=" << no(b1) << " d2=" << d2 << " b2=" << no(b2);
    } else if (format == "SSb") {
        in.resolveOperandSSb(pc, d1, l1, b1, d2, l2, b2);
        out << "d1=" << d1 << " l1=" << l1 << " b1=" << no(b1) << " d2=" << d2 << " l2=" << l2 << " b2=" << no(b2);
    } else if (format == "SSc") {
        in.resolveOperandSSc(pc, d1, l1, b1, d2, b2, i3);
        out << "d1=" << d1 << " l1=" << l1 << " b1=" << no(b1) << " d2=" << d2 << " b2=" << no(b2)
            << " i3=" << int(i3);
    } else if (format == "SSe") {
        in.resolveOperandSSe(pc, r1, d2, b2, r3, d4, b4);
        out << "r1=" << no(r1) << " d2=" << d2 << " b2=" << no(b2) << " r3=" << no(r3) << " d4=" << d4
            << " b4=" << no(b4);
    } else if (format == "SSf") {
        in.resolveOperandSSf(pc, d1, b1, d2, l2, b2);
        out << "d1=" << d1 << " b1=" << no(b1) << " d2=" << d2 << " l2=" << l2 << " b2=" << no(b2);
    } else if (format == "SSE") {
        in.resolveOperandSSE(pc, d1, b1, d2, b2);
        out << "d1=" << d1 << " b1=" << no(b1) << " d2=" << d2 << " b2=" << no(b2);
    } else {
        // An unknown format records a failure and returns an empty string, so the caller's
        // comparison with the expected fields fails as well.
        ADD_FAILURE() << "no decoder " << format;
    }
    return out.str();
}

// fields is compared as text with the result of decode(), so names, order and single spaces must
// match what the branch for the format writes.
struct DecodeCase {
    const char* what;
    const char* format;
    const char* hex;
    const char* fields;
};

// Immediates are signed, so X'C8' is 200 - 256 = -56. A long displacement puts the signed byte DH
// above the 12 bits of DL: DH=FF, DL=004 gives -4096 + 4 = -4092. Length codes are delivered as
// byte counts, one more than the code: X'FF' gives 256, 0 gives 1, and the X'73' of PACK gives 8
// and 4. The last digit of SRP's second byte, X'F', is delivered unadjusted as 15.
const DecodeCase kDecodeCases[] = {
    {"SVC 200: signed immediate", "I", "0AC8", "i1=-56"},
    {"TVXDBGREG 220", "I", "FEDC", "i1=-36"},
    {"LR 14,15", "RR", "18EF", "r1=14 r2=15"},
    {"LGR 1,2: registers in byte 3", "RRE", "B9040012", "r1=1 r2=2"},
    {"L 1,15(0,12)", "RX", "5810C00F", "r1=1 d2=15 x2=0 b2=12"},
    {"LA 10,4095(9,11)", "RX", "41A9BFFF", "r1=10 d2=4095 x2=9 b2=11"},
    {"LG DH=FF DL=FFF: one below base", "RXY", "E3102FFFFF04", "r1=1 d2=-1 x2=0 b2=2"},
    {"LG DH=80 DL=000: most negative", "RXY", "E31230008004", "r1=1 d2=-524288 x2=2 b2=3"},
    {"LG DH=7F DL=FFF: most positive", "RXY", "E3000FFF7F04", "r1=0 d2=524287 x2=0 b2=0"},
    {"LG DH=01 DL=000", "RXY", "E3F5A0000104", "r1=15 d2=4096 x2=5 b2=10"},
    {"STM 14,12,12(13)", "RS", "90ECD00C", "r1=14 d2=12 b2=13 r3=12"},
    {"LMG 1,4,8(15)", "RSY", "EB14F0080004", "r1=1 d2=8 b2=15 r3=4"},
    {"LMG negative long displacement", "RSY", "EB14FFFEFF04", "r1=1 d2=-2 b2=15 r3=4"},
    {"BRXH 1,3,-2", "RSI", "8413FFFE", "r1=1 r3=3 i2=-2"},
    {"TP 16(4,13)", "RSLa", "EB30D01000C0", "d1=16 l1=4 b1=13"},
    {"BRC 15,-32768", "RI", "A7F48000", "r1=15 i2=-32768"},
    {"AHI 1,32767", "RI", "A71A7FFF", "r1=1 i2=32767"},
    {"BRCL 15,-3", "RIL", "C0F4FFFFFFFD", "r1=15 i2=-3"},
    {"IILF 3,X'7FFFFFFF'", "RIL", "C0397FFFFFFF", "r1=3 i2=2147483647"},
    {"STCK 8(13)", "S", "B205D008", "d2=8 b2=13"},
    {"TS: byte 1 ignored", "S", "93FFC010", "d2=16 b2=12"},
    {"MVI 4(13),X'F0'", "SI", "92F0D004", "d1=4 b1=13 i2=-16"},
    {"MVIY long displacement", "SIY", "EBF0D004FF52", "d1=-4092 b1=13 i2=-16"},
    {"CLHHSI 4(13),-2", "SIL", "E555D004FFFE", "d1=4 b1=13 i2=-2"},
    {"MVC length code 255", "SSa", "D2FFD000C010", "d1=0 l=256 b1=13 d2=16 b2=12"},
    {"MVC length code 0", "SSa", "D200D001C002", "d1=1 l=1 b1=13 d2=2 b2=12"},
    {"PACK 0(8,13),16(4,12)", "SSb", "F273D000C010", "d1=0 l1=8 b1=13 d2=16 l2=4 b2=12"},
    {"SRP 0(6,13),16(12),15", "SSc", "F05FD000C010", "d1=0 l1=6 b1=13 d2=16 b2=12 i3=15"},
    {"LMD 1,14,8(13),16(12)", "SSe", "EF1ED008C010", "r1=1 d2=8 b2=13 r3=14 d4=16 b4=12"},
    {"PKA 8(13),16(8,12)", "SSf", "E907D008C010", "d1=8 b1=13 d2=16 l2=8 b2=12"},
    {"TPROT 8(13),16(12)", "SSE", "E501D008C010", "d1=8 b1=13 d2=16 b2=12"},
};

TEST(Decoders, DeliverTheFieldsOfEachFormat) {
    Machine& m = Machine::get();
    for (const DecodeCase& c : kDecodeCases) {
        const std::string hex = c.hex;
        m.place(kWorkArea, hex);
        EXPECT_EQ(decode(*m.interpreter, c.format, kWorkArea), c.fields) << c.what;
    }
}

TEST(Decoders, DeliverTheDataAreaRegisters) {
    Machine& m = Machine::get();
    m.place(kWorkArea, "18EF");
    Register *r1 = nullptr, *r2 = nullptr;
    // decode() sees register numbers only and would accept copies. A write through these pointers
    // has to change the machine, so they must be the registers of the data area itself.
    m.interpreter->resolveOperandRR(kWorkArea, r1, r2);
    EXPECT_EQ(r1, m.dataArea->getRegister(14));
    EXPECT_EQ(r2, m.dataArea->getRegister(15));
}

TEST(Decoders, AnInstructionRunningPastTheImageIsRefused) {
    Machine& m = Machine::get();
    const ChildResult r = runInChild([&] {
        // kSize - 1 is X'3FFFFFFE', the last byte of storage. LR needs two bytes, so its second
        // lies outside; the refusal shows the address of the instruction, 1073741822, and ends the
        // process with status X'C4', hence the child.
        m.place(Memory::kSize - 1, "18");
        Register *r1, *r2;
        m.interpreter->resolveOperandRR(Memory::kSize - 1, r1, r2);
    });
    EXPECT_EQ(r.status, 0xC4);
    EXPECT_NE(r.output.find("TAVIX: TRYING TO ACCESS PROTECTED ADDRESS = [1073741822]"), std::string::npos) << r.output;
}

// index and base are register numbers, given their values before the call. expected is signed
// because a 64-bit sum may be negative.
struct AddressCase {
    const char* what;
    AddressModeType mode;
    int index;
    uint64_t indexValue;
    int base;
    uint64_t baseValue;
    int64_t displacement;
    int64_t expected;
};

// The mask applies to the finished sum. X'FF000000' + X'00FFFFFF' + 1 is X'100000000', of which
// the low 24 bits are 0; X'12345678' + X'10' keeps X'345688'; 0 - 1 in 31-bit mode leaves
// X'7FFFFFFF'. AMODE_64 and AMODE_ANY cut nothing. Register 0 adds nothing even when it holds
// X'5000'.
const AddressCase kAddressCases[] = {
    {"24-bit: high base bits dropped", AMODE_24, 0, 0, 12, 0x12345678, 0x10, 0x345688},
    {"24-bit: sum wraps at 16 MiB", AMODE_24, 5, 0xFF000000, 6, 0x00FFFFFF, 1, 0},
    {"31-bit: high bit of the sum dropped", AMODE_31, 0, 0, 12, 0x80001000, 0x20, 0x1020},
    {"31-bit: carry out of 32 bits dropped", AMODE_31, 0, 0, 12, 0xFFFFFFFF, 1, 0},
    {"64-bit: whole sum", AMODE_64, 3, 0x100000000, 4, 0x20, 4, 0x100000024},
    {"64-bit: negative stays negative", AMODE_64, 0, 0, 4, 0xFFFFFFFFFFFFFFF8, 4, -4},
    {"any: unmasked", AMODE_ANY, 0, 0, 4, 0x180000000, 0, 0x180000000},
    {"24-bit: negative long displacement", AMODE_24, 0, 0, 4, 0x1000, -1, 0xFFF},
    {"31-bit: below zero wraps", AMODE_31, 0, 0, 4, 0, -1, 0x7FFFFFFF},
    {"register 0 as base adds nothing", AMODE_31, 0, 0, 0, 0x5000, 0x10, 0x10},
    {"register 0 as index adds nothing", AMODE_31, 0, 0x5000, 7, 0x100, 0x10, 0x110},
};

TEST(Decoders, EffectiveAddressIsMaskedByTheAddressingMode) {
    Machine& m = Machine::get();
    // The machine is shared by the tests of the process, so the mode is saved here and put back at
    // the end.
    const AddressModeType saved = m.psw->getAMODE();
    for (const AddressCase& c : kAddressCases) {
        m.psw->setAMODE(c.mode);
        m.reg(c.index).setUInt64Value(c.indexValue);
        // Base after index: where both are register 0, the value that stays is the base's, so the
        // row for register 0 as base really leaves X'5000' in the register.
        m.reg(c.base).setUInt64Value(c.baseValue);
        EXPECT_EQ(m.interpreter->resolveAddress(&m.reg(c.index), &m.reg(c.base), c.displacement), c.expected)
            << c.what;
        // The first call passes pointers, this one references. Both must give the same address for
        // every row that names an index register other than 0.
        if (c.index != 0) {
            EXPECT_EQ(m.interpreter->resolveAddress(m.reg(c.index), m.reg(c.base), c.displacement), c.expected)
                << c.what;
        }
        // Cleared so that a value from this row does not stay in registers the tests share.
        m.reg(c.index).setUInt64Value(0);
        m.reg(c.base).setUInt64Value(0);
    }
    m.reg(0).setUInt64Value(0x5000);
    m.psw->setAMODE(AMODE_31);
    // A null pointer stands for no index or no base. The next call uses the overload with a base
    // alone, where register 0 holding X'5000' must still add nothing.
    EXPECT_EQ(m.interpreter->resolveAddress(nullptr, nullptr, 0x123), 0x123) << "displacement alone";
    EXPECT_EQ(m.interpreter->resolveAddress(m.reg(0), 0x123), 0x123) << "register 0 base overload";
    m.reg(0).setUInt64Value(0);
    m.psw->setAMODE(saved);
}

TEST(Decoders, OpcodeOfAnInstruction) {
    Machine& m = Machine::get();
    // An instruction starting with X'01' has a two-byte opcode, so 01 05 gives X'105'. The others
    // give their first byte alone, also in groups such as E3 and B2 where further bits choose the
    // instruction.
    const struct {
        const char* hex;
        uint64_t size;
        uint64_t opcode;
    } cases[] = {
        {"0105", 2, 0x105}, {"01FF", 2, 0x1FF}, {"80000000", 1, 0x80},
        {"B2220010", 1, 0xB2}, {"E31020000004", 1, 0xE3}, {"A7F40004", 1, 0xA7},
    };
    for (const auto& c : cases) {
        m.place(kWorkArea, c.hex);
        EXPECT_EQ(m.interpreter->resolveOpcodeSize(kWorkArea), c.size) << c.hex;
        EXPECT_EQ(m.interpreter->resolveOpcode(kWorkArea), c.opcode) << c.hex;
    }
}

} // namespace
} // namespace tavix::test
