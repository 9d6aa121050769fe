#pragma once
// Standard input, output and error that a process was started without are
// held on /dev/null, open for reading, before anything else is opened: the
// first socket or file would otherwise take descriptor 0, 1 or 2, and what
// the process prints would go into it. Reading a held input ends at once;
// writing a held output fails and can be told.
namespace tavix {

void holdStandardDescriptors();

} // namespace tavix
