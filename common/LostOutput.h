#pragma once
// Output of a step that did not reach its file: a SYSOUT report, a console
// line, vm_runner's own lines. Its writer names it and notes it here; the
// step then fails at its end (status 255, host/vexa/OpenDataSets.cpp), as a
// report that cannot be written fails at its CLOSE, whatever the program's
// return code, unless the program ended it by an abend.
#include <string_view>

namespace tavix {

// Names `line`, lost for `cause`, on standard error ("<what> lost (<cause>): <line>")
// and notes the loss.
void lineLost(std::string_view what, std::string_view cause, std::string_view line);

// Notes a loss its writer has named.
void noteOutputLost();

// True once a loss was noted in this process.
bool outputLost();

} // namespace tavix
