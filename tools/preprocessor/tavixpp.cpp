// tavixpp: the macro preprocessor. Reads an assembler source, expands its
// macros and conditional assembly and writes the intermediate source.
#include <iostream>

#include "common/files/CommFile.h"
#include "preprocessor/Preprocessor/HeapGrowth.h"
#include "preprocessor/Preprocessor/Preprocessor.h"

// Syntax trees, blocks and macros of a run are kept until the process ends
// and never freed; leak checking of sanitizer builds would only list them.
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

namespace {

constexpr int argumentError = -1; // exit status 255

// The checks of a command line that the options alone do not make: an input
// is named, and the output is not the input.
int checkFiles(const tavix::preprocessor::Preprocessor& preprocessor)
{
    const std::string& input = preprocessor.getInputFileName();
    const std::string& output = preprocessor.getOutputFileName();
    if (input.empty()) {
        std::cerr << "tavixpp: no input file: name the source with -i <file>" << std::endl;
        tavix::preprocessor::Preprocessor::printUsage();
        return argumentError;
    }
    return tavix::refuseOutputOverInput("tavixpp", input, output) ? argumentError : 0;
}

} // namespace

int main(int argc, char** argv)
{
    tavix::preprocessor::growHeapInLargeSteps();
    tavix::preprocessor::Preprocessor preprocessor;
    if (argc <= 1) {
        tavix::preprocessor::Preprocessor::printUsage();
    }
    int rc = preprocessor.parseArguments(argc, const_cast<const char**>(argv));
    if (rc == 0) {
        rc = checkFiles(preprocessor);
    }
    if (rc != 0) {
        std::cerr << "Argument Error => " << rc << std::endl;
        return rc;
    }
    int result = preprocessor.preprocess();
    if (result == 0) {
        result = preprocessor.emitOutPut();
    }
    return result;
}
