// ENQ and DEQ through the host's lock calls (brim) in one process, over a
// data-set root in the temporary folder (TMPDIR).
//
// enq_deq_pair: an ENQ and the DEQ of one resource under exclusive control.
// lock_file_per_resource: the same pair as one descriptor per resource makes
// it, for reference: the lock file opened and its byte locked, then closed.
// Counter syscalls_per_pair: the system calls of one pair, counted by strace -c
// on this program making 2,000 pairs against none (-1: strace could not run).
// hold_10000: 10,000 resources taken and held at once, then released; counters
// descriptors_holding_one and descriptors_holding_10000: the descriptors the
// process has open while it holds one, and all of them.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/Brim.h"
#include "host/LockFile.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCountedPairs = 2000;
constexpr int kHeld = 10000;

brim_lock_record resource(int number) {
    brim_lock_record record{};
    std::memcpy(record.qname, "BENCHQ  ", BRIM_QNAME_SIZE);
    const std::string rname = "RESOURCE." + std::to_string(number);
    record.rname_length = static_cast<unsigned char>(rname.size());
    std::memcpy(record.rname, rname.data(), rname.size());
    record.lock_type = BRIM_EXCLUSIVE;
    return record;
}

// The owner brim is given, read once.
pid_t owner() {
    static const pid_t pid = getpid();
    return pid;
}

// An ENQ and its DEQ through brim.
bool brimPair(const brim_lock_record& record) {
    return brim_lock_all(owner(), 1, &record, -2, 0) == 0 && brim_unlock(&record, owner(), BRIM_EXCLUSIVE) == 0;
}

// The pair as a lock file descriptor per resource makes it.
bool descriptorPair(const std::string& lockFile, const brim_lock_record& record) {
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(tavix::host::resourceLockByte(tavix::host::brimResourceName(record)));
    range.l_len = 1;
    const bool locked = ::fcntl(fd, F_OFD_SETLKW, &range) == 0;
    ::close(fd);
    return locked;
}

// The reference's lock file, in the root.
std::string lockFile() { return std::string(std::getenv("TAVIX_DSROOT")) + "/per-resource.lock"; }

// One warm-up pair (the lock file opened), then `pairs` pairs: the way a
// counted run makes them.
int makePairs(int pairs, bool perDescriptor) {
    const brim_lock_record record = resource(0);
    for (int i = 0; i <= pairs; ++i)
        if (!(perDescriptor ? descriptorPair(lockFile(), record) : brimPair(record))) return 1;
    return 0;
}

// The system calls strace -c -f counts in this program making `pairs` pairs; -1 when it cannot.
long countedCalls(int pairs, bool perDescriptor) {
    const std::string out = std::string(std::getenv("TAVIX_DSROOT")) + "/strace.txt";
    std::vector<std::string> words = {"strace", "-f", "-c", "-o", out, fs::read_symlink("/proc/self/exe").string(),
                                      "--pairs", std::to_string(pairs)};
    if (perDescriptor) words.push_back("--per-descriptor");
    const pid_t child = fork();
    if (child == 0) {
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1); // the leak check cannot run under ptrace
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        ::execvp("strace", argv.data());
        std::_Exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    std::ifstream table(out);
    std::string line;
    long calls = -1;
    while (std::getline(table, line)) {
        std::istringstream words(line);
        std::vector<std::string> columns;
        for (std::string column; words >> column;) columns.push_back(column);
        // "% time  seconds  usecs/call  calls  [errors]  total"
        if (columns.size() >= 5 && columns.back() == "total") calls = std::stol(columns[3]);
    }
    return calls;
}

double callsPerPair(bool perDescriptor) {
    const long many = countedCalls(kCountedPairs, perDescriptor);
    const long none = countedCalls(0, perDescriptor);
    if (many < 0 || none < 0) return -1;
    return static_cast<double>(many - none) / kCountedPairs;
}

int openDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& fd : fs::directory_iterator("/proc/self/fd")) ++count;
    return count - 1; // the listing's own
}

void enq_deq_pair(benchmark::State& state) {
    const brim_lock_record record = resource(0);
    for (auto _ : state)
        if (!brimPair(record)) state.SkipWithError("ENQ or DEQ refused");
    state.counters["syscalls_per_pair"] = callsPerPair(false);
}
BENCHMARK(enq_deq_pair);

void lock_file_per_resource(benchmark::State& state) {
    const brim_lock_record record = resource(0);
    const std::string file = lockFile();
    for (auto _ : state)
        if (!descriptorPair(file, record)) state.SkipWithError("lock refused");
    state.counters["syscalls_per_pair"] = callsPerPair(true);
}
BENCHMARK(lock_file_per_resource);

void hold_10000(benchmark::State& state) {
    std::vector<brim_lock_record> records;
    for (int i = 0; i < kHeld; ++i) records.push_back(resource(i));
    int holdingOne = 0;
    int holdingAll = 0;
    for (auto _ : state) {
        for (int i = 0; i < kHeld; ++i) {
            if (brim_lock_all(owner(), 1, &records[i], -2, 0) != 0) state.SkipWithError("ENQ refused");
            if (i == 0) holdingOne = openDescriptors();
        }
        holdingAll = openDescriptors();
        for (const brim_lock_record& record : records) brim_unlock(&record, owner(), BRIM_EXCLUSIVE);
    }
    state.counters["descriptors_holding_one"] = holdingOne;
    state.counters["descriptors_holding_10000"] = holdingAll;
}
BENCHMARK(hold_10000)->Unit(benchmark::kMillisecond);

// The data-set root of the run: made in the temporary folder, removed at exit.
class Root {
public:
    Root() {
        std::string pattern = (fs::temp_directory_path() / "tavix_enq_bench_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        dir_ = pattern;
        setenv("TAVIX_DSROOT", dir_.c_str(), 1);
    }
    ~Root() {
        std::error_code ignored;
        if (!dir_.empty()) fs::remove_all(dir_, ignored);
    }
    bool made() const { return !dir_.empty(); }

private:
    std::string dir_;
};

} // namespace

int main(int argc, char** argv) {
    // A counted run under strace: --pairs N [--per-descriptor], over the caller's root.
    if (argc >= 3 && std::strcmp(argv[1], "--pairs") == 0)
        return makePairs(std::atoi(argv[2]), argc > 3 && std::strcmp(argv[3], "--per-descriptor") == 0);
    const Root root;
    if (!root.made()) {
        std::perror("tavix_enq_bench: temporary folder");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
