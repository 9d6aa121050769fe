#pragma once
// Driver of one miner run: command line, line-by-line parsing of the
// preprocessed text, analysis and the XML document. The statement grammar
// reads the file name and line count, takes its tokens from `Lexer` and
// appends each instruction to `source_`.
#include <cstdint>
#include <string>

#include "vaded/AST/Source.h"

namespace tavix_vaded {

class VadedScanner;

class VadedFactory {
public:
    VadedFactory() = default;

    int parseArguments(int argc, const char** argv);
    // Parses the preprocessed text line by line and writes the document: the
    // inventory as the lines are parsed, each instruction's tree freed once
    // written, or the error document when the run records an error.
    int run(const std::string& instream);

    const std::string& GetFileName() const { return input_file_; }
    int32_t GetLineCount() const { return line_count_; }

    bool debug_flag_ = false;
    std::string input_file_;
    std::string output_file_;
    // Number of the preprocessed line being parsed, from 1.
    int32_t line_count_ = 1;
    // Scanner of the line being parsed.
    VadedScanner* Lexer = nullptr;
    Source source_;
};

} // namespace tavix_vaded
