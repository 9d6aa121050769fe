// The real programs on real files: tavix takes a source through tavixpp and
// tavixa, and the object file runs in the virtual machine.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/ProgramRunner.h"
#include "support/TempDir.h"

using namespace tavix::test;

namespace {

// STEPLIB names the same directory as workDir, so an object file that tavix writes there is what a
// later vm_runner call loads by its bare program name. The nullopt takes TAVIX_LOG out of the
// child's environment, so a value set in the tester's shell cannot change the run.
RunResult runIn(const TempDir& dir, const std::string& program, const std::vector<std::string>& args) {
    RunOptions options;
    options.workDir = dir.path();
    options.env["TAVIX_HOME"] = std::string(TAVIX_BUILD_DIR);
    options.env["STEPLIB"] = dir.path().string();
    options.env["TAVIX_LOG"] = std::nullopt;
    return runProgram(program, args, options);
}

// Works on a copy because tavix writes its outputs beside the input, and so they stay out of the
// source tree. copy_file throws if the sample is missing or the target name already exists.
void copySample(const TempDir& dir, const std::string& name) {
    std::filesystem::copy_file(std::filesystem::path(TAVIX_SOURCE_DIR) / "samples" / name, dir.path() / name);
}

// The exit status is left to the caller, which has to assert it before looking at files under the
// prefix.
RunResult installBuildTree(const std::string& prefix) {
    return runProgram(TAVIX_CMAKE_COMMAND, {"--install", TAVIX_BUILD_DIR, "--prefix", prefix});
}

// Tests that start from a .asm source ask this first and skip when tavixpp is absent. Tests that
// start from .asmi with -S do without it, since that option leaves the preprocessing phase out.
bool preprocessorBuilt() { return std::filesystem::exists(builtProgram("tavixpp")); }

TEST(DriverEndToEnd, AssemblesAnIntermediateSourceThatRuns) {
    TempDir dir;
    copySample(dir, "HELLO.asmi");
    // With -S the assembler is the first and last phase, so HELLO.asmo comes straight from the
    // sample.
    const RunResult tavix = runIn(dir, builtProgram("tavix"), {"-S", "HELLO.asmi"});
    ASSERT_EQ(tavix.status, 0) << tavix.out << tavix.err;
    ASSERT_TRUE(dir.exists("HELLO.asmo"));
    const RunResult vm = runIn(dir, builtProgram("vm_runner"), {"HELLO", "--dump-reg"});
    ASSERT_EQ(vm.status, 0) << vm.out << vm.err;
    EXPECT_NE(vm.out.find("RC=0\n"), std::string::npos) << vm.out;
    // 0xa is 10 in register 2, a value the run has to leave there. This checks the program's work
    // as well as its return code.
    EXPECT_NE(vm.out.find("R2 = [0xa]"), std::string::npos) << vm.out;
}

TEST(DriverEndToEnd, RemovesTheAssemblersPunchFile) {
    TempDir dir;
    // In these intermediate sources the operation starts in column 13 and the operand in column
    // 23, while the .asm sources below put the operation in column 10.
    const std::string source = "PUN         CSECT\n"
                               "            PUNCH     ' ENTRY PUN'\n"
                               "            BR        14\n"
                               "            END\n";
    dir.write("PUN.asmi", source);
    const RunResult saved = runIn(dir, builtProgram("tavix"), {"-S", "--save-punch", "PUN.asmi"});
    ASSERT_EQ(saved.status, 0) << saved.out << saved.err;
    // The record is compared whole: the leading blank is kept, nothing pads it on the right and
    // one newline ends it.
    EXPECT_EQ(dir.read("PUN.punch"), " ENTRY PUN\n");
    // PUN.punch is still there from the first run, so its absence after this one shows a removal
    // and not merely that nothing was punched.
    const RunResult removed = runIn(dir, builtProgram("tavix"), {"-S", "PUN.asmi"});
    ASSERT_EQ(removed.status, 0) << removed.out << removed.err;
    EXPECT_FALSE(dir.exists("PUN.punch"));
    EXPECT_TRUE(dir.exists("PUN.asmo"));
}

TEST(DriverEndToEnd, FailingAssemblyEndsWith255) {
    TempDir dir;
    // Neither operand can be assembled: general registers end at 15, and NOWHERE is not defined in
    // the source.
    dir.write("BAD.asmi", "BAD         CSECT\n            LA        99,NOWHERE\n            END\n");
    const RunResult run = runIn(dir, builtProgram("tavix"), {"-S", "BAD.asmi"});
    EXPECT_EQ(run.status, 255);
    EXPECT_NE(run.err.find("tavix: tavixa failed\n"), std::string::npos) << run.err;
    EXPECT_FALSE(dir.exists("BAD.asmo"));
}

TEST(DriverEndToEnd, CompilesASourceThatRuns) {
    if (!preprocessorBuilt()) GTEST_SKIP() << "tavixpp is not built in this tree, so no .asm source can be compiled";
    TempDir dir;
    // The source sits one level below the working directory, to show that both outputs go beside
    // the input and not into the directory tavix was started in.
    dir.write("src/COUNT.asm", "* Returns 3 in register 15.\n"
                               "COUNT    CSECT\n"
                               "         LA    15,3                RETURN CODE\n"
                               "         BR    14\n"
                               "         END\n");
    const RunResult tavix = runIn(dir, builtProgram("tavix"), {"src/COUNT.asm"});
    ASSERT_EQ(tavix.status, 0) << tavix.out << tavix.err;
    // The success line goes to the error stream and repeats the path as it was given on the
    // command line, with its src/ part.
    EXPECT_NE(tavix.err.find("[TAVIXPP: SUCC(0)] src/COUNT.asm"), std::string::npos) << tavix.err;
    EXPECT_TRUE(dir.exists("src/COUNT.asmi"));
    ASSERT_TRUE(dir.exists("src/COUNT.asmo"));
    // runIn would point STEPLIB at the top of the temporary directory, but COUNT.asmo lies in src,
    // so the options are built here.
    RunOptions options;
    options.env["TAVIX_HOME"] = std::string(TAVIX_BUILD_DIR);
    options.env["STEPLIB"] = (dir.path() / "src").string();
    const RunResult vm = runProgram(builtProgram("vm_runner"), {"COUNT"}, options);
    // The return code that the program leaves in register 15 becomes vm_runner's own exit status:
    // LA 15,3 gives status 3 and the line RC=3. A nonzero status is therefore the expected result
    // here, not a failure.
    ASSERT_EQ(vm.status, 3) << vm.out << vm.err;
    EXPECT_NE(vm.out.find("RC=3\n"), std::string::npos) << vm.out;
}

TEST(DriverEndToEnd, CompilesTheSampleSourceThatRuns) {
    if (!preprocessorBuilt()) GTEST_SKIP() << "tavixpp is not built in this tree, so no .asm source can be compiled";
    TempDir dir;
    copySample(dir, "SUMTAB.asm");
    const RunResult tavix = runIn(dir, builtProgram("tavix"), {"SUMTAB.asm"});
    ASSERT_EQ(tavix.status, 0) << tavix.out << tavix.err;
    EXPECT_TRUE(dir.exists("SUMTAB.asmi"));
    ASSERT_TRUE(dir.exists("SUMTAB.asmo"));
    const RunResult vm = runIn(dir, builtProgram("vm_runner"), {"SUMTAB"});
    // As with COUNT, the status is the sample's return code, so 10 is success and 0 would be an
    // error.
    ASSERT_EQ(vm.status, 10) << vm.out << vm.err;
    EXPECT_NE(vm.out.find("RC=10\n"), std::string::npos) << vm.out;
}

// Macros with positional and keyword parameters, a SETA/AIF loop, &SYSNDX,
// a COPY member and a library macro from samples/maclib (TAVIX_MACLIB).
TEST(DriverEndToEnd, CompilesTheMacroSampleThatRuns) {
    if (!preprocessorBuilt()) GTEST_SKIP() << "tavixpp is not built in this tree, so no .asm source can be compiled";
    TempDir dir;
    copySample(dir, "MACDEMO.asm");
    // runIn does not set TAVIX_MACLIB, and tavixpp needs it to find the library members, so this
    // call has its own options.
    RunOptions options;
    options.workDir = dir.path();
    options.env["TAVIX_HOME"] = std::string(TAVIX_BUILD_DIR);
    options.env["TAVIX_LOG"] = std::nullopt;
    options.env["TAVIX_MACLIB"] = (std::filesystem::path(TAVIX_SOURCE_DIR) / "samples" / "maclib").string();
    const RunResult tavix = runProgram(builtProgram("tavix"), {"MACDEMO.asm"}, options);
    ASSERT_EQ(tavix.status, 0) << tavix.out << tavix.err;
    EXPECT_NE(tavix.err.find("[TAVIXPP: SUCC(0)] MACDEMO.asm"), std::string::npos) << tavix.err;
    const std::string asmi = dir.read("MACDEMO.asmi");
    // Each string is text the expansion has to leave in the intermediate source. The 0002 in
    // LOOP0002 comes from &SYSNDX, a four-digit number that rises with each macro call, so it
    // belongs to the second call. The blanks inside the strings are part of the match: a change in
    // the column layout of .asmi output breaks them.
    for (const char* generated : {"DC        F'12'", "LOOP0002", "R15         EQU       15", "LR        R15,R2"}) {
        EXPECT_NE(asmi.find(generated), std::string::npos) << generated << "\n" << asmi;
    }
    ASSERT_TRUE(dir.exists("MACDEMO.asmo"));
    // The macro library is no longer needed at this point, because the object file was built from
    // fully expanded text; runIn is enough.
    const RunResult vm = runIn(dir, builtProgram("vm_runner"), {"MACDEMO"});
    ASSERT_EQ(vm.status, 42) << vm.out << vm.err;
    EXPECT_NE(vm.out.find("RC=42\n"), std::string::npos) << vm.out;
}

TEST(DriverEndToEnd, FailingPreprocessingStopsBeforeAssembly) {
    if (!preprocessorBuilt()) GTEST_SKIP() << "tavixpp is not built in this tree";
    TempDir dir;
    // NOSUCHMAC is neither an instruction nor a macro that can be found, so tavixpp has to reject
    // the source.
    dir.write("MISS.asm", "MISS     CSECT\n         NOSUCHMAC A,B\n         END\n");
    const RunResult run = runIn(dir, builtProgram("tavix"), {"MISS.asm"});
    EXPECT_EQ(run.status, 255);
    EXPECT_NE(run.err.find("tavix: tavixpp failed\n"), std::string::npos) << run.err;
    // The assembler's output prefix must not appear, which together with the missing .asmo shows
    // that the second phase was not started.
    EXPECT_EQ(run.out.find("tavixa:"), std::string::npos) << run.out;
    EXPECT_FALSE(dir.exists("MISS.asmi"));
    EXPECT_FALSE(dir.exists("MISS.asmo"));
}

TEST(DriverEndToEnd, MissingSourceEndsWith255) {
    if (!preprocessorBuilt()) GTEST_SKIP() << "tavixpp is not built in this tree";
    TempDir dir;
    // The driver checks the extension of its input but not that the file exists. The missing file
    // is therefore noticed by tavixpp, and the message is that of a failed phase.
    const RunResult run = runIn(dir, builtProgram("tavix"), {"NONE.asm"});
    EXPECT_EQ(run.status, 255);
    EXPECT_NE(run.err.find("tavix: tavixpp failed\n"), std::string::npos) << run.err;
    EXPECT_FALSE(dir.exists("NONE.asmi"));
}

// Lines (from 1) of an intermediate source whose name field is `label`.
std::vector<size_t> definingLines(const std::string& asmi, const std::string& label) {
    std::vector<size_t> lines;
    std::istringstream text(asmi);
    std::string line;
    for (size_t number = 1; std::getline(text, line); ++number) {
        // rfind with position 0 tests the start of the line alone. The added blank makes the whole
        // name field match: label A finds "A        DC" but not "ALPHA    DC", and an indented
        // operand that mentions A is not counted.
        if (line.rfind(label + " ", 0) == 0) lines.push_back(number);
    }
    return lines;
}

// A label defined twice, written as such, by a macro expanded twice with the same name or
// across a COPY member: tavix fails with tavixa's status, the message names the second
// definition's file and line and the line of the first, and no object file is written.
TEST(DriverEndToEnd, ALabelDefinedTwiceFailsTheCompileNamingBothLines) {
    if (!preprocessorBuilt()) GTEST_SKIP() << "tavixpp is not built in this tree, so no .asm source can be compiled";
    // label is the symbol that body defines twice; name serves as the file name and as the CSECT
    // name.
    struct Case {
        const char* name;
        const char* label;
        std::string body;
    };
    const Case cases[] = {
        {"DUPDC", "A", "A        DC    F'1'\nA        DC    F'2'\n"},
        {"DUPEQU", "K", "K        EQU   1\nK        EQU   2\n"},
        {"DUPINS", "L", "L        LR    1,2\nL        BR    14\n"},
        {"DUPMAC", "RDECB", "         READ  RDECB,SF,INDCB,BUF,'S'\n         WRITE RDECB,SF,OUTDCB,BUF,80\n"
                            "INDCB    DS    F\nOUTDCB   DS    F\nBUF      DS    CL80\n"},
        {"DUPCOPY", "B", "B        DC    F'1'\n         COPY  DUPMEM\n"},
    };
    TempDir dir;
    // The member's first line has no name and its second defines B again, so the clash is not on
    // the first copied line.
    dir.write("lib/DUPMEM.cpy", "         DC    F'2'\nB        DC    F'3'\n");
    RunOptions options;
    options.workDir = dir.path();
    options.env["TAVIX_HOME"] = std::string(TAVIX_BUILD_DIR);
    options.env["TAVIX_LOG"] = std::nullopt;
    // The libraries are joined with a colon. The first is the temporary one that holds DUPMEM for
    // the COPY case.
    options.env["TAVIX_MACLIB"] = (dir.path() / "lib").string() + ":" +
                                  (std::filesystem::path(TAVIX_SOURCE_DIR) / "samples" / "maclib").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        // Pads the name so that CSECT starts in column 10: DUPDC has 5 characters and gets 4
        // blanks. A name may have at most 8 characters; at 9 no blank is left, and beyond that the
        // unsigned subtraction wraps round.
        dir.write(name + ".asm", name + std::string(9 - name.size(), ' ') + "CSECT\n" + c.body +
                                     "         BR    14\n         END\n");
        const RunResult tavix = runProgram(builtProgram("tavix"), {name + ".asm"}, options);
        EXPECT_EQ(tavix.status, 255);
        EXPECT_NE(tavix.err.find("tavix: tavixa failed\n"), std::string::npos) << tavix.err;
        EXPECT_FALSE(dir.exists(name + ".asmo"));
        const std::vector<size_t> lines = definingLines(dir.read(name + ".asmi"), c.label);
        // Has to be an ASSERT, because both elements are indexed below.
        ASSERT_EQ(lines.size(), 2u) << dir.read(name + ".asmi");
        const std::string message = name + ".asmi: line " + std::to_string(lines[1]) +
                                    ": TAVIXE2016 [E] SYMBOL ALREADY DEFINED. " + c.label + ", FIRST DEFINED ON LINE " +
                                    std::to_string(lines[0]) + "\n";
        EXPECT_NE(tavix.err.find(message), std::string::npos) << message << tavix.err;
    }
    // tavixa alone ends with the same status on the intermediate source.
    const RunResult tavixa = runProgram(builtProgram("tavixa"), {"-i", "DUPMAC.asmi", "-o", "DUPMAC.asmo"}, options);
    // DUPMAC.asmi is left over from the loop above, as a failed assembly does not remove its
    // input.
    EXPECT_EQ(tavixa.status, 255) << tavixa.err;
    EXPECT_EQ(tavixa.err.find("assembly success"), std::string::npos) << tavixa.err;
    EXPECT_FALSE(dir.exists("DUPMAC.asmo"));
}

