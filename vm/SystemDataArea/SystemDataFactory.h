#pragma once
// Builds the control blocks of the system area, one object per block type.
#include <cstdint>

#include "common/CommDef.h"

namespace tavix::vm {

class SystemData;

class SystemDataFactory {
public:
    // The one factory; every call sets the area and the online flag for the blocks
    // built after it.
    static SystemDataFactory* GetInstance(uint64_t baseAddr, uint8_t* basePtr, bool isCics);
    // Builds and writes the block of that type; null for a type without a block. The
    // caller owns the result.
    SystemData* CreateSystemData(SystemDataType type) const;

private:
    SystemDataFactory() = default;
    uint64_t base_addr_ = 0;
    uint8_t* base_ptr_ = nullptr;
    bool is_cics_ = false;
};

} // namespace tavix::vm
