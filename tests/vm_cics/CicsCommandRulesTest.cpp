// How the machine serves a command, as derived from the translator's table:
// in the machine, or by the host with or without the SET copy, and from
// which slots that copy reads.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "vm/Runtime/CicsCommandRules.h"

namespace {

using tavix::vm::CicsCommandRule;
using tavix::vm::CicsHandling;
using tavix::vm::kNoCicsSlot;

struct RuleCase {
    std::string_view command;
    CicsHandling handling;
    int setSlot;
    int lengthSlot;
};

const RuleCase kRuleCases[] = {
    {"READNEXT", CicsHandling::Host, 3, 4},
    {"READQ TD", CicsHandling::Host, 2, 3},
    {"RETRIEVE", CicsHandling::Host, 1, 2},
    // Served in the machine, which fills their SET itself: no copy afterwards.
    {"GETMAIN", CicsHandling::Getmain, kNoCicsSlot, kNoCicsSlot},
    {"LOAD", CicsHandling::Load, kNoCicsSlot, kNoCicsSlot},
    {"HANDLE CONDITION", CicsHandling::HandleCondition, kNoCicsSlot, kNoCicsSlot},
    // No SET option: the host only.
    {"WRITEQ TS", CicsHandling::Host, kNoCicsSlot, kNoCicsSlot},
    {"SEND MAP", CicsHandling::Host, kNoCicsSlot, kNoCicsSlot},
};

TEST(CicsCommandRules, FollowTheTranslatorsOptions) {
    for (const RuleCase& expected : kRuleCases) {
        SCOPED_TRACE(std::string(expected.command));
        const quarn::QuarnCommand* command = quarn::findQuarnCommandNamed(expected.command);
        ASSERT_NE(command, nullptr);
        const CicsCommandRule rule = tavix::vm::cicsCommandRule(static_cast<uint16_t>(command->fn));
        EXPECT_EQ(rule.handling, expected.handling);
        EXPECT_EQ(rule.setSlot, expected.setSlot);
        EXPECT_EQ(rule.lengthSlot, expected.lengthSlot);
    }
}

// X'5604' is no command of the table: the host only, without a guessed SET copy.
TEST(CicsCommandRules, AnUnknownCodeGoesToTheHostOnly) {
    const CicsCommandRule rule = tavix::vm::cicsCommandRule(0x5604);
    EXPECT_EQ(rule.handling, CicsHandling::Host);
    EXPECT_EQ(rule.setSlot, kNoCicsSlot);
    EXPECT_EQ(rule.lengthSlot, kNoCicsSlot);
}

} // namespace
