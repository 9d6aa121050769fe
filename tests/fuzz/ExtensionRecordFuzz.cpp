#include "ExtensionRecordFuzz.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "common/files/ExtensionRecord.h"

namespace tavix::fuzz {

namespace {

void check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "an accepted record breaks: %s\n", what);
        std::abort();
    }
}

} // namespace

bool parseExtensionRecordInput(const uint8_t* data, std::size_t size) {
    const std::optional<ExtensionRecord> record =
        parseExtensionRecord(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!record)
        return false;
    check(record->length >= 0 && record->length <= kMaxRecordedSize, "its length is out of range");
    check(record->size == -1 || (record->size >= record->length && record->size <= kMaxRecordedSize),
          "its size is out of range");
    check(record->pending >= 0 && (record->size >= 0 || record->pending == 0), "its pending bytes are out of range");
    check(record->pendingPieces() <= kMaxPendingPieces, "it has more pieces than hashes");
    check(record->size < 0 || record->pending <= LLONG_MAX - record->size, "its write ends past any file offset");
    check(parseExtensionRecord(extensionRecordText(*record)) == record, "its text reads back otherwise");
    return true;
}

} // namespace tavix::fuzz

#ifndef TAVIX_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    tavix::fuzz::parseExtensionRecordInput(data, size);
    return 0;
}
#endif
