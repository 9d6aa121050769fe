#pragma once
// Shared parts of the virtual-machine benchmarks: statement lines of an
// intermediate source, running a program as a child, assembling programs with
// bin/tavixa into a temporary STEPLIB directory, and the entry-run loop that
// reports simulated instructions per second.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

namespace tavix::bench {

// One statement: name padded to 12 columns, operation to 10.
std::string statement(const std::string& name, const std::string& op, const std::string& operands);
// The statements of rows {name, operation, operands}, in order.
std::string statements(const std::vector<std::vector<std::string>>& rows);

// Runs args[0] with the arguments; standard output into *out when given.
// Returns the exit status, or -1 when the program could not run or was killed.
int runProcess(const std::vector<std::string>& args, std::string* out = nullptr);

// Assembles every (name, source) once into a fresh directory /tmp/<tag>.XXXXXX,
// points STEPLIB at it and switches logging off (TAVIX_LOG and TAVIX_HOME
// unset). Exits the process when tavixa fails. Later calls return the same directory.
const std::string& assemblePrograms(const char* tag, const std::vector<std::pair<std::string, std::string>>& programs);

// Removes the directory made by assemblePrograms, if any.
void removePrograms();

// The main() of a benchmark program: runs the registered benchmarks, then removePrograms().
int runBenchmarks(int argc, char** argv);

// Runs `program` through TAVIX_VM_ENTRY once per iteration (after one untimed
// run that creates the machine and loads it) and reports insn_per_sec and
// insn_per_run; a run whose return code is not 0 is an error.
void measureEntryRuns(benchmark::State& state, const char* program);

} // namespace tavix::bench
