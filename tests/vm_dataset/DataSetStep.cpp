#include "DataSetStep.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/CompiledProgram.h"
#include "support/VmRunnerRun.h"

namespace tavix::test {

namespace {
const std::string kMaclib = std::string(TAVIX_SOURCE_DIR) + "/samples/maclib";
}

DataSetStep::DataSetStep(const std::string& program, const std::string& sourceDir) : program_(program) {
    dir_.write(program + ".asm", readFile(std::filesystem::path(sourceDir) / (program + ".asm")));
    std::filesystem::create_directories(dir_.path() / "root");
    RunOptions options;
    options.workDir = dir_.path();
    options.env = {{"TAVIX_HOME", std::string(TAVIX_BUILD_DIR)}, {"TAVIX_MACLIB", kMaclib}, {"TAVIX_LOG", std::nullopt}};
    const RunResult compiled = compileWithTavix({program + ".asm"}, options);
    if (compiled.status != 0) ADD_FAILURE() << "tavix " << program << ".asm: " << compiled.out << compiled.err;
}

std::string DataSetStep::root() const { return (dir_.path() / "root").string(); }

std::map<std::string, std::optional<std::string>> DataSetStep::stepEnv(
    const std::map<std::string, std::string>& dds, const std::map<std::string, std::string>& vars) const {
    std::map<std::string, std::optional<std::string>> env = {{"TAVIX_DSROOT", root()}};
    for (const auto& [name, value] : dds) env["DD_" + name] = value;
    for (const auto& [name, value] : vars) env[name] = value;
    return env;
}

RunResult DataSetStep::run(const std::map<std::string, std::string>& dds, const std::vector<std::string>& args,
                           const std::map<std::string, std::string>& vars) const {
    std::vector<std::string> runnerArgs = {program_};
    runnerArgs.insert(runnerArgs.end(), args.begin(), args.end());
    return runVmRunner(dir_.path().string(), runnerArgs, stepEnv(dds, vars));
}

std::unique_ptr<BackgroundRun> DataSetStep::start(const std::map<std::string, std::string>& dds,
                                                  const std::map<std::string, std::string>& vars) const {
    return std::make_unique<BackgroundRun>(builtProgram("vm_runner"), std::vector<std::string>{program_},
                                           vmRunnerOptions(dir_.path().string(), stepEnv(dds, vars)), dir_.path());
}

RunResult DataSetStep::tavixds(const std::vector<std::string>& args) const {
    RunOptions options;
    options.workDir = dir_.path();
    options.env = {{"TAVIX_DSROOT", root()}};
    return runProgram(builtProgram("tavixds"), args, options);
}

std::string DataSetStep::unloadBinary(const std::string& dsname) const {
    const std::string file = (dir_.path() / "unloaded.bin").string();
    std::filesystem::remove(file);
    const RunResult unloaded = tavixds({"unload", dsname, file, "--binary"});
    EXPECT_EQ(unloaded.status, 0) << unloaded.out << unloaded.err;
    return readFile(file);
}

std::string DataSetStep::hostFile(const std::string& name, const std::string& content) const {
    if (!content.empty()) return dir_.write(name, content).string();
    return (dir_.path() / name).string();
}

std::string fixedRecord(const std::string& text, std::size_t length) {
    std::string record = text;
    record.resize(length, ' ');
    return record;
}

std::string definedWithOldRecords(const DataSetStep& step, const std::string& dsname, int count) {
    std::string lines;
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        const std::string line = "OLD RECORD " + std::to_string(i);
        lines += line + "\n";
        bytes += fixedRecord(line, 80);
    }
    const RunResult defined = step.tavixds({"define", dsname, "--ps", "--recfm", "FB", "--lrecl", "80"});
    const RunResult loaded =
        defined.status == 0 ? step.tavixds({"load", dsname, step.hostFile(dsname + ".txt", lines)}) : defined;
    if (loaded.status == 0) return bytes;
    ADD_FAILURE() << "cannot define and load " << dsname << ": " << loaded.out << loaded.err;
    return "";
}

std::string variableRecord(const std::string& text) {
    const std::size_t length = text.size() + 4;
    return std::string{static_cast<char>(length >> 8), static_cast<char>(length & 0xFF), '\0', '\0'} + text;
}

testing::AssertionResult sameBytes(const std::string& actual, const std::string& expected) {
    if (actual == expected) return testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    return testing::AssertionFailure() << actual.size() << " bytes, expected " << expected.size()
                                       << "; they differ from offset " << at;
}

bool dataSetToolsBuilt() {
    for (const char* program : {"tavix", "tavixpp", "tavixa", "vm_runner", "tavixds"})
        if (!std::filesystem::exists(builtProgram(program))) return false;
    return true;
}

} // namespace tavix::test
