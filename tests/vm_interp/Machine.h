#pragma once
// The process's virtual machine for in-process tests of the interpreter, and
// a child-process runner for the paths that end the process.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/PlacedRun.h"
#include "vm/DataArea.h"
#include "vm/Interpreter.h"
#include "vm/Loader.h"
#include "vm/Logger.h"
#include "vm/VM.h"

namespace tavix::test {

// Free storage for instructions and data that no test program uses.
constexpr uint64_t kWorkArea = kPlacedAt;

struct Machine {
    vm::VM* vm;
    vm::Interpreter* interpreter;
    vm::Loader* loader;
    vm::DataArea* dataArea;
    vm::Memory* memory;
    vm::PSW* psw;
    vm::Logger* logger;

    // The machine, created on first use (batch mode, no TAVIX_HOME, no TAVIX_LOG).
    static Machine& get();
    vm::Register& reg(int n) const { return *dataArea->getRegister(n); }
    // Stores bytes given in hexadecimal ("5810C00F") at `addr`.
    void place(uint64_t addr, const std::string& hex) const;
};

} // namespace tavix::test
