/*
 * Starts the built tavixpp program with given arguments and supplies the exact texts that its runs
 * are compared with. runTavixpp adjusts a copy of the caller's options before it hands them to the
 * shared program runner, and succLine and failLine build the closing status line, newline
 * included, from the input name as it was passed.
 */
#include "PreprocessorRun.h"

namespace pretest {

const char* const UsageText = "Usage : tavixpp [options] input_file\n"
                              "\n"
                              "Options:\n"
                              "  -h : help information\n"
                              "  -i : specify input file name\n"
                              "  -o : specify output file name\n"
                              "  -d1 : debug mode 1 on\n"
                              "  -d2 : debug mode 2 on\n";

tavix::test::RunResult runTavixpp(const std::vector<std::string>& args, const tavix::test::RunOptions& options)
{
    tavix::test::RunOptions run = options;
    // A library path from the caller's environment must not leak into the runs.
    if (run.env.find("TAVIX_MACLIB") == run.env.end()) {
        // An entry without a value is added only when the caller has none, so a test can still
        // pass its own library path.
        run.env["TAVIX_MACLIB"] = std::nullopt;
    }
    // This replaces the timeout in the caller's options.
    run.timeoutSeconds = 30;
    return tavix::test::runProgram(tavix::test::builtProgram("tavixpp"), args, run);
}

std::string succLine(const std::string& input)
{
    return "[TAVIXPP: SUCC(0)] " + input + "\n";
}

std::string failLine(int rc, const std::string& input)
{
    return "[TAVIXPP: FAIL(" + std::to_string(rc) + ")] " + input + "\n";
}

} // namespace pretest
