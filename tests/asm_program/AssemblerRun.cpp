#include "AssemblerRun.h"

namespace tavix::test {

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
    assembly.run = runTavixa(args, dir.path());
    assembly.object = dir.path() / (name + ".asmo");
    assembly.objectWritten = std::filesystem::exists(assembly.object);
    if (assembly.objectWritten) {
        assembly.asmo = readAsmo(assembly.object);
    }
    return assembly;
}

std::string line(const std::string& name, const std::string& operation, const std::string& operands) {
    std::string text = name;
    text.resize(std::max<size_t>(text.size() + 1, 12), ' ');
    text += operation;
    if (!operands.empty()) {
        text.resize(std::max<size_t>(text.size() + 1, 22), ' ');
        text += operands;
    }
    return text + "\n";
}

size_t occurrences(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) {
        ++count;
    }
    return count;
}

int64_t labelLocation(const AsmoObject& asmo, const std::string& text) {
    for (const AsmoLabel& label : asmo.labels) {
        if (label.text == text) {
            return label.location;
        }
    }
    return -1;
}

} // namespace tavix::test
