// Watched program symbols, the program that holds the PC, and writing a symbol.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "DebugPrograms.h"
#include "vm/InternalSymbol.h"
#include "vm/Loader.h"
#include "vm/Memory.h"
#include "vm/PSW.h"
#include "vm/debug/backend/DebugSymbol.h"

using namespace tavix::vm;
using namespace tavix::test;

namespace {

// Throws for an unknown symbol, so a mistake in a test's names is reported with those names and
// doesn't become a null dereference.
const InternalSymbol& symbolOf(const std::string& program, const std::string& name) {
    const InternalSymbol* symbol = loader().getInternalSymbolByName(program, name);
    if (symbol == nullptr)
        throw std::runtime_error("no symbol " + program + " " + name);
    return *symbol;
}

uint64_t addressOf(const std::string& program, const std::string& name) {
    return static_cast<uint64_t>(symbolOf(program, name).getLocationCounter());
}

// Copies from the test process into VM storage; bytesAt copies the other way.
void store(uint64_t address, const std::vector<uint8_t>& bytes) {
    memory().copyVirtualToTavix(address, bytes.data(), bytes.size());
}

std::vector<uint8_t> bytesAt(uint64_t address, size_t count) {
    std::vector<uint8_t> bytes(count);
    memory().copyTavixToVirtual(bytes.data(), address, count);
    return bytes;
}

class SymbolWatchTest : public ::testing::Test {
protected:
    // A refused replacement removes the watch of that symbol and program.
    void TearDown() override {
        // INT32_MAX is longer than these symbols, so each call is refused and leaves no watch
        // behind. Pairs that name no symbol, such as DBGOTHER and COUNT, are simply refused.
        for (const char* program : {"DBGMAIN", "DBGOTHER"})
            for (const char* name : {"TEXT", "COUNT", "OWN"})
                symbols->AddWatchSymbol(program, name, INT32_MAX, 0);
    }

    // Stops at `pc` and returns the watches.
    std::map<std::string, DebugSymbolWrapper> stopAt(int64_t pc) {
        // The PC has to be set first: GetSymbol takes the current program from it, refreshes that
        // program's watches and remembers the program as the last stop.
        psw().setPC(pc);
        return symbols->GetSymbol();
    }

    // First: the programs are loaded before any store is made.
    const DebugPrograms* programs = &debugPrograms();
    DebugSymbol* symbols = DebugSymbol::GetInstance();
};

TEST_F(SymbolWatchTest, CurrentProgramIsTheNearestEntryAtOrBelowThePc) {
    // The search takes the entry with the highest address that isn't above the PC, so main + 4
    // still belongs to DBGMAIN, and a PC of 1 has no entry and gives an empty name without a
    // message. In the tie the entry found isn't a program, which gives an empty name and the
    // message.
    const struct {
        const char* what;
        int64_t pc;
        std::string program;
        std::string output;
    } cases[] = {
        {"below every entry", 1, "", ""},
        {"at a program's start", programs->main, "DBGMAIN", ""},
        {"inside a program", programs->main + 4, "DBGMAIN", ""},
        {"inside the next program", programs->other + 2, "DBGOTHER", ""},
        // AATIE and DBGTIE share the address; AATIE comes first and is no program.
        {"tie of an entry and its program", programs->tie, "", "program not found\n"},
    };
    for (const auto& c : cases) {
        psw().setPC(c.pc);
        ::testing::internal::CaptureStdout();
        // The message goes to standard output and not into the result, so the call runs between
        // the start and the end of a capture.
        const std::string program = symbols->GetCurrentProgram();
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.output) << c.what;
        EXPECT_EQ(program, c.program) << c.what;
    }
}

