// Programs that misbehave in the virtual machine, and programs it cannot find: each
// source is assembled by tavixa in the case's directory, then run by vm_runner.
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

// A program that takes 15 MiB below 16 MiB with SVC <svc> and returns register 15.
std::string getmainBelowTheLine(const std::string& setUp) {
    return "GM          CSECT\n"
           "            LR        12,15\n"
           "            USING     GM,12\n" +
           setUp + "            BR        14\n"
           "SIZE        DC        F'15728640'\n"
           "LIST        DC        F'15728640'\n"
           "            DC        A(AREA)\n"
           "            DC        F'0'\n"
           "AREA        DC        F'0'\n"
           "            END\n";
}

const std::string kRegisterForm = "            L         0,SIZE\n"
                                  "            SR        1,1\n"
                                  "            SVC       10\n";
const std::string kListForm = "            LA        1,LIST\n"
                              "            SVC       4\n";
// SVC 120 with the flags `flags` in register 15 (X'02': unconditional).
std::string svc120(int flags) {
    return "            L         0,SIZE\n"
           "            SR        1,1\n"
           "            LA        15," + std::to_string(flags) + "\n"
           "            SVC       120\n";
}

std::vector<HostileCase> vmCases() {
    return {
        // A BAKR loop stacks until the stack-full program check, in well under a second.
        vmRun("BakrWithoutPrFillsTheLinkageStack", {"STACKER"},
              {{"STACKER.asmi", "STACKER     CSECT\n"
                                "            LR        12,15\n"
                                "            USING     STACKER,12\n"
                                "AGAIN       BAKR      14,0\n"
                                "            B         AGAIN\n"
                                "            END\n"}},
              0xE0,
              "TAVIX: ABEND=S0E0 program check X'30': STACK-FULL EXCEPTION: BAKR with the linkage stack full (16384 "
              "entries), at X'"),
        // A conditional GETMAIN that cannot be served gives register 15 = 4; only an
        // unconditional one ends the run.
        vmRun("RegisterFormGetmainRefused", {"GM"}, {{"GM.asmi", getmainBelowTheLine(kRegisterForm)}}, 4,
              "TAVIX: GETMAIN FAILED\nRC=4\n"),
        vmRun("ListFormGetmainRefused", {"GM"}, {{"GM.asmi", getmainBelowTheLine(kListForm)}}, 4,
              "TAVIX: GETMAIN FAILED\nRC=4\n"),
        vmRun("ConditionalGetmainRefused", {"GM"}, {{"GM.asmi", getmainBelowTheLine(svc120(0))}}, 4,
              "TAVIX: GETMAIN FAILED\nRC=4\n"),
        vmRun("UnconditionalGetmainAbends", {"GM"}, {{"GM.asmi", getmainBelowTheLine(svc120(2))}}, 1912 & 0xFF,
              "- ABEND=U1912\n"),
        // Register-form requests until the area below 16 MiB is used up.
        vmRun("GetmainUntilTheAreaBelowTheLineIsUsedUp", {"GM"},
              {{"GM.asmi", "GM          CSECT\n"
                           "            LR        12,15\n"
                           "            USING     GM,12\n"
                           "MORE        L         0,MEG\n"
                           "            SR        1,1\n"
                           "            SVC       10\n"
                           "            LTR       15,15\n"
                           "            BC        8,MORE\n"
                           "            BR        14\n"
                           "MEG         DC        F'1048576'\n"
                           "            END\n"}},
              4, "TAVIX: GETMAIN FAILED\nRC=4\n"),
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
