#pragma once
// Process-wide access to the one Module of the run.
#include <string>

namespace tavix::assembler {

class Module;

class TopLevel {
public:
    // The process-wide instance, made on the first call; id is not kept.
    static TopLevel* getTopLevelInstance(const std::string& id);

    // The one module, made on the first call with name (with ID when name is empty);
    // later calls ignore name.
    Module* getProgramInstance(const std::string& name);

    // Harness-only (tests, benchmarks, fuzzers): destroys the module so the next
    // getProgramInstance makes a fresh one.
    void releaseProgramInstance();

private:
    TopLevel() = default;

    std::string ID;
    Module* module = nullptr;
};

} // namespace tavix::assembler
