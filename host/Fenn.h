#pragma once
// fenn: dynamic allocation. An allocation's handle is entered into the DD
// table with lorn_put.
#include "host/HostWeak.h"

enum { DISP_STATUS_NEW = 1, DISP_STATUS_OLD = 2, DISP_STATUS_SHR = 3, DISP_STATUS_MOD = 4 };
enum { DISP_TERM_DELETE = 1, DISP_TERM_KEEP = 2, DISP_TERM_CATLG = 4, DISP_TERM_UNCATLG = 5 };

typedef struct fenn_request {
    struct {
        int status;
        int normal;
        int abnormal;
    } disp;
    struct {
        char unit[10];
        int volcnt;
        char vlist[4096];
    } volume;
    struct {
        int avgval;
        int primary;
        int secondary;
        unsigned char flags;
    } space;
    struct {
        char dsorg[8];
        char recfm[8];
        int blksize;
        int lrecl;
    } dsattr;
} fenn_request;

extern "C" {
TAVIX_HOST_WEAK int fenn_initialize(void);
// dsname may carry "(member)". requestSize: sizeof the caller's record (at
// least sizeof(fenn_request)). A handle (0 or more), or negative.
TAVIX_HOST_WEAK int fenn_allocate(const char* ddname, const char* dsname, const fenn_request* request, int requestSize);
TAVIX_HOST_WEAK int fenn_finalize(void);
// Applies the normal disposition of the DD entry `index` (DELETE removes the
// data set, CATLG/UNCATLG update the catalog).
TAVIX_HOST_WEAK int fenn_dispose(int index, int flags, int mode);
// Removes the DD entry `index` from the table.
TAVIX_HOST_WEAK int fenn_unallocate(int index, int flags, int mode);
}
