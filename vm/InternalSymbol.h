#pragma once
// A data symbol of a loaded object program (DC or DS storage).
#include <cstdint>
#include <string>
#include <utility>

namespace tavix::vm {

class InternalSymbol {
public:
    InternalSymbol(std::string program, std::string name, int64_t locationCounter, int64_t allocSize)
        : program(std::move(program)), name(std::move(name)), locationCounter(locationCounter),
          allocSize(allocSize) {}

    const std::string& getProgramName() const { return program; }
    const std::string& getName() const { return name; }
    int64_t getLocationCounter() const { return locationCounter; } // VM address
    int64_t getAllocSize() const { return allocSize; }

private:
    std::string program;
    std::string name;
    int64_t locationCounter;
    int64_t allocSize;
};

} // namespace tavix::vm
