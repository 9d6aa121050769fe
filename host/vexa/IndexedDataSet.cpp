#include "host/vexa/IndexedDataSet.h"

#include <cstring>
#include <exception>

#include "common/RunTimeMessage.h"
#include "host/DataSetRoot.h"
#include "host/VexaCodes.h"

namespace tavix::host {

IndexedDataSet::IndexedDataSet(std::string path, RecordLayout format, int keyLength, FileAccess access)
    : path_(std::move(path)), format_(format), keyLength_(keyLength), access_(access) {}

int IndexedDataSet::start() {
    try {
        store_ = openSqliteRecordStore(path_, provedDataSetFile(path_, "record store"));
        if (access_ == FileAccess::Replace) store_->replaceAll({});
        return 0;
    } catch (const std::exception& error) {
        runTimeMessage(std::string("TAVIX: ") + error.what());
        return VEXA_ERR_IO;
    }
}

bool IndexedDataSet::fullKey(const void* key, int keyLength, std::string& out) const {
    if (key == nullptr || keyLength != keyLength_ || keyLength_ <= 0) return false;
    out.assign(static_cast<const char*>(key), static_cast<std::size_t>(keyLength));
    return true;
}

int IndexedDataSet::recordLength(const void* data, int length) const {
    if (access_ == FileAccess::Read) return VEXA_ERR_BAD_REQUEST;
    if (data == nullptr) return VEXA_ERR_RECORD_LENGTH;
    return recordBytes(format_, static_cast<const unsigned char*>(data), length, false);
}

int IndexedDataSet::read(const void* key, int keyLength, void* area, int* length, int flags) {
    if (area == nullptr || length == nullptr) return VEXA_ERR_BAD_REQUEST;
    std::optional<StoredRecord> record;
    if ((flags & VEXA_FLAG_KEYED) != 0 && key != nullptr) {
        std::string wanted;
        if (!fullKey(key, keyLength, wanted)) return VEXA_ERR_BAD_REQUEST;
        record = store_->find(wanted);
        if (!record) return VEXA_ERR_NOT_FOUND;
    } else {
        if (key != nullptr && keyLength > 0) return VEXA_ERR_BAD_REQUEST;
        record = positionTaken_ ? store_->next(position_) : store_->findFrom(position_);
        if (!record) return VEXA_ERR_END_OF_DATA;
    }
    position_ = record->key;
    positionTaken_ = true;
    if (record->data.size() > static_cast<std::size_t>(*length)) return VEXA_ERR_RECORD_LENGTH;
    std::memcpy(area, record->data.data(), record->data.size());
    *length = static_cast<int>(record->data.size());
    return 0;
}

int IndexedDataSet::store(const void* key, int keyLength, const void* data, int length, bool replace) {
    std::string recordKey;
    if (!fullKey(key, keyLength, recordKey)) return VEXA_ERR_BAD_REQUEST;
    const int bytes = recordLength(data, length);
    if (bytes < 0) return bytes;
    const std::string_view record(static_cast<const char*>(data), static_cast<std::size_t>(bytes));
    if (replace) return store_->replace(recordKey, record) ? 0 : VEXA_ERR_NOT_FOUND;
    return store_->add(recordKey, record) ? 0 : VEXA_ERR_DUPLICATE;
}

int IndexedDataSet::write(const void* key, int keyLength, const void* data, int length, int) {
    return store(key, keyLength, data, length, false);
}

int IndexedDataSet::rewrite(const void* key, int keyLength, const void* data, int length, int) {
    return store(key, keyLength, data, length, true);
}

int IndexedDataSet::startAt(const void* key, int keyLength, int) {
    if (key == nullptr || keyLength <= 0 || keyLength > keyLength_) return VEXA_ERR_BAD_REQUEST;
    position_.assign(static_cast<const char*>(key), static_cast<std::size_t>(keyLength));
    positionTaken_ = false;
    return 0;
}

int IndexedDataSet::erase(const void* key, int keyLength, int) {
    std::string recordKey;
    if (!fullKey(key, keyLength, recordKey)) return VEXA_ERR_BAD_REQUEST;
    if (access_ == FileAccess::Read) return VEXA_ERR_BAD_REQUEST;
    return store_->erase(recordKey) ? 0 : VEXA_ERR_NOT_FOUND;
}

} // namespace tavix::host
