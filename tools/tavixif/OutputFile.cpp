#include "OutputFile.h"

#include <filesystem>

#include "GeneratorStop.h"
#include "tools/tavixds/ToolError.h"
#include "tools/tavixds/WholeFile.h"

namespace tavix::ifgen {

void writeWhole(const std::string& path, const std::string& bytes) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    try {
        ds::WholeFile file(path, folder.empty() ? "." : folder);
        file.write(bytes);
        file.commit();
    } catch (const ds::ToolError& error) {
        throw GeneratorStop(std::string("tavixif: ") + error.what());
    }
}

void writeLines(const std::string& path, const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\n";
    writeWhole(path, bytes);
}

} // namespace tavix::ifgen
