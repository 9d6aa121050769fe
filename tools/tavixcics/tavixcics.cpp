// tavixcics PROGRAM [--commarea FILE|TEXT] [--transid ID]
//
// Runs PROGRAM, found along STEPLIB, as a CICS transaction. At its end the
// COMMAREA it returned is written to standard output followed by a newline
// (nothing when it returned none) and the status is 0. Standard output carries
// only the transaction's output (SEND, SYSOUT=* queues, the COMMAREA); every
// message goes to standard error: after an ABEND one naming transaction,
// program and abend code; for a program not found; for usage errors with the
// usage text; whatever the virtual machine prints, its failures among them.
// Those failures end with status 255.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "common/RunTimeMessage.h"
#include "tools/cicstx/CicsTask.h"
#include "tools/cicstx/Transaction.h"
#include "tools/cicstx/TransactionOutput.h"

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

// The transaction's output keeps standard output in a stream of its own; the
// run-time messages go to standard error, and so does standard output itself
// from here on, so that what else the machine prints there (its logger, the
// console) reaches standard error. Null when that cannot be done.
std::FILE* separateTransactionOutput() {
    const int kept = dup(STDOUT_FILENO);
    std::FILE* out = kept < 0 ? nullptr : fdopen(kept, "w");
    if (out == nullptr || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return nullptr;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    tavix::setRunTimeMessageStream(stderr);
    return out;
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

    std::FILE* out = separateTransactionOutput();
    if (out == nullptr) {
        std::perror("tavixcics: standard output");
        return kFailure;
    }
    tavix::cicstx::setTransactionOutput(out);
    const tavix::cicstx::TransactionResult result =
        tavix::cicstx::runTransaction(*program, bytes, transid.value_or(program->substr(0, 4)));
    std::fflush(stdout);
    if (result.status != tavix::cicstx::TransactionStatus::Ok) {
        std::fprintf(stderr, "tavixcics: %s\n", result.message.c_str());
        return kFailure;
    }
    if (result.commarea) {
        std::fwrite(result.commarea->data(), 1, result.commarea->size(), out);
        std::fputc('\n', out);
    }
    if (std::fflush(out) != 0) {
        std::perror("tavixcics: standard output");
        return kFailure;
    }
    return 0;
}
