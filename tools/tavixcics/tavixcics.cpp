// tavixcics PROGRAM [--commarea FILE|TEXT] [--transid ID]
//
// Runs PROGRAM, found along STEPLIB, as a CICS transaction. At its end the
// COMMAREA it returned is written to standard output followed by a newline
// (nothing when it returned none) and the status is 0. Messages go to
// standard error: after an ABEND one naming transaction, program and abend
// code; for a program not found; for usage errors with the usage text. Those
// end with status 255.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "tools/cicstx/CicsTask.h"
#include "tools/cicstx/Transaction.h"

namespace {

constexpr int kFailure = 255;

int usage(const std::string& why) {
    std::fprintf(stderr, "tavixcics: %s\nusage: tavixcics PROGRAM [--commarea FILE|TEXT] [--transid ID]\n",
                 why.c_str());
    return kFailure;
}

// A readable file's bytes, else the text itself.
std::string commareaOf(const std::string& word) {
    std::error_code error;
    if (std::filesystem::is_regular_file(word, error)) {
        std::ifstream file(word, std::ios::binary);
        if (file) return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return word;
}

} // namespace

int main(int argc, char** argv) {
    std::optional<std::string> program, commarea, transid;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--commarea" || arg == "--transid") {
            if (i + 1 >= argc) return usage("missing value after " + arg);
            std::optional<std::string>& target = arg == "--commarea" ? commarea : transid;
            if (target) return usage(arg + " given twice");
            target = argv[++i];
        } else if (arg.starts_with("--")) {
            return usage("unknown option " + arg);
        } else if (program) {
            return usage("more than one PROGRAM");
        } else {
            program = arg;
        }
    }
    if (!program || program->empty()) return usage("give PROGRAM");
    const std::string bytes = commarea ? commareaOf(*commarea) : std::string();
    if (bytes.size() > static_cast<std::size_t>(tavix::cicstx::kMaxCommareaLength)) {
        std::fprintf(stderr, "tavixcics: the COMMAREA has %zu bytes; at most %d are allowed\n", bytes.size(),
                     tavix::cicstx::kMaxCommareaLength);
        return kFailure;
    }
    if (transid && (transid->empty() || transid->size() > 4)) return usage("a TRANSID has 1 to 4 characters");

    const tavix::cicstx::TransactionResult result =
        tavix::cicstx::runTransaction(*program, bytes, transid.value_or(program->substr(0, 4)));
    std::fflush(stdout);
    if (result.status != tavix::cicstx::TransactionStatus::Ok) {
        std::fprintf(stderr, "tavixcics: %s\n", result.message.c_str());
        return kFailure;
    }
    if (result.commarea) {
        std::fwrite(result.commarea->data(), 1, result.commarea->size(), stdout);
        std::fputc('\n', stdout);
    }
    return 0;
}
