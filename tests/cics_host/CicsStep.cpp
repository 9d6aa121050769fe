/*
 * Compiles assembler programs into a directory of their own and runs them there under tavixcics.
 * The constructor does the compiling; run then finds the results through STEPLIB. tavixds and run
 * share the folder "root" as TAVIX_DSROOT, so a cluster made by makeKsds before a run is there for
 * the program.
 */
#include "CicsStep.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/CompiledProgram.h"

namespace tavix::test {

CicsStep::CicsStep(const std::vector<std::string>& programs, const std::string& sourceDir) {
    std::filesystem::create_directories(dir_.path() / "root");
    RunOptions options;
    options.workDir = dir_.path();
    options.env = {{"TAVIX_HOME", std::string(TAVIX_BUILD_DIR)},
                   {"STONEGATE_HOME", std::string(TAVIX_BUILD_DIR)},
                   {"TAVIX_LOG", std::nullopt}};
    for (const std::string& program : programs) {
        const std::string source = program + ".asm";
        const std::string text = readFile(std::filesystem::path(sourceDir) / source);
        dir_.write(source, text);
        std::vector<std::string> args = {source};
        // A plain text search decides: DFHEIENT anywhere in the source, even in a remark, turns
        // the CICS option on.
        if (text.find("DFHEIENT") != std::string::npos) args.insert(args.begin(), "--enable-cics");
        const RunResult compiled = compileWithTavix(args, options);
        // ASSERT cannot be used in a constructor, so a failed compile is recorded and the
        // remaining programs are still compiled.
        if (compiled.status != 0) ADD_FAILURE() << "tavix " << args.front() << " " << source << ": " << compiled.out << compiled.err;
    }
}

RunResult CicsStep::run(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                        const std::string& input) const {
    RunOptions options;
    options.workDir = dir_.path();
    options.input = input;
    options.env = {{"STEPLIB", dir_.path().string()},
                   {"TAVIX_DSROOT", (dir_.path() / "root").string()},
                   {"TAVIX_HOME", std::string(TAVIX_BUILD_DIR)},
                   {"TAVIX_LOG", std::nullopt}};
    // Applied last, so the caller's values replace the defaults above, STEPLIB included.
    for (const auto& [name, value] : env) options.env[name] = value;
    return runProgram(builtProgram("tavixcics"), args, options);
}

RunResult CicsStep::tavixds(const std::vector<std::string>& args) const {
    RunOptions options;
    options.workDir = dir_.path();
    options.env = {{"TAVIX_DSROOT", (dir_.path() / "root").string()}};
    return runProgram(builtProgram("tavixds"), args, options);
}

bool CicsStep::makeKsds(const std::string& dsname, int keyLength, int lrecl, const std::string& records) const {
    // The cluster must be defined before it can be loaded, so the first failure ends the loop.
    // Keys start at offset 0 of each record.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"define", dsname, "--ksds", "--keylen", std::to_string(keyLength), "--keyoff", "0",
                                   "--lrecl", std::to_string(lrecl)},
          std::vector<std::string>{"load", dsname, records}}) {
        const RunResult made = tavixds(args);
        if (made.status != 0) {
            ADD_FAILURE() << "tavixds " << args.front() << " " << dsname << ": " << made.out << made.err;
            return false;
        }
    }
    return true;
}

} // namespace tavix::test
