/*
 * Starts vm_runner on the fixtures and turns the parameter bytes it prints back into numbers and
 * text. A test creates its host files first, passes their paths as DD values to the run, then
 * hands the captured output to paramBytes and those bytes to wordAt, halfAt or hexOf. The data-set
 * root and the host files share the object's one folder, so a second run on the same object finds
 * what the first left there.
 */
#include "OpenRun.h"

#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "support/VmRunnerRun.h"

namespace tavix::test {

OpenRun::OpenRun() { std::filesystem::create_directories(dir.path() / "root"); }

std::string OpenRun::path(const std::string& name) const { return (dir.path() / name).string(); }

std::string OpenRun::file(const std::string& name, const std::string& content) const {
    return dir.write(name, content).string();
}

RunResult OpenRun::run(const std::vector<std::string>& args, const std::map<std::string, std::string>& dds,
                       const std::map<std::string, std::optional<std::string>>& env) const {
    std::map<std::string, std::optional<std::string>> all = env;
    // Set after the copy of `env`, so the root and the DDs win over entries of the same name
    // there.
    all["TAVIX_DSROOT"] = (dir.path() / "root").string();
    for (const auto& [name, value] : dds) all["DD_" + name] = value;
    return runVmRunner(VM_OPEN_OBJECT_DIR, args, all);
}

std::vector<uint8_t> paramBytes(const std::string& out, int index) {
    const std::string label = "P" + std::to_string(index) + "=";
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        // The "=" in the label keeps index 1 from matching a line "P10=".
        if (line.rfind(label, 0) != 0) continue;
        std::vector<uint8_t> bytes;
        for (std::size_t i = label.size(); i + 1 < line.size(); i += 2)
            bytes.push_back(static_cast<uint8_t>(std::stoi(line.substr(i, 2), nullptr, 16)));
        return bytes;
    }
    ADD_FAILURE() << "no " << label << " line in:\n" << out;
    return {};
}

uint32_t wordAt(const std::vector<uint8_t>& bytes, std::size_t offset) {
    // Too few bytes give a marker value instead of a read past the end, so a comparison with the
    // expected value fails visibly.
    if (offset + 4 > bytes.size()) return 0xDEADBEEF;
    return (uint32_t{bytes[offset]} << 24) | (uint32_t{bytes[offset + 1]} << 16) | (uint32_t{bytes[offset + 2]} << 8) |
           bytes[offset + 3];
}

uint16_t halfAt(const std::vector<uint8_t>& bytes, std::size_t offset) {
    if (offset + 2 > bytes.size()) return 0xDEAD;
    return static_cast<uint16_t>((bytes[offset] << 8) | bytes[offset + 1]);
}

std::string hexOf(const std::vector<uint8_t>& bytes, std::size_t offset, std::size_t length) {
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    // Stops at the last byte: a short parameter gives a shorter text, not an error.
    for (std::size_t i = offset; i < offset + length && i < bytes.size(); ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

} // namespace tavix::test
