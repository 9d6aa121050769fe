#include "host/vexa/ClusterStores.h"

#include <unistd.h>

#include <exception>
#include <map>

#include "common/RunTimeMessage.h"
#include "host/DataSetRoot.h"
#include "host/LockFile.h"
#include "host/VexaCodes.h"

namespace tavix::host {
namespace {

struct SharedCluster {
    std::weak_ptr<RecordStore> store;
    int writers = 0;
    int lockFd = -1;  // held while writers > 0
};

// By store path. A forked child starts an empty table: its parent's stores
// and locks are not its own.
std::map<std::string, SharedCluster>& sharedClusters() {
    static pid_t owner = getpid();
    // Never destroyed: data sets are closed by an exit hook.
    static auto* clusters = new std::map<std::string, SharedCluster>();
    if (owner != getpid()) {
        owner = getpid();
        clusters->clear();
    }
    return *clusters;
}

} // namespace

ClusterStoreUse::~ClusterStoreUse() {
    if (owner_ != getpid()) return;  // a parent's use, inherited
    auto& clusters = sharedClusters();
    const auto found = clusters.find(path_);
    if (found == clusters.end()) return;
    SharedCluster& shared = found->second;
    if (writer_ && --shared.writers == 0) {
        store_.reset();  // a last use closes the store before the lock goes
        releaseDataLock(shared.lockFd);
        shared.lockFd = -1;
    }
    store_.reset();
    if (shared.writers == 0 && shared.store.expired()) clusters.erase(found);
}

int useClusterStore(const std::string& path, bool writer, std::unique_ptr<ClusterStoreUse>& use) {
    auto& clusters = sharedClusters();
    SharedCluster& shared = clusters[path];
    const auto abandon = [&](int result) {
        if (shared.writers == 0) {
            releaseDataLock(shared.lockFd);
            shared.lockFd = -1;
            if (shared.store.expired()) clusters.erase(path);
        }
        return result;
    };
    if (writer && shared.writers == 0) {
        std::string failure;
        shared.lockFd = lockData(path, LockMode::Exclusive, failure);
        if (shared.lockFd == VEXA_ERR_IO)
            runTimeMessage("TAVIX: cannot lock " + path + ": " + failure);
        if (shared.lockFd < -1) return abandon(shared.lockFd);
    }
    std::shared_ptr<RecordStore> store = shared.store.lock();
    try {
        if (!store) store = openSqliteRecordStore(path, provedDataSetFile(path, "record store"));
        shared.store = store;
        // Reads from before the lock may miss another writer's last changes.
        if (writer && shared.writers == 0) store->freshReads();
    } catch (const std::exception& error) {
        runTimeMessage(std::string("TAVIX: ") + error.what());
        store.reset();
        return abandon(VEXA_ERR_IO);
    }
    if (writer) ++shared.writers;
    use = std::make_unique<ClusterStoreUse>(path, writer, std::move(store));
    return 0;
}

} // namespace tavix::host
