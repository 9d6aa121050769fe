#include "vm/io_refactoring/IOFault.h"

#include <cstdio>
#include <cstdlib>

#include "common/StepEnd.h"

namespace tavix::vm {

void ioFatal(const std::string& text) {
    std::fflush(stdout);
    std::printf("EXECUTED INSTRUCTION COUNT = [%llu]\n",
                static_cast<unsigned long long>(Logger::getInstance()->getInstCount()));
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
    endStepByFailure();
}

} // namespace tavix::vm
