#pragma once
// Key-sequenced cluster: GET by key, sequentially (forward or backward) or
// skip-sequentially, PUT that adds or updates, POINT by full or generic key
// (equal or greater-or-equal) and ERASE. The key travels in the record area
// at the cluster's key offset.
//
// The read position: the host keeps one position per descriptor, which a
// keyed GET moves. The operation remembers the key of the last record read
// sequentially (or the key of the last POINT), and the first sequential GET
// after a request that moved the host elsewhere positions there again, so
// sequential reading goes on where it stood.
#include <vector>

#include "vm/io_refactoring/vsam/VSAMOperation.h"

namespace tavix::vm {

class VSAMKSDS : public VSAMOperation {
public:
    using VSAMOperation::VSAMOperation;

    int Put(uint64_t rpl) override;
    int Get(uint64_t rpl) override;
    int Point(uint64_t rpl) override;
    int Delete(uint64_t rpl) override;
    // -2019 when the area cannot hold the key at the cluster's key offset.
    int SetPutArgs(uint64_t rpl) override;
    int SetGetArgs(uint64_t rpl) override;
    int SetPointArgs(uint64_t rpl) override;
    // kNoRecordForUpdate (message 4026) when no request has named a key yet.
    int SetDeleteArgs(uint64_t rpl) override;

    void StoreReadPosition(const uint8_t* key, int length);
    void RestoreReadPosition();

private:
    // The cluster's key into the area: from the search argument when the RPL
    // asks for a keyed request, else the area already holds it.
    int PlaceKey(bool fromArgument);
    bool KeyFits() const;
    bool Backward() const;
    // SKP without SEQ.
    bool SkipSequential() const;

    std::vector<uint8_t> last_stmt_key; // key of the saved read position
    std::vector<uint8_t> scratch;       // the stepping read's area
    bool is_seq_read = false;           // the host stands where sequential reading left it
    bool point_flag = false;            // the saved position comes from a POINT
};

} // namespace tavix::vm
