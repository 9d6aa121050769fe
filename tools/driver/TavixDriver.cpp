/*
 * Reads the command line, plans a compilation for each input file and runs them one after another.
 * parsingArgumentList() has to come first, as it fills the input list, output name, last phase and
 * options that buildCompilation() hands on; executeCompilation() then runs what was planned. Each
 * of the three answers 0 to go on and -1 to stop.
 */
#include "tools/driver/TavixDriver.h"

#include <cstdio>
#include <cstdlib>

#include "common/files/CommFile.h"
#include "tools/driver/SupportedList.h"

namespace tavix {

namespace {

const char* const versionNumber = "4";
const char* const revision = "525";
const char* const commitId = "87ee037";

} // namespace

TavixDriver::TavixDriver(std::vector<std::string> args) : args(std::move(args)) {}

void TavixDriver::printVersion() {
    std::printf("Stonegate Assembler %s\nRevision: %s\nCommitID: %s\n", versionNumber, revision, commitId);
    std::fflush(stdout);
}

void TavixDriver::printHelp() {
    std::printf("Stonegate Assembler %s\n\n", versionNumber);
    std::fputs("Usage : tavix [options] input_file\n\n"
               "Options:\n"
               "  -E : only preprocess\n"
               "  -S : only assembly\n"
               "  -H, --help : help information\n"
               "  -g : produce debugging information for use by tavix_debugger\n"
               "  --version : show tavix version\n"
               "  --list : show supported instruction\n"
               "  --save-punch : save punch output file\n"
               "  --enable-cics : enable cics preprocessing\n"
               "  --debug : show debug message\n",
               stdout);
    std::fflush(stdout);
}

int TavixDriver::parsingArgumentList() {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word == "-E") {
            lastPhase = TAVIX_PHASE_PREPROC;
        } else if (word == "-S") {
            // Affects just the extension check below. The phase a compilation really starts with
            // comes from the file name in buildJobs(), and the two agree because -S lets only
            // .asmi through.
            startPhase = TAVIX_PHASE_ASSEMBLE;
        } else if (word == "--list") {
            printSupportedLists();
            // Ends the process at this word, so the words after it are not looked at and no input
            // file is needed. --version and --help do the same.
            std::exit(0);
        } else if (word == "-o") {
            if (i + 1 >= args.size()) {
                std::fputs("invalid option specified\n", stderr);
                return -1;
            }
            // Steps over the value, so that the loop does not take it for an input file.
            outputName = args[++i];
        } else if (word == "--version") {
            printVersion();
            std::exit(0);
        } else if (word == "--help" || word == "-H") {
            printHelp();
            std::exit(0);
        } else if (word.empty() || word[0] != '-') {
            // Inputs may stand anywhere among the options; an empty word lands here too and then
            // fails the extension check.
            inputFileList.push_back(word);
        } else if (word == "--save-punch") {
            compileOption.setSavePunch();
        } else if (word == "--enable-cics") {
            compileOption.pushPreprocessOption(word);
        } else if (word == "--debug") {
            // Both tools get this word, while --enable-cics goes to the preprocessor alone and -g
            // to the assembler alone.
            compileOption.pushPreprocessOption(word);
            compileOption.pushAssemblyOption(word);
        } else if (word == "-g") {
            compileOption.pushAssemblyOption(word);
        }
    }

    // Help appears here as with --help, but the answer is a failure.
    if (inputFileList.empty()) {
        printHelp();
        return -1;
    }
    const bool preprocessFirst = startPhase == TAVIX_PHASE_PREPROC;
    const char* const extension = preprocessFirst ? ".asm" : ".asmi";
    for (const std::string& input : inputFileList) {
        // All inputs are checked before any job is planned, so one wrong name stops the whole
        // command with nothing compiled. The match is on the end of the name: x.asmi does not pass
        // for .asm.
        if (!has_suffix(input, extension)) {
            std::fputs(preprocessFirst ? "tavix: input file extension must be .asm for preprocessing\n"
                                       : "tavix: input file extension must be .asmi for assembly\n",
                       stdout);
            std::fflush(stdout);
            return -1;
        }
        if (!outputName.empty() && refuseOutputOverInput("tavix", input, outputName)) {
            return -1;
        }
    }
    return 0;
}

int TavixDriver::buildCompilation() {
    for (const std::string& input : inputFileList) {
        // Each compilation gets the options as they stand now; later changes to compileOption
        // would not reach it.
        auto compilation = std::make_unique<TavixCompilation>(input, lastPhase, compileOption);
        compilation->buildJobs(outputName);
        compilationList.push_back(std::move(compilation));
    }
    return 0;
}

int TavixDriver::executeCompilation() {
    for (const auto& compilation : compilationList) {
        // The first failure ends the run: inputs after it are not compiled, and outputs of earlier
        // ones stay.
        if (!compilation->execute()) {
            return -1;
        }
    }
    return 0;
}

} // namespace tavix
