#pragma once
// The record stores of the VSAM clusters the process has open: one per
// cluster, shared by all its descriptors, so that each sees the others'
// changes at once. While any of them may write, the process holds the
// cluster's output lock (LockFile.h): no other process writes, loads or
// deletes the cluster.
#include <unistd.h>

#include <memory>
#include <string>

#include "host/store/RecordStore.h"

namespace tavix::host {

// One descriptor's use of its cluster's store, ended by destruction.
class ClusterStoreUse {
public:
    ClusterStoreUse(std::string path, bool writer, std::shared_ptr<RecordStore> store)
        : path_(std::move(path)), writer_(writer), store_(std::move(store)) {}
    ~ClusterStoreUse();
    ClusterStoreUse(const ClusterStoreUse&) = delete;
    ClusterStoreUse& operator=(const ClusterStoreUse&) = delete;

    RecordStore& store() const { return *store_; }

private:
    std::string path_;
    bool writer_;
    std::shared_ptr<RecordStore> store_;
    pid_t owner_ = getpid();
};

// Begins a use of the cluster stored at `path`: 0 with `use` set,
// VEXA_ERR_LOCKED when a writer's use finds another process writing it, or
// VEXA_ERR_IO (the cause reported as a run-time message).
int useClusterStore(const std::string& path, bool writer, std::unique_ptr<ClusterStoreUse>& use);

} // namespace tavix::host
