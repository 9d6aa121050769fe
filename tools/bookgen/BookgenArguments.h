#pragma once
// The command line of bookgen: macro names (or, with -i, intermediate
// sources), -o names, -p and -i, read whole before any input is handled.
#include <vector>

inline constexpr int BOOKGEN_MAX_FILES = 100;

struct BookgenArguments {
    std::vector<const char*> input_file_list;   // the words themselves, in command-line order
    std::vector<const char*> output_file_list;
    bool display_mode = false;  // -p: copybook lines also on standard output
    bool preprocessed = false;  // -i: the inputs are intermediate sources
};

// Reads argv into `arguments`. Returns -1 when the run goes on; otherwise the
// status to end with, after its text (usage, version or an error line).
int process_args(int argc, const char* const* argv, BookgenArguments& arguments);
