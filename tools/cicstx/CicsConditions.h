#pragma once
// What becomes of a command's response: the program goes on, the virtual
// machine branches to a HANDLE CONDITION label, or the transaction abends
// with the public abend code of the condition.
#include <array>
#include <cstdint>
#include <string_view>

namespace tavix::cicstx {

// How a program level has asked for a condition to be treated.
enum class ConditionHandling : uint8_t {
    Default, // no HANDLE CONDITION label, or one reset: the transaction abends
    Label,   // HANDLE CONDITION with a label: the machine branches there
    Ignore   // IGNORE CONDITION: the program goes on
};

inline constexpr int kConditionCount = 128; // RESP values that can have a label
inline constexpr int32_t kErrorCondition = 1;

using ConditionTable = std::array<ConditionHandling, kConditionCount>;

enum class ConditionAction { Continue, Branch, Abend };

// The rule for a response other than NORMAL: RESP/RESP2 or NOHANDLE on the
// command take it as it is; otherwise the condition's own handling decides,
// and a condition left to the default follows an IGNORE CONDITION ERROR. A
// HANDLE CONDITION ERROR label cannot be taken (the machine keeps one label
// per condition number), so such a condition abends.
ConditionAction conditionAction(int32_t resp, bool hasResp, bool noHandle, const ConditionTable& handling);

// The abend code of an unhandled condition ("AEIM" for NOTFND ...).
std::string_view abendCodeOf(int32_t resp);

} // namespace tavix::cicstx
