// tavix-vaded: the source miner. Preprocesses one assembler source and
// writes an XML inventory of its statements, or an XML error document.
#include "preprocessor/Preprocessor/HeapGrowth.h"
#include "tools/vaded/VadedProgram.h"

// The preprocessor's trees and the pool records of a run live until the process ends;
// leak checking of sanitizer builds would only list them.
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

int main(int argc, char** argv)
{
    tavix::preprocessor::growHeapInLargeSteps();
    return tavix_vaded::runVaded(argc, const_cast<const char**>(argv));
}
