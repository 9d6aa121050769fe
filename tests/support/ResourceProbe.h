#pragma once
// Whether another process is granted an ENQ resource at once: a forked child
// asks the lock file for it under exclusive control without waiting (below
// brim, whose record of this process's resources the child inherits; a child
// holds none of the locks).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/Brim.h"
#include "host/LockFile.h"
#include "support/ChildProcess.h"

namespace tavix::test {

// The lock record of the QNAME `qname` (padded with blanks to 8 bytes) and the
// RNAME bytes `rname`.
inline brim_lock_record resourceRecord(const std::string& qname, const std::string& rname,
                                       int type = BRIM_EXCLUSIVE) {
    brim_lock_record record{};
    std::memset(record.qname, ' ', BRIM_QNAME_SIZE);
    std::memcpy(record.qname, qname.data(), std::min<std::size_t>(qname.size(), BRIM_QNAME_SIZE));
    record.rname_length = static_cast<unsigned char>(rname.size());
    std::memcpy(record.rname, rname.data(), rname.size());
    record.lock_type = type;
    return record;
}

inline bool anotherProcessIsGranted(const brim_lock_record& record) {
    const ChildResult other = runInChild(
        [&] {
            std::string failure;
            const int lock = host::lockResource(host::brimResourceName(record), host::LockMode::Exclusive, false,
                                                failure);
            std::_Exit(lock >= 0 ? 0 : 1);
        },
        10);
    return other.status == 0;
}

} // namespace tavix::test
