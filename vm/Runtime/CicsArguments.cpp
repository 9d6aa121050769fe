// Decoding of an EXEC CICS parameter list into the request record.
#include "vm/Runtime/CicsArguments.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/files/StepEnd.h"
#include "host/quarn/quarn.h"
#include "vm/Interpreter.h"
#include "vm/Memory.h"

namespace tavix::vm {

namespace {

// Turns the fullword list a program passes for an EXEC CICS command into the request record the
// host call takes. The constructor first has decodeList fill the slot kinds and addresses, then
// builds the host argument of each present slot from them. The record keeps its codes and flags in
// the byte order of storage, so the accessors swap them into numbers. Register operands travel
// through cells in this object, and storeRegisterOperands has to run after the host call to bring
// the results into the registers.
constexpr int kMaxListWords = 96;
constexpr uint32_t kLastWord = 0x80000000u;
constexpr std::size_t kDescriptorHead = 20;

// Bytes a kind passes by value; 0 for the kinds passed by pointer.
constexpr uint64_t valueLength(uint8_t kind) {
    switch (kind) {
    case QUARN_ARGVALTYPE_DV_INT16: return 2;
    case QUARN_ARGVALTYPE_DV_INT32: return 4;
    case QUARN_ARGVALTYPE_DV_ALPHANUMERIC:
    case QUARN_ARGVALTYPE_NAME: return 8;
    default: return 0;
    }
}

// Where a register operand of a kind starts in the register's eight bytes.
constexpr int registerOffset(uint8_t kind) {
    // A cell holds the register's eight bytes high byte first, so a halfword is bytes 6 and 7 and
    // a fullword bytes 4 to 7.
    if (kind == QUARN_ARGVALTYPE_DA_INT16) return 6;
    if (kind == QUARN_ARGVALTYPE_DA_INT32) return 4;
    return 0;
}

std::string hex8(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "X'%08llX'", static_cast<unsigned long long>(value));
    return text;
}

} // namespace

CicsArguments::CicsArguments(Interpreter& interpreter, uint64_t list)
    : interpreter(interpreter), memory(*interpreter.getMemory()) {
    // slotAddr has no initializer and decodeList writes only the slots the list names, so the rest
    // must be marked absent first.
    for (uint64_t& addr : slotAddr) addr = kCicsAbsent;
    decodeList(list);
    for (int slot = 0; slot < kCicsSlots; ++slot) {
        if (slotType[slot] == QUARN_ARGVALTYPE_NOTHING) slotAddr[slot] = kCicsAbsent;
        if (!present(slot)) continue;
        setHostArgument(slot);
        if (slotType[slot] != QUARN_ARGVALTYPE_EIB) continue;
        // Zero means no target yet: the first type-20 slot becomes RESP, and each later one
        // overwrites RESP2.
        if (respAddr == 0)
            respAddr = slotAddr[slot];
        else
            resp2Addr = slotAddr[slot];
    }
}

void CicsArguments::decodeList(uint64_t list) {
    uint32_t word = 0;
    int words = 0;
    while (words < kMaxListWords) {
        word = memory.getUInt32Value(list + 4 * static_cast<uint64_t>(words++));
        if ((word & kLastWord) != 0) break;
    }
    // Testing the last word read, not the count, accepts a list whose 96th word carries the mark.
    if ((word & kLastWord) == 0)
        interpreter.fatal("TAVIX: EXEC CICS PARAMETER LIST AT " + hex8(list) + " HAS NO END MARK WITHIN 96 WORDS");
    argumentCount = words - 1;

    // The marked word is the descriptor's address once its high bit is cleared. Three arguments
    // need 20 + 2 * 3 = 26 bytes there.
    const uint64_t descriptor = word & ~kLastWord;
    const uint64_t length = kDescriptorHead + 2 * static_cast<uint64_t>(argumentCount);
    if (!Memory::inRange(descriptor, length))
        interpreter.fatal("TAVIX: EXEC CICS DESCRIPTOR AT " + hex8(descriptor) + " LIES OUTSIDE STORAGE");
    const uint8_t* head = memory.getCheckedPtr(descriptor, length);
    std::memcpy(&request.fn, head, 2);
    std::memcpy(&request.fn_sup, head + 2, 2);
    std::memcpy(&request.argvalflag, head + 4, 8);
    std::memcpy(&request.argflag, head + 12, 8);

    for (int k = 0; k < argumentCount; ++k) {
        const uint8_t slot = head[kDescriptorHead + 2 * k];
        const uint8_t kind = head[kDescriptorHead + 2 * k + 1];
        // Slot and kind are checked before use because the slot indexes both arrays below.
        if (slot >= kCicsSlots)
            interpreter.fatal("TAVIX: EXEC CICS ARGUMENT " + std::to_string(k) + " NAMES SLOT " +
                              std::to_string(slot) + " (SLOTS ARE 0 TO 95)");
        if (kind > QUARN_ARGVALTYPE_EIB)
            interpreter.fatal("TAVIX: EXEC CICS ARGUMENT " + std::to_string(k) + " HAS KIND " +
                              std::to_string(kind) + " (KINDS ARE 0 TO 20)");
        slotType[slot] = kind;
        // A slot named twice keeps the kind and address of its last argument. This word has no end
        // mark, since only the descriptor's word carries one.
        slotAddr[slot] = memory.getUInt32Value(list + 4 * static_cast<uint64_t>(k));
    }
}

