// HANDLE CONDITION and IGNORE CONDITION: how the running program's level
// treats a condition from now on.
#include "tools/cicstx/CicsCommands.h"

namespace tavix::cicstx {

namespace {

// The condition number a slot holds, when it is one that can be handled.
std::optional<int32_t> conditionIn(const CicsRequest& request, int slot) {
    if (!request.slotFilled(slot)) return std::nullopt;
    const int32_t condition = request.slotFullword(slot);
    if (condition <= 0 || condition >= kConditionCount) return std::nullopt;
    return condition;
}

} // namespace

// Pairs: the condition in slot 2n, its label (when written) in slot 2n + 1.
// A condition without a label goes back to its default action.
Response handleCondition(CicsTask& task, const CicsRequest& request) {
    for (int slot = 0; slot < 2 * quarn::kMaxHandlePairs; slot += 2)
        if (const auto condition = conditionIn(request, slot))
            task.level().conditions[*condition] =
                request.slotFilled(slot + 1) ? ConditionHandling::Label : ConditionHandling::Default;
    return {};
}

Response ignoreCondition(CicsTask& task, const CicsRequest& request) {
    for (int slot = 0; slot < quarn::kMaxIgnoredConditions; ++slot)
        if (const auto condition = conditionIn(request, slot))
            task.level().conditions[*condition] = ConditionHandling::Ignore;
    return {};
}

} // namespace tavix::cicstx
