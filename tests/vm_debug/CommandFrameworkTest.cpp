// Command texts: cutting, number reading, matching a command by word or
// alias, and the option words of each command, including the values that a
// later use keeps. Nothing here reaches the program being debugged.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vm/debug/CommandManager.h"
#include "vm/debug/CommandObject.h"
#include "vm/debug/commands/CommandBreakpoint.h"
#include "vm/debug/commands/CommandDisplay.h"
#include "vm/debug/commands/CommandMemory.h"
#include "vm/debug/commands/CommandNumber.h"
#include "vm/debug/commands/CommandSetRegister.h"
#include "vm/debug/commands/CommandSetVariable.h"

using namespace tavix::vm;
using Words = std::vector<std::string>;

namespace {

TEST(CommandText, TokenParseKeepsEmptyPieces) {
    const struct {
        std::string text;
        Words pieces;
    } cases[] = {
        {"a:b", {"a", "b"}}, {"a::b", {"a", "", "b"}}, {"", {""}},
        {"abc", {"abc"}},    {":a:", {"", "a", ""}},   {"P:S:V:W", {"P", "S", "V", "W"}},
    };
    for (const auto& c : cases) EXPECT_EQ(CommandObject::TokenParse(c.text, ":"), c.pieces) << c.text;
}

TEST(CommandText, NumbersAreSigned32BitWithTrailingTextIgnored) {
    const struct {
        std::string text;
        int base;
        std::optional<int32_t> value;
    } cases[] = {
        {"12", 10, 12},          {" -5", 10, -5},           {"+7", 10, 7},
        {"12abc", 10, 12},       {"abc", 10, std::nullopt}, {"", 10, std::nullopt},
        {"2147483647", 10, 2147483647},                     {"2147483648", 10, std::nullopt},
        {"-2147483648", 10, INT32_MIN},                     {"99999999999999999999", 10, std::nullopt},
        {"1A0", 16, 416},        {"0x1a0", 16, 416},        {"-0x10", 16, -16},
        {"7fffffff", 16, INT32_MAX},                        {"FFFFFFFF", 16, std::nullopt},
        {"g1", 16, std::nullopt}, {"1A0", 10, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseInt32(c.text, c.base), c.value) << c.text << " base " << c.base;
}

TEST(CommandText, CommandsMatchByWordBeforeAliasInTableOrder) {
    CommandManager manager;
    const struct {
        Words words;
        const char* command; // null: no command
        bool byAlias;
    } cases[] = {
        {{"next"}, "next", false},
        {{"n"}, "next", true},
        {{"NEXT"}, nullptr, false},
        {{"s"}, "step", true},
        {{"r"}, "run", true},
        {{"b", "1"}, "break", true},
        {{"m", "0x10:4"}, "memory", true},
        {{"display", "X"}, "display", false},
        {{"d", "X"}, nullptr, false},
        {{"set", "register", "1:2"}, "set register", false},
        {{"set", "variable", "a:b:c"}, "set variable", false},
        {{"set", "register"}, nullptr, false},
        {{"set", "foo", "x"}, nullptr, false},
        {{}, nullptr, false},
    };
    for (const auto& c : cases) {
        const std::string what = c.words.empty() ? "(no word)" : c.words.front();
        CommandObject* byWord = manager.HasCommand(c.words);
        CommandObject* byAlias = manager.HasAlias(c.words);
        CommandObject* found = byWord != nullptr ? byWord : byAlias;
        if (c.command == nullptr) {
            EXPECT_EQ(found, nullptr) << what;
            continue;
        }
        ASSERT_NE(found, nullptr) << what;
        EXPECT_EQ(found->GetCommand(), c.command) << what;
        EXPECT_EQ(byWord == nullptr, c.byAlias) << what;
    }
}

// Runs CheckCommand and ParseOption on one text; `printed` is what went to standard output.
template <typename Command>
bool parse(Command& command, const Words& words, std::string& printed) {
    EXPECT_TRUE(command.CheckCommand(words)) << words.front();
    testing::internal::CaptureStdout();
    const bool parsed = command.ParseOption();
    printed = testing::internal::GetCapturedStdout();
    return parsed;
}

TEST(CommandOptions, BreakTargetKeepsTheEarlierProgram) {
    CommandBreakpoint command;
    std::string printed;
    EXPECT_FALSE(parse(command, {"break"}, printed));
    EXPECT_EQ(printed, "option parse failed\n");
    EXPECT_FALSE(parse(command, {"break", "line", "P:1", "x"}, printed));
    EXPECT_EQ(printed, "option parse failed\n");

    EXPECT_TRUE(parse(command, {"break", "line", "PROG:12:junk"}, printed));
    EXPECT_EQ(command.GetBreakpointOption().program_name, "PROG");
    EXPECT_EQ(command.GetBreakpointOption().value, "12");
    EXPECT_TRUE(parse(command, {"break", "line", "30"}, printed));
    EXPECT_EQ(command.GetBreakpointOption().program_name, "PROG");
    EXPECT_EQ(command.GetBreakpointOption().value, "30");
    EXPECT_EQ(printed, "");
}

TEST(CommandOptions, DisplayPartsKeepEarlierValues) {
    CommandDisplay command;
    std::string printed;
    EXPECT_FALSE(parse(command, {"display"}, printed));
    EXPECT_EQ(printed, "option parse failed\n");
    EXPECT_FALSE(parse(command, {"display", "A", "1", "2"}, printed));
    EXPECT_FALSE(parse(command, {"display", "A", "x:4"}, printed)) << "a bad offset";
    EXPECT_FALSE(parse(command, {"display", "A", "z"}, printed)) << "a bad length";
    EXPECT_EQ(printed, "");

    EXPECT_TRUE(parse(command, {"display", "PROG:SYM", "4:12"}, printed));
    EXPECT_TRUE(parse(command, {"display", "OTHER", "8"}, printed));
    const SymbolOption& o = command.GetSymbolOption();
    EXPECT_EQ(o.program, "PROG");
    EXPECT_EQ(o.symbol, "OTHER");
    EXPECT_EQ(o.offset, 4);
    EXPECT_EQ(o.length, 8);
}

TEST(CommandOptions, SetRegisterKeepsTheEarlierRegister) {
    CommandSetRegister command;
    std::string printed;
    EXPECT_FALSE(parse(command, {"set", "register", "1", "2"}, printed));
    EXPECT_EQ(printed, "option parse failed\n");
    EXPECT_TRUE(parse(command, {"set", "register", "3:-1"}, printed));
    EXPECT_TRUE(parse(command, {"set", "register", "7"}, printed));
    EXPECT_EQ(command.GetRegisterOption().reg_no, "3");
    EXPECT_EQ(command.GetRegisterOption().value, "7");

    const struct {
        const char* option;
        StatusCode status;
    } refused[] = {{"16:1", StatusCode::COMMAND_INVALID_OPTION},
                   {"-1:1", StatusCode::COMMAND_INVALID_OPTION},
                   {"x:1", StatusCode::COMMAND_INVALID_OPTION},
                   {"2:4294967296", StatusCode::COMMAND_INVALID_OPTION}};
    for (const auto& c : refused) {
        ASSERT_TRUE(command.CheckCommand({"set", "register", c.option}));
        EXPECT_EQ(command.Run(""), c.status) << c.option;
    }
}

TEST(CommandOptions, SetVariableNeedsExactlyThreePieces) {
    CommandSetVariable command;
    std::string printed;
    EXPECT_FALSE(parse(command, {"set", "variable", "P:S:V", "more"}, printed));
    EXPECT_EQ(printed, "option parse failed\n");
    for (const char* option : {"P:S", "P:S:V:W", "PSV"}) {
        EXPECT_FALSE(parse(command, {"set", "variable", option}, printed)) << option;
        EXPECT_EQ(printed, "") << option;
    }
    EXPECT_TRUE(parse(command, {"set", "variable", "PROG:SYM:ABC"}, printed));
    EXPECT_EQ(command.GetVariableOption().program_name, "PROG");
    EXPECT_EQ(command.GetVariableOption().symbol_name, "SYM");
    EXPECT_EQ(command.GetVariableOption().value, "ABC");
}

TEST(CommandOptions, MemoryAddsByHexAddressAndRemovesByNumber) {
    const struct {
        Words words;
        bool parsed;
        uint64_t address;
        int32_t length;
        int32_t removed;
    } cases[] = {
        {{"memory", "0x1A0:16"}, true, 416, 16, 0},
        {{"memory", "1a0:16"}, true, 416, 16, 0},
        {{"m", "-0x10:4"}, true, 0xFFFFFFFFFFFFFFF0ull, 4, 0},
        {{"memory", "remove", "5"}, true, 0, 0, 5},
        {{"memory", "whatever", "6"}, true, 0, 0, 6},
        {{"memory", "0x1A0"}, false, 0, 0, 0},
        {{"memory", "1:2:3"}, false, 0, 0, 0},
        {{"memory", "zz:2"}, false, 0, 0, 0},
        {{"memory", "0x100000000:2"}, false, 0, 0, 0},
        {{"memory", "remove", "x"}, false, 0, 0, 0},
        {{"memory", "a", "b", "c"}, false, 0, 0, 0},
        {{"memory"}, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        CommandMemory command;
        const bool matched = c.words.front() == "m" ? command.CheckAlias(c.words) : command.CheckCommand(c.words);
        ASSERT_TRUE(matched);
        testing::internal::CaptureStdout();
        EXPECT_EQ(command.ParseOption(), c.parsed) << c.words.back();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        if (!c.parsed) continue;
        EXPECT_EQ(command.GetMemoryOption().address, c.address) << c.words.back();
        EXPECT_EQ(command.GetMemoryOption().length, c.length) << c.words.back();
        EXPECT_EQ(command.GetRemoveIndex(), c.removed) << c.words.back();
    }
}

} // namespace
