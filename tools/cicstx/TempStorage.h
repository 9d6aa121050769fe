#pragma once
// Temporary-storage queues of one transaction run, in memory: items numbered
// from 1, each queue with the position NEXT reads from. The queues of a run
// hold at most a limit of bytes, counting each item as its length and
// kTempStorageItemCost and each queue as kTempStorageQueueCost; a queue holds
// at most kMaxTempStorageItems items.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::cicstx {

inline constexpr std::size_t kDefaultTempStorageLimit = std::size_t{64} << 20;
inline constexpr std::size_t kTempStorageItemCost = 32;
inline constexpr std::size_t kTempStorageQueueCost = 128;
inline constexpr int32_t kMaxTempStorageItems = 32767;
inline constexpr const char* kTempStorageLimitVariable = "TAVIX_TS_LIMIT";

// The limit TAVIX_TS_LIMIT gives (a whole number of bytes), the default when
// it is not set; nullopt, with `problem` saying why, for any other value.
std::optional<std::size_t> tempStorageLimitSetting(std::string& problem);

struct TempStorageResult {
    int32_t resp = 0;
    int32_t item = 0;     // the item written or read
    int32_t numItems = 0; // items in the queue
    std::string_view data{}; // the item read; valid until the queue changes
};

class TempStorage {
public:
    explicit TempStorage(std::size_t limit = kDefaultTempStorageLimit) : limit_(limit) {}

    // WRITEQ TS: appends, or with `rewriteItem` replaces that item (QIDERR,
    // ITEMERR when it does not exist). NOSPACE when the queues would hold
    // more than the limit, ITEMERR when the queue holds kMaxTempStorageItems.
    TempStorageResult write(std::string_view queue, std::string_view data, std::optional<int32_t> rewriteItem);
    // READQ TS: item `item`, or the one after the last read (NEXT). QIDERR,
    // ITEMERR past the end.
    TempStorageResult read(std::string_view queue, std::optional<int32_t> item);
    // DELETEQ TS: QIDERR when there is no such queue.
    int32_t erase(std::string_view queue);

private:
    struct Queue {
        std::vector<std::string> items;
        std::size_t next = 0; // index of the item NEXT reads
    };
    // Whether `added` more bytes, `removed` fewer, stay within the limit.
    bool fits(std::size_t added, std::size_t removed) const;

    std::map<std::string, Queue, std::less<>> queues_;
    std::size_t limit_;
    std::size_t used_ = 0;
};

} // namespace tavix::cicstx
