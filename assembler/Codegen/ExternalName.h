#pragma once
// The names that the object file hands to the loader to find programs and entries by:
// section names, ENTRY and EXTRN operands, external address constants.
#include <string>

namespace tavix::assembler {

class ASMNode;

// True when `name` fits whole into the name field of entry and external-symbol records.
// A longer name would reach the loader cut and so name another program: it is reported
// as an error tied to `where`, and the result is false.
bool checkExternalName(const std::string& name, const ASMNode* where);

} // namespace tavix::assembler