bool CicsArguments::passesValue(int slot) const { return present(slot) && valueLength(slotType[slot]) != 0; }

bool CicsArguments::isRegister(int slot) const {
    const uint8_t kind = slotType[slot];
    return present(slot) && slotAddr[slot] < 16 && kind >= QUARN_ARGVALTYPE_DA_INT16 &&
           kind <= QUARN_ARGVALTYPE_PTRREF;
}

uint8_t* CicsArguments::storagePointer(int slot, uint64_t length) const {
    if (!Memory::inRange(slotAddr[slot], length))
        interpreter.fatal("TAVIX: EXEC CICS ARGUMENT OF SLOT " + std::to_string(slot) + " AT " +
                          hex8(slotAddr[slot]) + " LIES OUTSIDE STORAGE");
    return memory.getCheckedPtr(slotAddr[slot], length);
}

// The argument takes one of three forms: the value itself, a pointer to the slot's register cell,
// or a pointer into storage.
void CicsArguments::setHostArgument(int slot) {
    const uint8_t kind = slotType[slot];
    _cics_ecpi_arg_t& arg = request.arg[slot];
    if (kind == QUARN_ARGVALTYPE_DV_VOID) {
        std::printf("what is QUARN_ARGVALTYPE_DV_VOID?\n");
        std::fflush(stdout);
        endStepByFailure();
    }
    if (const uint64_t length = valueLength(kind); length != 0) {
        std::memcpy(arg.dv_alphanumeric, storagePointer(slot, length), length);
        return;
    }
    if (isRegister(slot)) {
        Register* reg = interpreter.getRegister(static_cast<int>(slotAddr[slot]));
        // The host gets a pointer into this object, so the object must outlive the host call. What
        // the host writes stays in the cell until storeRegisterOperands.
        std::memcpy(registerCell[slot], reg->getRegisterValueAddress(), 8);
        arg.dv_char = reinterpret_cast<char*>(registerCell[slot] + registerOffset(kind));
        return;
    }
    arg.dv_char = reinterpret_cast<char*>(storagePointer(slot, 1));
}

// Writes back all eight bytes, so a halfword operand returns the upper six as they were at
// construction. If two slots name one register, the higher slot's cell is stored last and stays.
void CicsArguments::storeRegisterOperands() {
    for (int slot = 0; slot < kCicsSlots; ++slot) {
        if (!isRegister(slot)) continue;
        uint64_t value;
        std::memcpy(&value, registerCell[slot], 8);
        interpreter.getRegister(static_cast<int>(slotAddr[slot]))->setUInt64Value(__builtin_bswap64(value));
    }
}

uint16_t CicsArguments::eibfn() const { return __builtin_bswap16(request.fn); }

uint64_t CicsArguments::argValueFlags() const { return __builtin_bswap64(request.argvalflag); }

uint64_t CicsArguments::optionFlags() const { return __builtin_bswap64(request.argflag); }

// The slot must be 0 to 63 to fit the 64-bit flags. Slot 0 sets the lowest bit of the number,
// which is X'01' in the last of the record's eight bytes.
void CicsArguments::setArgValueFlag(int slot) {
    request.argvalflag = __builtin_bswap64(argValueFlags() | (uint64_t{1} << slot));
}

} // namespace tavix::vm
