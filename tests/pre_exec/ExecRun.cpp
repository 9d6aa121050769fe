// Test helpers: tavixpp with a test translator.
#include "ExecRun.h"

#include <algorithm>
#include <sstream>

#include "PreprocessorRun.h"

namespace exectest {

// Runs the preprocessor on a source written into a temporary directory and returns its status,
// messages and output for a test to check. A test builds translator answers with scriptLine, puts
// them in a setup through scripted and passes that to runCics. It then compares the returned asmi
// text, usually with hasLinesInOrder and lines laid out by asmiLine, so the padding there must
// match the preprocessor's output exactly.
std::string translatorHome(const std::string& variant)
{
    return std::string(TAVIX_TEST_TRANSLATORS) + "/" + variant;
}

std::string scriptLine(const std::string& text, const std::string& numbers, const std::vector<std::string>& args)
{
    std::string line = text + "\t" + numbers;
    for (const std::string& arg : args) {
        line += "\t" + arg;
    }
    return line;
}

CicsRunSetup scripted(std::vector<std::string> script, std::vector<std::string> extraArgs)
{
    CicsRunSetup setup;
    setup.script = std::move(script);
    setup.extraArgs = std::move(extraArgs);
    return setup;
}

CicsRun runCics(const tavix::test::TempDir& dir, const std::string& source, const CicsRunSetup& setup)
{
    std::string script;
    for (const std::string& line : setup.script) {
        // Each answer is ended by a newline here, so a script line must not contain one. An empty
        // script still produces the file.
        script += line + "\n";
    }
    const auto scriptPath = dir.write("script.txt", script);
    CicsRun result;
    result.input = dir.write("P.asm", source).string();
    tavix::test::RunOptions options;
    options.workDir = dir.path();
    options.env["STONEGATE_HOME"] = setup.home;
    options.env["TAVIX_TEST_QUARN_SCRIPT"] = scriptPath.string();
    const auto loadsPath = dir.path() / "loads.txt";
    options.env["TAVIX_TEST_QUARN_LOADS"] = loadsPath.string();
    std::vector<std::string> args = {"--enable-cics", "-i", result.input};
    args.insert(args.end(), setup.extraArgs.begin(), setup.extraArgs.end());
    result.run = pretest::runTavixpp(args, options);
    result.asmi = dir.read("P.asmi");
    const std::string loads = dir.read("loads.txt");
    // Newlines are counted, so an entry in the loads file counts once its line is ended.
    result.translatorLoads = static_cast<int>(std::count(loads.begin(), loads.end(), '\n'));
    return result;
}

std::string asmiLine(const std::string& name, const std::string& operation, const std::string& operand)
{
    // The operation starts in column 13 and the operand in column 23: "TVXCICS#2" gets three
    // blanks, "DC" eight. A name of 12 or more characters, or an operation of 10 or more, gets a
    // single blank instead.
    std::string line = name;
    if (line.size() < 12) {
        line.resize(12, ' ');
    } else {
        line += ' ';
    }
    line += operation;
    line.append(operation.size() < 10 ? 10 - operation.size() : 1, ' ');
    return line + operand;
}

bool hasLinesInOrder(const std::string& text, const std::vector<std::string>& expected)
{
    std::istringstream lines(text);
    std::string line;
    std::size_t next = 0;
    // Each line of the text is used at most once, so a line expected twice must occur twice. Other
    // lines may lie between the matches, and an empty expectation is met at once.
    while (next < expected.size() && std::getline(lines, line)) {
        if (line == expected[next]) {
            ++next;
        }
    }
    return next == expected.size();
}

} // namespace exectest
