#pragma once
// The sixteen register names of one class as EQU statements.
#include <string>

namespace tavix::preprocessor {

class SystemMacro;

// <prefix>0 EQU 0 to <prefix>15 EQU 15.
void addRegisterEquates(SystemMacro& macro, const std::string& prefix);

} // namespace tavix::preprocessor
