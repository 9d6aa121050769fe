#pragma once
// The MACRFs OPEN serves: whether the DCB is one of queued access (GET and
// PUT) or of basic access (READ and WRITE), and whether it gets a locate-mode
// buffer. The first byte holds the input requests, the second the output ones.
// After CLOSE, a DCB's routine field (bytes 49 to 51) holds the closed-DCB
// stub of its MACRF's row, which the next OPEN reads the MACRF back from.
#include <cstddef>
#include <cstdint>

namespace tavix::vm {

struct ServedMacrf {
    uint16_t macrf;
    bool queued;
    bool locateBuffer;
};

inline constexpr ServedMacrf kServedMacrfs[] = {
    {0x0020, false, false}, {0x0024, false, false}, {0x0128, false, false}, {0x2000, false, false},
    {0x2400, false, false}, {0x2424, false, false}, {0x2700, false, false}, {0x2900, false, false},
    {0x2928, false, false}, {0x0048, true, true},   {0x0050, true, false},  {0x4800, true, true},
    {0x5000, true, false},  {0x5050, true, false},
};
inline constexpr std::size_t kServedMacrfCount = std::size(kServedMacrfs);

// The row of `macrf`, or kServedMacrfCount when OPEN does not serve it.
inline std::size_t servedMacrfIndex(uint16_t macrf) {
    for (std::size_t index = 0; index < kServedMacrfCount; ++index)
        if (kServedMacrfs[index].macrf == macrf) return index;
    return kServedMacrfCount;
}

} // namespace tavix::vm
