/*
 * Finds the record-identifier length of a file by asking the catalog through its DD, and keeps
 * each length found for the rest of the process.
 */
#include "host/cicstx/RecordIdLength.h"

#include <map>
#include <string>

#include "host/Lorn.h"
#include "host/Vexa.h"

namespace tavix::cicstx {

namespace {
constexpr int kKeySequenced = 2;
constexpr std::size_t kNumberLength = 4;

std::optional<std::size_t> askRecordIdLength(std::string_view file) {
    const int handle = lorn_get(std::string(file).c_str());
    lorn_dcbs* dcbs = handle < 0 ? nullptr : lorn_get_dcbs(handle);
    int kind = 0, keyOffset = 0, keyLength = 0;
    if (dcbs == nullptr || vexa_dcb_vsamtype(dcbs, 0, &kind, nullptr) < 0) return std::nullopt;
    // Kinds 1 and 4 are addressed by a 4-byte int, so their key information is not asked for.
    if (kind != kKeySequenced) return kNumberLength;
    if (vexa_dcb_key_info(dcbs, 0, &keyOffset, &keyLength) < 0 || keyLength <= 0) return std::nullopt;
    return static_cast<std::size_t>(keyLength);
}

} // namespace

std::optional<std::size_t> recordIdLength(std::string_view file) {
    static std::map<std::string, std::size_t, std::less<>> known;
    if (const auto found = known.find(file); found != known.end()) return found->second;
    const std::optional<std::size_t> length = askRecordIdLength(file);
    // A failed lookup is not remembered, so the next call for that file asks again.
    if (length) known.emplace(file, *length);
    return length;
}

} // namespace tavix::cicstx
