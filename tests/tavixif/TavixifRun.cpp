#include "TavixifRun.h"

#include "support/TempDir.h"

namespace tavix::test {

RunResult runTavixif(const std::filesystem::path& dir, const std::vector<std::string>& args) {
    RunOptions options;
    options.workDir = dir;
    return runProgram(builtProgram("tavixif"), args, options);
}

Lines fileLines(const std::filesystem::path& file) {
    const std::string text = readFile(file);
    Lines lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start) + "<no line end>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::set<std::string> filesIn(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

} // namespace tavix::test
