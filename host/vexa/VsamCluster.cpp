/*
 * Serves keyed, addressed and numbered requests from one store ordered by string keys. requestKey
 * turns the program's argument into a store key, either the key bytes themselves or a number made
 * sortable by numberKey; lookup, add, replace or erase then act on it. The position in place_ and
 * key_ is shared by sequential reads, startAt and slot writes, and is changed by moveTo and
 * sequential. Single lookups and read-ahead share the storage ahead_, so a record pointer lasts
 * only until the next scan. start must succeed first, since it sets store_.
 */
#include "host/vexa/VsamCluster.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "host/VexaCodes.h"
#include "host/store/NumberKey.h"

namespace tavix::host {
namespace {

// Forward reads fetch records ahead in batches growing from the first to the
// largest while reading goes on in order.
constexpr int kFirstBatch = 4;
constexpr int kLargestBatch = 256;
// Relative byte addresses and record numbers are 4-byte ints of the program.
constexpr std::uint64_t kLargestNumber = INT32_MAX;

// True when at least one bit of `flag` is set, so a combined mask asks for any of its flags.
bool has(int flags, int flag) { return (flags & flag) != 0; }

// The 4-byte host int of a numbered request; false when key is none.
bool numberArgument(const void* key, int keyLength, int& out) {
    if (key == nullptr || keyLength != static_cast<int>(sizeof(int))) return false;
    std::memcpy(&out, key, sizeof(int));
    return true;
}

// Writes through the const pointer: a numbered request's key must be writable memory. Where the
// argument is no 4-byte number, nothing is given back.
void giveNumber(const void* key, int keyLength, const std::string& storeKey) {
    int ignored;
    if (!numberArgument(key, keyLength, ignored)) return;
    const int number = static_cast<int>(keyNumber(storeKey));
    std::memcpy(const_cast<void*>(key), &number, sizeof(int));
}

} // namespace

VsamCluster::VsamCluster(std::string path, ClusterShape shape, bool readOnly)
    : path_(std::move(path)), shape_(shape), readOnly_(readOnly) {}

// store_ is borrowed from use_ and valid only as long as use_ holds the store.
int VsamCluster::start() {
    const int result = useClusterStore(path_, !readOnly_, use_);
    if (result == 0) store_ = &use_->store();
    return result;
}

// Resets the counters but leaves the records in ahead_ alone. read relies on this: it calls moveTo
// while its record pointer still points there and copies the data afterwards. The batch size
// starts over as well.
void VsamCluster::moveTo(Place place, const std::string& key) {
    place_ = place;
    key_ = key;
    aheadNext_ = aheadCount_ = aheadBatch_ = 0;
}

int VsamCluster::requestKey(const void* key, int keyLength, const void* record, int flags, bool generic,
                            std::string& out) const {
    if (!keyed()) {
        int number = 0;
        if (!numberArgument(key, keyLength, number)) return VEXA_ERR_BAD_REQUEST;
        // Slots of a relative cluster count from 1, addresses of an entry-sequenced one from 0. A
        // smaller number is well formed but names no record, hence not found rather than a bad
        // request.
        const int first = shape_.kind == ClusterKind::Relative ? 1 : 0;
        if (number < first) return VEXA_ERR_NOT_FOUND;
        out = numberKey(static_cast<std::uint64_t>(number));
        return 0;
    }
    // A generic request may give just the leading bytes of the key; the others need its full
    // length.
    const bool lengthFits = generic ? keyLength >= 1 && keyLength <= shape_.keyLength : keyLength == shape_.keyLength;
    if (!lengthFits) return VEXA_ERR_BAD_REQUEST;
    const char* bytes = static_cast<const char*>(key);
    // With this flag the pointer is to a whole record, or `record` stands in when it is null. For
    // offset 10 and length 8 the key is bytes 10 to 17.
    if (has(flags, VEXA_VSAM_KEY_IN_RECORD)) {
        if (bytes == nullptr) bytes = static_cast<const char*>(record);
        if (bytes != nullptr) bytes += shape_.keyOffset;
    }
    if (bytes == nullptr) return VEXA_ERR_BAD_REQUEST;
    // Assigned with its length, so zero bytes within a key are kept.
    out.assign(bytes, static_cast<std::size_t>(keyLength));
    return 0;
}

int VsamCluster::recordLength(const void* data, int length) const {
    if (readOnly_ || data == nullptr) return VEXA_ERR_BAD_REQUEST;
    // A keyed record must reach the end of its key: offset 10 and length 8 need at least 18 bytes.
    // write and rewrite depend on this when they take the key out of the data.
    const int shortest = keyed() ? shape_.keyOffset + shape_.keyLength : 1;
    if (length < shortest || length > shape_.lrecl) return VEXA_ERR_RECORD_LENGTH;
    return length;
}

// One scan finds the first record at or after the key, and the flags decide whether it counts.
// With keys AB1 and AC1, a generic AB finds AB1, an exact AB finds nothing, and ABX with atOrAfter
// finds AC1. The position does not change.
const StoredRecord* VsamCluster::lookup(const std::string& key, bool generic, bool atOrAfter) {
    if (store_->scan(Seek::From, key, 1, ahead_) == 0) return nullptr;
    // The lookup used the read-ahead storage.
    aheadNext_ = aheadCount_ = 0;
    const StoredRecord& record = ahead_[0];
    if (atOrAfter || (generic ? record.key.compare(0, key.size(), key) == 0 : record.key == key)) return &record;
    return nullptr;
}

const StoredRecord* VsamCluster::sequential(bool backward, bool peek) {
    // A snapshot that ended right after the scan gives 0, and so does every
    // later call: 0 never vouches for the records read ahead.
    const bool aheadValid =
        aheadNext_ < aheadCount_ && aheadSnapshot_ != 0 && aheadSnapshot_ == store_->snapshot();
    // A changed snapshot discards the records read ahead, and the scan starts again from key_.
    // Backward reads scan each time.
    if (backward || !aheadValid) {
        static constexpr Seek kForward[] = {Seek::First, Seek::From, Seek::After};
        static constexpr Seek kBackward[] = {Seek::Last, Seek::UpTo, Seek::Before};
        // Place serves as an index into both tables, so its enumerators must keep the order before
        // first, at, after. Reading backward from before the first record starts at the last one.
        const auto place = static_cast<std::size_t>(place_);
        int batch = 1;
        // After moveTo the batch size is 0, so successive scans ask for 4, 8, 16 and so on up to
        // 256 records.
        if (!backward) batch = aheadBatch_ = std::clamp(aheadBatch_ * 2, kFirstBatch, kLargestBatch);
        aheadNext_ = 0;
        aheadCount_ = store_->scan(backward ? kBackward[place] : kForward[place], key_, batch, ahead_);
        aheadSnapshot_ = store_->snapshot();
        if (aheadCount_ == 0) return nullptr;
        if (backward) aheadCount_ = 0;  // nothing read ahead backwards
    }
    const StoredRecord* record = &ahead_[static_cast<std::size_t>(aheadNext_)];
    if (!backward && !peek) ++aheadNext_;
    // Also right for backward reads, since Seek::Before excludes key_ itself. With keys 10, 20 and
    // 30, a read of 20 followed by previous gives 10, and next then gives 20 again.
    if (!peek) {
        place_ = Place::After;
        key_ = record->key;
    }
    return record;
}

int VsamCluster::read(const void* key, int keyLength, void* area, int* length, int flags) {
    if (area == nullptr || length == nullptr || *length < 0) return VEXA_ERR_BAD_REQUEST;
    const bool peek = has(flags, VEXA_VSAM_PEEK);
    const StoredRecord* record = nullptr;
    if (has(flags, VEXA_VSAM_FIRST | VEXA_VSAM_NEXT | VEXA_VSAM_PREVIOUS)) {
        // Kept so that peeking at the first record can return to the program's position.
        const Place place = place_;
        const std::string position = key_;
        if (has(flags, VEXA_VSAM_FIRST)) moveTo(Place::BeforeFirst, "");
        // Taken after a possible move to the beginning: a first record that is too long is offered
        // again as the first, not from the old position.
        const Place from = place_;
        const std::string fromKey = key_;
        record = sequential(has(flags, VEXA_VSAM_PREVIOUS), peek);
        if (peek && has(flags, VEXA_VSAM_FIRST)) moveTo(place, position);
        if (record == nullptr) return VEXA_ERR_END_OF_DATA;
        // A record longer than the area stays the next one: the program may
        // ask again with a larger area.
        if (record->data.size() > static_cast<std::size_t>(*length)) {
            *length = static_cast<int>(record->data.size());
            if (!peek) moveTo(from, fromKey);
            return VEXA_ERR_RECORD_LENGTH;
        }
    } else {
        // Here the area also brings the key in, so its stated length must cover the whole key
        // before requestKey reads it.
        if (keyed() && key == nullptr && has(flags, VEXA_VSAM_KEY_IN_RECORD) &&
            *length < shape_.keyOffset + shape_.keyLength)
            return VEXA_ERR_RECORD_LENGTH;
        std::string wanted;
        const int result = requestKey(key, keyLength, area, flags, keyed(), wanted);
        if (result < 0) return result;
        // A key shorter than the full length makes the search generic; numbered requests are
        // always exact unless VEXA_VSAM_KGE is given.
        record = lookup(wanted, keyed() && keyLength < shape_.keyLength, has(flags, VEXA_VSAM_KGE));
        if (record == nullptr) return VEXA_ERR_NOT_FOUND;
        if (record->data.size() > static_cast<std::size_t>(*length)) {
            *length = static_cast<int>(record->data.size());
            return VEXA_ERR_RECORD_LENGTH;
        }
        // A following sequential read goes on behind this record. A miss or a record that is too
        // long leaves the position as it was.
        if (!peek) moveTo(Place::After, record->key);
    }
    // Gives back the number of the record found, which a sequential or at-or-after read did not
    // know beforehand.
    if (!keyed()) giveNumber(key, keyLength, record->key);
    std::memcpy(area, record->data.data(), record->data.size());
    *length = static_cast<int>(record->data.size());
    return 0;
}

int VsamCluster::append(const void* key, const void* data, int length) {
    const std::string_view record(static_cast<const char*>(data), static_cast<std::size_t>(length));
    // Another process may take the address first: then take the next.
    while (true) {
        std::vector<StoredRecord>& last = ahead_;
        // The scan overwrites the read-ahead storage, so its records are given up first.
        aheadNext_ = aheadCount_ = 0;
        // The new address is the end of the last record: one at 160 with 80 bytes gives 240. An
        // empty cluster starts at 0.
        const std::uint64_t address =
            store_->scan(Seek::Last, {}, 1, last) == 0 ? 0 : keyNumber(last[0].key) + last[0].data.size();
        if (address + static_cast<std::uint64_t>(length) > kLargestNumber) return VEXA_ERR_NO_SPACE;
        const std::string storeKey = numberKey(address);
        if (store_->add(storeKey, record)) {
            // No key length reaches this method, so `key` must be null or have room for a 4-byte
            // int.
            giveNumber(key, sizeof(int), storeKey);
            return 0;
        }
    }
}

int VsamCluster::writeSlot(const void* key, const void* data, int length, int flags) {
    const bool sequential = has(flags, VEXA_VSAM_FIRST | VEXA_VSAM_NEXT);
    std::string storeKey;
    if (sequential) {
        // Before the first record this is slot 1, at slot 5 it is 5, and after slot 5 it is 6.
        const std::uint64_t at = place_ == Place::BeforeFirst ? 1 : keyNumber(key_) + (place_ == Place::After ? 1 : 0);
        if (at > kLargestNumber) return VEXA_ERR_NO_SPACE;
        storeKey = numberKey(at);
    } else {
        const int result = requestKey(key, sizeof(int), nullptr, flags, false, storeKey);
        if (result < 0) return result;
    }
    // An occupied slot is not overwritten, and the position stays, so a repeated sequential write
    // tries the same slot.
    if (!store_->add(storeKey, std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(length))))
        return VEXA_ERR_DUPLICATE;
    // A sequential write moves on to the slot written.
    if (sequential) moveTo(Place::After, storeKey);
    giveNumber(key, sizeof(int), storeKey);
    return 0;
}

