#include "tools/cicstx/TempStorage.h"

#include "tools/cicstx/CicsResponse.h"

namespace tavix::cicstx {

TempStorageResult TempStorage::write(std::string_view queue, std::string_view data,
                                     std::optional<int32_t> rewriteItem) {
    if (rewriteItem) {
        const auto found = queues_.find(queue);
        if (found == queues_.end()) return {RESP_QIDERR};
        std::vector<std::string>& items = found->second.items;
        if (*rewriteItem < 1 || static_cast<std::size_t>(*rewriteItem) > items.size())
            return {RESP_ITEMERR, 0, static_cast<int32_t>(items.size())};
        items[static_cast<std::size_t>(*rewriteItem - 1)].assign(data);
        return {RESP_NORMAL, *rewriteItem, static_cast<int32_t>(items.size())};
    }
    auto found = queues_.find(queue);
    if (found == queues_.end()) found = queues_.emplace(std::string(queue), Queue{}).first;
    std::vector<std::string>& items = found->second.items;
    items.emplace_back(data);
    const auto count = static_cast<int32_t>(items.size());
    return {RESP_NORMAL, count, count};
}

TempStorageResult TempStorage::read(std::string_view queue, std::optional<int32_t> item) {
    const auto found = queues_.find(queue);
    if (found == queues_.end()) return {RESP_QIDERR};
    Queue& q = found->second;
    const auto count = static_cast<int32_t>(q.items.size());
    const int32_t wanted = item ? *item : static_cast<int32_t>(q.next) + 1;
    if (wanted < 1 || wanted > count) return {RESP_ITEMERR, 0, count};
    q.next = static_cast<std::size_t>(wanted);
    return {RESP_NORMAL, wanted, count, q.items[static_cast<std::size_t>(wanted - 1)]};
}

int32_t TempStorage::erase(std::string_view queue) {
    const auto found = queues_.find(queue);
    if (found == queues_.end()) return RESP_QIDERR;
    queues_.erase(found);
    return RESP_NORMAL;
}

} // namespace tavix::cicstx
