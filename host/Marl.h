#pragma once
// marl: job services of the host: the call parameters of the running step and
// the external return code. The step's host (a batch runner or transaction
// process) sets the call parameters; generated entry code reads them; the
// virtual machine clears them at TAVIX_VM_CLEAR and reports ABEND codes.
#include <cstdint>

#include "host/HostWeak.h"

extern "C" {

// Call parameters of index `index` (only 0 exists): stores the parameter count
// in *count and points *size_list at the byte lengths; copies the function name
// (up to 63 characters, NUL-ended) into func_name when it is not null.
// Returns the count, or -1 when nothing was set (count 0, sizes null).
TAVIX_HOST_WEAK int marl_call_parm_get(int index, char* func_name, int* count, int** size_list);
// Forgets the call parameters. Always 0.
TAVIX_HOST_WEAK int marl_call_parm_clear(void);
// Sets the call parameters: function name (may be null), count and `count`
// byte lengths (copied). -1 for a negative count or missing lengths, else 0.
TAVIX_HOST_WEAK int marl_call_parm_set(const char* func_name, int count, const int* size_list);

// Records the step's external return code: `step` (-1 the current one), the
// kind ('U' user ABEND, 'S' system ABEND, 'R' return code) and the code.
// Returns 0, or -1 for an unknown kind.
TAVIX_HOST_WEAK int marl_set_external_rc(int step, char kind, int code);
// The last recorded external return code: kind and code; -1 when none was set.
TAVIX_HOST_WEAK int marl_get_external_rc(char* kind, int* code);
}
