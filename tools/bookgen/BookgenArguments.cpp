/*
 * Turns the command line into a BookgenArguments record and tells the caller whether to go on.
 * process_args reads the words from left to right and stops at the first one that settles the run.
 * A result of -1 means the arguments are complete, while 0, 8 and 255 are final statuses whose
 * message is already printed.
 */
#include "BookgenArguments.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kRelease = "4";
constexpr int kRunGoesOn = -1;
constexpr int kUsageStatus = 255;
constexpr int kErrorStatus = 8;

int printUsage()
{
    std::printf("bookgen: Assembler To Cobol Copybook Generator v3 r%s\n", kRelease);
    std::printf("Usage: bookgen <input_file> [options]\n"
                "  <input_files>\tSource file containing IBM ASSEMBLER MACRO\n"
                "Options:\n"
                "  --version\tDisplay version info\n"
                "  -o\tSpecify the output filename\n"
                "  -p\tDisplay converted output\n"
                "  -i\tPreprocessed Assembler input file\n");
    std::fflush(stdout);
    return kUsageStatus;
}

int tooMany(const char* kind)
{
    std::fprintf(stderr, "[BOOKGEN:ERROR] The maximum number of %s files is %d\n", kind, BOOKGEN_MAX_FILES);
    return kErrorStatus;
}

} // namespace

int process_args(int argc, const char* const* argv, BookgenArguments& arguments)
{
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (std::strcmp(word, "-o") == 0) {
            if (i + 1 == argc)
                return printUsage();
            if (arguments.output_file_list.size() == BOOKGEN_MAX_FILES)
                return tooMany("output");
            // The next word is the name whatever it looks like, and ++i keeps the loop from
            // reading it again: in "a.asm -o b.cpy -p", b.cpy is not taken as input.
            arguments.output_file_list.push_back(argv[++i]);
        } else if (std::strcmp(word, "--version") == 0) {
            std::printf("# Corvanix Assembler To Cobol Copybook Generator v3 r%s\n", kRelease);
            std::fflush(stdout);
            return 0;
        } else if (std::strcmp(word, "-p") == 0) {
            arguments.display_mode = true;
        } else if (std::strcmp(word, "-i") == 0) {
            arguments.preprocessed = true;
        } else {
            // Checked before the append, so the list cannot outgrow the limit. A word that matches
            // no option lands here, even with a leading dash.
            if (arguments.input_file_list.size() == BOOKGEN_MAX_FILES)
                return tooMany("input");
            arguments.input_file_list.push_back(word);
        }
    }
    if (arguments.input_file_list.empty())
        return printUsage();
    return kRunGoesOn;
}
