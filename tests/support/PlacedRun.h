#pragma once
// Instructions placed by hand on this process's machine and run one after
// another, for the paths that end the process: run them in a child.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/CommDef.h"
#include "support/ChildProcess.h"

namespace tavix::vm {
class Memory;
class VM;
} // namespace tavix::vm

namespace tavix::test {

// Where the placed instructions start: storage no test program uses.
constexpr uint64_t kPlacedAt = 0x200000;

// The machine of this process (batch mode), with TAVIX_HOME and TAVIX_LOG unset.
vm::VM* freshMachine();

// Stores the bytes written in hexadecimal (two digits each) at `at`; returns
// how many.
std::size_t placeHex(vm::Memory& memory, uint64_t at, const std::string& hex);
void placeBytes(vm::Memory& memory, uint64_t at, const std::vector<uint8_t>& bytes);

// Every member has a default, so a run names only what it sets.
struct PlacedRun {
    std::string hex{};                            // the instructions, placed at kPlacedAt
    std::vector<std::pair<int, uint64_t>> regs{}; // general registers set before the run
    std::optional<AddressModeType> mode{};        // unset: the machine's own
    std::optional<int8_t> cc{};
    std::function<void(vm::VM*)> setup{};         // the last preparation
    int count = 1;                                // instructions run
};

// Prepares freshMachine() as `run` says and runs its instructions from
// kPlacedAt; returns the machine.
vm::VM* runPlaced(const PlacedRun& run);

// runPlaced in a child; `after`, when set, prints what the run left. The child
// is ended by SIGALRM after `timeoutSeconds`.
ChildResult runPlacedInChild(const PlacedRun& run, const std::function<void(vm::VM*)>& after = nullptr,
                             unsigned timeoutSeconds = 30);

// Prints "PC=<hex>" (the instruction address) and a new line.
void printPc(vm::VM* vm);
// Prints "RAN" and a new line: the instructions returned.
void printRan(vm::VM* vm);

} // namespace tavix::test
