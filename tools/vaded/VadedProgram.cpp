// The tavix-vaded run.
#include "tools/vaded/VadedProgram.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <new>

#include "common/files/CommFile.h"
#include "preprocessor/Parser/TavixPreFactory.h"
#include "preprocessor/Preprocessor/Preprocessor.h"
#include "preprocessor/Resource/CopybookMacroInformationPool.h"
#include "preprocessor/Resource/ErrorInformationPool.h"
#include "preprocessor/Resource/ExecInformationPool.h"
#include "tools/vaded/StandardOutputCapture.h"
#include "vaded/Parser/VadedFactory.h"

namespace tavix_vaded {

namespace {

using tavix::preprocessor::CopybookMacroInformationPool;
using tavix::preprocessor::ErrorInformation;
using tavix::preprocessor::ErrorInformationPool;

constexpr int Failure = -1;
// The status of a run whose input cannot be opened, as the preprocessor ends it.
constexpr int MissingInput = 999;

// Why the input cannot be read: "No such file or directory", "a directory", ...
std::string unreadableReason(const std::string& input)
{
    const std::string kind = tavix::nonFileKind(input);
    if (!kind.empty()) {
        return kind;
    }
    const int fd = ::open(input.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return std::strerror(errno);
    }
    ::close(fd);
    return "cannot be read";
}

// The preprocessor ends the process when it cannot open the input, with its
// message on the held-back standard output. The input is tried first, the
// way the preprocessor opens it, and the cause said on standard error.
bool refuseMissingInput(const std::string& input)
{
    if (tavix::preprocessor::TavixPreFactory().openFile(input) == 0) {
        return false;
    }
    if (input.empty()) {
        std::cerr << "tavix-vaded: no input file: name the source with -i <file>" << std::endl;
    } else {
        std::cerr << "tavix-vaded: cannot open input file " << input << ": " << unreadableReason(input) << std::endl;
    }
    return true;
}

// The document would replace the source it is made from.
bool refuseOutputOverInput(const std::string& input, const std::string& output)
{
    return output != "stdout" && output != "stderr" && tavix::refuseOutputOverInput("tavix-vaded", input, output);
}

} // namespace

bool recordSilentFailure(int preprocessResult, const std::string& input)
{
    const bool failed = preprocessResult != 0 && preprocessResult != 1;
    if (!failed || !ErrorInformationPool::GetInstance()->GetErrorInformationList().empty() ||
        !CopybookMacroInformationPool::GetInstance()->GetMissingCopybookMacroList().empty()) {
        return false;
    }
    ErrorInformationPool::GetInstance()->AddErrorInformation(
        ErrorInformation("preprocessing failed", -1, input, 0, 0, 0, 0));
    return true;
}

namespace {

// The run itself; `input` is the input's name once the arguments are read.
int mine(int argc, const char** argv, std::string& input)
{
    StandardOutputCapture capture;
    tavix::preprocessor::ExecInformationPool::GetInstance()->setUsing(true);

    tavix::preprocessor::Preprocessor preprocessor;
    preprocessor.setInMemory(true);
    const int accepted = preprocessor.parseArguments(argc, argv);
    if (accepted != 0) {
        VadedFactory usage;
        const char* help[] = {"tavix-miner", "-h"};
        usage.parseArguments(2, help);
        return accepted;
    }
    input = preprocessor.getInputFileName();
    if (refuseMissingInput(input)) {
        return MissingInput;
    }
    const int preprocessed = preprocessor.preprocess();

    VadedFactory factory;
    const int result = factory.parseArguments(argc, argv);
    if (result != 0) {
        std::cerr << "Argument Error => " << result << std::endl;
        return result;
    }
    if (refuseOutputOverInput(factory.GetFileName(), factory.output_file_)) {
        return Failure;
    }
    const bool silentFailure = recordSilentFailure(preprocessed, factory.GetFileName());
    if (factory.run(preprocessor.getOutput()) != 0 || silentFailure) {
        return Failure;
    }
    return 0;
}

} // namespace

int runVaded(int argc, const char** argv)
{
    std::string input;
    try {
        return mine(argc, argv, input);
    } catch (const std::bad_alloc&) {
        // Every object of the run is gone: a document being written is dropped, the file
        // it would replace stays as it was.
        std::cerr << "tavix-vaded: out of memory while mining " << input << ": no document written" << std::endl;
        return Failure;
    }
}

} // namespace tavix_vaded
