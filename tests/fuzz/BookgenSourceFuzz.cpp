#include "BookgenSourceFuzz.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "BookgenParser.hh"
#include "tools/bookgen/Analysis.h"
#include "tools/bookgen/AsmModule.h"
#include "tools/bookgen/BookgenScanner.h"
#include "tools/bookgen/CobolWriter.h"

namespace tavix::fuzz {

namespace {

// The copybook of this process, in memory when /dev/shm exists; removed at exit.
class RunFiles {
public:
    RunFiles()
    {
        const std::filesystem::path dir =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        const std::string stem = "tavix_bookgen_fuzz_" + std::to_string(getpid());
        input = (dir / (stem + ".asmi")).string();
        copybook = (dir / (stem + ".cpy")).string();
        discard = std::fopen("/dev/null", "w");
    }
    ~RunFiles()
    {
        std::remove(copybook.c_str());
        std::fclose(discard);
    }
    std::string input;  // names the copybook; never opened
    std::string copybook;
    FILE* discard;      // characters the scanner copies through
};

const RunFiles& runFiles()
{
    static const RunFiles files;
    return files;
}

void check(bool condition, const char* what)
{
    if (!condition) {
        std::cerr << "bookgen_source_fuzz: broken guarantee: " << what << std::endl;
        std::abort();
    }
}

std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void checkCopybook(const std::string& copybook)
{
    std::istringstream lines(copybook);
    for (std::string line; std::getline(lines, line);) {
        check(line.size() <= 72, "copybook line longer than 72 columns");
    }
}

} // namespace

BookgenOutcome convertSource(const uint8_t* data, std::size_t size)
{
    const RunFiles& files = runFiles();
    std::remove(files.copybook.c_str());
    bookgen_reset_scanner();
    bookgen_init_parser();
    yyout = files.discard;

    std::string text(reinterpret_cast<const char*>(data), size);
    FILE* input = text.empty() ? std::fopen("/dev/null", "r") : fmemopen(text.data(), text.size(), "r");
    check(input != nullptr, "input not opened");
    yyin = input;

    BookgenOutcome outcome;
    outcome.parseStatus = yyparse();
    check(outcome.parseStatus >= 0 && outcome.parseStatus <= 2, "parse status other than 0, 1 or 2");
    if (outcome.parseStatus == 0) {
        outcome.analyzeStatus = analyze();
        check(outcome.analyzeStatus == 0 || outcome.analyzeStatus == 255, "analysis status other than 0 or 255");
        reinitSymtab(topModule.labelSymtab);
        if (outcome.analyzeStatus == 0) {
            CopybookOutputs outputs;
            outcome.writeStatus = convertMacro(files.input.c_str(), outputs);
            check(outcome.writeStatus == 0 || outcome.writeStatus == 255, "writer status other than 0 or 255");
            outcome.copybook = readWhole(files.copybook);
            checkCopybook(outcome.copybook);
        }
    }
    tidyModule();
    bookgen_init_parser();
    std::fclose(input);
    yyin = nullptr;
    return outcome;
}

BookgenOutcome convertSourceTwice(const uint8_t* data, std::size_t size)
{
    const BookgenOutcome first = convertSource(data, size);
    const BookgenOutcome second = convertSource(data, size);
    check(second == first, "a second run of the same input differs");
    return first;
}

} // namespace tavix::fuzz

#if !defined(TAVIX_FUZZ_REPLAY)
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    tavix::fuzz::convertSourceTwice(data, size);
    return 0;
}
#endif
