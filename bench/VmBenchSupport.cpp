/*
 * Prepares and runs programs for the virtual machine benchmarks. Sources are written to a
 * temporary directory and assembled there by a child process, then STEPLIB leads the machine to
 * the results. The directory name is shared state: assemblePrograms sets it, removePrograms clears
 * it, and an empty name means that nothing is assembled.
 */
#include "VmBenchSupport.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "vm/Logger.h"
#include "vm/TavixVM.h"

using namespace tavix::vm;

extern char** environ;

namespace tavix::bench {

namespace {
std::string& programDirectory() {
    static std::string dir;
    return dir;
}
} // namespace

// "LOOP", "AR", "2,3" puts AR in column 13 and the operands in column 23. resize also cuts, so a
// longer name or operation loses its end.
std::string statement(const std::string& name, const std::string& op, const std::string& operands) {
    std::string line = name;
    line.resize(12, ' ');
    std::string opField = op;
    opField.resize(10, ' ');
    return line + opField + operands + "\n";
}

// There is no PATH search, so args[0] must be a path. Standard error is not captured.
int runProcess(const std::vector<std::string>& args, std::string* out) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed first, or the read loop would never see end of file.
    // Reading comes before waitpid because a child blocked on a full pipe could not exit.
    close(fds[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (out != nullptr) *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::string& assemblePrograms(const char* tag, const std::vector<std::pair<std::string, std::string>>& programs) {
    std::string& dir = programDirectory();
    // Later calls ignore their tag and programs, so the first call must name all that the process
    // needs.
    if (!dir.empty()) return dir;
    std::string pattern = std::string("/tmp/") + tag + ".XXXXXX";
    const char* made = mkdtemp(pattern.data());
    if (made == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    dir = made;
    for (const auto& [name, source] : programs) {
        // The temporary stream closes at the end of this statement, so the source is complete
        // before tavixa opens it.
        std::ofstream(dir + "/" + name + ".asmi") << source;
        std::string out;
        const int rc = runProcess(
            {std::string(TAVIX_BIN_DIR) + "/tavixa", "-i", dir + "/" + name + ".asmi", "-o", dir + "/" + name + ".asmo"},
            &out);
        if (rc != 0) {
            std::cerr << "tavixa failed on " << name << ": " << out << std::endl;
            std::exit(1);
        }
    }
    setenv("STEPLIB", dir.c_str(), 1);
    unsetenv("TAVIX_LOG");
    unsetenv("TAVIX_HOME");
    return dir;
}

std::string statements(const std::vector<std::vector<std::string>>& rows) {
    std::string text;
    for (const auto& row : rows) text += statement(row[0], row[1], row[2]);
    return text;
}

int runBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    removePrograms();
    return 0;
}

void removePrograms() {
    std::string& dir = programDirectory();
    if (dir.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    // An empty name lets a later assemblePrograms start afresh.
    dir.clear();
}

void measureEntryRuns(benchmark::State& state, const char* program) {
    TAVIX_VM_ENTRY(program, nullptr, 0); // creates the machine and loads the program
    tavix::vm::Logger* logger = tavix::vm::Logger::getInstance();
    uint64_t executed = 0;
    for (auto _ : state) {
        // The logger's count runs on across calls, so each run adds only its own difference.
        const uint64_t before = logger->getInstCount();
        const int rc = TAVIX_VM_ENTRY(program, nullptr, 0);
        executed += logger->getInstCount() - before;
        if (rc != 0) {
            state.SkipWithError("the program did not return 0");
            break;
        }
    }
    state.counters["insn_per_sec"] = benchmark::Counter(static_cast<double>(executed), benchmark::Counter::kIsRate);
    state.counters["insn_per_run"] = benchmark::Counter(static_cast<double>(executed) / state.iterations());
}

} // namespace tavix::bench
