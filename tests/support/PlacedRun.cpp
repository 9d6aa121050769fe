#include "PlacedRun.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "vm/DataArea.h"
#include "vm/Interpreter.h"
#include "vm/Memory.h"
#include "vm/VM.h"

using namespace tavix::vm;

namespace tavix::test {

VM* freshMachine() {
    unsetenv("TAVIX_HOME");
    unsetenv("TAVIX_LOG");
    return VM::getVMInstance(false);
}

std::size_t placeHex(Memory& memory, uint64_t at, const std::string& hex) {
    if (hex.size() % 2 != 0) throw std::invalid_argument("odd hex: " + hex);
    for (std::size_t i = 0; i < hex.size(); i += 2)
        memory.setUInt8Value(at + i / 2, static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return hex.size() / 2;
}

void placeBytes(Memory& memory, uint64_t at, const std::vector<uint8_t>& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) memory.setUInt8Value(at + i, bytes[i]);
}

VM* runPlaced(const PlacedRun& run) {
    VM* vm = freshMachine();
    DataArea* data = vm->getDataArea();
    placeHex(*data->getMemory(), kPlacedAt, run.hex);
    for (const auto& [n, value] : run.regs) data->getRegister(n)->setUInt64Value(value);
    if (run.mode) data->getPSW()->setAMODE(*run.mode);
    if (run.cc) data->getPSW()->setCC(*run.cc);
    data->getPSW()->setPC(static_cast<int64_t>(kPlacedAt));
    if (run.setup) run.setup(vm);
    for (int i = 0; i < run.count; ++i) vm->getInterpreter()->interpretInst();
    return vm;
}

ChildResult runPlacedInChild(const PlacedRun& run, const std::function<void(VM*)>& after, unsigned timeoutSeconds) {
    return runInChild(
        [&] {
            VM* vm = runPlaced(run);
            if (after) after(vm);
        },
        timeoutSeconds);
}

void printPc(VM* vm) {
    std::printf("PC=%llx\n", static_cast<unsigned long long>(vm->getDataArea()->getPSW()->getPC()));
}

void printRan(VM*) { std::printf("RAN\n"); }

} // namespace tavix::test
