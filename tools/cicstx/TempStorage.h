#pragma once
// Temporary-storage queues of one transaction run, in memory: items numbered
// from 1, each queue with the position NEXT reads from.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::cicstx {

struct TempStorageResult {
    int32_t resp = 0;
    int32_t item = 0;     // the item written or read
    int32_t numItems = 0; // items in the queue
    std::string_view data{}; // the item read; valid until the queue changes
};

class TempStorage {
public:
    // WRITEQ TS: appends, or with `rewriteItem` replaces that item (QIDERR,
    // ITEMERR when it does not exist).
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
    std::map<std::string, Queue, std::less<>> queues_;
};

} // namespace tavix::cicstx
