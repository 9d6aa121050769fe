#pragma once
// DFHBMSCA: built-in copybook of the basic-mapping-support constants, one EQU each.
#include <string>

#include "preprocessor/Resource/SystemCopybook.h"

namespace tavix::preprocessor {

class DFHBMSCA : public SystemCopybook {
public:
    DFHBMSCA() = default;

    // Appends the copybook's statements to Output and returns a copy of it.
    std::string interpret();
};

} // namespace tavix::preprocessor
