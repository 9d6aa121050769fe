#include "VadedSourceFuzz.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include <tinyxml2.h>

#include "error/TavixErrorHandler.h"
#include "preprocessor/AST/GlobalSymbolTable.h"
#include "preprocessor/Interpreter/IPPCB.h"
#include "preprocessor/LineHandler/OpcodeTable.h"
#include "preprocessor/Parser/TavixPreKeyWord.h"
#include "preprocessor/Resource/CopybookMacroInformationPool.h"
#include "preprocessor/Resource/ErrorInformationPool.h"
#include "preprocessor/Resource/ExecInformationPool.h"
#include "preprocessor/Resource/MacroFactory.h"
#include "tools/vaded/VadedProgram.h"
#include "vaded/Codegen/XmlText.h"
#include "vaded/Parser/VadedScanner.h"

using namespace tavix::preprocessor;

// Syntax trees of a run are never freed; leak checking would only list them.
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

namespace tavix::fuzz {

namespace {

// The input and output files of this process, in memory when /dev/shm exists; removed at exit.
class RunFiles {
public:
    RunFiles()
    {
        const std::filesystem::path dir =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        const std::string stem = "tavix_vaded_fuzz_" + std::to_string(getpid());
        input = (dir / (stem + ".asm")).string();
        output = (dir / (stem + ".xml")).string();
    }
    ~RunFiles()
    {
        std::remove(input.c_str());
        std::remove(output.c_str());
    }
    std::string input;
    std::string output;
};

const RunFiles& runFiles()
{
    static const RunFiles files;
    return files;
}

void check(bool condition, const char* what)
{
    if (!condition) {
        std::cerr << "vaded_source_fuzz: broken guarantee: " << what << std::endl;
        std::abort();
    }
}

const std::map<std::string, int>& initialKeyWords()
{
    static const std::map<std::string, int> words = [] {
        MacroFactory::getFactory();
        return TavixPreKeyWord::getReference()->KeyWordMap;
    }();
    return words;
}

void resetProcessState()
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
    tavix_vaded::data_flag = false;
    tavix_vaded::paren_count = 0;
}

std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void checkDocument(const VadedOutcome& outcome)
{
    check(outcome.status == 0 || outcome.status == -1, "status other than 0 or -1");
    check(!outcome.document.empty(), "no document");
    check(tavix_vaded::xmlCharacters(outcome.document) == outcome.document, "character not allowed in XML");
    tinyxml2::XMLDocument document;
    check(document.Parse(outcome.document.c_str(), outcome.document.size()) == tinyxml2::XML_SUCCESS,
          "document is not well-formed");
    const tinyxml2::XMLComment* comment = document.FirstChild()->NextSibling()->ToComment();
    check(comment != nullptr, "no file-name comment");
    const std::string_view text = comment->Value();
    check(text.find("--") == std::string_view::npos && (text.empty() || text.back() != '-'), "comment with --");

    const bool failed = !ErrorInformationPool::GetInstance()->GetErrorInformationList().empty() ||
                        !CopybookMacroInformationPool::GetInstance()->GetMissingCopybookMacroList().empty();
    const std::string root = document.RootElement()->Name();
    check(root == (failed ? "ERROR" : "ASM_SOURCE"), "root element does not match the pools");
    if (outcome.status != 0) {
        check(root == "ERROR", "failed run with an inventory");
    }
}

} // namespace

VadedOutcome mineSource(const uint8_t* data, std::size_t size)
{
    const RunFiles& files = runFiles();
    {
        std::ofstream input(files.input, std::ios::binary | std::ios::trunc);
        input.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        check(static_cast<bool>(input), "input not written");
    }
    std::remove(files.output.c_str());
    resetProcessState();
    const char* argv[] = {"tavix-vaded", "-i", files.input.c_str(), "-o", files.output.c_str()};
    VadedOutcome outcome;
    outcome.status = tavix_vaded::runVaded(5, argv);
    outcome.document = readWhole(files.output);
    checkDocument(outcome);
    return outcome;
}

VadedOutcome mineSourceTwice(const uint8_t* data, std::size_t size)
{
    const VadedOutcome first = mineSource(data, size);
    const VadedOutcome second = mineSource(data, size);
    check(second == first, "a second run of the same input differs");
    return first;
}

} // namespace tavix::fuzz

#if !defined(TAVIX_FUZZ_REPLAY)
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    tavix::fuzz::mineSourceTwice(data, size);
    return 0;
}
#endif
