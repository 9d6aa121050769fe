#pragma once
// A VSAM cluster opened by vexa_batch_open: its records in a record store
// (key-sequenced by the key field, entry-sequenced by relative byte address,
// relative-record by record number, see NumberKey.h) and the position of this
// descriptor, served by the VEXA_VSAM_ flags of the record calls.
#include <memory>
#include <string>
#include <vector>

#include "host/store/RecordStore.h"
#include "host/vexa/ClusterStores.h"
#include "host/vexa/OpenDataSet.h"

namespace tavix::host {

enum class ClusterKind { KeySequenced, EntrySequenced, Relative };

struct ClusterShape {
    ClusterKind kind = ClusterKind::KeySequenced;
    int lrecl = 0;      // the longest record
    int keyOffset = 0;  // key-sequenced only
    int keyLength = 0;
};

class VsamCluster : public OpenDataSet {
public:
    VsamCluster(std::string path, ClusterShape shape, bool readOnly);
    // Begins the use of the cluster's store: 0, or the result of
    // useClusterStore (a descriptor that may write takes the output lock).
    int start();

    bool vsam() const override { return true; }
    int read(const void* key, int keyLength, void* area, int* length, int flags) override;
    int write(const void* key, int keyLength, const void* data, int length, int flags) override;
    int rewrite(const void* key, int keyLength, const void* data, int length, int flags) override;
    int startAt(const void* key, int keyLength, int flags) override;
    int erase(const void* key, int keyLength, int flags) override;
    int close() override { return 0; }

private:
    // Where the position stands: before the first record, at the record of
    // key_ (not yet read), or after it (read).
    enum class Place { BeforeFirst, At, After };

    bool keyed() const { return shape_.kind == ClusterKind::KeySequenced; }
    // The store key a request names (see Vexa.h): 0 or a VEXA_ERR_ code.
    // `record` holds the key field when the request gives none apart.
    int requestKey(const void* key, int keyLength, const void* record, int flags, bool generic,
                   std::string& out) const;
    // The record bytes of a write: their number or VEXA_ERR_RECORD_LENGTH.
    int recordLength(const void* data, int length) const;
    // The next record from the position in the direction asked; none at the end.
    const StoredRecord* sequential(bool backward, bool peek);
    // The record a keyed or numbered request names (generic: the first record
    // whose key begins with key; atOrAfter: the first at or after key).
    const StoredRecord* lookup(const std::string& key, bool generic, bool atOrAfter);
    int append(const void* key, const void* data, int length);
    int writeSlot(const void* key, const void* data, int length, int flags);
    void moveTo(Place place, const std::string& key);

    std::string path_;
    ClusterShape shape_;
    bool readOnly_;
    std::unique_ptr<ClusterStoreUse> use_;
    RecordStore* store_ = nullptr;  // use_'s
    Place place_ = Place::BeforeFirst;
    std::string key_;
    // Records read ahead for forward sequential reads: ahead_[aheadNext_ ..
    // aheadCount_) follow the position while the store's snapshot they were
    // read in is current (aheadSnapshot_, see RecordStore::snapshot).
    std::vector<StoredRecord> ahead_;
    int aheadNext_ = 0;
    int aheadCount_ = 0;
    int aheadBatch_ = 0;
    unsigned long aheadSnapshot_ = 0;
};

} // namespace tavix::host
