// Test helpers: tavix-vaded runs.
#include "MinerRun.h"

#include <filesystem>

namespace vadedtest {

using tavix::test::RunOptions;
using tavix::test::RunResult;
using tavix::test::TempDir;

std::string casesDir()
{
    return TAVIX_VADED_CASES;
}

std::string libraryDir()
{
    return casesDir() + "/lib";
}

RunResult runMiner(const TempDir& dir, const std::vector<std::string>& args)
{
    RunOptions options;
    options.workDir = dir.path();
    options.env["STONEGATE_HOME"] = std::string(TAVIX_BUILD_DIR);
    options.env["TAVIX_MACLIB"] = std::nullopt;
    return tavix::test::runProgram(tavix::test::builtProgram("tavix-vaded"), args, options);
}

RunResult mineCase(const TempDir& dir, const std::string& name, const std::vector<std::string>& extra)
{
    const std::string source = name + ".asm";
    dir.write(source, tavix::test::readFile(casesDir() + "/cases/" + source));
    std::vector<std::string> args = {"-i", source, "-c", libraryDir()};
    args.insert(args.end(), extra.begin(), extra.end());
    return runMiner(dir, args);
}

std::string portable(std::string document)
{
    const std::string library = libraryDir();
    for (std::size_t at = document.find(library); at != std::string::npos; at = document.find(library, at)) {
        document.replace(at, library.size(), "LIB");
    }
    return document;
}

std::string xmllintComplaint(const std::string& path)
{
    const RunResult lint = tavix::test::runProgram(tavix::test::findInPath("xmllint"), {"--noout", path});
    if (lint.status == 0 && lint.err.empty()) {
        return "";
    }
    return "xmllint status " + std::to_string(lint.status) + ": " + lint.err;
}

} // namespace vadedtest

// The in-process tables build syntax trees, which live until the process ends
// as in a run; leak checking would only list them.
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}
