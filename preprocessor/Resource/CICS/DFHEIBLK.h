#pragma once
// DFHEIBLK: built-in copybook of the EXEC interface block layout, the dummy section
// DFHEIBLK addressed through DFHEIBR (which the source defines).
#include <span>
#include <string>

#include "preprocessor/Resource/SystemCopybook.h"

namespace tavix::preprocessor {

class DFHEIBLK : public SystemCopybook {
public:
    DFHEIBLK() = default;

    // One field of the block: its name and DS operand.
    struct Field {
        const char* name;
        const char* operand;
    };
    // The block's fields in order; DFHEIENT writes the same block.
    static std::span<const Field> fields();

    // Appends the copybook's statements to Output and returns a copy of it.
    std::string interpret();
};

} // namespace tavix::preprocessor
