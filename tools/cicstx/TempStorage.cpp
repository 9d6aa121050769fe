/*
 * Serves WRITEQ, READQ and DELETEQ on named in-memory queues and keeps a running byte count of
 * their cost against a limit. write() asks fits() before it changes anything, so a refused request
 * leaves queues and count as they were. write() and erase() must charge and refund the same
 * amounts, since used_ is adjusted and not recomputed from the queues. read() changes just the
 * position NEXT goes on from.
 */
#include "tools/cicstx/TempStorage.h"

#include <charconv>
#include <cstdlib>

#include "tools/cicstx/CicsResponse.h"

namespace tavix::cicstx {

std::optional<std::size_t> tempStorageLimitSetting(std::string& problem) {
    const char* value = std::getenv(kTempStorageLimitVariable);
    if (value == nullptr) return kDefaultTempStorageLimit;
    const std::string_view text(value);
    std::size_t limit = 0;
    // The whole text must be consumed, and from_chars takes no blank or sign for an unsigned type,
    // so "64M" and "-1" are refused, as is a number too large for size_t.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), limit);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        problem = std::string(kTempStorageLimitVariable) + "=" + std::string(text) +
                  " is not a whole number of bytes for the temporary-storage queues";
        return std::nullopt;
    }
    return limit;
}

bool TempStorage::fits(std::size_t added, std::size_t removed) const {
    // `removed` must already be counted in used_, or this wraps. The test below subtracts instead
    // of adding for the same reason: with limit 100, used 90, added 20 and removed 15, kept is 75
    // and 75 <= 80 fits.
    const std::size_t kept = used_ - removed;
    return added <= limit_ && kept <= limit_ - added;
}

TempStorageResult TempStorage::write(std::string_view queue, std::string_view data,
                                     std::optional<int32_t> rewriteItem) {
    if (rewriteItem) {
        const auto found = queues_.find(queue);
        if (found == queues_.end()) return {RESP_QIDERR};
        std::vector<std::string>& items = found->second.items;
        if (*rewriteItem < 1 || static_cast<std::size_t>(*rewriteItem) > items.size())
            return {RESP_ITEMERR, 0, static_cast<int32_t>(items.size())};
        std::string& item = items[static_cast<std::size_t>(*rewriteItem - 1)];
        if (!fits(data.size(), item.size())) return {RESP_NOSPACE, 0, static_cast<int32_t>(items.size())};
        used_ = used_ - item.size() + data.size();
        item.assign(data);
        return {RESP_NORMAL, *rewriteItem, static_cast<int32_t>(items.size())};
    }
    auto found = queues_.find(queue);
    const int32_t count = found == queues_.end() ? 0 : static_cast<int32_t>(found->second.items.size());
    if (count == kMaxTempStorageItems) return {RESP_ITEMERR, 0, count};
    // The first item also pays for its queue: 10 bytes into a new queue cost 10 + 32 + 128 = 170,
    // the next 10 bytes 42.
    const std::size_t queueCost = found == queues_.end() ? kTempStorageQueueCost : 0;
    const std::size_t cost = data.size() + kTempStorageItemCost + queueCost;
    if (!fits(cost, 0)) return {RESP_NOSPACE, 0, count};
    if (found == queues_.end()) found = queues_.emplace(std::string(queue), Queue{}).first;
    found->second.items.emplace_back(data);
    used_ += cost;
    return {RESP_NORMAL, count + 1, count + 1};
}

TempStorageResult TempStorage::read(std::string_view queue, std::optional<int32_t> item) {
    const auto found = queues_.find(queue);
    if (found == queues_.end()) return {RESP_QIDERR};
    Queue& q = found->second;
    const auto count = static_cast<int32_t>(q.items.size());
    const int32_t wanted = item ? *item : static_cast<int32_t>(q.next) + 1;
    if (wanted < 1 || wanted > count) return {RESP_ITEMERR, 0, count};
    // Moved by an explicit item too: after item 3 next is index 3, so NEXT wants item 4. A failed
    // read leaves it alone.
    q.next = static_cast<std::size_t>(wanted);
    return {RESP_NORMAL, wanted, count, q.items[static_cast<std::size_t>(wanted - 1)]};
}

int32_t TempStorage::erase(std::string_view queue) {
    const auto found = queues_.find(queue);
    if (found == queues_.end()) return RESP_QIDERR;
    used_ -= kTempStorageQueueCost;
    for (const std::string& item : found->second.items) used_ -= item.size() + kTempStorageItemCost;
    queues_.erase(found);
    return RESP_NORMAL;
}

} // namespace tavix::cicstx
