#pragma once
// brim: named resource locks (ENQ/DEQ), advisory file locks under
// <data-set root>/locks, held by the process.
#include <sys/types.h>

#include "host/HostWeak.h"

enum { BRIM_EXCLUSIVE = 1, BRIM_SHARED = 2 };

typedef struct brim_lock_record {
    char lock_name[129];  // 8-byte QNAME (NUL-padded), then the RNAME, NUL-ended
    int lock_type;        // BRIM_EXCLUSIVE or BRIM_SHARED
} brim_lock_record;

extern "C" {
// Locks every record, waiting while another process holds one (wait -2: wait
// without limit). 0, or negative (nothing held then).
TAVIX_HOST_WEAK int brim_lock_all(pid_t owner, int count, const brim_lock_record* records, int wait, int flags);
TAVIX_HOST_WEAK int brim_unlock(const brim_lock_record* record, pid_t owner, int lockType);
}
