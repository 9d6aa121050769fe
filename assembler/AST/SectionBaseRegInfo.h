#pragma once
// One USING table: an entry for each of the 16 general registers.
#include <array>
#include <cstdint>
#include <string>

#include "assembler/AST/BaseRegInfo.h"

namespace tavix {

class SectionBaseRegInfo {
public:
    static constexpr uint8_t REGISTER_COUNT = 16;
    using RegisterArray = std::array<BaseRegInfo, REGISTER_COUNT>;

    SectionBaseRegInfo() = default;
    SectionBaseRegInfo(const SectionBaseRegInfo&) = default;
    SectionBaseRegInfo& operator=(const SectionBaseRegInfo&) = default;
    virtual ~SectionBaseRegInfo() = default;

    // The register operations ignore a register above 15.
    void SetBaseReg(uint8_t regNo, int64_t start, int64_t end, std::string name);
    // The register's entry; null above 15.
    BaseRegInfo* GetBaseReg(uint8_t regNo);
    void EraseBaseReg(uint8_t regNo);
    void EraseBaseRegAll();
    RegisterArray& GetRegisters() { return sect_base_reg_arr_; }

private:
    RegisterArray sect_base_reg_arr_;
};

} // namespace tavix
