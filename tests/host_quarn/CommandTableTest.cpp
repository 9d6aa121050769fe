// The slots the virtual machine reads for the commands it serves itself.
#include <algorithm>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "host/quarn/QuarnCommandTable.h"

namespace {

using quarn::QuarnCommand;
using quarn::QuarnOption;

// Pins parts of the command table that other code relies on by number. A list of expected function
// codes and slots is looked up by command and option name, so moving an option in the table fails
// here even if the table stays consistent in itself. Two further tests check rules instead of
// single values: the kinds allowed for options the host writes to, and where HANDLE CONDITION
// keeps its responses.
struct FixedSlot {
    std::string_view command;
    int fn;
    std::string_view option;
    int slot;
};

// Slots belong to a command and option together: SET is slot 3 for READQ TS but 2 for READQ TD and
// 1 for RETRIEVE.
const std::vector<FixedSlot> kFixedSlots = {
    {"ADDRESS", 0x0202, "COMMAREA", 0}, {"ADDRESS", 0x0202, "ACEE", 1},  {"ADDRESS", 0x0202, "CWA", 2},
    {"ADDRESS", 0x0202, "EIB", 3},      {"ADDRESS", 0x0202, "TCTUA", 4}, {"ADDRESS", 0x0202, "TWA", 5},
    {"GETMAIN", 0x0C02, "SET", 0},      {"GETMAIN", 0x0C02, "FLENGTH", 1}, {"GETMAIN", 0x0C02, "LENGTH", 2},
    {"GETMAIN", 0x0C02, "INITIMG", 3},  {"FREEMAIN", 0x0C04, "DATA", 0}, {"FREEMAIN", 0x0C04, "DATAPOINTER", 1},
    {"LOAD", 0x0E06, "PROGRAM", 0},     {"LOAD", 0x0E06, "SET", 1},      {"LOAD", 0x0E06, "FLENGTH", 2},
    {"LOAD", 0x0E06, "LENGTH", 3},      {"LOAD", 0x0E06, "ENTRY", 4},    {"LOAD", 0x0E06, "RESP", 7},
    {"RELEASE", 0x0E0A, "PROGRAM", 0},  {"RECEIVE", 0x0402, "SET", 3},   {"RECEIVE", 0x0402, "LENGTH", 4},
    {"READ", 0x0602, "SET", 3},         {"READ", 0x0602, "LENGTH", 4},   {"READNEXT", 0x060E, "SET", 3},
    {"READNEXT", 0x060E, "LENGTH", 4},  {"READPREV", 0x0610, "SET", 3},  {"READPREV", 0x0610, "LENGTH", 4},
    {"READQ TS", 0x0A04, "SET", 3},     {"READQ TS", 0x0A04, "LENGTH", 4}, {"RECEIVE MAP", 0x1802, "SET", 3},
    {"RECEIVE MAP", 0x1802, "LENGTH", 4}, {"READQ TD", 0x0804, "SET", 2}, {"READQ TD", 0x0804, "LENGTH", 3},
    {"RETRIEVE", 0x100A, "SET", 1},     {"RETRIEVE", 0x100A, "LENGTH", 2}, {"LINK", 0x0E02, "PROGRAM", 0},
};

TEST(QuarnCommandTable, KeepsTheSlotsTheMachineReads) {
    for (const FixedSlot& fixed : kFixedSlots) {
        SCOPED_TRACE(std::string(fixed.command) + " " + std::string(fixed.option));
        const QuarnCommand* command = quarn::findQuarnCommandNamed(fixed.command);
        // Fatal, because the pointer is used next; it also ends the test, so the rows after a
        // missing command go unchecked.
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->fn, fixed.fn);
        // RESP has a slot field of its own in the command, so it is compared there and not
        // searched for among the options.
        if (fixed.option == "RESP") {
            EXPECT_EQ(command->respSlot, fixed.slot);
            continue;
        }
        const auto option = std::find_if(command->options.begin(), command->options.end(),
                                         [&](const QuarnOption& o) { return o.name == fixed.option; });
        ASSERT_NE(option, command->options.end());
        EXPECT_EQ(option->slot, fixed.slot);
    }
}

// A SET or an output LENGTH is written by the host through a pointer.
TEST(QuarnCommandTable, ReceivingOptionsArePointers) {
    for (const QuarnCommand& command : quarn::kQuarnCommands)
        for (const QuarnOption& option : command.options) {
            if (option.use != quarn::QuarnUse::Area)
                continue;
            SCOPED_TRACE(std::string(command.words) + " " + std::string(option.name));
            // A range test on the enumerators: it holds only while the pointer kinds stay together
            // in the enum, from DA_INT16 up to PTRREF.
            EXPECT_GE(option.kind, QUARN_ARGVALTYPE_DA_INT16);
            EXPECT_LE(option.kind, QUARN_ARGVALTYPE_PTRREF);
        }
}

TEST(QuarnCommandTable, HandleConditionKeepsItsResponsesOddAndAboveThePairs) {
    const QuarnCommand* handle = quarn::findQuarnCommandNamed("HANDLE CONDITION");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->fn, 0x0204);
    // A pair puts the condition number in an even slot and its label in the odd slot after it.
    // With 46 pairs these fill slots 0 to 91, so a response must be odd and at least 92: 93 and 95
    // pass, 94 would not.
    for (const int slot : {handle->respSlot, handle->resp2Slot}) {
        EXPECT_EQ(slot % 2, 1);
        EXPECT_GE(slot, 2 * quarn::kMaxHandlePairs);
    }
    EXPECT_LT(handle->respSlot, handle->resp2Slot);
}

} // namespace
