#pragma once
// lorn: the DD table of the job step. Entries come from the environment
// (DD_<DDNAME>=<value>) and from dynamic allocation (lorn_put). A handle is the
// index of an entry; lorn_get_dcbs gives the descriptor the vexa calls take.
#include "host/HostWeak.h"

extern "C" {

// Opaque descriptor of the data sets of one DD entry (one, or several for a
// concatenation).
typedef struct lorn_dcbs lorn_dcbs;

// (Re)reads the DD_ variables of the environment; entries entered with
// lorn_put stay. 0, or negative when a DD_ value cannot be parsed (the entry is
// left out; the message names the variable).
TAVIX_HOST_WEAK int lorn_initialize(void);
// DD name (1 to 8 characters, NUL-ended, no blanks) to its handle (0 or more);
// negative when the step has no such DD.
TAVIX_HOST_WEAK int lorn_get(const char* ddname);
// The descriptor of the DD's data sets; null for an unknown handle.
TAVIX_HOST_WEAK lorn_dcbs* lorn_get_dcbs(int handle);
// The alternate-index selector of the DD (0: the base cluster).
TAVIX_HOST_WEAK int lorn_get_aix_index(int handle);
// Releases what an open held of the entry (the entry stays in the table).
// Negative for an unknown handle.
TAVIX_HOST_WEAK int lorn_discard(int handle);
// Writes the step's DD names as one comma-separated text (NUL-ended) into
// buffer; returns their number, -8004 when size is too small.
TAVIX_HOST_WEAK int lorn_list(char* buffer, int size);
// Enters ddname for the allocation `handle` made by fenn_allocate. 0, or
// negative for an invalid name or handle.
TAVIX_HOST_WEAK int lorn_put(const char* ddname, int handle);
}
