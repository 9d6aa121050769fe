#pragma once
// brim: named resource locks (ENQ/DEQ), advisory file locks under
// <data-set root>/locks, held by the process.
#include <sys/types.h>

#include <string>
#include <string_view>

#include "host/HostWeak.h"

enum { BRIM_EXCLUSIVE = 1, BRIM_SHARED = 2 };

typedef struct brim_lock_record {
    char lock_name[129];  // 8-byte QNAME (NUL-padded), then the RNAME, NUL-ended
    int lock_type;        // BRIM_EXCLUSIVE or BRIM_SHARED
} brim_lock_record;

namespace tavix::host {
// Tells that the ENQ of the resource `lockName` names (the QNAME: its first 8
// bytes, trailing blanks and NULs dropped; the RNAME: the rest) is not
// granted, and why: "TAVIX: ENQ <QNAME> <RNAME>: <cause>", a byte that does
// not print shown as '.'.
void tellEnqRefused(std::string_view lockName, const std::string& cause);
} // namespace tavix::host

extern "C" {
// Locks every record, waiting while another process holds one (wait -2: wait
// without limit); a resource held already stays held, exclusive control
// serving a shared request too. 0, or negative (nothing more held then):
// every failure but "held by another" (only without wait) is told in a line
// naming the resource and the cause.
TAVIX_HOST_WEAK int brim_lock_all(pid_t owner, int count, const brim_lock_record* records, int wait, int flags);
TAVIX_HOST_WEAK int brim_unlock(const brim_lock_record* record, pid_t owner, int lockType);
}
