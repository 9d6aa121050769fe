#include "TavixaRun.h"

#include <sstream>

namespace tavix::test {

std::vector<uint8_t> Assembly::bytes(uint64_t location, size_t count) const {
    std::vector<uint8_t> result;
    for (uint64_t i = location; i < location + count && i < asmo.image.size(); ++i) {
        result.push_back(asmo.image[i]);
    }
    return result;
}

std::vector<std::string> Assembly::reportLines(int number) const {
    std::vector<std::string> lines;
    std::istringstream err(run.err);
    const std::string code = "TAVIXE" + std::to_string(number);
    for (std::string line; std::getline(err, line);) {
        if (line.find(code) != std::string::npos) {
            lines.push_back(line);
        }
    }
    return lines;
}

bool Assembly::reported(int line, int number, const std::string& detail) const {
    const std::string location = source + ": line " + std::to_string(line) + ":";
    for (const std::string& text : reportLines(number)) {
        if (text.rfind(location, 0) == 0 && text.find(detail) != std::string::npos) {
            return true;
        }
    }
    return false;
}

RunResult runTavixa(const std::vector<std::string>& args, const std::filesystem::path& workDir) {
    RunOptions options;
    options.workDir = workDir;
    return runProgram(builtProgram("tavixa"), args, options);
}

Assembly assemble(const TempDir& dir, const std::string& name, const std::string& source,
                  const std::vector<std::string>& extra) {
    dir.write(name + ".asmi", source);
    std::vector<std::string> args = {"-i", name + ".asmi", "-o", name + ".asmo"};
    args.insert(args.end(), extra.begin(), extra.end());
    Assembly assembly;
    assembly.source = name + ".asmi";
    assembly.run = runTavixa(args, dir.path());
    assembly.objectWritten = dir.exists(name + ".asmo");
    if (assembly.objectWritten) {
        assembly.asmo = readAsmo(dir.path() / (name + ".asmo"));
    }
    return assembly;
}

Assembly assemble(const std::string& source, const std::vector<std::string>& extra) {
    auto dir = std::make_unique<TempDir>();
    Assembly assembly = assemble(*dir, "PGM", source, extra);
    assembly.dir = std::move(dir);
    return assembly;
}

} // namespace tavix::test
