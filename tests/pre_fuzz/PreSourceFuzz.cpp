#include "PreSourceFuzz.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string_view>

#include "error/TavixErrorHandler.h"
#include "preprocessor/AST/GlobalSymbolTable.h"
#include "preprocessor/Interpreter/IPPCB.h"
#include "preprocessor/LineHandler/OpcodeTable.h"
#include "preprocessor/Parser/TavixPreKeyWord.h"
#include "preprocessor/Preprocessor/Preprocessor.h"
#include "preprocessor/Resource/CopybookMacroInformationPool.h"
#include "preprocessor/Resource/ErrorInformationPool.h"
#include "preprocessor/Resource/ExecInformationPool.h"
#include "preprocessor/Resource/MacroFactory.h"

using namespace tavix::preprocessor;

// Syntax trees and blocks of a run are never freed; leak checking would only list them.
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

namespace tavix::fuzz {

namespace {

// One input file per process, in memory when /dev/shm exists; removed at exit.
class InputFile {
public:
    InputFile()
    {
        const std::filesystem::path dir =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        path_ = (dir / ("tavix_pre_fuzz_" + std::to_string(getpid()) + ".asm")).string();
    }
    ~InputFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

    bool write(const uint8_t* data, std::size_t size) const
    {
        std::FILE* out = std::fopen(path_.c_str(), "wb");
        if (out == nullptr) {
            return false;
        }
        const bool ok = std::fwrite(data, 1, size, out) == size;
        return std::fclose(out) == 0 && ok;
    }

private:
    std::string path_;
};

const InputFile& inputFile()
{
    static const InputFile input;
    return input;
}

const std::string& inputPath()
{
    return inputFile().path();
}

bool writeInput(const uint8_t* data, std::size_t size)
{
    return inputFile().write(data, size);
}

void check(bool condition, const char* what)
{
    if (!condition) {
        std::cerr << "pre_source_fuzz: broken guarantee: " << what << std::endl;
        std::abort();
    }
}

// The scanner's word table as a new process has it (taken before the first
// run, with the built-in macro names the macro table enters once).
const std::map<std::string, int>& initialKeyWords()
{
    static const std::map<std::string, int> words = [] {
        MacroFactory::getFactory();
        return TavixPreKeyWord::getReference()->KeyWordMap;
    }();
    return words;
}

bool isNoOperandWord(std::string_view word)
{
    return word == "COM" || word == "CSECT" || word == "CXD" || word == "DSECT" || word == "EJECT" ||
           word == "LTORG" || word == "REPRO" || word == "RSECT";
}

// Quotes and parentheses keep blanks inside a field: a field holding one has
// no known end in the line.
bool plainField(std::string_view field)
{
    return field.find_first_of("'()") == std::string_view::npos;
}

// One .asmi line of a model statement: the name (blank for a sequence
// symbol) padded to 12 columns, the operation padded to 10 before the
// operand; a name of 12 or more ends with one blank.
void checkModelLine(std::string_view line, bool inputHadNul)
{
    check(!line.empty(), "empty output line");
    check(inputHadNul || line.find('\0') == std::string_view::npos, "NUL in the output");
    check(line.front() != '.', "sequence symbol in the output");
    const size_t nameEnd = line.find(' ');
    check(nameEnd != std::string_view::npos, "output line without an operation");
    if (!plainField(line.substr(0, nameEnd))) {
        return;
    }
    size_t opBegin = 0;
    if (nameEnd == 0 && line.size() > 1 && line[1] != ' ') {
        // A sequence symbol of 12 or more: blank name, then one blank.
        opBegin = 1;
    } else if (nameEnd < 12) {
        check(line.size() > 12, "output line ends within the name columns");
        check(line.substr(nameEnd, 12 - nameEnd).find_first_not_of(' ') == std::string_view::npos,
              "name not padded to 12");
        opBegin = 12;
    } else {
        opBegin = nameEnd + 1;
    }
    check(opBegin < line.size() && line[opBegin] != ' ', "empty operation");
    const size_t opEnd = std::min(line.find(' ', opBegin), line.size());
    const std::string_view operation = line.substr(opBegin, opEnd - opBegin);
    if (!plainField(operation)) {
        return;
    }
    if (opBegin == 12 && operation.size() < 10 && !isNoOperandWord(operation)) {
        check(line.size() >= 22 && line.substr(opEnd, 22 - opEnd).find_first_not_of(' ') == std::string_view::npos,
              "operation not padded to 10");
    }
    if (isNoOperandWord(operation)) {
        // Built-in expansions keep the operand columns' blanks.
        check(line.substr(opEnd).find_first_not_of(' ') == std::string_view::npos,
              "operand after an operation without operands");
    }
}

void checkOutcome(const PreOutcome& outcome, const uint8_t* data, std::size_t size)
{
    check(outcome.rc == 0 || outcome.rc == -1, "result other than 0 or -1");
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // A line of 1024 characters or more fails the run, with a record naming the file and line.
    size_t lineNo = 1;
    for (size_t begin = 0; begin <= input.size(); ++lineNo) {
        const size_t end = std::min(input.find('\n', begin), input.size());
        size_t length = end - begin;
        if (length > 0 && input[end - 1] == '\r') {
            --length;
        }
        if (length >= 1024) {
            check(outcome.rc == -1, "line of 1024 characters or more accepted");
            const std::string where = inputPath() + ":" + std::to_string(lineNo) + ":";
            check(std::any_of(outcome.errors.begin(), outcome.errors.end(),
                              [&](const std::string& text) { return text.rfind(where, 0) == 0; }),
                  "no record naming the long line");
            break;
        }
        begin = end + 1;
    }
    if (outcome.rc != 0) {
        check(!outcome.errors.empty() || outcome.error || outcome.severe, "failed run without an error");
        check(outcome.output.empty(), "failed run with output");
        return;
    }
    check(outcome.errors.empty(), "successful run with error records");
    const bool inputHadNul = input.find('\0') != std::string_view::npos;
    const std::string_view output = outcome.output;
    check(output.empty() || output.back() == '\n', "output does not end with a line end");
    // No bound on the number of lines: copybooks, loops and macro calls all add lines.
    for (size_t begin = 0; begin < output.size();) {
        const size_t end = output.find('\n', begin);
        checkModelLine(output.substr(begin, end - begin), inputHadNul);
        begin = end + 1;
    }
}

} // namespace

void resetPreprocessor()
{
    initialKeyWords();
    TavixPreKeyWord::getReference()->KeyWordMap = initialKeyWords();
    GlobalSymbolTable::getGlobalDataList().clear();
    IPPCB::getPCB()->reset();
    OpcodeTable::getReference()->reset();
    ErrorInformationPool::GetInstance()->reset();
    ExecInformationPool::GetInstance()->reset();
    CopybookMacroInformationPool::GetInstance()->reset();
    TavixErrorHandler::getErrorHandler()->discardEntries();
}

PreOutcome preprocessSource(const uint8_t* data, std::size_t size)
{
    if (!writeInput(data, size)) {
        std::perror(inputPath().c_str());
        std::abort();
    }
    resetPreprocessor();
    Preprocessor preprocessor;
    preprocessor.setInMemory(true);
    const char* argv[] = {"tavixpp", "-i", inputPath().c_str()};
    check(preprocessor.parseArguments(3, argv) == 0, "arguments refused");
    PreOutcome outcome;
    outcome.rc = preprocessor.preprocess();
    outcome.output = preprocessor.getOutput();
    for (const ErrorInformation& record : ErrorInformationPool::GetInstance()->GetErrorInformationList()) {
        outcome.errors.push_back(record.GetErrorFilename() + ":" + std::to_string(record.GetBeginLineNum()) + ": " +
                                 record.GetErrorString());
    }
    const TavixErrorHandler* handler = TavixErrorHandler::getErrorHandler();
    outcome.severe = handler->hasOccuredSevere();
    outcome.error = handler->hasOccuredError();
    outcome.warning = handler->hasOccuredWarning();
    checkOutcome(outcome, data, size);
    return outcome;
}

PreOutcome preprocessSourceTwice(const uint8_t* data, std::size_t size)
{
    const PreOutcome first = preprocessSource(data, size);
    const PreOutcome second = preprocessSource(data, size);
    check(second == first, "a second run of the same input differs");
    return first;
}

} // namespace tavix::fuzz

#if !defined(TAVIX_FUZZ_REPLAY)
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    tavix::fuzz::preprocessSourceTwice(data, size);
    return 0;
}
#endif
