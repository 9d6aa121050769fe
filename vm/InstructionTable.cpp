// The dispatch: the table entries of every instruction row (decode, trace line
// in the traced one, execute<mnemonic>), the tables of 256 first bytes (traced
// and fast) and of the extended groups, and the fast run loop.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "vm/Interpreter.h"
#include "vm/InterruptHandler.h"
#include "vm/instructions/ConditionBranch.h"

namespace tavix::vm {

void Interpreter::interpretUnknown(uint64_t pc) {
    // The fixed text takes 24 characters and the terminator one, which leaves room for seven
    // hexadecimal digits; a longer opcode would be cut by snprintf, not written past the end.
    char opcode[32];
    std::snprintf(opcode, sizeof opcode, "OPCODE X'%llX' NOT SUPPORTED",
                  static_cast<unsigned long long>(resolveOpcode(pc)));
    interruptHandler->interrupt(InterruptHandler::OPERATION, opcode);
}

namespace {

// ---- the trace text of a row: the list's text, or the mnemonic padded to six.

using TraceText = std::array<char, 16>;

// The array starts as all zeros and is never filled completely, so the text is always terminated.
// A row without its own trace text gets its mnemonic padded with blanks: AR becomes AR and four
// blanks. A given trace text is copied as written, without padding.
constexpr TraceText makeTraceText(const MachineInstructionRow& row) {
    TraceText text{};
    const std::string_view written = row.traceText != nullptr ? std::string_view(row.traceText) : row.mnemonic;
    // At least one byte must stay zero as terminator, so 15 characters is the longest text.
    // kTraceText is a constant, hence a longer text stops the compilation instead of failing at
    // run time.
    if (written.size() >= text.size()) throw "trace text too long";
    size_t n = 0;
    for (char c : written) text[n++] = c;
    if (row.traceText == nullptr)
        while (n < 6) text[n++] = ' ';
    return text;
}

template <InstructionType Type>
inline constexpr TraceText kTraceText = makeTraceText(*findMachineInstructionRow(Type));

// ---- the table entry of a row: decode by format, trace line, execute<mnemonic>.

// The trace line only in the traced handler (the trace helper tests the
// logger's flag); the fast handler decodes and executes.
#define TAVIX_TRACED(TRACE, EXECUTE) \
    if constexpr (Traced) in.TRACE;  \
    in.EXECUTE;

#define TAVIX_TEXT(MN) kTraceText<I_INSTR_##MN>.data()
// Passes the address together with the row's type, so that execute<mnemonic> knows the instruction
// length at compile time.
#define TAVIX_AT(MN) InsnAt<I_INSTR_##MN>{pc}

// Neither this format nor S0 has operands to decode. In all the bodies the trace call comes before
// execute, so a traced register still holds the value it had before the instruction.
#define TAVIX_BODY_E(MN) TAVIX_TRACED(traceE(pc, TAVIX_TEXT(MN)), execute##MN(TAVIX_AT(MN)))
#define TAVIX_BODY_S0(MN) TAVIX_TRACED(traceS(pc, TAVIX_TEXT(MN)), execute##MN(TAVIX_AT(MN)))
// The immediate is decoded as signed and goes to execute that way, but the trace gets it unsigned:
// the byte X'FF' is -1 for execute and 255 for the trace line.
#define TAVIX_BODY_I(MN)         \
    int8_t i1;                   \
    in.resolveOperandI(pc, i1);  \
    TAVIX_TRACED(traceI(pc, TAVIX_TEXT(MN), static_cast<uint8_t>(i1)), execute##MN(TAVIX_AT(MN), i1))
// The decoder sets the pointers to registers in the data area, and execute gets them as
// references, so what it writes changes the machine's registers directly.
#define TAVIX_BODY_REG2(MN, DECODER, TRACE) \
    Register *r1, *r2;                      \
    in.DECODER(pc, r1, r2);                 \
    TAVIX_TRACED(TRACE(pc, TAVIX_TEXT(MN), *r1, *r2), execute##MN(TAVIX_AT(MN), *r1, *r2))
#define TAVIX_BODY_RR(MN) TAVIX_BODY_REG2(MN, resolveOperandRR, traceRR)
#define TAVIX_BODY_RRE(MN) TAVIX_BODY_REG2(MN, resolveOperandRRE, traceRRE)
// The decoder fills both registers, but the second is neither traced nor handed on.
#define TAVIX_BODY_RRE1(MN)           \
    Register *r1, *r2;                \
    in.resolveOperandRRE(pc, r1, r2); \
    TAVIX_TRACED(traceRRE(pc, TAVIX_TEXT(MN), *r1), execute##MN(TAVIX_AT(MN), *r1))
// Displacement, index and base are handed on separately; no storage address is formed here, so
// execute has to combine them.
#define TAVIX_BODY_INDEXED(MN, DECODER, TRACE) \
    Register *r1, *x2, *b2;                    \
    int64_t d2;                                \
    in.DECODER(pc, r1, d2, x2, b2);            \
    TAVIX_TRACED(TRACE(pc, TAVIX_TEXT(MN), *r1, d2, *x2, *b2), execute##MN(TAVIX_AT(MN), *r1, d2, *x2, *b2))
#define TAVIX_BODY_RX(MN) TAVIX_BODY_INDEXED(MN, resolveOperandRX, traceRX)
#define TAVIX_BODY_RXY(MN) TAVIX_BODY_INDEXED(MN, resolveOperandRXY, traceRXY)
#define TAVIX_BODY_REGSTORAGE(MN, DECODER) \
    Register *r1, *b2, *r3;                \
    int64_t d2;                            \
    in.DECODER(pc, r1, d2, b2, r3);        \
    TAVIX_TRACED(traceRS(pc, TAVIX_TEXT(MN), *r1, d2, *b2, *r3), execute##MN(TAVIX_AT(MN), *r1, d2, *b2, *r3))
#define TAVIX_BODY_RS(MN) TAVIX_BODY_REGSTORAGE(MN, resolveOperandRSa)
#define TAVIX_BODY_RSY(MN) TAVIX_BODY_REGSTORAGE(MN, resolveOperandRSY)
// The trace takes the immediate between the two registers, while execute takes it last.
#define TAVIX_BODY_RSI(MN)                \
    Register *r1, *r3;                    \
    int16_t i2;                           \
    in.resolveOperandRSI(pc, r1, r3, i2); \
    TAVIX_TRACED(traceRSI(pc, TAVIX_TEXT(MN), *r1, i2, *r3), execute##MN(TAVIX_AT(MN), *r1, *r3, i2))
#define TAVIX_BODY_RSLa(MN)                \
    int64_t d1;                            \
    uint32_t l1;                           \
    Register* b1;                          \
    in.resolveOperandRSLa(pc, d1, l1, b1); \
    TAVIX_TRACED(traceRSL(pc, TAVIX_TEXT(MN), d1, l1, *b1), execute##MN(TAVIX_AT(MN), d1, l1, *b1))
#define TAVIX_BODY_RI(MN)            \
    Register* r1;                    \
    int16_t i2;                      \
    in.resolveOperandRI(pc, r1, i2); \
    TAVIX_TRACED(traceRI(pc, TAVIX_TEXT(MN), *r1, i2), execute##MN(TAVIX_AT(MN), *r1, i2))
#define TAVIX_BODY_RIL(MN)            \
    Register* r1;                     \
    int32_t i2;                       \
    in.resolveOperandRIL(pc, r1, i2); \
    TAVIX_TRACED(traceRIL(pc, TAVIX_TEXT(MN), *r1, i2), execute##MN(TAVIX_AT(MN), *r1, i2))
#define TAVIX_BODY_S(MN)            \
    int64_t d2;                     \
    Register* b2;                   \
    in.resolveOperandS(pc, d2, b2); \
    TAVIX_TRACED(traceS(pc, TAVIX_TEXT(MN), d2, *b2), execute##MN(TAVIX_AT(MN), d2, *b2))
// TYPE has to agree with the decoder's last parameter and with the execute parameter of the
// format: int8_t for SI and SIY, int16_t for SIL.
#define TAVIX_BODY_IMMEDIATE(MN, DECODER, TYPE) \
    int64_t d1;                                 \
    Register* b1;                               \
    TYPE i2;                                    \
    in.DECODER(pc, d1, b1, i2);                 \
    TAVIX_TRACED(traceSI(pc, TAVIX_TEXT(MN), d1, *b1, i2), execute##MN(TAVIX_AT(MN), d1, *b1, i2))
#define TAVIX_BODY_SI(MN) TAVIX_BODY_IMMEDIATE(MN, resolveOperandSI, int8_t)
#define TAVIX_BODY_SIY(MN) TAVIX_BODY_IMMEDIATE(MN, resolveOperandSIY, int8_t)
#define TAVIX_BODY_SIL(MN) TAVIX_BODY_IMMEDIATE(MN, resolveOperandSIL, int16_t)
#define TAVIX_BODY_SSa(MN)                       \
    int64_t d1, d2;                              \
    uint32_t l;                                  \
    Register *b1, *b2;                           \
    in.resolveOperandSSa(pc, d1, l, b1, d2, b2); \
    TAVIX_TRACED(traceSS(pc, TAVIX_TEXT(MN), d1, l, *b1, d2, *b2), execute##MN(TAVIX_AT(MN), d1, l, *b1, d2, *b2))
// Uses the traceSS overload with two lengths; the formats with a single length call the shorter
// one.
#define TAVIX_BODY_SSb(MN)                                                \
    int64_t d1, d2;                                                       \
    uint32_t l1, l2;                                                      \
    Register *b1, *b2;                                                    \
    in.resolveOperandSSb(pc, d1, l1, b1, d2, l2, b2);                     \
    TAVIX_TRACED(traceSS(pc, TAVIX_TEXT(MN), d1, l1, *b1, d2, l2, *b2),   \
                 execute##MN(TAVIX_AT(MN), d1, l1, *b1, d2, l2, *b2))
#define TAVIX_BODY_SSc(MN)                                                \
    int64_t d1, d2;                                                       \
    uint32_t l1;                                                          \
    Register *b1, *b2;                                                    \
    uint8_t i3;                                                           \
    in.resolveOperandSSc(pc, d1, l1, b1, d2, b2, i3);                     \
    TAVIX_TRACED(traceSSc(pc, TAVIX_TEXT(MN), d1, l1, *b1, d2, *b2, i3),  \
                 execute##MN(TAVIX_AT(MN), d1, l1, *b1, d2, *b2, i3))
// The orders differ: the trace wants both registers first and each base before its displacement,
// while execute keeps the decoded order. Since r1, r3 and the bases have one type, exchanging two
// of them would still compile.
#define TAVIX_BODY_SSe(MN)                                                   \
    Register *r1, *b2, *r3, *b4;                                             \
    int64_t d2, d4;                                                          \
    in.resolveOperandSSe(pc, r1, d2, b2, r3, d4, b4);                        \
    TAVIX_TRACED(traceSSe(pc, TAVIX_TEXT(MN), *r1, *r3, *b2, d2, *b4, d4),   \
                 execute##MN(TAVIX_AT(MN), *r1, d2, *b2, *r3, d4, *b4))
// Here the length belongs to the second operand. The trace call still puts it in the place after
// d1, where the single-length traceSS expects it, while execute gets it after d2.
#define TAVIX_BODY_SSf(MN)                        \
    int64_t d1, d2;                               \
    uint32_t l2;                                  \
    Register *b1, *b2;                            \
    in.resolveOperandSSf(pc, d1, b1, d2, l2, b2); \
    TAVIX_TRACED(traceSS(pc, TAVIX_TEXT(MN), d1, l2, *b1, d2, *b2), execute##MN(TAVIX_AT(MN), d1, *b1, d2, l2, *b2))
#define TAVIX_BODY_SSE(MN)                    \
    int64_t d1, d2;                           \
    Register *b1, *b2;                        \
    in.resolveOperandSSE(pc, d1, b1, d2, b2); \
    TAVIX_TRACED(traceSSE(pc, TAVIX_TEXT(MN), d1, *b1, d2, *b2), execute##MN(TAVIX_AT(MN), d1, *b1, d2, *b2))

// Always inlined where called by a constant: the fast loop's switch.
#define TAVIX_DISPATCH(NAME, VARIANT)                                                   \
    template <bool Traced>                                                              \
    __attribute__((always_inline)) inline uint64_t dispatch##NAME(Interpreter& in, uint64_t pc) { \
        TAVIX_VM_FORMAT(VARIANT, TAVIX_BODY_)(NAME)         \
        return in.nextAddress();                            \
    }
// Defines one dispatch function for each row the virtual machine has; a row marked Assembler
// expands to nothing. Pseudo rows are treated exactly like machine rows.
#define TAVIX_MACHINE(NAME, OPCODE, VARIANT, SIDES, NOTES) TAVIX_IF_VM(SIDES, TAVIX_DISPATCH(NAME, VARIANT))
#define TAVIX_PSEUDO(NAME, OPCODE, VARIANT, SIDES, NOTES) TAVIX_IF_VM(SIDES, TAVIX_DISPATCH(NAME, VARIANT))
#include "common/MachineInstructions.def"
#undef TAVIX_PSEUDO
#undef TAVIX_MACHINE

// Serves both the fast and the traced tables. Its address also marks a slot as still empty while
// the tables are built, so it must not be used as the handler of a real row.
uint64_t dispatchUnknown(Interpreter& in, uint64_t pc) {
    in.interpretUnknown(pc);
    return in.nextAddress();
}

// ---- the tables

struct Row {
    // A value above X'FF' is taken as two bytes. This also holds for the group 01, whose member
    // X'0101' is 257.
    unsigned opcode; // as in the list: X'18', X'B904', X'A704', X'E304'
    InsnHandler fast;
    InsnHandler traced;
};

// The empty last argument in the two macros below leaves a comma after each row that is kept,
// while a dropped row leaves no stray comma behind.
constexpr Row rows[] = {
#define ROW(NAME, OPCODE) {OPCODE, &dispatch##NAME<false>, &dispatch##NAME<true>}
#define TAVIX_MACHINE(NAME, OPCODE, VARIANT, SIDES, NOTES) TAVIX_IF_VM(SIDES, ROW(NAME, OPCODE), )
#define TAVIX_PSEUDO(NAME, OPCODE, VARIANT, SIDES, NOTES) TAVIX_IF_VM(SIDES, ROW(NAME, OPCODE), )
#include "common/MachineInstructions.def"
#undef TAVIX_PSEUDO
#undef TAVIX_MACHINE
#undef ROW
};

// The extended groups: the first byte, where the member is read, and its width.
enum class Member { None, Byte1, Low4, Byte5 };

// This list, groupIndex, groupHandlerOf and the size of Tables::groups have to change together. A
// byte added here but not to groupHandlerOf would fall into its default and be dispatched as a
// member of EB.
constexpr Member memberOf(unsigned op1) {
    switch (op1) {
    case 0x01:
    case 0xB2:
    case 0xB9:
    case 0xE5:
        return Member::Byte1;
    case 0xA5:
    case 0xA7:
    case 0xC0:
    case 0xC2:
        return Member::Low4;
    case 0xE3:
    case 0xEB:
        return Member::Byte5;
    default:
        return Member::None;
    }
}

// Index of a group's table in Tables::groups.
constexpr int groupIndex(unsigned op1) {
    // Numbers the groups densely, so ten tables are enough instead of one for each possible first
    // byte.
    switch (op1) {
    case 0x01: return 0;
    case 0xA5: return 1;
    case 0xA7: return 2;
    case 0xB2: return 3;
    case 0xB9: return 4;
    case 0xC0: return 5;
    case 0xC2: return 6;
    case 0xE3: return 7;
    case 0xE5: return 8;
    case 0xEB: return 9;
    default: return -1;
    }
}

// The first lookup goes by first byte into primary. For a group byte that slot holds a
// dispatchGroup handler, which does the second lookup in groups; otherwise it holds the row's own
// handler or dispatchUnknown.
struct Tables {
    std::array<InsnHandler, 256> primary{};
    std::array<std::array<InsnHandler, 256>, 10> groups{};
};

// Declared ahead to break a circle: building the tables needs the address of this function, and
// its body reads the finished tables.
template <unsigned Op1, bool Traced>
uint64_t dispatchGroup(Interpreter& in, uint64_t pc);

// A function parameter cannot be a template argument, even in a constant evaluation, so the flag
// picks between two ready instances.
template <unsigned Op1>
constexpr InsnHandler groupHandler(bool traced) {
    return traced ? &dispatchGroup<Op1, true> : &dispatchGroup<Op1, false>;
}

// Turns the first byte into a template argument in the same way. The default stands for EB, so
// this may be called only for bytes to which memberOf gives a member.
constexpr InsnHandler groupHandlerOf(unsigned op1, bool traced) {
    switch (op1) {
    case 0x01: return groupHandler<0x01>(traced);
    case 0xA5: return groupHandler<0xA5>(traced);
    case 0xA7: return groupHandler<0xA7>(traced);
    case 0xB2: return groupHandler<0xB2>(traced);
    case 0xB9: return groupHandler<0xB9>(traced);
    case 0xC0: return groupHandler<0xC0>(traced);
    case 0xC2: return groupHandler<0xC2>(traced);
    case 0xE3: return groupHandler<0xE3>(traced);
    case 0xE5: return groupHandler<0xE5>(traced);
    default: return groupHandler<0xEB>(traced);
    }
}

// A row that breaks the rules stops the compilation here (a throw in a
// constant evaluation): member outside its group's width, second part on a
// plain first byte, or one opcode given twice.
constexpr Tables buildTables(bool traced) {
    Tables t;
    // Every slot gets a handler before the rows are entered, so the run loop can call through the
    // table without testing for null.
    for (auto& h : t.primary) h = &dispatchUnknown;
    for (auto& g : t.groups)
        for (auto& h : g) h = &dispatchUnknown;
    // Group bytes get their handler even if no row belongs to the group; their members then end in
    // dispatchUnknown.
    for (unsigned op1 = 0; op1 < 256; ++op1)
        if (memberOf(op1) != Member::None) t.primary[op1] = groupHandlerOf(op1, traced);
    for (const Row& row : rows) {
        if (row.opcode > 0xFFFF) throw "opcode above X'FFFF'";
        const bool twoBytes = row.opcode > 0xFF;
        // X'B904' splits into first byte B9 and member 04; X'18' stays a first byte, with an
        // unused member of 0.
        const unsigned op1 = twoBytes ? row.opcode >> 8 : row.opcode;
        const unsigned op2 = twoBytes ? row.opcode & 0xFF : 0;
        const Member member = memberOf(op1);
        if (member == Member::None) {
            if (twoBytes) throw "second opcode part on a first byte without group";
            if (t.primary[op1] != &dispatchUnknown) throw "opcode given twice";
            t.primary[op1] = traced ? row.traced : row.fast;
            continue;
        }
        if (!twoBytes) throw "group first byte without member";
        // For a Low4 group the lookup masks the byte to 0 to 15, so a row with a larger member
        // could never be reached.
        if (op2 > (member == Member::Low4 ? 0x0Fu : 0xFFu)) throw "group member out of range";
        // groupIndex cannot give -1 here, because op1 has a member and both functions list the
        // same bytes.
        auto& slot = t.groups[groupIndex(op1)][op2];
        if (slot != &dispatchUnknown) throw "opcode given twice";
        slot = traced ? row.traced : row.fast;
    }
    return t;
}

// The fast tables (no trace line) and the traced ones.
template <bool Traced>
constexpr Tables tables = buildTables(Traced);

template <unsigned Op1, bool Traced>
uint64_t dispatchGroup(Interpreter& in, uint64_t pc) {
    // Known at compile time, so each instance contains only the one read its group needs. For the
    // bytes A7 14 the low four bits give member 4, the row X'A704'; the upper four bits are an
    // operand field and must not take part in the lookup.
    constexpr Member member = memberOf(Op1);
    Memory* memory = in.getMemory();
    unsigned secondByte;
    if constexpr (member == Member::Byte5)
        secondByte = memory->getCheckedPtr(pc, 6)[5]; // the whole instruction must be in storage
    else if constexpr (member == Member::Low4)
        secondByte = memory->getUInt8Value(pc + 1) & 0x0F;
    else
        secondByte = memory->getUInt8Value(pc + 1);
    // Stays within the same variant, so a traced first byte leads to a traced member. For E3 with
    // 04 in its sixth byte this calls groups[7][4], the handler of X'E304'.
    return tables<Traced>.groups[groupIndex(Op1)][secondByte](in, pc);
}

} // namespace

// The fast table as threaded code: each first byte has its own label that
// calls its constant handler (inlined by the compiler) and then fetches and
// dispatches the next instruction itself, so every handler has its own
// indirect jump for the branch predictor.
uint64_t Interpreter::runFast(uint64_t pc) {
    // A constant reference, so that fast[N] with a constant N is a known function the compiler can
    // inline; a table read at run time would prevent that.
    constexpr auto& fast = tables<false>.primary;
    Logger* const log = logger;
    // The count is kept in a local variable and written to the logger before each handler runs, so
    // code called by a handler sees the current instruction included. A change a handler made to
    // the logger's count would be overwritten at the next instruction.
    uint64_t count = log->getInstCount();
// M applied to every first byte, 0x00 to 0xFF.
#define TAVIX_BYTES16(M, H)                                                                                  \
    M(H##0) M(H##1) M(H##2) M(H##3) M(H##4) M(H##5) M(H##6) M(H##7) M(H##8) M(H##9) M(H##A) M(H##B) M(H##C) \
    M(H##D) M(H##E) M(H##F)
// The order matters: the labels are listed in this sequence, and their position serves as the
// first byte. Pasting 0x1 and A gives 0x1A, which is used both as a number and as part of a label
// name.
#define TAVIX_BYTES(M)                                                                                       \
    TAVIX_BYTES16(M, 0x0) TAVIX_BYTES16(M, 0x1) TAVIX_BYTES16(M, 0x2) TAVIX_BYTES16(M, 0x3)                  \
    TAVIX_BYTES16(M, 0x4) TAVIX_BYTES16(M, 0x5) TAVIX_BYTES16(M, 0x6) TAVIX_BYTES16(M, 0x7)                  \
    TAVIX_BYTES16(M, 0x8) TAVIX_BYTES16(M, 0x9) TAVIX_BYTES16(M, 0xA) TAVIX_BYTES16(M, 0xB)                  \
    TAVIX_BYTES16(M, 0xC) TAVIX_BYTES16(M, 0xD) TAVIX_BYTES16(M, 0xE) TAVIX_BYTES16(M, 0xF)
#define TAVIX_LABEL(N) &&op_##N,
    // Taking the address of a label and jumping to it are GNU extensions. With 256 entries, every
    // value of a byte has a target and the jump needs no range test.
    static void* const labels[256] = {TAVIX_BYTES(TAVIX_LABEL)};
#undef TAVIX_LABEL
    // Below the last six bytes of storage (the longest instruction fits), the
    // inlined handlers' own fetch checks are known to pass.
    const uint8_t* const base = image;
// The comparison must come before base[pc], which is read without a check. At pc equal to kSize -
// 6 a six-byte instruction ends exactly with storage and still takes the quick path; one byte
// further goes to nearEnd. As pc is unsigned, a huge address goes there too.
#define TAVIX_NEXT                                                     \
    do {                                                               \
        if (__builtin_expect(pc > Memory::kSize - 6, 0)) goto nearEnd; \
        log->setInstCount(++count);                                    \
        goto* labels[base[pc]];                                        \
    } while (false)
    // Starts the chain; from here on control moves only by jumps until a handler leaves the loop
    // condition set.
    TAVIX_NEXT;
    // In the last six bytes: the table's handler, with its checks.
nearEnd: {
    // Asks for one byte only, since a short instruction may still fit before the end of storage;
    // the rest is left to the handler's own checks.
    const uint8_t firstByte = *fetch(pc, 1);
    log->setInstCount(++count);
    pc = fast[firstByte](*this, pc);
    // The address returned is that of the next instruction, which has been neither counted nor
    // executed.
    if (psw->breaksLoop()) return pc;
    TAVIX_NEXT;
}
// The PSW is asked after every instruction and before the next fetch, so a handler that ends the
// loop takes effect at once. Each case ends in a jump and cannot run on into the following label.
#define TAVIX_CASE(N)                                       \
    op_##N : pc = fast[N](*this, pc);                       \
    if (__builtin_expect(psw->breaksLoop(), 0)) return pc; \
    TAVIX_NEXT;
    TAVIX_BYTES(TAVIX_CASE)
#undef TAVIX_BYTES
#undef TAVIX_BYTES16
#undef TAVIX_CASE
#undef TAVIX_NEXT
}

// The first-byte table is enough here, because the group handlers in it find their member tables
// in tables<true> themselves.
const std::array<InsnHandler, 256> dispatchTable = tables<true>.primary;

} // namespace tavix::vm
