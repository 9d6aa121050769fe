#pragma once
// Preprocessor: the tavixpp program's settings and passes (read and parse,
// build blocks, interpret the open code, write the output).
#include <string>

namespace tavix::preprocessor {

class Preprocessor {
public:
    Preprocessor() = default;

    // Reads the options: 0, or -1 for an argument error.
    int parseArguments(int argc, const char** argv);
    // Runs the passes: 0 success, 1 parse-only success, -1 failure (with
    // the FAIL line). On success the SUCC line follows the written output
    // (emitOutPut), or comes at once in memory mode.
    int preprocess();
    // Writes the output file whole (or leaves it as it was), then the SUCC
    // line: 0; or, when the file cannot be written, a message naming it and
    // the reason, and the FAIL line: -1.
    int emitOutPut();
    // Memory mode, for a program that embeds the preprocessor and takes the
    // text with getOutput instead of a file.
    void setInMemory(bool on) { InMemory = on; }
    // The generated text (empty unless preprocess succeeded).
    const std::string& getOutput() const { return Output; }

    const std::string& getInputFileName() const { return InputFileName; }
    const std::string& getOutputFileName() const { return OutputFileName; }
    bool isOnlyParsing() const { return OnlyParsing; }

    static void printUsage();

private:
    void printResult(const char* word, int rc) const;

    std::string InputFileName;
    std::string OutputFileName;
    bool OnlyParsing = false;
    bool InMemory = false;
    std::string Output;
};

} // namespace tavix::preprocessor
