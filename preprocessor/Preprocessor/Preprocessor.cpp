// The tavixpp program: options and passes.
#include "preprocessor/Preprocessor/Preprocessor.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <iostream>
#include <vector>

#include "common/files/CommFile.h"
#include "common/files/CommittedFile.h"
#include "common/CommUtils.h"
#include "error/TavixErrorHandler.h"
#include "preprocessor/BlockHandler/BlockHandler.h"
#include "preprocessor/Interpreter/IPLoadMacro.h"
#include "preprocessor/Interpreter/IPPCB.h"
#include "preprocessor/Interpreter/Interpreter.h"
#include "preprocessor/Parser/TavixPreFactory.h"
#include "preprocessor/ExecHandler/ExecHandler.h"
#include "preprocessor/Resource/ErrorInformationPool.h"

namespace tavix::preprocessor {

namespace {

const char* const MacLibVariable = "TAVIX_MACLIB";

// TAVIX_MACLIB without its empty entries, followed by the given directories.
void extendMacLib(const std::vector<std::string>& directories)
{
    // The variable is read again on each call, so repeated options add up in command-line order:
    // with "/a" set, -c /b -c /c ends as "/a:/b:/c".
    std::vector<std::string> entries = CommUtils::ParseEnvPath({{MacLibVariable, true}});
    for (const std::string& directory : directories) {
        if (!directory.empty()) {
            entries.push_back(directory);
        }
    }
    std::string value;
    for (const std::string& entry : entries) {
        // An empty value means that no entry has been written yet, which holds because empty
        // entries were left out above.
        if (!value.empty()) {
            value += ":";
        }
        value += entry;
    }
    ::setenv(MacLibVariable, value.c_str(), 1);
}

bool isDirectory(const std::string& path)
{
    // Opening the path is the test, so a symbolic link to a folder counts as one, while a folder
    // that cannot be opened does not.
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) {
        return false;
    }
    ::closedir(dir);
    return true;
}

// The immediate sub-directories of root, sorted by name; a root that is no
// folder is said once.
std::vector<std::string> subDirectories(const std::string& root)
{
    std::vector<std::string> result;
    if (!IPLoadMacro::checkLibraryFolder(root, "library root")) {
        return result;
    }
    DIR* dir = ::opendir(root.c_str());
    if (dir == nullptr) {
        return result;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // Without this skip the root itself and its parent would become library folders.
        if (name == "." || name == "..") {
            continue;
        }
        const std::string path = root + "/" + name;
        if (isDirectory(path)) {
            result.push_back(path);
        }
    }
    ::closedir(dir);
    // readdir promises no order. Sorting keeps the order of the library entries the same from one
    // file system to another.
    std::sort(result.begin(), result.end());
    return result;
}

} // namespace

void Preprocessor::printUsage()
{
    std::cout << "Usage : tavixpp [options] input_file\n"
                 "\n"
                 "Options:\n"
                 "  -h : help information\n"
                 "  -i : specify input file name\n"
                 "  -o : specify output file name\n"
                 "  -d1 : debug mode 1 on\n"
                 "  -d2 : debug mode 2 on\n"
              << std::flush;
}

int Preprocessor::parseArguments(int argc, const char** argv)
{
    // A call without arguments fails without the usage text; the errors found in the loop print it
    // through argumentError.
    if (argc <= 1) {
        return -1;
    }
    auto argumentError = []() {
        printUsage();
        return -1;
    };
    for (int i = 1; i < argc; ++i) {
        // A null argument becomes an empty text, matches no option and ends as an argument error.
        const std::string arg = argv[i] != nullptr ? argv[i] : "";
        const bool hasValue = i + 1 < argc && argv[i + 1] != nullptr;
        if (arg == "-i" || arg == "-o") {
            std::string& target = arg == "-i" ? InputFileName : OutputFileName;
            // A target that is already filled means the option was given twice, which is refused
            // rather than letting the last one win.
            if (!hasValue || !target.empty()) {
                return argumentError();
            }
            // The increment consumes the value, so the loop does not read it as an option.
            // Whatever follows is taken as it is: "-i -o" names an input file "-o".
            target = argv[++i];
        } else if (arg == "-d1" || arg == "--debug") {
            IPPCB::getPCB()->setDebugFlow(1);
            ExecHandler::getInstance()->setDebug(true);
        } else if (arg == "-d2") {
            IPPCB::getPCB()->setDebugFlow(2);
            ExecHandler::getInstance()->setDebug(true);
        } else if (arg == "-macro-path") {
            IPPCB::getPCB()->setPrintMacroPath(1);
        } else if (arg == "--enable-cics") {
            std::cout << "TAVIXPP: CICS PREPROCESSOR ENABLED" << std::endl;
            ExecHandler::getInstance()->setEnable(true);
        } else if (arg == "-op") {
            OnlyParsing = true;
        } else if (arg == "--debug-miner" || arg == "--debug-vaded") {
            // options of the embedding program: no effect here
        } else if (arg == "-c") {
            if (!hasValue) {
                return argumentError();
            }
            extendMacLib({argv[++i]});
        } else if (arg == "-copyroot" || arg == "-macroroot") {
            if (!hasValue) {
                return argumentError();
            }
            // Both options do the same: a root /m with folders a and b adds /m/a and /m/b, but not
            // /m itself. A root without folders adds nothing.
            extendMacLib(subDirectories(argv[++i]));
        } else {
            return argumentError();
        }
    }
    // Done after the loop because -o and -i may come in either order. Input "a.asm" without -o
    // gives "a.asmi".
    if (OutputFileName.empty()) {
        OutputFileName = InputFileName + "i";
    }
    return 0;
}

