/*
 * Loads the debug programs once per process and gives the tests short access to the machine that
 * holds them. debugPrograms keeps its result in a function static, so the first call runs loadAll
 * and later calls return the same addresses. loader, memory and psw each go through machine, and
 * statement searches the loader's debug records.
 */
#include "DebugPrograms.h"

#include <filesystem>
#include <stdexcept>

#include "support/PlacedRun.h"
#include "support/TempDir.h"
#include "vm/DataArea.h"
#include "vm/Loader.h"
#include "vm/VM.h"
#include "vm/debug/backend/DebugBreakpoint.h"

using namespace tavix::vm;

namespace tavix::test {

namespace {

int64_t load(const TempDir& dir, const std::string& name) {
    // The loader looks for <name>.asmo; the debug object is <name>-g.asmo.
    std::filesystem::copy_file(std::filesystem::path(TAVIX_DEBUG_OBJECT_DIR) / (name + "-g.asmo"),
                               dir.path() / (name + ".asmo"), std::filesystem::copy_options::overwrite_existing);
    const int64_t at = loader().loadAsmProgram(name, name, dir.path().string());
    if (at <= 0)
        throw std::runtime_error("cannot load " + name);
    return at;
}

DebugPrograms loadAll() {
    static TempDir dir;
    DebugPrograms programs;
    programs.main = load(dir, "DBGMAIN");
    programs.other = load(dir, "DBGOTHER");
    programs.tieFirst = load(dir, "DBGTIE");
    loader().deleteProgram("DBGTIE");
    programs.tie = load(dir, "DBGTIE");
    // Called for its effect alone: made after the DBGLATE load, the store would no longer lack
    // that program's lines, which BreakpointTest relies on.
    DebugBreakpoint::GetInstance();
    programs.late = load(dir, "DBGLATE");
    return programs;
}

} // namespace

const DebugPrograms& debugPrograms() {
    static const DebugPrograms programs = loadAll();
    return programs;
}

VM& machine() { return *freshMachine(); }
Loader& loader() { return *machine().getLoader(); }
Memory& memory() { return *machine().getDataArea()->getMemory(); }
PSW& psw() { return *machine().getDataArea()->getPSW(); }

Statement statement(const std::string& program, const std::string& opcode) {
    // The first match wins, so for DBGTIE this is the record of the deleted load.
    for (const TavixDebugInfo* info : loader().getDebugLCTable()) {
        if (info->GetProgramName() == program && info->GetOpcodeString() == opcode)
            return {info->GetLocationCounter(), info->GetLineNo()};
    }
    return {};
}

} // namespace tavix::test
