#pragma once
// DFHAID: built-in copybook of the attention-identifier constants, one EQU per key.
#include <string>

#include "preprocessor/Resource/SystemCopybook.h"

namespace tavix::preprocessor {

class DFHAID : public SystemCopybook {
public:
    DFHAID() = default;

    // Appends the copybook's statements to Output and returns a copy of it.
    std::string interpret();
};

} // namespace tavix::preprocessor
