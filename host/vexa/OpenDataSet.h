#pragma once
// A data set opened by vexa_batch_open. Every request returns 0 or more, or a
// VEXA_ERR_ code; requests an organisation does not serve answer
// VEXA_ERR_BAD_REQUEST.
#include "host/VexaCodes.h"

namespace tavix::host {

class OpenDataSet {
public:
    virtual ~OpenDataSet() = default;

    // A VSAM cluster: its record calls pass x = -1, the others 0.
    virtual bool vsam() const { return false; }

    virtual int read(const void* key, int keyLength, void* area, int* length, int flags) = 0;
    virtual int write(const void* key, int keyLength, const void* data, int length, int flags) = 0;
    virtual int rewrite(const void*, int, const void*, int, int) { return VEXA_ERR_BAD_REQUEST; }
    // Keyed data sets: the next sequential read begins at the first key at or
    // after key; erase removes the record of key.
    virtual int startAt(const void*, int, int) { return VEXA_ERR_BAD_REQUEST; }
    virtual int erase(const void*, int, int) { return VEXA_ERR_BAD_REQUEST; }
    virtual int find(const void*, int) { return VEXA_ERR_BAD_REQUEST; }
    virtual int bldl(vexa_bldl_list*) { return VEXA_ERR_BAD_REQUEST; }
    virtual int stow(const char*, int) { return VEXA_ERR_BAD_REQUEST; }
    // Writes what the program was told is written; the data set is closed
    // afterwards whatever the result.
    virtual int close() = 0;
};

} // namespace tavix::host
