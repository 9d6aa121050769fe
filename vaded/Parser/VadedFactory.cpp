// The miner's driver: command line, per-line parsing, analysis, document.
#include "vaded/Parser/VadedFactory.h"

#include <iostream>
#include <sstream>

#include "preprocessor/Resource/CopybookMacroInformationPool.h"
#include "preprocessor/Resource/ErrorInformationPool.h"
#include "vaded/Analyzer/Analyzer.h"
#include "vaded/Codegen/ErrorXmlEmitVisitor.h"
#include "vaded/Codegen/XmlEmitVisitor.h"
#include "vaded/Parser/VadedParser.hh"
#include "vaded/Parser/VadedScanner.h"

namespace tavix_vaded {

namespace {

void printUsage()
{
    std::cerr << "Usage : tavix-miner -i input_file [options]\n\n"
              << "Options:\n"
              << "  -h : help information\n"
              << "  -i : specify input file name\n"
              << "  -o : specify output file name\n"
              << "  -c : specify copybook & macro directory\n"
              << "  -copyroot : specify parent directory of copybook directories\n"
              << "  --debug-miner : debug mode on\n"
              << std::flush;
}

// True when the run leaves the error document rather than the inventory.
bool runFailed()
{
    return !tavix::preprocessor::CopybookMacroInformationPool::GetInstance()->GetMissingCopybookMacroList().empty() ||
           !tavix::preprocessor::ErrorInformationPool::GetInstance()->GetErrorInformationList().empty();
}

template <typename Writer>
int emit(Source& source, const std::string& output)
{
    Writer writer;
    if (writer.EmitXML(&source, output)) {
        return 0;
    }
    std::cerr << "TAVIX-VADED: CANNOT WRITE OUTPUT FILE " << output << " (" << writer.SaveError() << ")"
              << std::endl;
    return -1;
}

} // namespace

int VadedFactory::parseArguments(int argc, const char** argv)
{
    int result = 0;
    for (int i = 1; i < argc && result == 0; ++i) {
        const std::string word = argv[i] != nullptr ? argv[i] : "";
        const bool hasValue = i + 1 < argc && argv[i + 1] != nullptr;
        if (word == "-i" || word == "-o") {
            std::string& target = word == "-i" ? input_file_ : output_file_;
            if (!hasValue || !target.empty()) {
                result = -1;
            } else {
                target = argv[++i];
            }
        } else if (word == "--debug-vaded") {
            debug_flag_ = true;
        } else if (word == "-c" || word == "-copyroot" || word == "-macroroot") {
            ++i;
        } else {
            printUsage();
            result = -1;
        }
    }
    if (argc < 2) {
        result = -1;
    }
    if (output_file_.empty()) {
        output_file_ = input_file_ + ".xml";
    }
    return result;
}

int VadedFactory::run(std::string& instream)
{
    std::istringstream text(instream);
    for (std::string line; std::getline(text, line); ++line_count_) {
        parse(line);
    }
    source_.SetInputFileName(input_file_);
    Analyzer(source_).analyze();
    return runFailed() ? emit<ErrorXmlEmitVisitor>(source_, output_file_)
                       : emit<XmlEmitVisitor>(source_, output_file_);
}

int VadedFactory::parse(std::string line)
{
    std::istringstream stream(line);
    VadedScanner scanner(&stream, nullptr);
    Lexer = &scanner;
    VadedParser parser(*this);
    scanner.set_debug(debug_flag_ ? 1 : 0);
    parser.set_debug_level(debug_flag_ ? 1 : 0);
    const int result = parser.parse();
    Lexer = nullptr;
    return result;
}

} // namespace tavix_vaded
