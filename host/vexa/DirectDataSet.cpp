#include "host/vexa/DirectDataSet.h"

#include <cstring>

#include "host/DataSetRoot.h"
#include "host/VexaCodes.h"
#include "host/store/CatalogExtensionRecords.h"

namespace tavix::host {

DirectDataSet::DirectDataSet(std::string path, std::string dsname, RecordLayout format, FileAccess access)
    : path_(std::move(path)), dsname_(std::move(dsname)), format_(format), access_(access) {}

int DirectDataSet::start() {
    return file_.open(path_, access_, false, CommittedFile::Writer::DataSetLayer,
                      catalogExtensionRecords(dsname_, dataSetRoot));
}

int DirectDataSet::blockNumber(const void* key, int keyLength, int flags) const {
    if ((flags & VEXA_FLAG_RELATIVE) == 0 || key == nullptr || keyLength != 4 || blockSize() <= 0)
        return VEXA_ERR_BAD_REQUEST;
    int block = 0;
    std::memcpy(&block, key, sizeof block);
    return block < 0 ? VEXA_ERR_NOT_FOUND : block;
}

long DirectDataSet::blockCount() { return (file_.size() + blockSize() - 1) / blockSize(); }

int DirectDataSet::read(const void* key, int keyLength, void* area, int* length, int flags) {
    if (area == nullptr || length == nullptr) return VEXA_ERR_BAD_REQUEST;
    if ((flags & VEXA_FLAG_RELATIVE) == 0) {
        if (key != nullptr && keyLength > 0) return VEXA_ERR_BAD_REQUEST;
        if (file_.atWrittenEnd()) return VEXA_ERR_END_OF_DATA;
        auto* bytes = static_cast<unsigned char*>(area);
        if ((flags & VEXA_FLAG_IF_FITS) != 0) return readRecordIfFits(file_.readFile(), format_, bytes, *length, length);
        return readRecord(file_.readFile(), format_, bytes, *length, length);
    }
    const int block = blockNumber(key, keyLength, flags);
    if (block < 0) return block;
    if (*length < blockSize()) return VEXA_ERR_RECORD_LENGTH;
    if (block >= blockCount()) return VEXA_ERR_END_OF_DATA;
    file_.seek(static_cast<long>(block) * blockSize(), SEEK_SET);
    std::FILE* file = file_.readFile();
    const std::size_t got = std::fread(area, 1, blockSize(), file);
    if (std::ferror(file)) return VEXA_ERR_IO;
    std::memset(static_cast<char*>(area) + got, 0, blockSize() - got);
    *length = blockSize();
    return 0;
}

int DirectDataSet::writeBlock(int block, const void* data, int length) {
    if (!file_.writable()) return VEXA_ERR_BAD_REQUEST;
    if (data == nullptr || length != blockSize()) return VEXA_ERR_RECORD_LENGTH;
    // Writing past the end leaves the gap zero-filled.
    file_.seek(static_cast<long>(block) * blockSize(), SEEK_SET);
    return file_.writeAt(data, length);
}

int DirectDataSet::write(const void* key, int keyLength, const void* data, int length, int flags) {
    if ((flags & VEXA_FLAG_RELATIVE) == 0) {
        if (key != nullptr && keyLength > 0) return VEXA_ERR_BAD_REQUEST;
        if (!file_.writable()) return VEXA_ERR_BAD_REQUEST;
        const HostRecord record(format_, data, length, (flags & VEXA_FLAG_BLOCK) != 0);
        if (record.size() < 0) return record.size();
        return file_.writeEnd(record.data(), static_cast<std::size_t>(record.size()));
    }
    const int block = blockNumber(key, keyLength, flags);
    return block < 0 ? block : writeBlock(block, data, length);
}

int DirectDataSet::rewrite(const void* key, int keyLength, const void* data, int length, int flags) {
    const int block = blockNumber(key, keyLength, flags);
    if (block < 0) return block;
    if (!file_.writable()) return VEXA_ERR_BAD_REQUEST;
    if (block >= blockCount()) return VEXA_ERR_NOT_FOUND;
    return writeBlock(block, data, length);
}

} // namespace tavix::host
