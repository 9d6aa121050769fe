// tavix: the compile driver. Takes each .asm source through tavixpp and tavixa.
#include <string>
#include <vector>

#include "tools/driver/TavixDriver.h"

namespace {

std::vector<std::string> pushArgv(int argc, char** argv) {
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        words.emplace_back(argv[i]);
    }
    return words;
}

} // namespace

int main(int argc, char** argv) {
    tavix::TavixDriver driver(pushArgv(argc, argv));
    if (int status = driver.parsingArgumentList(); status < 0) return status;
    if (int status = driver.buildCompilation(); status < 0) return status;
    if (int status = driver.executeCompilation(); status < 0) return status;
    return 0;
}
