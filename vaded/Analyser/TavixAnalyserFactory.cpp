/*
 * Turns the command line into an input file name, checks that the file can be read and runs one
 * scan and parse over it. The calls build on each other: parseArgs sets the name that checkInput
 * and analysis open.
 */
#include "vaded/Analyser/TavixAnalyserFactory.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "vaded/Analyser/TavixAnalyserScanner.h"

namespace tavix_analyser {

// Defined here, where the scanner's class is complete, as the owning pointer to it requires.
TavixAnalyserFactory::TavixAnalyserFactory() = default;
TavixAnalyserFactory::~TavixAnalyserFactory() = default;

int TavixAnalyserFactory::parseArgs(int argc, const char** argv)
{
    argVec.assign(argv + 1, argv + argc);
    // File names are erased, so argVec ends up with option words only; erase returns the next
    // word, so the loop advances just for options.
    for (auto word = argVec.begin(); word != argVec.end();) {
        if (*word == "-h") {
            printHelpMessage();
            return -1;
        }
        if (!word->empty() && (*word)[0] == '-') {
            ++word; // "-asm", "-asmi" and any other option word change nothing
            continue;
        }
        fileName = *word;
        word = argVec.erase(word);
    }
    return 0;
}

void TavixAnalyserFactory::printHelpMessage() const
{
    std::cout << "Usage : tavixAnalyser [options] input_file\n\n"
              << "Options:\n"
              << "  -h : help information\n"
              << "-asm : analyse assembler file (macro info)\n"
              << "-asmi: analyse preprocessed assembler file (SVC info)\n";
    std::cout.flush();
}

bool TavixAnalyserFactory::checkInput() const
{
    if (fileName.empty()) {
        std::cerr << "tavixAnalyser: no input file\n";
        return false;
    }
    std::error_code error;
    std::ifstream in(fileName, std::ios::binary);
    // A directory may open as a stream, so it is tested separately; the error code keeps the test
    // from throwing.
    if (!in || std::filesystem::is_directory(fileName, error)) {
        std::cerr << "tavixAnalyser: cannot read input file: " << fileName << "\n";
        return false;
    }
    return true;
}

bool TavixAnalyserFactory::analysis()
{
    std::ifstream in(fileName, std::ios::binary);
    Lexer = std::make_unique<TavixAnalyserScanner>(option, &in, &std::cout);
    Lexer->setSourceName(fileName);
    Lexer->set_debug(traceScanning ? 1 : 0);
    TavixAnalyserParser parser(*this);
    parser.set_debug_level(traceParsing ? 1 : 0);
    const int result = parser.parse();
    if (result != 0)
        std::printf("Parsing failed %d\n", result);
    std::fflush(stdout);
    inputWasCut = Lexer->inputCut();
    // The scanner holds the address of the local stream, so it goes first, after its cut flag is
    // copied.
    Lexer.reset();
    return result != 0;
}

} // namespace tavix_analyser
