/*
 * Sets or resets one register's range; without a name argument the section stays empty, as it does
 * after Clear.
 */
#include "assembler/AST/BaseRegInfo.h"

namespace tavix::assembler {

BaseRegInfo::BaseRegInfo(int64_t start, int64_t end) : start_(start), end_(end) {}

BaseRegInfo::BaseRegInfo(int64_t start, int64_t end, std::string name)
    : section_name(std::move(name)), start_(start), end_(end) {}

void BaseRegInfo::Clear() {
    section_name.clear();
    start_ = -1;
    end_ = -1;
}

} // namespace tavix::assembler