int VsamCluster::write(const void* key, int keyLength, const void* data, int length, int flags) {
    const int size = recordLength(data, length);
    if (size < 0) return size;
    switch (shape_.kind) {
    case ClusterKind::KeySequenced: {
        std::string storeKey;
        // The key comes out of the data; the caller's key argument plays no part for this kind.
        const int result = requestKey(nullptr, shape_.keyLength, data, VEXA_VSAM_KEY_IN_RECORD, false, storeKey);
        if (result < 0) return result;
        const std::string_view record(static_cast<const char*>(data), static_cast<std::size_t>(size));
        return store_->add(storeKey, record) ? 0 : VEXA_ERR_DUPLICATE;
    }
    case ClusterKind::EntrySequenced: return append(key, data, size);
    case ClusterKind::Relative:
        // writeSlot takes the key as 4 bytes, so a direct write is checked here. A sequential
        // write finds its own slot and may pass no key.
        if (keyLength != sizeof(int) && !has(flags, VEXA_VSAM_FIRST | VEXA_VSAM_NEXT)) return VEXA_ERR_BAD_REQUEST;
        return writeSlot(key, data, size, flags);
    }
    return VEXA_ERR_BAD_REQUEST;
}

int VsamCluster::rewrite(const void* key, int keyLength, const void* data, int length, int flags) {
    const int size = recordLength(data, length);
    if (size < 0) return size;
    std::string storeKey;
    // A keyed record is found by the key inside the new data, so a rewrite cannot change a key: an
    // altered one addresses another record or none.
    const int result = keyed() ? requestKey(nullptr, shape_.keyLength, data, VEXA_VSAM_KEY_IN_RECORD, false, storeKey)
                               : requestKey(key, keyLength, nullptr, flags, false, storeKey);
    if (result < 0) return result;
    if (shape_.kind == ClusterKind::EntrySequenced) {
        // An entry-sequenced record keeps its length: the addresses after it stay.
        const StoredRecord* stored = lookup(storeKey, false, false);
        if (stored == nullptr) return VEXA_ERR_NOT_FOUND;
        if (stored->data.size() != static_cast<std::size_t>(size)) return VEXA_ERR_RECORD_LENGTH;
    }
    if (!store_->replace(storeKey, std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(size))))
        return VEXA_ERR_NOT_FOUND;
    return 0;
}

int VsamCluster::startAt(const void* key, int keyLength, int flags) {
    std::string wanted;
    const int result = requestKey(key, keyLength, nullptr, flags, keyed(), wanted);
    if (result < 0) return result;
    const StoredRecord* record =
        lookup(wanted, keyed() && keyLength < shape_.keyLength, has(flags, VEXA_VSAM_KGE));
    if (record == nullptr) return VEXA_ERR_NOT_FOUND;
    // Place::At makes the record found the next one in either direction. A failed request leaves
    // the earlier position.
    moveTo(Place::At, record->key);
    return 0;
}

int VsamCluster::erase(const void* key, int keyLength, int flags) {
    // Addresses in an entry-sequenced cluster follow from the last record, so none may be removed.
    if (readOnly_ || shape_.kind == ClusterKind::EntrySequenced) return VEXA_ERR_BAD_REQUEST;
    std::string storeKey;
    // Only a full key is accepted, so a partial one cannot erase the first record it happens to
    // match.
    const int result = requestKey(key, keyLength, nullptr, flags, false, storeKey);
    if (result < 0) return result;
    return store_->erase(storeKey) ? 0 : VEXA_ERR_NOT_FOUND;
}

} // namespace tavix::host
