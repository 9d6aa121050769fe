#pragma once
// quil: allocation of a data set under a temporary DD name, to read its
// attributes.
#include "host/HostWeak.h"

typedef struct quil_dcb {
    char recfm[8];     // record-format text, NUL-ended
    int lrecl;
    int blksize;
    int keyLength;
    int keyOffset;
} quil_dcb;

extern "C" {
// text: "DSNAME=<name>,VOL=SER=<serial>,DISP=(OLD)" (parsed strictly). A handle
// (0 or more), or negative.
TAVIX_HOST_WEAK int quil_allocate(const char* ddname, const char* text, int flags);
TAVIX_HOST_WEAK int quil_get_dcb(const char* ddname, int position, quil_dcb* dcb);
// dsorg: 8 bytes, receives "PS", "PO", "DA", "IS" (NUL-ended).
TAVIX_HOST_WEAK int quil_nvsm_info(int handle, char* dsorg, int position);
TAVIX_HOST_WEAK int quil_free_dcb(quil_dcb* dcb);
TAVIX_HOST_WEAK int quil_unallocate(int handle, int flags, int options);
}
