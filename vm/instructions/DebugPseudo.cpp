// The debug pseudo-instructions: TVXDBGREG prints registers, adds register
// watches, sets the log level, waits for a host debugger or hands the program
// to the debug server; TVXDBGMEM dumps storage in four layouts or adds a
// storage watch. Neither changes registers, storage or the condition code.
// Every dumped range is checked before any byte of it is read.
#include <cstdio>
#include <iostream>

#include "vm/Interpreter.h"
#include "vm/InternalSymbol.h"
#include "vm/Loader.h"
#include "vm/debug/DebugManager.h"

namespace tavix::vm {

namespace {

void printHex(const uint8_t* bytes, uint64_t length) {
    for (uint64_t i = 0; i < length; ++i) std::printf("%02x", bytes[i]);
}

void printRegisterHex(const Register& r) { printHex(r.getRegisterValueAddress(), 8); }

void printHelp(unsigned v) {
    std::printf("TAVIX: TVXDBGREG[%u] HAS NO EFFECT\n", v);
    std::printf("TVXDBGREG[0-15]: PRINT GPR0~GPR15\n");
    std::printf("TVXDBGREG[16]: PRINT ALL GPR\n");
    std::printf("TVXDBGREG[100-115]: WATCH GPR0~GPR15\n");
    std::printf("TVXDBGREG[200-209]: SET TAVIX_LOG_LEVEL 0~9\n");
    std::printf("TVXDBGREG[210]: ACTIVATE LOOP FOR GDB\n");
    std::printf("TVXDBGREG[255]: FORCE ASSERT TO GENERATE CORE FILE\n");
}

// Held until a host debugger clears the flag.
void waitForHostDebugger() {
    // volatile forces a fresh read on every pass, so a value written from outside the program is
    // noticed. Nothing in the program ends this loop, and it keeps a processor busy meanwhile.
    volatile int waiting = 1;
    while (waiting != 0) {
    }
}

// Both limits are applied as remainders, not as caps: a watch size of 45000 becomes 5000.
constexpr uint64_t kWatchSizeModulus = 40000;
constexpr uint64_t kDumpSizeModulus = 10000;

} // namespace

void Interpreter::executeTVXDBGREG(InsnAt<I_INSTR_TVXDBGREG> pc, int8_t i1) {
    // The operand is a signed byte: code 200 arrives as -56, and the cast restores 200 before the
    // range tests.
    const unsigned v = static_cast<uint8_t>(i1);
    // std::cout and stdio may buffer separately; flushing here keeps earlier stream output ahead
    // of the printf text below.
    std::cout.flush();
    if (v <= 15) {
        std::printf("Reg=[%02u], Hex=[0x", v);
        printRegisterHex(*gpr[v]);
        std::printf("], CC=[%d]\n", psw->getCC());
    } else if (v == 16) {
        for (unsigned n = 0; n < 16; ++n) {
            std::printf("Reg=[%02u], Hex=[0x", n);
            printRegisterHex(*gpr[n]);
            std::printf("]\n");
        }
        std::printf("CC=[%d]\n", psw->getCC());
        std::printf("AMODE=[%d]\n", static_cast<int>(psw->getAMODE()));
    } else if (v >= 100 && v <= 115) {
        std::printf("TAVIX: TVXDBGREG[%u], ADD WATCH REGISTER [%u]\n", v, v - 100);
        std::fflush(stdout);
        // Watch targets below 16 stand for registers, so the register number is passed where a
        // storage address would go, with the register's 8 bytes as size.
        logger->addWatch(v - 100, 8);
    } else if (v >= 200 && v <= 209) {
        std::printf("TAVIX: TVXDBGREG[%u], SET TAVIX_LOG_LEVEL[%u]\n", v, v - 200);
        logger->setLogLevel(v - 200);
    } else if (v == 210) {
        std::printf("TAVIX: TVXDBGREG[%u], ACTIVATE LOOP FOR GDB\n", v);
        // Must come before the wait, or the message could stay in the buffer while the loop spins.
        std::fflush(stdout);
        waitForHostDebugger();
    } else if (v == 220) {
        std::printf("TAVIX: TVXDBGREG[%u], CONNECT DEBUGGER\n", v);
        DebugManager::GetInstance()->SetDebugStatus(STEP_OVER);
    } else if (v == 255) {
        std::printf("TAVIX: TVXDBGREG[%u], FORCE ASSERT TO GENERATE CORE FILE\n", v);
    } else {
        // Taken by 17-99, 116-199, 211-219 and 221-254; execution then continues as usual.
        printHelp(v);
    }
    std::fflush(stdout);
    nextInstruction(pc);
}

void Interpreter::executeTVXDBGMEM(InsnAt<I_INSTR_TVXDBGMEM> pc, int64_t d1, uint32_t l, Register& b1, int64_t d2,
                                   Register& b2) {
    const uint64_t a1 = static_cast<uint64_t>(resolveAddress(b1, d1));
    const uint64_t a2 = static_cast<uint64_t>(resolveAddress(b2, d2));
    const long long length = l;
    std::cout.flush();
    // A2 is used as a number here, not as an address: 0 prints length and hex, 1 adds characters,
    // 2 adds the address as well, 3 puts program and symbol names before the hex.
    if (a2 <= 3) {
        const uint8_t* bytes = memory->getCheckedPtr(a1, l);
        if (a2 == 2) std::printf("Addr=[%016lld], ", static_cast<long long>(a1));
        if (a2 == 3) {
            const InternalSymbol* symbol = loader->getInternalSymbolByLC(static_cast<int64_t>(a1));
            const char* program = symbol != nullptr ? symbol->getProgramName().c_str() : "NOT FOUND SYMBOL";
            const char* name = symbol != nullptr ? symbol->getName().c_str() : "NOT FOUND SYMBOL";
            std::printf("Program=[%-18s], Symbol=[%-18s], ", program, name);
        }
        std::printf("Length=[%016lld], Hex=[0x", length);
        printHex(bytes, l);
        if (a2 == 1 || a2 == 2) {
            std::printf("], Char=[");
            // fwrite takes an explicit length, so zero bytes in the storage don't cut the text
            // short as they would with %s.
            std::fwrite(bytes, 1, l, stdout);
        }
        std::printf("]\n");
    } else if (a2 <= 15) {
        std::printf("TAVIX: INVALID SECOND OPERAND VALUE IN TVXDBGMEM (%d)\n", static_cast<int>(a2));
    } else {
        // Storage watch: the size is the word at A2; A1 below 16 watches that register.
        const uint64_t size = memory->getUInt32Value(a2) % kWatchSizeModulus;
        // Limits the dump, not the watch: size 12000 is watched and reported in full, but only
        // 2000 bytes are printed.
        const uint64_t shown = size % kDumpSizeModulus;
        // The watch covers `size` bytes, so that whole range must be valid before it is added. For
        // a register watch only the bytes dumped from storage at A1 need checking.
        Memory::checkRange(a1, a1 < 16 ? shown : size);
        const uint8_t* bytes = memory->getCheckedPtr(a1, shown);
        std::printf("Addr=[%016lld], ", static_cast<long long>(a1));
        std::fflush(stdout);
        logger->addWatch(a1, size);
        // Anything addWatch may have left in std::cout goes out before the rest of the dump line.
        std::cout.flush();
        std::printf("Length=[%016lld], Hex=[0x", static_cast<long long>(size));
        printHex(bytes, shown);
        std::printf("]\n");
    }
    std::fflush(stdout);
    nextInstruction(pc);
}

} // namespace tavix::vm
