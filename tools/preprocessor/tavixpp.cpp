// tavixpp: the macro preprocessor. Reads an assembler source, expands its
// macros and conditional assembly and writes the intermediate source.
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include "common/CommFile.h"
#include "preprocessor/Preprocessor/Preprocessor.h"

// Syntax trees, blocks and macros of a run are kept until the process ends
// and never freed; leak checking of sanitizer builds would only list them.
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

namespace {

constexpr int argumentError = -1; // exit status 255

// The syntax trees of a source stay in memory to the end of the run, so the
// heap only grows. It grows in steps of HeapStep, and the first step is
// backed by huge pages where the system allows: each 4 KiB page touched
// for the first time costs a page fault, a huge page one for 2 MiB.
void growHeapInLargeSteps()
{
    constexpr std::size_t HeapStep = std::size_t{64} << 20;
    constexpr std::uintptr_t HugePage = std::uintptr_t{2} << 20;
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(HeapStep / 2));
    mallopt(M_TOP_PAD, static_cast<int>(HeapStep));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(HeapStep * 2));
    const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
    // Written to, so the compiler keeps the allocation that grows the heap.
    auto* grow = static_cast<volatile char*>(std::malloc(HugePage));
    if (grow == nullptr) {
        return;
    }
    grow[0] = 0;
    const auto after = reinterpret_cast<std::uintptr_t>(sbrk(0));
    std::free(const_cast<char*>(grow));
    const std::uintptr_t begin = (before + HugePage - 1) & ~(HugePage - 1);
    const std::uintptr_t end = after & ~(HugePage - 1);
    if (end > begin) {
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
}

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
    growHeapInLargeSteps();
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
