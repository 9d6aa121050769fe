#pragma once
// tusk: data-set name checks.
#include "host/HostWeak.h"

extern "C" {
// 0 when dsname (NUL-ended) is a valid data-set name: 1 to 8 qualifiers of 1 to
// 8 characters (letters, digits, @ # $ -, the first not a digit) joined by
// dots, 44 at most, optionally followed by "(member)"; VEXA_ERR_INVALID_NAME otherwise.
TAVIX_HOST_WEAK int tusk_check_dsname(const char* dsname);
}
