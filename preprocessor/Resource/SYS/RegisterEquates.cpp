/*
 * Appends register names as plain instructions through addInstruction, so that, unlike DC and DS
 * statements, they are not recorded as symbols here.
 */
#include "preprocessor/Resource/SYS/RegisterEquates.h"

#include "preprocessor/Resource/SystemMacro.h"

namespace tavix::preprocessor {

void addRegisterEquates(SystemMacro& macro, const std::string& prefix) {
    for (int number = 0; number < 16; ++number)
        macro.addInstruction(prefix + std::to_string(number), "EQU", std::to_string(number));
}

} // namespace tavix::preprocessor
