#pragma once
// The set-up every CICS bridge test shares: the programs along STEPLIB, a
// cleared machine, a fresh fake host; programs run in this process.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "FakeCicsHost.h"
#include "vm/Runtime/CicsRuntime.h"
#include "vm/TavixVM.h"
#include "vm/VM.h"

namespace cicstest {

class CicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("STEPLIB", VM_CICS_OBJECT_DIR, 1);
        unsetenv("LD_LIBRARY_PATH");
        unsetenv("TAVIX_LOG");
        TAVIX_VM_CLEAR();
        resetHost();
    }

    static int run(const char* program, const char* entry = nullptr) {
        return TAVIX_VM_ENTRY(program, entry != nullptr ? entry : program, nullptr, 0);
    }

    static tavix::vm::CicsRuntime& cics() {
        return *tavix::vm::CicsRuntime::getInstance(tavix::vm::VM::getVMInstance(false)->getInterpreter());
    }

    // The bytes of storage at a VM address.
    static std::string storage(uint32_t addr, std::size_t length) {
        return std::string(TAVIX_GET_VIRTUAL_ADDR(addr), length);
    }
};

// For death tests, which read standard error: runs an entry with standard
// output sent there.
[[noreturn]] inline void runShowingOutput(const char* program, const char* entry) {
    std::fflush(stdout);
    dup2(2, 1);
    TAVIX_VM_ENTRY(program, entry, nullptr, 0);
    std::fflush(stdout);
    std::exit(0);
}

} // namespace cicstest
