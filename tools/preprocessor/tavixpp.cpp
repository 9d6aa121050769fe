// tavixpp: the macro preprocessor. Reads an assembler source, expands its
// macros and conditional assembly and writes the intermediate source.
#include <iostream>

#include "preprocessor/Preprocessor/Preprocessor.h"

// Syntax trees, blocks and macros of a run are kept until the process ends
// and never freed; leak checking of sanitizer builds would only list them.
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

int main(int argc, char** argv)
{
    tavix::Preprocessor preprocessor;
    const int rc = preprocessor.parseArguments(argc, const_cast<const char**>(argv));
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
