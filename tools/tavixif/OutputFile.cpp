/*
 * Joins lines into one block of bytes and writes it in a single step, turning a failed write into
 * a GeneratorStop with path and cause.
 */
#include "OutputFile.h"

#include "GeneratorStop.h"
#include "common/files/CommittedFile.h"

namespace tavix::ifgen {

void writeWhole(const std::string& path, const std::string& bytes) {
    std::string error;
    if (!writeFileWhole(path, bytes, error)) throw GeneratorStop("tavixif: cannot write " + path + ": " + error);
}

void writeLines(const std::string& path, const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\n";
    writeWhole(path, bytes);
}

} // namespace tavix::ifgen
