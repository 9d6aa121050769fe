#pragma once
// The heap of a process that preprocesses a source.

namespace tavix::preprocessor {

// The syntax trees of a source stay in memory to the end of the run, so the
// heap only grows. It grows in steps of 64 MiB, and the first step is backed
// by huge pages where the system allows: each 4 KiB page touched for the
// first time costs a page fault, a huge page one for 2 MiB. Called once,
// before the first allocation of any size.
void growHeapInLargeSteps();

} // namespace tavix::preprocessor
