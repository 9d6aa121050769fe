/*
 * Keeps the USING table and picks the base register for an address. A register has one entry,
 * while dependent USINGs form a list beside it and end when their register is set or erased.
 * ChooseBase weighs both kinds by the same test and changes nothing.
 */
#include "assembler/AST/SectionBaseRegInfo.h"

#include <algorithm>
#include <utility>

namespace tavix::assembler {

void SectionBaseRegInfo::SetBaseReg(uint8_t regNo, int64_t start, int64_t end, std::string name) {
    if (BaseRegInfo* entry = GetBaseReg(regNo)) {
        *entry = BaseRegInfo(start, end, std::move(name));
        // The dependents' base addresses assumed the register's old value, so a dependent USING
        // must be added after its register is set.
        EraseDependentsOf(regNo);
    }
}

BaseRegInfo* SectionBaseRegInfo::GetBaseReg(uint8_t regNo) {
    // SetBaseReg and EraseBaseReg rely on this null for their range check.
    return regNo < REGISTER_COUNT ? &sect_base_reg_arr_[regNo] : nullptr;
}

void SectionBaseRegInfo::EraseBaseReg(uint8_t regNo) {
    if (BaseRegInfo* entry = GetBaseReg(regNo)) {
        entry->Clear();
        EraseDependentsOf(regNo);
    }
}

void SectionBaseRegInfo::EraseBaseRegAll() {
    for (BaseRegInfo& entry : sect_base_reg_arr_) {
        entry.Clear();
    }
    dependents_.clear();
}

void SectionBaseRegInfo::AddDependent(DependentUsing dependent) {
    if (dependent.regNo < REGISTER_COUNT) {
        dependents_.push_back(std::move(dependent));
    }
}

bool SectionBaseRegInfo::EraseDependents(const std::string& label) {
    // Matches the label alone, so dependents of that label end in all sections.
    const auto erased = std::erase_if(dependents_, [&](const DependentUsing& d) { return d.label == label; });
    return erased != 0;
}

void SectionBaseRegInfo::EraseDependentsOf(uint8_t regNo) {
    std::erase_if(dependents_, [&](const DependentUsing& d) { return d.regNo == regNo; });
}

std::optional<SectionBaseRegInfo::BaseChoice> SectionBaseRegInfo::ChooseBase(const std::string& sectionName,
                                                                             int64_t address,
                                                                             const std::string& qualifier,
                                                                             Reach reach) const {
    const auto labelledHere = [&](const DependentUsing& d) {
        return !qualifier.empty() && d.label == qualifier && d.sectionName == sectionName;
    };
    // A qualifier that labels nothing in this section leaves this false, and the search runs as if
    // there were none.
    const bool qualified = std::any_of(dependents_.begin(), dependents_.end(), labelledHere);
    std::optional<BaseChoice> choice;
    uint64_t leastDisplacement = 0;
    const auto consider = [&](uint8_t regNo, int64_t first, int64_t start, int64_t end) {
        // The range runs from first to end inclusive, but displacement counts from start. A
        // dependent with base 100 and range 300 to 500 rejects 250 and reaches 320 at displacement
        // 220.
        if (first > address || start > address || (address > end && reach == Reach::WITHIN_RANGE)) {
            return;
        }
        // start <= address, so the unsigned difference is exact.
        const uint64_t displacement = static_cast<uint64_t>(address) - static_cast<uint64_t>(start);
        // For address 1600, starts 1000 and 1500 give 600 and 100, so the second wins. When
        // register and displacement both tie, the earlier candidate stays, so a register's own
        // entry beats its dependent.
        if (!choice || displacement < leastDisplacement ||
            (displacement == leastDisplacement && regNo > choice->regNo)) {
            choice = BaseChoice{regNo, start, end};
            leastDisplacement = displacement;
        }
    };
    // The counter is an int because an unsigned one would never fall below zero and end the loop.
    for (int regNo = REGISTER_COUNT - 1; regNo >= 0 && !qualified; --regNo) {
        const BaseRegInfo& entry = sect_base_reg_arr_[regNo];
        if (entry.GetSectionName() == sectionName) {
            consider(static_cast<uint8_t>(regNo), entry.GetStart(), entry.GetStart(), entry.GetEnd());
        }
    }
    for (const DependentUsing& dependent : dependents_) {
        if (qualified ? labelledHere(dependent) : dependent.sectionName == sectionName) {
            consider(dependent.regNo, dependent.first, dependent.base, dependent.end);
        }
    }
    return choice;
}

} // namespace tavix::assembler
