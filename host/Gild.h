#pragma once
// gild: volume checks.
#include "host/HostWeak.h"

extern "C" {
// *found = 1 when dsname's data lie on volume volser (nameSize < 0: dsname is
// NUL-ended), else 0. 0, or negative for an invalid name or serial.
TAVIX_HOST_WEAK int gild_check_ds_existency(const char* volser, const char* dsname, int nameSize, int* found);
}
