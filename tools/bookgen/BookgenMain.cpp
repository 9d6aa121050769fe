// bookgen: turns the DSECT data definitions of assembler macros into COBOL
// copybooks. Each macro is expanded by tavixpp from a one-line source; with
// -i the inputs are intermediate sources already.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Analysis.h"
#include "AsmModule.h"
#include "BookgenArguments.h"
#include "BookgenParser.hh"
#include "BookgenScanner.h"
#include "CobolWriter.h"
#include "MacroName.h"
#include "OwnedFile.h"
#include "PreprocessorRun.h"

namespace {

constexpr int kErrorStatus = 8;
constexpr int kOpenStatus = 3;

// Parses, analyses and converts one intermediate source. `temporary` is the
// run's own copy of it (null with -i): removed once parsed, kept when the
// parse fails.
int convertSource(const char* word, const std::string& path, OwnedFile* temporary, CopybookOutputs& outputs)
{
    bookgen_init_parser();
    FILE* input = std::fopen(path.c_str(), "r");
    if (input == nullptr) {
        std::fprintf(stderr, "[BOOKGEN:ERROR] Error opening input file: %s\n", word);
        return kOpenStatus;
    }
    bookgen_start_input(input);
    const int parsed = yyparse();
    if (const std::string fault = bookgen_input_fault(path); !fault.empty()) {
        std::fprintf(stderr, "[BOOKGEN:ERROR] %s\n", fault.c_str());
        std::fclose(input);
        if (temporary != nullptr)
            temporary->keep();
        return kErrorStatus;
    }
    if (parsed != 0) {
        std::fprintf(stderr, "[BOOKGEN:ERROR] input %s was not preprocessed assembler file\n", path.c_str());
        std::fclose(input);
        if (temporary != nullptr)
            temporary->keep();
        return parsed;
    }
    if (temporary != nullptr)
        temporary->remove();
    int status = analyze();
    if (status == 0) {
        reinitSymtab(topModule.labelSymtab);
        status = convertMacro(path.c_str(), outputs);
    }
    tidyModule();
    std::fclose(input);
    return status;
}

// Expands the macro `name` with tavixpp and converts the expansion. The
// temporary "<NAME>.asm" and "<NAME>.asmi" are created only when no such
// files exist (or only a dead run's leftovers); "<NAME>.asm" stays when tavixpp
// fails, "<NAME>.asmi" when the parse fails, both then the user's.
int convertMacroName(const char* name, CopybookOutputs& outputs)
{
    if (!isValidMacroName(name)) {
        std::fprintf(stderr, "[BOOKGEN:ERROR] Invalid Macro Name\n");
        return kErrorStatus;
    }
    OwnedFile expansion(std::string(name) + ".asmi");
    if (!expansion.create(""))
        return kErrorStatus;
    OwnedFile source(std::string(name) + ".asm");
    if (!source.create("   " + std::string(name) + "\n")) {
        expansion.remove();
        return kErrorStatus;
    }
    if (const std::string failure = runPreprocessor(source.path()); !failure.empty()) {
        std::fprintf(stderr, "[BOOKGEN:ERROR] %s\n", failure.c_str());
        source.keep();
        expansion.remove();
        return kErrorStatus;
    }
    expansion.adopt(); // tavixpp wrote it anew
    source.remove();
    return convertSource(name, expansion.path(), &expansion, outputs);
}

} // namespace

int main(int argc, char** argv)
{
    BookgenArguments arguments;
    if (const int status = process_args(argc, argv, arguments); status >= 0)
        return status;

    initModule(topModule);
    stopPreprocessorOnSignals();

    if (!arguments.preprocessed && std::getenv("TAVIX_HOME") == nullptr) {
        std::fprintf(stderr, "[BOOKGEN:ERROR] Tavix not installed\n");
        return kErrorStatus;
    }

    CopybookOutputs outputs;
    outputs.names = arguments.output_file_list.data();
    outputs.count = static_cast<int>(arguments.output_file_list.size());
    outputs.displayMode = arguments.display_mode;

    int status = 0;
    for (const char* word : arguments.input_file_list) {
        std::printf("input filename = %s\n", word);
        std::fflush(stdout);
        status = arguments.preprocessed ? convertSource(word, word, nullptr, outputs)
                                        : convertMacroName(word, outputs);
        if (status != 0)
            return status;
    }
    return status;
}
