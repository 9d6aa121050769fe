#pragma once
// vtoc: the table of contents of a volume.
#include "host/HostWeak.h"
#include "host/KelpEntry.h"

enum { VTOC_NOT_ON_VOLUME = -6004 };

extern "C" {
// Fills *element with the attributes of dsname on volume volser; 0, or
// VTOC_NOT_ON_VOLUME.
TAVIX_HOST_WEAK int vtoc_get_element(const char* volser, const char* dsname, kelp_entry* element);
}
