// Relocation counts: how often each section's addresses enter a value.
#include <cstdio>
#include <limits>

#include "assembler/Codegen/Evaluator.h"

namespace tavix::assembler {

namespace {

// relocCnt keeps an invalid count invalid: a count too large for it never wraps to 0 or 1.
int8_t clampCount(int64_t count)
{
    // 256 becomes 127 here, while a plain cast to eight bits would give 0 and make the value look
    // absolute.
    if (count > std::numeric_limits<int8_t>::max()) {
        return std::numeric_limits<int8_t>::max();
    }
    if (count < std::numeric_limits<int8_t>::min()) {
        return std::numeric_limits<int8_t>::min();
    }
    return static_cast<int8_t>(count);
}

// Counts saturate: a huge count must never wrap round to 0 or 1.
int32_t saturatedCount(int64_t count)
{
    if (count > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (count < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(count);
}

void printEntry(const std::string& sectionName, int32_t count)
{
    std::printf("%s: %d\n", sectionName.c_str(), count);
}

} // namespace

// Reduces the counts to one number: 0 for an absolute value, 1 for an address in the single
// section opSectionName, anything else for an invalid mix. {A:1, B:0} gives 1 with A, {A:1, B:-1}
// gives -1. The section name is only meaningful when the result is 1.
void Evaluator::evaluateRelocMap(const RelocMap& relocMap, int8_t& relocCnt, std::string& opSectionName)
{
    relocCnt = 0;
    opSectionName.clear();
    int64_t relocatableSections = 0;
    bool badCount = false;
    bool printed = false;
    for (const auto& [sectionName, count] : relocMap) {
        if (count == 1) {
            ++relocatableSections;
            opSectionName = sectionName;
            // Once a count other than 0 or 1 has been seen, it must stay the result; a later
            // section with count 1 may not turn it back to 1.
            if (!badCount) {
                relocCnt = 1;
            }
        } else if (count != 0) {
            printEntry(sectionName, count);
            printed = true;
            if (!badCount) {
                relocCnt = clampCount(count);
                badCount = true;
            }
        }
    }
    // Each count is fine alone, but a sum of addresses from several sections is no single address.
    // {A:1, B:1} gives 2, which cannot be mistaken for 0 or 1.
    if (!badCount && relocatableSections > 1) {
        for (const auto& [sectionName, count] : relocMap) {
            printEntry(sectionName, count);
        }
        printed = true;
        relocCnt = clampCount(relocatableSections);
    }
    if (printed) {
        std::fflush(stdout);
    }
}

void Evaluator::addRelocCnt(RelocMap& globalRelocMap, const RelocMap& localRelocMap)
{
    for (const auto& [sectionName, count] : localRelocMap) {
        // A section not yet in the map starts at 0. The sum is formed in 64 bits, so it cannot
        // overflow before it is saturated.
        int32_t& total = globalRelocMap[sectionName];
        total = saturatedCount(int64_t{total} + count);
    }
}

void Evaluator::subRelocCnt(RelocMap& globalRelocMap, const RelocMap& localRelocMap)
{
    for (const auto& [sectionName, count] : localRelocMap) {
        // Subtracting can leave an entry with count 0 in the map: the difference of two labels in
        // one section gives 1 - 1 = 0. evaluateRelocMap skips such entries, so the difference
        // counts as absolute.
        int32_t& total = globalRelocMap[sectionName];
        total = saturatedCount(int64_t{total} - count);
    }
}

void Evaluator::insertRelocCnt(RelocMap& relocMap, std::string key)
{
    enterSection(relocMap, key);
}

void Evaluator::enterSection(RelocMap& relocMap, const std::string& sectionName)
{
    const auto [entry, inserted] = relocMap.emplace(sectionName, 1);
    if (!inserted) {
        // A leaf always counts into a fresh map; keep counting all the same.
        std::printf("TAVIX: RELOCATION SYMBOL ALREAY EXIST [%s]\n", sectionName.c_str());
        std::fflush(stdout);
        entry->second = saturatedCount(int64_t{entry->second} + 1);
    }
}

} // namespace tavix::assembler
