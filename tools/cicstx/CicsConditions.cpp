/*
 * Turns a response into one of three outcomes and supplies the abend code for the last of them. A
 * caller asks conditionAction first and needs abendCodeOf only when the answer is Abend; neither
 * keeps any state.
 */
#include "tools/cicstx/CicsConditions.h"

#include <algorithm>
#include <iterator>

namespace tavix::cicstx {

namespace {

struct ConditionAbend {
    int32_t resp;
    std::string_view code;
};

constexpr ConditionAbend kConditionAbends[] = {
    {1, "AEIA"},  {4, "AEID"},  {5, "AEIE"},  {8, "AEIH"},  {11, "AEIK"}, {12, "AEIL"}, {13, "AEIM"},
    {14, "AEIN"}, {15, "AEIO"}, {16, "AEIP"}, {17, "AEIQ"}, {18, "AEIR"}, {19, "AEIS"}, {20, "AEIT"},
    {21, "AEIU"}, {22, "AEIV"}, {23, "AEIW"}, {26, "AEIZ"}, {27, "AEI0"}, {28, "AEI1"}, {29, "AEI2"},
    {30, "AEI3"}, {35, "AEI8"}, {36, "AEI9"}, {44, "AEYH"}, {70, "AEY7"}, {84, "AEXL"}};

// Conditions the table lacks abend as ERROR does.
constexpr std::string_view kOtherConditionAbend = "AEIA";

} // namespace

ConditionAction conditionAction(int32_t resp, bool hasResp, bool noHandle, const ConditionTable& handling) {
    if (resp == 0 || hasResp || noHandle) return ConditionAction::Continue;
    // The range check must precede the index: a negative response, or one of 128 or more, has no
    // slot and counts as Default, yet it still follows an ignored ERROR below.
    const ConditionHandling own = resp > 0 && resp < kConditionCount ? handling[resp] : ConditionHandling::Default;
    if (own == ConditionHandling::Label) return ConditionAction::Branch;
    if (own == ConditionHandling::Ignore || handling[kErrorCondition] == ConditionHandling::Ignore)
        return ConditionAction::Continue;
    return ConditionAction::Abend;
}

// Searches by number because the list has gaps: 22 gives AEIV, while 24 is not listed and gives
// AEIA.
std::string_view abendCodeOf(int32_t resp) {
    const auto found = std::find_if(std::begin(kConditionAbends), std::end(kConditionAbends),
                                    [&](const ConditionAbend& entry) { return entry.resp == resp; });
    return found == std::end(kConditionAbends) ? kOtherConditionAbend : found->code;
}

} // namespace tavix::cicstx
