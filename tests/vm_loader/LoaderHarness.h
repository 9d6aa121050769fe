#pragma once
// Shared pieces of the loader tests: objects assembled by the real tavixa, a machine of
// its own (storage and loader) per test, environment settings undone at scope end, and
// a child process for paths that end the process.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace tavix::vm {
class DataArea;
class Loader;
} // namespace tavix::vm

namespace tavix::test {

// The bytes of the object file that tavixa wrote at build time from
// tests/fixtures/vm_loader/<name>.asmi (with -g when `debug`).
const std::string& objectBytes(const std::string& name, bool debug = false);
// Writes <dir>/<name>.asmo from the fixture's object; returns its path.
std::filesystem::path installObject(const std::filesystem::path& dir, const std::string& name, bool debug = false);

// Sets (or with nullopt unsets) an environment variable until destruction.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> saved_;
};

// Storage and a loader of their own, with STEPLIB and LD_LIBRARY_PATH unset unless a
// test sets them.
class Machine {
public:
    Machine();
    ~Machine();
    vm::DataArea& data() { return *data_; }
    vm::Loader& loader() { return *loader_; }
    uint32_t word(uint64_t addr) const;
    std::vector<uint8_t> bytes(uint64_t addr, size_t count) const;

private:
    ScopedEnv steplib_{"STEPLIB", std::nullopt};
    ScopedEnv ldPath_{"LD_LIBRARY_PATH", std::nullopt};
    std::unique_ptr<vm::DataArea> data_;
    std::unique_ptr<vm::Loader> loader_;
};

// Path of the native test library (the exit function NATIVEP_TAVIX_VM_EXIT).
std::filesystem::path nativeLibrary();

} // namespace tavix::test
