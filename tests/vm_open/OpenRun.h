#pragma once
// Runs the vm_open fixtures through vm_runner in a temporary folder that holds
// the data-set root and the host files of the DDs.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/ProgramRunner.h"
#include "support/TempDir.h"

namespace tavix::test {

class OpenRun {
public:
    OpenRun();
    // A host file of the folder; its full path.
    std::string file(const std::string& name, const std::string& content = "") const;
    std::string path(const std::string& name) const;
    std::string read(const std::string& name) const { return dir.read(name); }
    // vm_runner on the fixtures with the DD_ variables `dds` (name without DD_).
    RunResult run(const std::vector<std::string>& args, const std::map<std::string, std::string>& dds = {},
                  const std::map<std::string, std::optional<std::string>>& env = {}) const;

private:
    TempDir dir;
};

// The bytes of parameter `index` that vm_runner printed ("P<index>=<hex>").
std::vector<uint8_t> paramBytes(const std::string& out, int index);
// Big-endian values of those bytes.
uint32_t wordAt(const std::vector<uint8_t>& bytes, std::size_t offset);
uint16_t halfAt(const std::vector<uint8_t>& bytes, std::size_t offset);
std::string hexOf(const std::vector<uint8_t>& bytes, std::size_t offset, std::size_t length);

} // namespace tavix::test
