#pragma once
// The tavix-vaded run: preprocess the source in process, parse every
// preprocessed line, write the inventory or the error document.
#include <string>

namespace tavix_vaded {

// One whole run over the argument list; returns the exit status: 0 when a
// document was written; -1 (255) for a refused argument list, an output that
// cannot be written or would replace the input, a failed preprocessing that
// left no record of its own, or memory running out (each with a message on
// standard error); 999 when the input cannot be opened (with a message).
int runVaded(int argc, const char** argv);

// A failed preprocessing (a result other than 0 and 1) always shows in the
// document: when it left no error record and no missing member, an internal
// error record (code -1, "preprocessing failed", the input name) is added.
// True when it had to be added.
bool recordSilentFailure(int preprocessResult, const std::string& input);

} // namespace tavix_vaded
