// tavixAnalyser: lists the operation words of a source that are not
// instructions of the system (macro calls and macro-language words).
#include "vaded/Analyser/TavixAnalyserFactory.h"

int main(int argc, const char** argv)
{
    tavix_analyser::TavixAnalyserFactory factory;
    if (const int result = factory.parseArgs(argc, argv); result != 0)
        return result & 0xFF;
    if (!factory.checkInput())
        return 255;
    factory.analysis();
    return factory.inputCut() ? 255 : 0;
}
