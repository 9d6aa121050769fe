/*
 * Carries data between a command and the program's storage, in both directions. deliverData hands
 * a result out, copying into INTO or pointing SET at the task's own buffer, while fromData only
 * views the FROM bytes in place. Both leave the checks to the caller as a response or nullopt.
 */
#include "tools/cicstx/DataDelivery.h"

#include <algorithm>
#include <cstring>

#include "tools/cicstx/BigEndian.h"

namespace tavix::cicstx {

namespace {

constexpr int32_t kMaxHalfwordLength = 32767;

// The SET argument's 8 bytes receive the host pointer to the data.
void storeSetPointer(char* set, const char* data) { std::memcpy(set, &data, sizeof data); }

} // namespace

Response deliverData(CicsTask& task, const CicsRequest& request, std::string_view data) {
    char* length = request.area("LENGTH");
    const auto size = static_cast<int32_t>(std::min(data.size(), std::size_t{kMaxHalfwordLength}));
    if (length == nullptr) return {RESP_LENGERR};
    if (char* set = request.area("SET")) {
        // The copy outlives the caller's record, which the pointer could not. The buffer is filled
        // before its address is taken, and the next SET delivery overwrites it.
        task.setBuffer().assign(data.substr(0, static_cast<std::size_t>(size)));
        storeSetPointer(set, task.setBuffer().data());
        putHalfword(length, size);
        return {};
    }
    char* into = request.area("INTO");
    if (into == nullptr) return {RESP_INVREQ};
    // Read before LENGTH is overwritten below; a negative value counts as 0. With LENGTH 10 and 25
    // bytes of data, 10 are copied, LENGTH becomes 25 and the response is LENGERR.
    const int32_t room = std::max(getHalfword(length), 0);
    std::memcpy(into, data.data(), static_cast<std::size_t>(std::min(room, size)));
    putHalfword(length, size);
    return {size > room ? RESP_LENGERR : RESP_NORMAL};
}

std::optional<std::string_view> fromData(const CicsRequest& request) {
    const char* from = request.area("FROM");
    std::optional<int32_t> length = request.number("LENGTH");
    // FLENGTH counts only when LENGTH gives no number.
    if (!length) length = request.number("FLENGTH");
    if (from == nullptr || !length || *length < 1 || *length > kMaxCommareaLength) return std::nullopt;
    return std::string_view(from, static_cast<std::size_t>(*length));
}

} // namespace tavix::cicstx
