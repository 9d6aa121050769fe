#pragma once
// A direct data set: a file of BLKSIZE-byte blocks, read and written by
// relative block number (0 the first block), or record after record as a
// sequential data set.
#include <string>

#include "host/vexa/DataFile.h"
#include "host/vexa/OpenDataSet.h"
#include "host/vexa/RecordIo.h"

namespace tavix::host {

class DirectDataSet : public OpenDataSet {
public:
    // `dsname`: the cataloged data set whose file `path` is; empty for a host file.
    DirectDataSet(std::string path, std::string dsname, RecordLayout format, FileAccess access);
    int start();

    int read(const void* key, int keyLength, void* area, int* length, int flags) override;
    int write(const void* key, int keyLength, const void* data, int length, int flags) override;
    int rewrite(const void* key, int keyLength, const void* data, int length, int flags) override;
    int close() override { return file_.commit(); }

private:
    int blockSize() const { return format_.blksize > 0 ? format_.blksize : format_.lrecl; }
    // The block number of a relative request; negative code when the key is not one.
    int blockNumber(const void* key, int keyLength, int flags) const;
    long blockCount();
    int writeBlock(int block, const void* data, int length);

    std::string path_;
    std::string dsname_;
    RecordLayout format_;
    FileAccess access_;
    DataFile file_;
};

} // namespace tavix::host
