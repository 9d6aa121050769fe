#pragma once
// The programs of the debug tests, loaded with their debug records into the
// machine of the test process.
#include <cstdint>
#include <string>

namespace tavix::vm {
class VM;
class Loader;
class Memory;
class PSW;
} // namespace tavix::vm

namespace tavix::test {

// VM addresses of the loaded programs.
struct DebugPrograms {
    int64_t main = 0;      // DBGMAIN
    int64_t other = 0;     // DBGOTHER
    int64_t tie = 0;       // DBGTIE as loaded again, after its first load was deleted
    int64_t tieFirst = 0;  // DBGTIE's first load
    int64_t late = 0;      // DBGLATE, loaded after the breakpoint store was made
};

// Loads the programs on the first call: DBGMAIN, DBGOTHER, DBGTIE (loaded,
// deleted and loaded again, so its debug records are there twice), then makes
// the breakpoint store, then loads DBGLATE.
const DebugPrograms& debugPrograms();

vm::VM& machine();
vm::Loader& loader();
vm::Memory& memory();
vm::PSW& psw();

// The VM address of the first debug record of `program` with that operation text,
// and its line; both -1 when there is none.
struct Statement {
    int64_t lc = -1;
    int32_t line = -1;
};
Statement statement(const std::string& program, const std::string& opcode);

} // namespace tavix::test