// An installed tree is a TAVIX_HOME of its own: tavix finds tavixa in its bin/,
// and vm_runner is installed beside it.
TEST(DriverEndToEnd, InstalledTreeCompilesByItself) {
    TempDir dir;
    const std::string prefix = (dir.path() / "home").string();
    const RunResult install = installBuildTree(prefix);
    ASSERT_EQ(install.status, 0) << install.out << install.err;
    EXPECT_TRUE(std::filesystem::exists(prefix + "/lib/libtavixVM.so"));
    copySample(dir, "HELLO.asmi");
    RunOptions options;
    options.workDir = dir.path();
    // The home is now the install prefix and not the build tree, so a tavixa missing from the
    // installed bin/ would make the next run fail.
    options.env["TAVIX_HOME"] = prefix;
    const RunResult tavix = runProgram(prefix + "/bin/tavix", {"-S", "HELLO.asmi"}, options);
    ASSERT_EQ(tavix.status, 0) << tavix.out << tavix.err;
    EXPECT_TRUE(dir.exists("HELLO.asmo"));
    // The batch step runs with the installed vm_runner.
    options.env["STEPLIB"] = dir.path().string();
    const RunResult step = runProgram(prefix + "/bin/vm_runner", {"HELLO"}, options);
    EXPECT_EQ(step.status, 0) << step.out << step.err;
    // Without --dump-reg the return code line is all that vm_runner prints, so the whole output is
    // compared.
    EXPECT_EQ(step.out, "RC=0\n");
}

// Every file the README says an installed tree holds.
TEST(DriverEndToEnd, InstalledTreeHoldsWhatTheReadmeNames) {
    TempDir dir;
    const std::filesystem::path prefix = dir.path() / "home";
    const RunResult install = installBuildTree(prefix.string());
    ASSERT_EQ(install.status, 0) << install.out << install.err;
    for (const char* file : {"bin/tavix", "bin/tavixpp", "bin/tavixa", "bin/vm_runner", "bin/tavixds",
                             "bin/tavixcics", "bin/tavixif", "bin/tavixdbg", "bin/tavix-vaded", "bin/tavixAnalyser",
                             "bin/bookgen", "lib/libtavixVM.so", "lib/libtavixHost.so", "lib/libquarn.so",
                             "lib/libprogloader.so", "include/tavix/TavixVM.h", "include/tavix/ProgLoader.h",
                             "lib/pkgconfig/tavixVM.pc"}) {
        // is_regular_file follows symbolic links, so a library name that links to a real file
        // passes, while a dangling link or a directory does not. EXPECT lets one run report every
        // missing file.
        EXPECT_TRUE(std::filesystem::is_regular_file(prefix / file)) << file;
    }
}

} // namespace
