#include "CompiledProgram.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <string_view>

#include "support/TempDir.h"

extern char** environ;

namespace tavix::test {
namespace {

namespace fs = std::filesystem;

// Name, size and modification time of `path` and of every regular file below it.
std::string identityOf(const fs::path& path) {
    std::vector<std::string> lines;
    const auto add = [&lines](const fs::path& file) {
        struct stat st{};
        if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
        lines.push_back(file.string() + " " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                        std::to_string(st.st_mtim.tv_nsec) + "\n");
    };
    std::error_code error;
    if (fs::is_directory(path, error)) {
        for (auto it = fs::recursive_directory_iterator(path, error); !error && it != fs::recursive_directory_iterator();
             it.increment(error))
            add(it->path());
    } else {
        add(path);
    }
    std::sort(lines.begin(), lines.end());
    std::string text = "identity " + path.string() + "\n";
    for (const std::string& line : lines) text += line;
    return text;
}

// The regular files directly in `dir`: name and content.
std::map<std::string, std::string> filesIn(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file()) files[entry.path().filename().string()] = readFile(entry.path());
    return files;
}

// The environment tavix runs with: this process's with `options.env` applied.
std::map<std::string, std::string> childEnvironment(const RunOptions& options) {
    std::map<std::string, std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const std::size_t equals = text.find('=');
        if (equals != std::string_view::npos) env[std::string(text.substr(0, equals))] = std::string(text.substr(equals + 1));
    }
    for (const auto& [name, value] : options.env) {
        if (value) env[name] = *value;
        else env.erase(name);
    }
    return env;
}

// Everything the compile depends on, as text.
std::string compileKey(const std::vector<std::string>& args, const RunOptions& options,
                       const std::map<std::string, std::string>& sources) {
    std::string key = "tavix";
    for (const std::string& arg : args) key += " [" + arg + "]";
    key += "\n";
    const std::map<std::string, std::string> env = childEnvironment(options);
    for (const auto& [name, value] : env)
        if (name != "PWD" && name != "OLDPWD" && name != "_") key += "env " + name + "=" + value + "\n";
    for (const auto& [name, content] : sources)
        key += "file " + name + " " + std::to_string(content.size()) + "\n" + content + "\n";
    for (const char* program : {"tavix", "tavixpp", "tavixa"}) key += identityOf(builtProgram(program));
    key += identityOf(fs::path(TAVIX_BUILD_DIR) / "lib");
    key += identityOf(fs::path(TAVIX_SOURCE_DIR) / "samples" / "maclib");
    if (const auto maclib = env.find("TAVIX_MACLIB"); maclib != env.end()) {
        std::string_view list = maclib->second;
        for (std::size_t colon; !list.empty(); list = colon == std::string_view::npos ? "" : list.substr(colon + 1)) {
            colon = list.find(':');
            if (!list.substr(0, colon).empty()) key += identityOf(fs::path(std::string(list.substr(0, colon))));
        }
    }
    return key;
}

std::string hexHash(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (const unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    static const char digits[] = "0123456789abcdef";
    std::string hex(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4) hex[i] = digits[hash & 0xF];
    return hex;
}

bool writeWhole(const fs::path& file, const std::string& content) {
    std::ofstream out(file, std::ios::binary);
    out << content;
    out.close();
    return static_cast<bool>(out);
}

// The outputs of an earlier compile of the same key copied into `dir`; nothing when there is none.
std::optional<RunResult> reuse(const fs::path& entry, const std::string& key, const fs::path& dir) {
    std::error_code error;
    if (!fs::exists(entry / "key", error) || readFile(entry / "key") != key) return std::nullopt;
    for (const fs::directory_entry& file : fs::directory_iterator(entry / "files", error)) {
        if (!fs::copy_file(file.path(), dir / file.path().filename(), fs::copy_options::overwrite_existing, error))
            return std::nullopt;
    }
    if (error) return std::nullopt;
    RunResult result;
    result.status = 0;
    result.out = readFile(entry / "out");
    result.err = readFile(entry / "err");
    return result;
}

// Keeps what a successful compile wrote: made whole in a directory of its own, then renamed into
// place, so that a compile running beside it never sees part of it.
void keep(const fs::path& entry, const std::string& key, const RunResult& run,
          const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after) {
    static std::atomic<unsigned> counter{0};
    const fs::path partial = entry.parent_path() / (entry.filename().string() + ".partial-" + std::to_string(::getpid()) +
                                                   "-" + std::to_string(counter++));
    std::error_code error;
    bool whole = fs::create_directories(partial / "files", error);
    for (const auto& [name, content] : after) {
        const auto earlier = before.find(name);
        if (whole && (earlier == before.end() || earlier->second != content))
            whole = writeWhole(partial / "files" / name, content);
    }
    whole = whole && writeWhole(partial / "out", run.out) && writeWhole(partial / "err", run.err) &&
            writeWhole(partial / "key", key);
    if (whole) fs::rename(partial, entry, error);
    if (!whole || error) fs::remove_all(partial, error);
}

} // namespace

RunResult compileWithTavix(const std::vector<std::string>& args, const RunOptions& options) {
    const fs::path dir = options.workDir.empty() ? fs::current_path() : options.workDir;
    const std::map<std::string, std::string> before = filesIn(dir);
    const std::string key = compileKey(args, options, before);
    const fs::path entry = fs::path(TAVIX_BUILD_DIR) / "test-programs" / hexHash(key);
    if (std::optional<RunResult> reused = reuse(entry, key, dir)) return *reused;
    const RunResult run = runProgram(builtProgram("tavix"), args, options);
    if (run.status == 0 && run.signal == 0 && !run.timedOut) keep(entry, key, run, before, filesIn(dir));
    return run;
}

} // namespace tavix::test
