// The miner's driver: command line, per-line parsing, analysis, document.
#include "vaded/Parser/VadedFactory.h"

#include <iostream>
#include <string_view>

#include "preprocessor/Resource/CopybookMacroInformationPool.h"
#include "preprocessor/Resource/ErrorInformationPool.h"
#include "vaded/AST/Release.h"
#include "vaded/Analyzer/Analyzer.h"
#include "vaded/Codegen/ErrorXmlEmitVisitor.h"
#include "vaded/Codegen/XmlEmitVisitor.h"
#include "vaded/Parser/LineParser.h"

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
    // Both pools are reached through GetInstance(), not held by the driver. The answer can turn
    // true between two lines, when reportSyntaxError adds a record, so run asks again after each
    // line.
    return !tavix::preprocessor::CopybookMacroInformationPool::GetInstance()->GetMissingCopybookMacroList().empty() ||
           !tavix::preprocessor::ErrorInformationPool::GetInstance()->GetErrorInformationList().empty();
}

int reportWriteFailure(const std::string& output, const std::string& error)
{
    std::cerr << "TAVIX-VADED: CANNOT WRITE OUTPUT FILE " << output << " (" << error << ")" << std::endl;
    // The fixed -1 lets run return this call's result directly as its own.
    return -1;
}

// Calls `parseLine` with each line of the text; a line ends at "\n", which is not part of it.
template <typename ParseLine>
void forEachLine(const std::string& text, ParseLine parseLine)
{
    // Empty lines are passed on too, which keeps the line count in step with the text. A final
    // "\n" adds no extra line: "A\n\nB\n" gives "A", "" and "B".
    for (std::size_t begin = 0; begin < text.size();) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) {
            end = text.size();
        }
        parseLine(std::string_view(text).substr(begin, end - begin));
        begin = end + 1;
    }
}

} // namespace

// Gives 0 when the words are accepted and -1 otherwise. The loop stops at the first refused word,
// so later words are not looked at.
int VadedFactory::parseArguments(int argc, const char** argv)
{
    int result = 0;
    for (int i = 1; i < argc && result == 0; ++i) {
        const std::string word = argv[i] != nullptr ? argv[i] : "";
        const bool hasValue = i + 1 < argc && argv[i + 1] != nullptr;
        if (word == "-i" || word == "-o") {
            std::string& target = word == "-i" ? input_file_ : output_file_;
            // Refuses an option without a value, and a second -i or -o once the first has stored a
            // non-empty name.
            if (!hasValue || !target.empty()) {
                result = -1;
            } else {
                target = argv[++i];
            }
        } else if (word == "--debug-vaded") {
            debug_flag_ = true;
        } else if (word == "-c" || word == "-copyroot" || word == "-macroroot") {
            // Steps over the option's value, which is not used here; otherwise the value would be
            // read as an unknown word and refused. When the value is absent, the step merely ends
            // the loop.
            ++i;
        } else {
            printUsage();
            result = -1;
        }
    }
    if (argc < 2) {
        result = -1;
    }
    // The default name keeps the input's own extension: PAY.asm gives PAY.asm.xml.
    if (output_file_.empty()) {
        output_file_ = input_file_ + ".xml";
    }
    return result;
}

int VadedFactory::run(const std::string& instream)
{
    source_.SetInputFileName(input_file_);
    Analyzer analyzer(source_);
    analyzer.rewriteRecords();
    // The inventory is written as the lines are parsed, each instruction's
    // tree freed once written; it is dropped when the run fails.
    XmlEmitVisitor inventory;
    // Begin is not called when an error is already recorded. The lines are parsed even when
    // writing is false, so that their syntax errors are still recorded.
    bool writing = !runFailed() && inventory.Begin(&source_, output_file_);
    Program& program = *source_.GetProgram();
    LineParser parser(*this);
    forEachLine(instream, [&](std::string_view line) {
        parser.parse(line, debug_flag_);
        // Tested before this line's instructions are emitted, so none of them reach a dropped
        // inventory. Once false, `writing` stays false for the rest of the run.
        if (writing && runFailed()) {
            inventory.Drop();
            writing = false;
        }
        // Every instruction is released whether or not it was written, so memory use does not grow
        // with the number of lines. Marking comes before Emit, while the tree still exists.
        for (Instruction* instruction : program.GetInstructionList()) {
            if (writing) {
                analyzer.markSupported(*instruction);
                inventory.Emit(instruction);
            }
            release(instruction);
        }
        // The list still holds the pointers just released; they must go before the next line is
        // parsed, or the loop above would visit them again.
        program.ClearInstructions();
        // Raised only after the line is done, because the grammar reads the count while parsing.
        // An empty line counts as well.
        ++line_count_;
    });
    analyzer.rewriteRecords();
    // Recorded errors decide which document is written, not the result: 0 here means the error
    // document was saved, not that the source had no errors.
    if (runFailed()) {
        ErrorXmlEmitVisitor errors;
        return errors.EmitXML(&source_, output_file_) ? 0 : reportWriteFailure(output_file_, errors.SaveError());
    }
    return inventory.Finish() ? 0 : reportWriteFailure(output_file_, inventory.SaveError());
}

} // namespace tavix_vaded
