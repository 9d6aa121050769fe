#pragma once
// How the machine serves each EXEC CICS function code (EIBFN), derived from
// the translator's command table: the commands served in the machine, or
// around the host call, are named here; every other command goes to the host,
// and one with a SET option gets its data by pointer from the host, copied
// into storage afterwards with the halfword length of its LENGTH option.
//
// A code the table lacks goes to the host only. X'5604' is one: no command
// of ours carries it with a known SET and LENGTH slot, and a guessed copy
// could store into the program at a place it never named.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/quarn/QuarnCommandTable.h"

namespace tavix::vm {

enum class CicsHandling : uint8_t { Host, Address, HandleCondition, Getmain, Freemain, Link, Load, Release };

inline constexpr int kNoCicsSlot = -1;

struct CicsCommandRule {
    uint16_t fn = 0;
    CicsHandling handling = CicsHandling::Host;
    int setSlot = kNoCicsSlot;    // where the host returns the data's address
    int lengthSlot = kNoCicsSlot; // the data's length, a halfword
};

namespace cics_rules {

struct MachineCommand {
    std::string_view words;
    CicsHandling handling;
};

inline constexpr MachineCommand kMachineCommands[] = {
    {"ADDRESS", CicsHandling::Address}, {"HANDLE CONDITION", CicsHandling::HandleCondition},
    {"GETMAIN", CicsHandling::Getmain}, {"FREEMAIN", CicsHandling::Freemain},
    {"LINK", CicsHandling::Link},       {"LOAD", CicsHandling::Load},
    {"RELEASE", CicsHandling::Release}};

consteval bool machineCommandsAreTranslated() {
    for (const MachineCommand& command : kMachineCommands)
        quarn::quarnFunctionCode(command.words);
    return true;
}
static_assert(machineCommandsAreTranslated());

constexpr CicsHandling handlingOf(std::string_view words) {
    for (const MachineCommand& command : kMachineCommands)
        if (command.words == words)
            return command.handling;
    return CicsHandling::Host;
}

// The position of option `name` in `command`; past the end when it has none.
constexpr std::size_t optionIndex(const quarn::QuarnCommand& command, std::string_view name) {
    std::size_t index = 0;
    while (index < command.options.size() && command.options[index].name != name)
        ++index;
    return index;
}

constexpr bool isHalfword(quarn_argvaltype_t kind) {
    return kind == QUARN_ARGVALTYPE_DA_INT16 || kind == QUARN_ARGVALTYPE_DV_INT16;
}

constexpr CicsCommandRule ruleOf(const quarn::QuarnCommand& command) {
    CicsCommandRule rule{static_cast<uint16_t>(command.fn), handlingOf(command.words)};
    // GETMAIN and LOAD, served in the machine, fill their SET themselves.
    const std::size_t set = optionIndex(command, "SET");
    if (rule.handling != CicsHandling::Host || set == command.options.size())
        return rule;
    const std::size_t length = optionIndex(command, "LENGTH");
    if (command.options[set].kind != QUARN_ARGVALTYPE_PTRREF || length == command.options.size() ||
        !isHalfword(command.options[length].kind))
        throw "a SET the host fills needs a pointer slot and a halfword LENGTH";
    rule.setSlot = command.options[set].slot;
    rule.lengthSlot = command.options[length].slot;
    return rule;
}

} // namespace cics_rules

// One rule per command of the translator's table, in its order.
inline constexpr auto kCicsCommandRules = [] {
    std::array<CicsCommandRule, std::size(quarn::kQuarnCommands)> rules;
    for (std::size_t i = 0; i < rules.size(); ++i)
        rules[i] = cics_rules::ruleOf(quarn::kQuarnCommands[i]);
    return rules;
}();

// The rule of function code `fn`.
constexpr CicsCommandRule cicsCommandRule(uint16_t fn) {
    for (const CicsCommandRule& rule : kCicsCommandRules)
        if (rule.fn == fn)
            return rule;
    return {fn, CicsHandling::Host};
}

} // namespace tavix::vm
