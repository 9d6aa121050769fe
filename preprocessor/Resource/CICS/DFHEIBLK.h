#pragma once
// DFHEIBLK: built-in copybook of the EXEC interface block layout, the dummy section
// DFHEIBLK addressed through DFHEIBR (which the source defines).
#include <string>

#include "preprocessor/Resource/SystemCopybook.h"

namespace tavix::preprocessor {

class DFHEIBLK : public SystemCopybook {
public:
    DFHEIBLK() = default;

    // Appends the copybook's statements to Output and returns a copy of it.
    std::string interpret();
};

} // namespace tavix::preprocessor
