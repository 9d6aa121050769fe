#pragma once
// A reference of a loaded object program to an entry of another program.
#include <cstdint>
#include <string>
#include <utility>

namespace tavix::vm {

class ExternalSymbol {
public:
    ExternalSymbol(std::string name, int64_t locationCounter, int64_t allocSize)
        : name(std::move(name)), locationCounter(locationCounter), allocSize(allocSize) {}

    const std::string& getName() const { return name; }
    // VM address of the address constant to fill.
    int64_t getLocationCounter() const { return locationCounter; }
    // 0 for a plain EXTRN: the program is loaded and nothing is stored.
    int64_t getAllocSize() const { return allocSize; }

private:
    std::string name;
    int64_t locationCounter;
    int64_t allocSize;
};

} // namespace tavix::vm
