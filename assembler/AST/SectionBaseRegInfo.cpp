#include "assembler/AST/SectionBaseRegInfo.h"

#include <utility>

namespace tavix {

void SectionBaseRegInfo::SetBaseReg(uint8_t regNo, int64_t start, int64_t end, std::string name) {
    if (BaseRegInfo* entry = GetBaseReg(regNo)) {
        *entry = BaseRegInfo(start, end, std::move(name));
    }
}

BaseRegInfo* SectionBaseRegInfo::GetBaseReg(uint8_t regNo) {
    return regNo < REGISTER_COUNT ? &sect_base_reg_arr_[regNo] : nullptr;
}

void SectionBaseRegInfo::EraseBaseReg(uint8_t regNo) {
    if (BaseRegInfo* entry = GetBaseReg(regNo)) {
        entry->Clear();
    }
}

void SectionBaseRegInfo::EraseBaseRegAll() {
    for (BaseRegInfo& entry : sect_base_reg_arr_) {
        entry.Clear();
    }
}

} // namespace tavix
