// tavixa: the assembler. One run turns one intermediate source (.asmi) into one object
// file (.asmo): parse, analyse, generate, write.
#include <cstring>
#include <iostream>

#include "assembler/AST/Module.h"
#include "assembler/AST/TopLevel.h"
#include "assembler/ASTGenerator/TavixAstFactory.h"
#include "assembler/Analyzer/Analyzer.h"
#include "assembler/Codegen/ASMGenerator.h"
#include "assembler/Codegen/ObjectWriter.h"
#include "common/files/CommFile.h"
#include "error/TavixErrorHandler.h"

using namespace tavix;
using namespace tavix::assembler;

namespace {

// Set by tavixc_parse_args and read by main. A null path means the option has not been given,
// which is also how a repeated -i or -o is noticed.
const char* input_file_name = nullptr;
const char* output_file_name = nullptr;
bool debugFlag = false;
bool debugging_info = false;
bool debugParserFlag = false;
bool debugScannerFlag = false;
bool traceFlag = false;
bool instructionInfoFlag = false;

constexpr int failure = -1; // exit status 255

struct FlagOption {
    const char* word;
    bool* flag;
};

// Words are compared whole, so -debug-parser is not taken for -d, and flags cannot be joined in
// one word. Repeating a flag is harmless, unlike repeating a path.
const FlagOption flagOptions[] = {
    {"-d", &debugFlag},
    {"--debug", &debugFlag},
    {"-g", &debugging_info},
    {"-debug-parser", &debugParserFlag},
    {"-debug-scanner", &debugScannerFlag},
    {"-trace", &traceFlag},
    {"-inst-info", &instructionInfoFlag},
};

void printUsage(const char* program) {
    std::cerr << "Usage : " << program << " -i [input_file_name] -o [output_file_name]" << std::endl;
}

void rejectCompileOption() {
    std::cerr << "tavixa - invalid compile option" << std::endl;
}

// -i and -o take the next word, whatever it holds, as their value.
int takePathValue(int argc, char** argv, int& index, const char*& path) {
    const char* option = argv[index];
    // A second -i or -o is refused instead of replacing the first path.
    if (path != nullptr) {
        rejectCompileOption();
        return -1;
    }
    if (index + 1 >= argc) {
        std::cerr << "tavixa - missing value after " << option << std::endl;
        return -1;
    }
    // index is the caller's loop variable, so advancing it here keeps the value from being parsed
    // as an option: in "-i -d" the input file is named "-d" and debugging stays off.
    path = argv[++index];
    return 0;
}

bool setFlagOption(const char* word) {
    for (const FlagOption& option : flagOptions) {
        if (std::strcmp(word, option.word) == 0) {
            *option.flag = true;
            return true;
        }
    }
    // False tells the caller that the word is unknown; nothing has been changed.
    return false;
}

// Prints the error handler's report when any entry has been recorded since the run began.
void reportStep(const TavixErrorHandler& errors) {
    if (errors.hasOccuredSevere() || errors.hasOccuredError() || errors.hasOccuredWarning()) {
        TavixErrorHandler::getErrorHandler()->report();
    }
}

} // namespace

// 0 when every word was accepted; -1 at the first rejected word.
int tavixc_parse_args(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (std::strcmp(word, "-i") == 0) {
            if (takePathValue(argc, argv, i, input_file_name) != 0) {
                return -1;
            }
        } else if (std::strcmp(word, "-o") == 0) {
            if (takePathValue(argc, argv, i, output_file_name) != 0) {
                return -1;
            }
        } else if (!setFlagOption(word)) {
            // This line goes to standard output, while the message after it goes to standard
            // error.
            std::cout << "invalid option - " << word << std::endl;
            rejectCompileOption();
            return -1;
        }
    }
    return 0;
}

int main(int argc, char** argv) {
    // The shortest valid command is the program name plus -i, a path, -o and a path, which makes
    // argc 5.
    if (argc <= 4) {
        printUsage(argv[0]);
        return failure;
    }
    if (tavixc_parse_args(argc, argv) < 0) {
        return failure;
    }
    // Enough words do not prove that both paths came: "-i a -d -g" also has argc 5 but leaves the
    // output null.
    if (input_file_name == nullptr || output_file_name == nullptr) {
        printUsage(argv[0]);
        return failure;
    }
    // Checked before parsing starts, while the source has not been touched.
    if (refuseOutputOverInput("tavixa", input_file_name, output_file_name)) {
        return failure;
    }

    TopLevel* topLevel = TopLevel::getTopLevelInstance(input_file_name);
    TavixErrorHandler* errors = TavixErrorHandler::getErrorHandler();
    Module& module = *topLevel->getProgramInstance(input_file_name);
    // The flags go into the module before the factory, analyzer and generator are built on it, and
    // the factory's trace settings are read back from it below.
    module.setDebugFlag(debugFlag);
    module.setDebugParserFlag(debugParserFlag);
    module.setDebugScannerFlag(debugScannerFlag);
    module.setTraceFlag(traceFlag);
    module.setDebuggingInfoFlag(debugging_info);
    module.setInstructionInfoFlag(instructionInfoFlag);

    TavixAstFactory factory(module);
    if (module.getDebugFlag()) {
        std::cout << "++ start parsing intermediate assembler code (.asmi) ++" << std::endl;
    }
    factory.setTraceParsing(module.getDebugParserFlag());
    factory.setTraceScanning(module.getDebugScannerFlag());
    // createAst returns true on failure, the reverse of writeObject further down.
    const bool parseFailed = factory.createAst(input_file_name);
    // Each step reports before its result is tested, so that a failing step still shows its
    // messages.
    reportStep(*errors);
    if (parseFailed) {
        return failure;
    }

    Analyzer analyzer(module);
    const int32_t analysisResult = analyzer.analyze();
    reportStep(*errors);
    // Code is generated only from a module that was analysed with result 0.
    if (analysisResult != 0) {
        return failure;
    }

    ASMGenerator generator(module, output_file_name);
    generator.generateVMCode();
    generator.finalize(module.getModuleName());
    reportStep(*errors);
    // generateVMCode and finalize give no status that is used here, so the error handler is asked
    // instead. Warnings alone do not stop the run.
    if (errors->hasOccuredSevere() || errors->hasOccuredError()) {
        return failure;
    }
    // A punch file or an inventory that could not be written (already reported).
    if (generator.hasOutputFailure()) {
        return failure;
    }

    ObjectWriter writer;
    // Reached only when every earlier step has succeeded. The generator's record lists are what
    // gets written, so the generator must still be alive here.
    if (!writer.writeObject(output_file_name, debugging_info, generator.getRecordLists())) {
        return failure;
    }
    // Sent to standard error, like the usage text.
    std::cerr << "tavixa: assembly success" << std::endl;
    return 0;
}
