// Programs the virtual machine cannot find or cannot use: each source is assembled
// by tavixa in the case's directory, then run by vm_runner.
#include "HostileInput.h"
#include "support/ProgramRunner.h"

namespace tavix::test {
namespace {

// Assembles every <name>.asmi of the directory into <name>.asmo.
void assembleAll(const std::filesystem::path& dir) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".asmi") continue;
        std::filesystem::path object = entry.path();
        object.replace_extension(".asmo");
        const RunResult run = runProgram(builtProgram("tavixa"), {"-i", entry.path().string(), "-o", object.string()});
        ASSERT_EQ(run.status, 0) << entry.path() << "\n" << run.out << run.err;
    }
}

using Env = std::map<std::string, std::optional<std::string>>;

// vm_runner on the programs of the directory (STEPLIB; LD_LIBRARY_PATH unset), with
// `env` changing that.
HostileCase vmRun(std::string name, std::vector<std::string> args, std::map<std::string, std::string> files,
                  int status, std::string message, const Env& env = {}) {
    HostileCase c{.name = std::move(name), .tool = "vm_runner", .args = std::move(args), .files = std::move(files),
                  .status = status, .message = std::move(message), .timeLimitSeconds = 20};
    c.env = {{"STEPLIB", "{dir}"}, {"LD_LIBRARY_PATH", std::nullopt}, {"TAVIX_LOG", std::nullopt},
             {"TAVIX_HOME", std::nullopt}};
    for (const auto& [variable, value] : env) c.env[variable] = value;
    c.setUp = assembleAll;
    return c;
}

std::vector<HostileCase> vmCases() {
    return {
        // Programs found but not usable: the warning says what was found.
        vmRun("ObjectFoundWithoutTheEntry", {"NOENT", "OTHER"},
              {{"NOENT.asmi", "NOENT       CSECT\n"
                              "            BR        14\n"
                              "            END\n"}},
              255, "/NOENT.asmo] IS LOADED BUT DEFINES NO ENTRY [OTHER]\n"),
        vmRun("NativeLibraryThatDoesNotLoad", {"BROKE"},
              {{"BROKE_TAVIX_VM_EXIT.so", "no library\n"}}, 255, "BROKE_TAVIX_VM_EXIT.so: file too short\n"),
        vmRun("EmptyStepLib", {"NOSUCH"}, {}, 255, "TAVIX: SEARCHED STEPLIB EMPTY, LD_LIBRARY_PATH NOT SET\n",
              {{"STEPLIB", ""}}),
        vmRun("UnsetStepLib", {"NOSUCH"}, {}, 255, "TAVIX: SEARCHED STEPLIB NOT SET, LD_LIBRARY_PATH [",
              {{"STEPLIB", std::nullopt}, {"LD_LIBRARY_PATH", "{dir}"}}),
    };
}

} // namespace

TAVIX_HOSTILE_CASES(Vm, vmCases());

} // namespace tavix::test
