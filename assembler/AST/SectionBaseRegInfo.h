#pragma once
// One USING table: an entry for each of the 16 general registers, and the dependent USINGs
// that resolve addresses through those registers.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "assembler/AST/BaseRegInfo.h"

namespace tavix::assembler {

// A dependent USING: addresses first..end of a section are reached through register regNo,
// which holds the section's address `base` (base <= first: the anchor lies inside the range
// of the register's own USING, at first - base bytes from its start).
struct DependentUsing {
    std::string sectionName;
    int64_t first = 0;
    int64_t end = 0;
    int64_t base = 0;
    uint8_t regNo = 0;
    std::string label; // name of the USING statement; empty when unlabelled
};

class SectionBaseRegInfo {
public:
    static constexpr uint8_t REGISTER_COUNT = 16;
    using RegisterArray = std::array<BaseRegInfo, REGISTER_COUNT>;

    // The register chosen for an address: it holds `start`, and `end` is the last address
    // of the section that it covers in the entry chosen.
    struct BaseChoice {
        uint8_t regNo = 0;
        int64_t start = 0;
        int64_t end = 0;
    };

    SectionBaseRegInfo() = default;
    SectionBaseRegInfo(const SectionBaseRegInfo&) = default;
    SectionBaseRegInfo& operator=(const SectionBaseRegInfo&) = default;
    virtual ~SectionBaseRegInfo() = default;

    // The register operations ignore a register above 15. Setting or erasing a register
    // also ends the dependent USINGs resolved through it.
    void SetBaseReg(uint8_t regNo, int64_t start, int64_t end, std::string name);
    // The register's entry; null above 15.
    BaseRegInfo* GetBaseReg(uint8_t regNo);
    void EraseBaseReg(uint8_t regNo);
    // Clears every register and every dependent USING.
    void EraseBaseRegAll();
    RegisterArray& GetRegisters() { return sect_base_reg_arr_; }

    // Adds a dependent USING beside the register entries; a register above 15 is ignored.
    void AddDependent(DependentUsing dependent);
    // Ends the dependent USINGs of that label; false when there was none.
    bool EraseDependents(const std::string& label);
    const std::vector<DependentUsing>& GetDependents() const { return dependents_; }

    // Among the register entries and dependent USINGs that cover `address` of the section,
    // the one with the least displacement (address - start), the higher register on a tie;
    // nullopt when none covers it. A qualifier that labels dependent USINGs of the section
    // limits the choice to those. BEYOND_END also takes entries whose range ends below the
    // address: the USING an address out of range is nearest to.
    enum class Reach { WITHIN_RANGE, BEYOND_END };
    std::optional<BaseChoice> ChooseBase(const std::string& sectionName, int64_t address,
                                         const std::string& qualifier = {},
                                         Reach reach = Reach::WITHIN_RANGE) const;

private:
    void EraseDependentsOf(uint8_t regNo);

    RegisterArray sect_base_reg_arr_;
    std::vector<DependentUsing> dependents_;
};

} // namespace tavix::assembler
