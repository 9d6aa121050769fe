/*
 * Gives each run a fresh directory, starts tavixpp there and returns its status, its streams and
 * A.asmi; row and card build fixed-column lines to feed in or compare with.
 */
#include "MacroRun.h"

#include "PreprocessorRun.h"
#include "support/TempDir.h"

namespace macrotest {

Result preprocess(const std::string& source, const Library& library, const std::vector<std::string>& extra)
{
    tavix::test::TempDir dir;
    dir.write("A.asm", source);
    dir.write("lib/.keep", "");
    for (const auto& [name, text] : library) {
        dir.write("lib/" + name, text);
    }
    std::vector<std::string> args = {"-i", "A.asm"};
    args.insert(args.end(), extra.begin(), extra.end());
    tavix::test::RunOptions options;
    options.workDir = dir.path();
    options.env["TAVIX_MACLIB"] = (dir.path() / "lib").string();
    const auto result = pretest::runTavixpp(args, options);
    return {result.status, result.out, result.err, dir.read("A.asmi")};
}

std::string row(const std::string& name, const std::string& operation, const std::string& operand)
{
    std::string line = name;
    line.resize(12, ' ');
    line += operation;
    // The operand starts in column 23, or one blank after an operation of 10 characters or more.
    line.resize(line.size() + (operation.size() < 10 ? 10 - operation.size() : 1), ' ');
    return line + operand + "\n";
}

std::string card(const std::string& name, const std::string& operation, const std::string& operand)
{
    std::string line = name;
    line.resize(9, ' ');
    line += operation;
    if (!operand.empty()) {
        // SETA ends at column 13, so 15 wins and the operand starts in column 16; a 7-letter
        // operation ends at 16 and pushes it to 18.
        line.resize(std::max<size_t>(line.size() + 1, 15), ' ');
        line += operand;
    }
    return line + "\n";
}

} // namespace macrotest
