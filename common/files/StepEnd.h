#pragma once
// How a step ends decides what becomes of the outputs it has not closed. A
// normal end or the program's own abend keeps them (committed at exit); a
// failure of the machine or the host, or a stop from outside, abandons them:
// each keeps its old contents and no temporary is left. Status alone cannot
// tell these apart (an ABEND may end with 255), hence the marks.

namespace tavix {

// Ends the process with `status` (exit: atexit handlers run) and the outputs
// not closed abandoned, unless markStepAbended came first.
[[noreturn]] void endStepByFailure(int status = 255);

// Ends the process with `status` as the program's own abend: the outputs are kept.
[[noreturn]] void endStepByAbend(int status);

// The step ends by the program's own abend (a program check reported through
// a failure's path): that path keeps the outputs all the same.
void markStepAbended();

// True once endStepByFailure ran for a step that did not abend.
bool outputsAbandoned();

// True once the step was marked as ended by the program's own abend.
bool stepAbended();

} // namespace tavix
