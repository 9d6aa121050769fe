// The instruction rows. Opcodes are those of z/Architecture, except SRLG (X'EB0B', which
// the virtual machine decodes as SRLG) and the system's debug instructions TVXDBGREG
// (X'FE') and TVXDBGMEM (X'FF').
#include "assembler/Codegen/MachineInstructionTable.h"

#include <vector>

namespace tavix {

namespace {

using V = MachineVariant;
using F = InstructionFormat;
constexpr int8_t none = kNoOperand;

constexpr std::array<MachineVariantShape, 30> VARIANT_SHAPES = {{
    {V::E, F::E, {none, none, none, none}, 0},
    {V::I, F::I, {0, none, none, none}, 1},
    {V::RR, F::RR, {0, 1, none, none}, 2},
    {V::RROneOperand, F::RR, {0, none, none, none}, 1},
    {V::RRE, F::RRE, {0, 1, none, none}, 2},
    {V::RREOneOperand, F::RRE, {0, none, none, none}, 1},
    {V::RX, F::RX, {0, 1, none, none}, 2},
    {V::RXY, F::RXY, {0, 1, none, none}, 2},
    {V::RSa, F::RSa, {0, 1, 2, none}, 3},
    {V::RSaShift, F::RSa, {0, none, 1, none}, 2},
    {V::RSb, F::RSa, {0, 1, 2, none}, 3},
    {V::RSY, F::RSY, {0, 1, 2, none}, 3},
    {V::RSI, F::RSI, {0, 1, 2, none}, 3},
    {V::RIa, F::RI, {0, 1, none, none}, 2},
    {V::RIb, F::RI, {0, 1, none, none}, 2},
    {V::RIc, F::RI, {0, 1, none, none}, 2},
    {V::RILa, F::RIL, {0, 1, none, none}, 2},
    {V::RILb, F::RIL, {0, 1, none, none}, 2},
    {V::S, F::S, {0, none, none, none}, 1},
    {V::SNoOperand, F::S, {none, none, none, none}, 0},
    {V::SI, F::SI, {0, 1, none, none}, 2},
    {V::SIY, F::SIY, {0, 1, none, none}, 2},
    {V::SIL, F::SIL, {0, 1, none, none}, 2},
    {V::SSa, F::SSa, {0, 1, none, none}, 2},
    {V::SSb, F::SSb, {0, 1, none, none}, 2},
    {V::SSc, F::SSc, {0, 1, 2, none}, 3},
    {V::SSe, F::SSe, {0, 1, 2, 3}, 4},
    {V::SSf, F::SSf, {0, 1, none, none}, 2},
    {V::SSE, F::SSE, {0, 1, none, none}, 2},
    {V::RSLa, F::RSLa, {0, none, none, none}, 1},
}};

#define ROW(NAME, OPCODE, VARIANT) {I_INSTR_##NAME, #NAME, OPCODE, V::VARIANT}
#define EVEN_R1_ROW(NAME, OPCODE, VARIANT) {I_INSTR_##NAME, #NAME, OPCODE, V::VARIANT, true}

const MachineInstructionRow MACHINE_INSTRUCTIONS[] = {
    // RR
    ROW(BALR, 0x05, RR), ROW(BCTR, 0x06, RR), ROW(BCR, 0x07, RR), ROW(SSK, 0x08, RR),
    ROW(BSM, 0x0B, RR), ROW(BASSM, 0x0C, RR), ROW(BASR, 0x0D, RR), ROW(MVCL, 0x0E, RR),
    ROW(CLCL, 0x0F, RR), ROW(LPR, 0x10, RR), ROW(LNR, 0x11, RR), ROW(LTR, 0x12, RR),
    ROW(LCR, 0x13, RR), ROW(NR, 0x14, RR), ROW(CLR, 0x15, RR), ROW(OR, 0x16, RR),
    ROW(XR, 0x17, RR), ROW(LR, 0x18, RR), ROW(CR, 0x19, RR), ROW(AR, 0x1A, RR),
    ROW(SR, 0x1B, RR), EVEN_R1_ROW(MR, 0x1C, RR), ROW(DR, 0x1D, RR), ROW(ALR, 0x1E, RR),
    ROW(SLR, 0x1F, RR),
    ROW(SPM, 0x04, RROneOperand),
    // RRE
    ROW(SSKE, 0xB22B, RRE), ROW(BAKR, 0xB240, RRE), ROW(CKSM, 0xB241, RRE), ROW(EREG, 0xB249, RRE),
    ROW(CPYA, 0xB24D, RRE), ROW(MSR, 0xB252, RRE), ROW(MVST, 0xB255, RRE), ROW(CLST, 0xB25D, RRE),
    ROW(SRST, 0xB25E, RRE), ROW(LTGR, 0xB902, RRE), ROW(LGR, 0xB904, RRE), ROW(AGR, 0xB908, RRE),
    ROW(ALGR, 0xB90A, RRE), ROW(SLGR, 0xB90B, RRE), ROW(LLGFR, 0xB916, RRE), ROW(CGR, 0xB920, RRE),
    ROW(CLGR, 0xB921, RRE), ROW(CLGFR, 0xB931, RRE), ROW(KLMD, 0xB93F, RRE), ROW(NGR, 0xB980, RRE),
    ROW(XGR, 0xB982, RRE), ROW(DLGR, 0xB987, RRE), ROW(SLBGR, 0xB989, RRE), ROW(DLR, 0xB997, RRE),
    ROW(IPM, 0xB222, RREOneOperand),
    // RX
    ROW(STH, 0x40, RX), ROW(LA, 0x41, RX), ROW(STC, 0x42, RX), ROW(IC, 0x43, RX),
    ROW(EX, 0x44, RX), ROW(BAL, 0x45, RX), ROW(BCT, 0x46, RX), ROW(BC, 0x47, RX),
    ROW(LH, 0x48, RX), ROW(CH, 0x49, RX), ROW(AH, 0x4A, RX), ROW(SH, 0x4B, RX),
    ROW(MH, 0x4C, RX), ROW(BAS, 0x4D, RX), ROW(CVD, 0x4E, RX), ROW(CVB, 0x4F, RX),
    ROW(ST, 0x50, RX), ROW(LAE, 0x51, RX), ROW(N, 0x54, RX), ROW(CL, 0x55, RX),
    ROW(O, 0x56, RX), ROW(X, 0x57, RX), ROW(L, 0x58, RX), ROW(C, 0x59, RX),
    ROW(A, 0x5A, RX), ROW(S, 0x5B, RX), EVEN_R1_ROW(M, 0x5C, RX), ROW(D, 0x5D, RX),
    ROW(AL, 0x5E, RX), ROW(SL, 0x5F, RX), ROW(STD, 0x60, RX), ROW(LD, 0x68, RX),
    ROW(SW, 0x6F, RX),
    // RXY
    ROW(LG, 0xE304, RXY), ROW(CVBY, 0xE306, RXY), ROW(SLG, 0xE30B, RXY), ROW(CVBG, 0xE30E, RXY),
    ROW(LRVG, 0xE30F, RXY), ROW(LT, 0xE312, RXY), ROW(LGF, 0xE314, RXY), ROW(LGH, 0xE315, RXY),
    ROW(LLGF, 0xE316, RXY), ROW(LLGT, 0xE317, RXY), ROW(CG, 0xE320, RXY), ROW(CLG, 0xE321, RXY),
    ROW(STG, 0xE324, RXY), ROW(CVDG, 0xE32E, RXY), ROW(STY, 0xE350, RXY), ROW(CLY, 0xE355, RXY),
    ROW(LY, 0xE358, RXY), ROW(ALY, 0xE35E, RXY), ROW(STHY, 0xE370, RXY), ROW(LAY, 0xE371, RXY),
    ROW(LGB, 0xE377, RXY), ROW(LHY, 0xE378, RXY), ROW(NG, 0xE380, RXY), ROW(XG, 0xE382, RXY),
    ROW(DLG, 0xE387, RXY), ROW(LLGC, 0xE390, RXY), ROW(LLGH, 0xE391, RXY), ROW(LLC, 0xE394, RXY),
    ROW(LLH, 0xE395, RXY), ROW(ML, 0xE396, RXY), ROW(DL, 0xE397, RXY),
    // RS-a
    ROW(BXH, 0x86, RSa), ROW(BXLE, 0x87, RSa), ROW(STM, 0x90, RSa), ROW(LM, 0x98, RSa),
    ROW(LAM, 0x9A, RSa), ROW(CS, 0xBA, RSa), ROW(CDS, 0xBB, RSa), ROW(CLM, 0xBD, RSa),
    ROW(ICM, 0xBF, RSa),
    // RS-a shifts: R1,D2(B2)
    ROW(SRL, 0x88, RSaShift), ROW(SLL, 0x89, RSaShift), ROW(SRA, 0x8A, RSaShift),
    ROW(SLA, 0x8B, RSaShift), ROW(SRDL, 0x8C, RSaShift), EVEN_R1_ROW(SLDL, 0x8D, RSaShift),
    ROW(SRDA, 0x8E, RSaShift), EVEN_R1_ROW(SLDA, 0x8F, RSaShift),
    // RS-b
    ROW(STCM, 0xBE, RSb),
    // RSY
    ROW(LMG, 0xEB04, RSY), ROW(SRAG, 0xEB0A, RSY), ROW(SRLG, 0xEB0B, RSY), ROW(CLMY, 0xEB21, RSY),
    ROW(STMG, 0xEB24, RSY), ROW(STMH, 0xEB26, RSY), ROW(STCMH, 0xEB2C, RSY), ROW(CSG, 0xEB30, RSY),
    ROW(ICMH, 0xEB80, RSY), ROW(ICMY, 0xEB81, RSY), ROW(LMH, 0xEB96, RSY),
    // RSI, with the J synonyms
    ROW(BRXH, 0x84, RSI), ROW(BRXLE, 0x85, RSI), ROW(JXH, 0x84, RSI), ROW(JXLE, 0x85, RSI),
    // RI-a
    ROW(IIHH, 0xA500, RIa), ROW(IIHL, 0xA501, RIa), ROW(IILH, 0xA502, RIa), ROW(IILL, 0xA503, RIa),
    ROW(NIHH, 0xA504, RIa), ROW(NILH, 0xA506, RIa), ROW(NILL, 0xA507, RIa), ROW(OIHH, 0xA508, RIa),
    ROW(OIHL, 0xA509, RIa), ROW(OILH, 0xA50A, RIa), ROW(OILL, 0xA50B, RIa), ROW(LLILH, 0xA50E, RIa),
    ROW(LLILL, 0xA50F, RIa), ROW(TMLH, 0xA700, RIa), ROW(TMLL, 0xA701, RIa), ROW(LHI, 0xA708, RIa),
    ROW(LGHI, 0xA709, RIa), ROW(AHI, 0xA70A, RIa), ROW(AGHI, 0xA70B, RIa), ROW(MHI, 0xA70C, RIa),
    ROW(CHI, 0xA70E, RIa), ROW(CGHI, 0xA70F, RIa),
    // RI-b and RI-c, with the J synonyms
    ROW(BRAS, 0xA705, RIb), ROW(BRCT, 0xA706, RIb), ROW(JAS, 0xA705, RIb), ROW(JCT, 0xA706, RIb),
    ROW(BRC, 0xA704, RIc), ROW(JC, 0xA704, RIc),
    // RIL-a, RIL-b
    ROW(IIHF, 0xC008, RILa), ROW(IILF, 0xC009, RILa), ROW(LLILF, 0xC00F, RILa), ROW(CLFI, 0xC20F, RILa),
    ROW(LARL, 0xC000, RILb),
    // S
    ROW(SSM, 0x80, S), ROW(TS, 0x93, S), ROW(STCK, 0xB205, S), ROW(PC, 0xB218, S),
    ROW(SAC, 0xB219, S), ROW(STCKE, 0xB278, S),
    ROW(IPK, 0xB20B, SNoOperand),
    // SI, SIY, SIL
    ROW(TM, 0x91, SI), ROW(MVI, 0x92, SI), ROW(NI, 0x94, SI), ROW(CLI, 0x95, SI),
    ROW(OI, 0x96, SI), ROW(XI, 0x97, SI),
    ROW(TMY, 0xEB51, SIY), ROW(MVIY, 0xEB52, SIY), ROW(CLIY, 0xEB55, SIY), ROW(OIY, 0xEB56, SIY),
    ROW(CLHHSI, 0xE555, SIL),
    // SS
    ROW(MVN, 0xD1, SSa), ROW(MVC, 0xD2, SSa), ROW(MVZ, 0xD3, SSa), ROW(NC, 0xD4, SSa),
    ROW(CLC, 0xD5, SSa), ROW(OC, 0xD6, SSa), ROW(XC, 0xD7, SSa), ROW(TR, 0xDC, SSa),
    ROW(TRT, 0xDD, SSa), ROW(ED, 0xDE, SSa), ROW(EDMK, 0xDF, SSa), ROW(UNPKA, 0xEA, SSa),
    ROW(TVXDBGMEM, 0xFF, SSa),
    ROW(MVO, 0xF1, SSb), ROW(PACK, 0xF2, SSb), ROW(UNPK, 0xF3, SSb), ROW(ZAP, 0xF8, SSb),
    ROW(CP, 0xF9, SSb), ROW(AP, 0xFA, SSb), ROW(SP, 0xFB, SSb), ROW(MP, 0xFC, SSb),
    ROW(DP, 0xFD, SSb),
    ROW(SRP, 0xF0, SSc),
    ROW(LMD, 0xEF, SSe),
    ROW(PKA, 0xE9, SSf),
    ROW(TPROT, 0xE501, SSE),
    ROW(TP, 0xEBC0, RSLa),
    // I and E
    ROW(SVC, 0x0A, I), ROW(TVXDBGREG, 0xFE, I),
    ROW(PR, 0x0101, E), ROW(TAM, 0x010B, E), ROW(SAM24, 0x010C, E), ROW(SAM31, 0x010D, E),
    ROW(SAM64, 0x010E, E),
};

#undef ROW
#undef EVEN_R1_ROW

#define EXTENDED(NAME, BASE, MASK) {I_INSTR_##NAME, #NAME, I_INSTR_##BASE, MASK}

// Mnemonics with the same mask and base assemble identically. JLH and JLE are the
// four-byte relative forms of masks 6 and 12, as the front end sizes them.
const ExtendedMnemonicRow EXTENDED_MNEMONICS[] = {
    EXTENDED(NOPR, BCR, 0), EXTENDED(BOR, BCR, 1), EXTENDED(BHR, BCR, 2), EXTENDED(BPR, BCR, 2),
    EXTENDED(BNLER, BCR, 3), EXTENDED(BLR, BCR, 4), EXTENDED(BMR, BCR, 4), EXTENDED(BNHER, BCR, 5),
    EXTENDED(BLHR, BCR, 6), EXTENDED(BNER, BCR, 7), EXTENDED(BNZR, BCR, 7), EXTENDED(BER, BCR, 8),
    EXTENDED(BZR, BCR, 8), EXTENDED(BNLHR, BCR, 9), EXTENDED(BHER, BCR, 10), EXTENDED(BNLR, BCR, 11),
    EXTENDED(BNMR, BCR, 11), EXTENDED(BLER, BCR, 12), EXTENDED(BNHR, BCR, 13), EXTENDED(BNPR, BCR, 13),
    EXTENDED(BNOR, BCR, 14), EXTENDED(BR, BCR, 15),

    EXTENDED(NOP, BC, 0), EXTENDED(BO, BC, 1), EXTENDED(BH, BC, 2), EXTENDED(BP, BC, 2),
    EXTENDED(BNLE, BC, 3), EXTENDED(BL, BC, 4), EXTENDED(BM, BC, 4), EXTENDED(BNHE, BC, 5),
    EXTENDED(BLH, BC, 6), EXTENDED(BNE, BC, 7), EXTENDED(BNZ, BC, 7), EXTENDED(BE, BC, 8),
    EXTENDED(BZ, BC, 8), EXTENDED(BNLH, BC, 9), EXTENDED(BHE, BC, 10), EXTENDED(BNL, BC, 11),
    EXTENDED(BNM, BC, 11), EXTENDED(BLE, BC, 12), EXTENDED(BNH, BC, 13), EXTENDED(BNP, BC, 13),
    EXTENDED(BNO, BC, 14), EXTENDED(B, BC, 15),

    EXTENDED(BRNOP, BRC, 0), EXTENDED(BRO, BRC, 1), EXTENDED(BRH, BRC, 2), EXTENDED(BRP, BRC, 2),
    EXTENDED(BRNLE, BRC, 3), EXTENDED(BRL, BRC, 4), EXTENDED(BRM, BRC, 4), EXTENDED(BRNHE, BRC, 5),
    EXTENDED(BRLH, BRC, 6), EXTENDED(BRNE, BRC, 7), EXTENDED(BRNZ, BRC, 7), EXTENDED(BRE, BRC, 8),
    EXTENDED(BRZ, BRC, 8), EXTENDED(BRNLH, BRC, 9), EXTENDED(BRHE, BRC, 10), EXTENDED(BRNL, BRC, 11),
    EXTENDED(BRNM, BRC, 11), EXTENDED(BRLE, BRC, 12), EXTENDED(BRNH, BRC, 13), EXTENDED(BRNP, BRC, 13),
    EXTENDED(BRNO, BRC, 14), EXTENDED(BRU, BRC, 15),

    EXTENDED(JNOP, BRC, 0), EXTENDED(JO, BRC, 1), EXTENDED(JH, BRC, 2), EXTENDED(JP, BRC, 2),
    EXTENDED(JNLE, BRC, 3), EXTENDED(JL, BRC, 4), EXTENDED(JM, BRC, 4), EXTENDED(JNHE, BRC, 5),
    EXTENDED(JLH, BRC, 6), EXTENDED(JNE, BRC, 7), EXTENDED(JNZ, BRC, 7), EXTENDED(JE, BRC, 8),
    EXTENDED(JZ, BRC, 8), EXTENDED(JNLH, BRC, 9), EXTENDED(JHE, BRC, 10), EXTENDED(JNL, BRC, 11),
    EXTENDED(JNM, BRC, 11), EXTENDED(JLE, BRC, 12), EXTENDED(JNH, BRC, 13), EXTENDED(JNP, BRC, 13),
    EXTENDED(JNO, BRC, 14), EXTENDED(J, BRC, 15), EXTENDED(JUMP, BRC, 15),
};

#undef EXTENDED

// Rows by statement type, for a lookup without a search.
template <typename Row>
std::vector<const Row*> indexByType(std::span<const Row> rows)
{
    std::vector<const Row*> index(I_INSTR_TVXDBGMEM + 1, nullptr);
    for (const Row& row : rows) {
        index[row.type] = &row;
    }
    return index;
}

template <typename Row>
const Row* findRow(const std::vector<const Row*>& index, InstructionType type)
{
    if (type < 0 || static_cast<size_t>(type) >= index.size()) {
        return nullptr;
    }
    return index[type];
}

} // namespace

const MachineVariantShape& machineVariantShape(MachineVariant variant)
{
    for (const MachineVariantShape& shape : VARIANT_SHAPES) {
        if (shape.variant == variant) {
            return shape;
        }
    }
    return VARIANT_SHAPES[0]; // unreachable: every variant has a shape
}

const MachineInstructionRow* findMachineInstruction(InstructionType type)
{
    static const auto index = indexByType(machineInstructionRows());
    return findRow(index, type);
}

const ExtendedMnemonicRow* findExtendedMnemonic(InstructionType type)
{
    static const auto index = indexByType(extendedMnemonicRows());
    return findRow(index, type);
}

std::span<const MachineInstructionRow> machineInstructionRows()
{
    return MACHINE_INSTRUCTIONS;
}

std::span<const ExtendedMnemonicRow> extendedMnemonicRows()
{
    return EXTENDED_MNEMONICS;
}

} // namespace tavix
