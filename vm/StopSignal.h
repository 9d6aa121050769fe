#pragma once
// SIGTERM, SIGINT and SIGHUP stop a step from outside: the handler notes the
// signal and breaks the run loop, which then ends the process with a message
// and status 128 + signal, every output not closed abandoned (it keeps its
// old contents, common/files/StepEnd.h). A system call the signal meets is
// restarted, so that a write blocked on a pipe is no write failure. A second
// signal, or a step that does not end within a second of the signal (blocked
// in a system call, or in its exit), ends at once: the message (once), the
// extensions in place cut back, the temporaries removed. SIGPIPE (a write to a
// pipe that no one reads any longer, standard output piped to `head`, say) ends
// the step at once the same way, status 141, its message on standard error.
#include "vm/PSW.h"

namespace tavix::vm {

// Installs the handlers for the signals whose action is still the default
// (or the temporaries' own handler); `psw` is the run loop's.
void installStopSignals(PSW* psw);

// Ends the process when a stop signal came; called by the run loop.
void endIfStopped();

} // namespace tavix::vm
