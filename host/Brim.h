#pragma once
// brim: named resource locks (ENQ/DEQ), byte locks of the lock file
// <data-set root>/locks/enq, held by the running task (one program run) of the
// process until its DEQ or the task's end (brim_unlock_all).
#include <sys/types.h>

#include <string>
#include <string_view>

#include "host/HostWeak.h"

enum { BRIM_EXCLUSIVE = 1, BRIM_SHARED = 2 };
enum { BRIM_QNAME_SIZE = 8, BRIM_RNAME_MAX = 255 };

// A resource is every byte of its QNAME and of its RNAME's given length, NULs
// and blanks included: no byte ends a name.
typedef struct brim_lock_record {
    char qname[BRIM_QNAME_SIZE];
    unsigned char rname_length;  // 1 to BRIM_RNAME_MAX
    char rname[BRIM_RNAME_MAX];
    int lock_type;               // BRIM_EXCLUSIVE or BRIM_SHARED
} brim_lock_record;

namespace tavix::host {
// The name of the resource of `record`: the 8 QNAME bytes, then the RNAME's.
std::string brimResourceName(const brim_lock_record& record);
// Tells that the `request` ("ENQ", "DEQ") of the resource `resource` names
// (the QNAME: its first 8 bytes, trailing blanks and NULs dropped; the RNAME:
// the rest) is not served, and why: "TAVIX: ENQ <QNAME> <RNAME>: <cause>", a
// byte that does not print shown as '.'.
void tellResourceRefused(std::string_view request, std::string_view resource, const std::string& cause);
} // namespace tavix::host

extern "C" {
// Locks every record, waiting while another process holds one (wait -2: wait
// without limit). 0, or negative, nothing more held then: VEXA_ERR_DUPLICATE
// when this process holds one of them already or the records name one twice,
// VEXA_ERR_LOCKED when another holds one (only without wait), else another
// failure; each but "held by another" is told in a line naming the resource
// and the cause.
TAVIX_HOST_WEAK int brim_lock_all(pid_t owner, int count, const brim_lock_record* records, int wait, int flags);
// Releases the record's resource: 0, or VEXA_ERR_NOT_FOUND when it is not held.
TAVIX_HOST_WEAK int brim_unlock(const brim_lock_record* record, pid_t owner, int lockType);
// Releases every resource held, as the task that took them ends: how many.
TAVIX_HOST_WEAK int brim_unlock_all(pid_t owner);
}
