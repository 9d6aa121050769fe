#include "AssembleHarness.h"

#include <algorithm>
#include <sstream>

namespace tavix::test {

std::vector<uint8_t> Assembly::bytes(uint64_t location, size_t count) const {
    std::vector<uint8_t> result;
    for (uint64_t i = location; i < location + count && i < object.image.size(); ++i) {
        result.push_back(object.image[i]);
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
    const std::string location = "line " + std::to_string(line) + ":";
    for (const std::string& text : reportLines(number)) {
        if (text.rfind(location, 0) == 0 && text.find(detail) != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::string statement(const std::string& name, const std::string& operation, const std::string& operands) {
    std::string line = name;
    line.resize(std::max<size_t>(line.size() + 1, 12), ' ');
    line += operation;
    line.resize(std::max<size_t>(line.size() + 1, 22), ' ');
    line += operands;
    return line + "\n";
}

Assembly assemble(const std::string& source, const std::vector<std::string>& extraArgs) {
    Assembly assembly;
    assembly.dir = std::make_unique<TempDir>();
    assembly.dir->write("PGM.asmi", source);
    std::vector<std::string> args{"-i", "PGM.asmi", "-o", "PGM.asmo"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    RunOptions options;
    options.workDir = assembly.dir->path();
    assembly.run = runProgram(builtProgram("tavixa"), args, options);
    assembly.objectWritten = assembly.dir->exists("PGM.asmo");
    if (assembly.objectWritten) {
        assembly.object = readAsmo(assembly.dir->path() / "PGM.asmo");
    }
    return assembly;
}

Assembly assembleBody(const std::vector<std::string>& lines) {
    std::string source = statement("PGM", "CSECT");
    for (const std::string& line : lines) {
        source += line;
    }
    return assemble(source + statement("", "END"));
}

std::vector<uint8_t> hexBytes(const std::string& text) {
    std::string digits;
    for (char c : text) {
        if (c != ' ') {
            digits += c;
        }
    }
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

std::string hexText(const std::vector<uint8_t>& bytes) {
    static const char* const digits = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i != 0) {
            text += ' ';
        }
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

} // namespace tavix::test
