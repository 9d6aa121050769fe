#pragma once
// DFHGDEFS: built-in copybook declaring the CICS global symbol set (GBLA, GBLB, GBLC).
#include <string>

#include "preprocessor/Resource/SystemCopybook.h"

namespace tavix::preprocessor {

class DFHGDEFS : public SystemCopybook {
public:
    DFHGDEFS() = default;

    // Appends the copybook's statements to Output and returns a copy of it.
    std::string interpret();
};

} // namespace tavix::preprocessor
