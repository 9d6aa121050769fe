#pragma once
// kelp / kelpx: catalog services over the data-set root's catalog. The catalog
// argument names a catalog (STEPCAT/JOBCAT); the root's catalog serves every
// name.
#include "host/HostWeak.h"
#include "host/KelpEntry.h"

extern "C" {

// Nothing to prepare: the data-set root is named, and it and its catalog are
// created, on first use (a run that uses no data set needs no root). 0.
TAVIX_HOST_WEAK int kelp_initialize(void);
TAVIX_HOST_WEAK int kelpx_initialize(void);
// Reads the entry of dsname (nameSize bytes at most, up to a blank or NUL).
// 0, VEXA_ERR_NOT_CATALOGED, VEXA_ERR_INVALID_NAME.
TAVIX_HOST_WEAK int kelp_info(const char* catalog, const char* dsname, int nameSize, kelp_entry* entry, void* reserved);
// Removes dsname from the catalog; its data stay on the volume (uncatalog).
TAVIX_HOST_WEAK int kelpx_delete(const char* catalog, const char* dsname, int nameSize, int flags);
// Removes dsname and its data (scratch).
TAVIX_HOST_WEAK int kelpx_remove(const char* dsname, const char* volser, int flags);
}
