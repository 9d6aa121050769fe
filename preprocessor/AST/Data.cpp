/*
 * Resets a value and stores into it; store sets Number itself instead of copying the source's
 * flag.
 */
#include "preprocessor/AST/Data.h"

namespace tavix::preprocessor {

void Data::initialize() {
    AData = 0;
    BData = false;
    CData.clear();
    Number = false;
}

void Data::store(const Data& other) {
    AData = other.AData;
    BData = other.BData;
    CData = other.CData;
    Number = true;
}

} // namespace tavix::preprocessor