void Preprocessor::printResult(const char* word, int rc) const
{
    // Standard output is flushed first, so the result line on standard error comes after the text
    // printed before it.
    std::cout << std::flush;
    std::cerr << "[TAVIXPP: " << word << "(" << rc << ")] " << InputFileName << std::endl;
}

int Preprocessor::preprocess()
{
    TavixPreFactory driver;
    if (driver.openFile(InputFileName) != 0) {
        TavixErrorHandler::getErrorHandler()->assertNow(PARSER_INPUT_FILE_NOT_FOUND, 999,
                                                        "INPUT FILE = " + pathWithKind(InputFileName), 0);
    }
    IPPCB* pcb = IPPCB::getPCB();
    // Of the debug options only -d2 asks for the scanner and parser traces; -d1 stays below this
    // limit. They must be switched on before parseStatement runs.
    if (pcb->getDebugFlow() > 1) {
        driver.setTraceScanning(true);
        driver.setTraceParsing(true);
        driver.setDebug(true);
    }

    const int rc = driver.parseStatement();
    // The FAIL line shows the parser's own code, but the caller gets -1 as for the later failures.
    if (rc != 0) {
        printResult("FAIL", rc);
        return -1;
    }
    ErrorInformationPool* errors = ErrorInformationPool::GetInstance();
    if (OnlyParsing) {
        // A statement the scanner refused still fails a parse-only run.
        if (!errors->GetErrorInformationList().empty()) {
            printResult("FAIL", -1);
            return -1;
        }
        // Parse-only ends before blocks are built and without a SUCC line. Output is still empty,
        // so a caller that went on to emitOutPut would write an empty file.
        return 1;
    }

    BlockHandler blocks;
    blocks.buildBlock(driver.getInstructionList());
    Macro* openCode = blocks.getOpenCode();
    // The open code is treated as a macro: it is made the current one and given a SYSMAC name
    // before the interpreter starts on it.
    pcb->setOpenCode(openCode);
    pcb->setCurrentMacro(openCode);
    pcb->addSYSMAC("OPEN CODE");

    Interpreter interpreter(openCode, nullptr);
    interpreter.interpret();

    // Failure is recorded in two places, and both must be clear. The control block is asked first,
    // since its errors still need report(); records in the pool fail the run even when isError()
    // is false.
    if (pcb->isError()) {
        std::cout << std::flush;
        TavixErrorHandler::getErrorHandler()->report();
        printResult("FAIL", -1);
        return -1;
    }
    if (!errors->GetErrorInformationList().empty()) {
        printResult("FAIL", -1);
        return -1;
    }
    // Taken only after both checks, so a failed run leaves getOutput empty even if the interpreter
    // produced some text.
    Output = interpreter.getOutput();
    if (InMemory) {
        printResult("SUCC", 0);
    }
    return 0;
}

int Preprocessor::emitOutPut()
{
    // Filled by writeFileWhole with the reason of a failure and used only in the message below.
    std::string error;
    if (!writeFileWhole(OutputFileName, Output, error)) {
        std::cerr << "TAVIXPP: CANNOT WRITE OUTPUT FILE " << OutputFileName << " (" << error << ")" << std::endl;
        printResult("FAIL", -1);
        return -1;
    }
    printResult("SUCC", 0);
    return 0;
}

} // namespace tavix::preprocessor
