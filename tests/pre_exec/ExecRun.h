#pragma once
// Runs the real tavixpp with --enable-cics on a source written by a test, with
// STONEGATE_HOME pointing at a translator library.
#include <optional>
#include <string>
#include <vector>

#include "support/ProgramRunner.h"
#include "support/TempDir.h"

namespace exectest {

// STONEGATE_HOME of a test translator built with this suite: "scripted"
// (answers from a script, see ScriptedQuarn.cpp) or "noentry".
std::string translatorHome(const std::string& variant);

// One script line: the statement text (with its ";"), the numbers
// "<rc> <fn> <fn_sup> <optargflag> <optflag> <argnum>" and one
// "<kind>:<move>:<name>" field per slot.
std::string scriptLine(const std::string& text, const std::string& numbers, const std::vector<std::string>& args = {});

struct CicsRun {
    tavix::test::RunResult run;
    std::string input; // full path of P.asm
    std::string asmi;  // the output, empty when none was written
    int translatorLoads = 0; // times a test translator was loaded
};

struct CicsRunSetup {
    std::optional<std::string> home = translatorHome("scripted"); // nullopt: STONEGATE_HOME unset
    std::vector<std::string> script;                              // lines of scriptLine
    std::vector<std::string> extraArgs;
};

// The scripted translator answering with `script`.
CicsRunSetup scripted(std::vector<std::string> script, std::vector<std::string> extraArgs = {});

// Writes P.asm (and the script) into `dir` and runs tavixpp --enable-cics on it.
CicsRun runCics(const tavix::test::TempDir& dir, const std::string& source, const CicsRunSetup& setup = {});

// A statement as the .asmi carries it.
std::string asmiLine(const std::string& name, const std::string& operation, const std::string& operand);

// True when every line of `expected` is a line of `text`, in that order.
bool hasLinesInOrder(const std::string& text, const std::vector<std::string>& expected);

} // namespace exectest
