/*
 * Takes over both names; the statement list starts out empty.
 */
#include "assembler/AST/LOCTR.h"

#include <utility>

namespace tavix::assembler {

LOCTR::LOCTR(std::string loctrName, std::string sectionName)
    : name(std::move(loctrName)), sectionName(std::move(sectionName)) {}

} // namespace tavix::assembler
