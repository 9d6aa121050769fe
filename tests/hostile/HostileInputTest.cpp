/*
 * Runs each hostile case as one parameterized test in a fresh temporary directory. The case's
 * files are written first, then its set-up runs, so a set-up can build on those files. The tool
 * then runs there under a time limit, and its exit, its output and finally the directory are
 * checked.
 */
#include "HostileInput.h"

#include <fstream>
#include <set>

#include "support/ProgramRunner.h"
#include "support/TempDir.h"

namespace tavix::test {

namespace {

std::string inDirectory(std::string text, const std::filesystem::path& dir)
{
    const std::string mark = "{dir}";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
        text.replace(at, mark.size(), dir.string());
        // Stepping past the inserted path keeps a directory whose own name holds the mark from
        // being substituted again without end.
        at += dir.string().size();
    }
    return text;
}

} // namespace

std::string hostileCaseName(const ::testing::TestParamInfo<HostileCase>& info)
{
    return info.param.name;
}

std::function<void(const std::filesystem::path&)> writesFile(std::string name, std::string (*content)())
{
    return [name = std::move(name), content](const std::filesystem::path& dir) {
        std::ofstream out(dir / name, std::ios::binary);
        out << content();
        // Closing flushes the buffer, so a write that fails only then still shows in the stream's
        // state tested next.
        out.close();
        ASSERT_TRUE(out) << "cannot write " << (dir / name).string();
    };
}

TEST_P(HostileInput, EndsAsExpected)
{
    const HostileCase& c = GetParam();
    TempDir dir;
    for (const auto& [name, content] : c.files) {
        dir.write(name, content);
    }
    if (c.setUp) {
        c.setUp(dir.path());
        // GTEST_SKIP inside a set-up leaves only that function, so the test body has to return
        // itself.
        if (IsSkipped()) {
            return;
        }
    }
    std::vector<std::string> args;
    for (const std::string& arg : c.args) {
        args.push_back(inDirectory(arg, dir.path()));
    }
    RunOptions options;
    options.workDir = dir.path();
    options.timeoutSeconds = c.timeLimitSeconds;
    for (const auto& [name, value] : c.env) {
        options.env[name] = value ? std::optional(inDirectory(*value, dir.path())) : std::nullopt;
    }
    std::string program = builtProgram(c.tool);
    if (!c.wrapper.empty()) {
        // The tool goes in first and the wrapper's words before it: {"prlimit", "--fsize=4096"}
        // runs prlimit with --fsize=4096, the tool, then the tool's arguments.
        args.insert(args.begin(), program);
        args.insert(args.begin(), c.wrapper.begin() + 1, c.wrapper.end());
        program = c.wrapper.front();
    }
    const RunResult run = runProgram(program, args, options);
    const std::string output = run.out + run.err;
    ASSERT_FALSE(run.timedOut) << c.tool << " ran longer than " << c.timeLimitSeconds << " s";
    EXPECT_EQ(run.signal, 0) << output;
    EXPECT_EQ(run.status, c.status) << output;
    const std::string message = inDirectory(c.message, dir.path());
    // An empty message is found in any output.
    EXPECT_NE(output.find(message), std::string::npos)
        << "expected \"" << message << "\" in:\n" << output.substr(0, 4000);
    if (c.check) {
        c.check(dir.path());
    }
}

} // namespace tavix::test
