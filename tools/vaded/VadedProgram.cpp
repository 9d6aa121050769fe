// The tavix-vaded run.
#include "tools/vaded/VadedProgram.h"

#include <iostream>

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

int runVaded(int argc, const char** argv)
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
    const int preprocessed = preprocessor.preprocess();

    VadedFactory factory;
    const int result = factory.parseArguments(argc, argv);
    if (result != 0) {
        std::cerr << "Argument Error => " << result << std::endl;
        return result;
    }
    const bool silentFailure = recordSilentFailure(preprocessed, factory.GetFileName());
    std::string text = preprocessor.getOutput();
    if (factory.run(text) != 0 || silentFailure) {
        return Failure;
    }
    return 0;
}

} // namespace tavix_vaded
