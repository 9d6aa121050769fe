// The printed form of a source location.
#include "error/TavixSourceLocation.h"

namespace tavix {

// "line %d:" filled with the line number (printed as the unsigned value it is).
std::string TavixSourceLocation::getLocation() const {
    return "line " + std::to_string(lineNo) + ":";
}

} // namespace tavix
