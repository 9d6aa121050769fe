#pragma once
// The tavix-vaded run: preprocess the source in process, parse every
// preprocessed line, write the inventory or the error document.
namespace tavix_vaded {

// One whole run over the argument list; returns the exit status: 0 when a
// document was written, -1 (255) for a refused argument list, an output that
// cannot be written or a failed preprocessing that left no record of its own.
// A missing input ends the process inside the preprocessor (999).
int runVaded(int argc, const char** argv);

} // namespace tavix_vaded