TEST_F(SymbolWatchTest, OnlyTheWatchesOfTheCurrentProgramAreRefreshed) {
    store(addressOf("DBGMAIN", "COUNT"), {0, 0, 0, 7});
    store(addressOf("DBGOTHER", "OWN"), {1, 2, 3, 4});
    psw().setPC(programs->main);
    ASSERT_TRUE(symbols->AddWatchSymbol("DBGMAIN", "COUNT", 0, 0));
    ASSERT_TRUE(symbols->AddWatchSymbol("DBGOTHER", "OWN", 0, 0));

    auto watches = stopAt(programs->main);
    EXPECT_EQ(watches.at("COUNT").previous_data, (std::vector<uint8_t>{0, 0, 0, 7}));
    // There was no stop in DBGOTHER yet, so OWN still shows the zeros it was given when it was
    // added, although storage holds 1, 2, 3, 4.
    EXPECT_EQ(watches.at("OWN").previous_data, (std::vector<uint8_t>{0, 0, 0, 0}));

    store(addressOf("DBGMAIN", "COUNT"), {0, 0, 0, 8});
    watches = stopAt(programs->other);
    // Storage now holds 8, but this stop is in DBGOTHER, so the watch of DBGMAIN keeps the 7 from
    // its own last stop.
    EXPECT_EQ(watches.at("COUNT").previous_data, (std::vector<uint8_t>{0, 0, 0, 7}));
    EXPECT_EQ(watches.at("OWN").previous_data, (std::vector<uint8_t>{1, 2, 3, 4}));

    store(addressOf("DBGOTHER", "OWN"), {9, 9, 9, 9});
    // With no current program nothing is refreshed, and OWN keeps its old bytes though storage has
    // changed to nines.
    watches = stopAt(1); // no program holds the PC
    EXPECT_EQ(watches.at("OWN").previous_data, (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST_F(SymbolWatchTest, AddingTheSameSymbolOfTheSameProgramReplacesTheWatch) {
    ASSERT_TRUE(symbols->AddWatchSymbol("DBGMAIN", "TEXT", 0, 0));
    // A length of 0 is replaced by the symbol's full length, here 8.
    EXPECT_EQ(symbols->GetSymbol().at("TEXT").length, 8);
    ASSERT_TRUE(symbols->AddWatchSymbol("DBGMAIN", "TEXT", 6, 2));
    const DebugSymbolWrapper watch = symbols->GetSymbol().at("TEXT");
    EXPECT_EQ(watch.length, 6);
    EXPECT_EQ(watch.offset, 2);
    EXPECT_EQ(watch.program_name, "DBGMAIN");
    // The data covers the whole symbol even though 6 bytes from offset 2 were asked for; length
    // and offset only describe the part to show.
    EXPECT_EQ(watch.previous_data.size(), 8u);
}

TEST_F(SymbolWatchTest, ANameWatchedUnderAnotherProgramKeepsTheEarlierWatch) {
    ASSERT_TRUE(symbols->AddWatchSymbol("DBGMAIN", "TEXT", 0, 0));
    // The call reports success, yet the watch isn't taken: watches are kept by symbol name alone,
    // and the one of DBGMAIN stays in place with its address and length.
    EXPECT_TRUE(symbols->AddWatchSymbol("DBGOTHER", "TEXT", 2, 1));
    const DebugSymbolWrapper watch = symbols->GetSymbol().at("TEXT");
    EXPECT_EQ(watch.program_name, "DBGMAIN");
    EXPECT_EQ(watch.symbol_data.getLocationCounter(), static_cast<int64_t>(addressOf("DBGMAIN", "TEXT")));
    EXPECT_EQ(watch.length, 8);
}

TEST_F(SymbolWatchTest, AnEmptyProgramMeansTheProgramOfTheLastStop) {
    stopAt(programs->other);
    // Only GetSymbol records a stop, so moving the PC by itself leaves DBGOTHER as the program
    // that an empty name stands for. OWN is then found there although the PC is in DBGMAIN.
    psw().setPC(programs->main); // not a stop: the last one was in DBGOTHER
    ASSERT_TRUE(symbols->AddWatchSymbol("", "OWN", 0, 0));
    EXPECT_EQ(symbols->GetSymbol().count("OWN"), 1u);
    ASSERT_TRUE(symbols->AddWatchSymbol("COUNT", 0, 0)); // the program holding the PC now
    EXPECT_EQ(symbols->GetSymbol().at("COUNT").program_name, "DBGMAIN");
}

TEST_F(SymbolWatchTest, UnknownSymbolsAndBadPartsAreRefused) {
    // TEXT is 8 bytes long; a length of 0 shows the whole symbol.
    const struct {
        const char* program;
        const char* name;
        int32_t length;
        int32_t offset;
        bool accepted;
    } cases[] = {
        {"DBGMAIN", "TEXT", 0, 0, true},   {"DBGMAIN", "TEXT", 8, 8, true},  {"DBGMAIN", "TEXT", 4, 4, true},
        {"DBGMAIN", "TEXT", 0, 8, true},   {"DBGMAIN", "TEXT", 9, 0, false}, {"DBGMAIN", "TEXT", -1, 0, false},
        {"DBGMAIN", "TEXT", 4, 5, false},  {"DBGMAIN", "TEXT", 0, 9, false}, {"DBGMAIN", "TEXT", 0, -1, false},
        {"DBGMAIN", "NOSUCH", 0, 0, false}, {"DBGOTHER", "COUNT", 0, 0, false},
    };
    for (const auto& c : cases) {
        const bool added = symbols->AddWatchSymbol(c.program, c.name, c.length, c.offset);
        EXPECT_EQ(added, c.accepted) << c.program << " " << c.name << " " << c.length << " " << c.offset;
        const auto watches = symbols->GetSymbol();
        const auto found = watches.find(c.name);
        // The name alone isn't enough, since the entry under it could belong to another program.
        const bool watched = found != watches.end() && found->second.program_name == c.program;
        EXPECT_EQ(watched, c.accepted) << c.program << " " << c.name << " " << c.length << " " << c.offset;
        // Removes an accepted watch, so that each row starts without a watch of its symbol and
        // doesn't test a replacement.
        symbols->AddWatchSymbol(c.program, c.name, INT32_MAX, 0);
    }
}

TEST_F(SymbolWatchTest, ARefusedReplacementLeavesTheWatchRemoved) {
    ASSERT_TRUE(symbols->AddWatchSymbol("DBGMAIN", "TEXT", 0, 0));
    // The removal goes by symbol and program together and happens even though the new length is
    // then refused. 99 under DBGOTHER therefore leaves the watch of DBGMAIN alone, while 99 under
    // DBGMAIN loses it.
    EXPECT_FALSE(symbols->AddWatchSymbol("DBGOTHER", "TEXT", 99, 0)); // another program: nothing removed
    EXPECT_EQ(symbols->GetSymbol().count("TEXT"), 1u);
    EXPECT_FALSE(symbols->AddWatchSymbol("DBGMAIN", "TEXT", 99, 0));
    EXPECT_EQ(symbols->GetSymbol().count("TEXT"), 0u);
}

TEST_F(SymbolWatchTest, SetSymbolWritesAtMostTheSymbolsLength) {
    const uint64_t text = addressOf("DBGMAIN", "TEXT");
    // Kept for comparison after each write: surplus characters of the 12-character value must not
    // show up in TAIL.
    const std::vector<uint8_t> tail = bytesAt(addressOf("DBGMAIN", "TAIL"), 4);
    const struct {
        std::string value;
        std::string expected; // TEXT after the write; it was "........"
    } cases[] = {
        {"", "........"},
        {"AB", "AB......"},
        {"ABCDEFGH", "ABCDEFGH"},
        {"ABCDEFGHIJKL", "ABCDEFGH"},
    };
    for (const auto& c : cases) {
        // Refilled for each case, so the dots left after "AB" show that a short value isn't
        // padded. An empty value succeeds and writes nothing, and the characters arrive in storage
        // unconverted.
        store(text, std::vector<uint8_t>(8, '.'));
        EXPECT_TRUE(symbols->SetSymbol("DBGMAIN", "TEXT", c.value)) << c.value;
        const std::vector<uint8_t> now = bytesAt(text, 8);
        EXPECT_EQ(std::string(now.begin(), now.end()), c.expected) << c.value;
        EXPECT_EQ(bytesAt(addressOf("DBGMAIN", "TAIL"), 4), tail) << c.value;
    }
}

TEST_F(SymbolWatchTest, SetSymbolOfAnUnknownSymbolFails) {
    // NOSUCH is unknown in DBGMAIN. COUNT does exist there but not in DBGOTHER, so the lookup has
    // to respect the program and not only the name.
    for (const auto& [program, name] : {std::pair{"DBGMAIN", "NOSUCH"}, std::pair{"DBGOTHER", "COUNT"}}) {
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(symbols->SetSymbol(program, name, "X"));
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "symbol doesn't exist\n") << program << " " << name;
    }
}

} // namespace
