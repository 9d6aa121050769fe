// ASMNode::getLocation, compiled into libtavixError, its only caller.
#include <string>

#include "assembler/AST/ASMNode.h"

namespace tavix {

// "line %d:" filled with the line number (printed as the unsigned value it is).
std::string ASMNode::getLocation() const {
    return "line " + std::to_string(lineNo) + ":";
}

} // namespace tavix
