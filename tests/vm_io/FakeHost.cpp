#include "FakeHost.h"

#include <algorithm>
#include <cstring>

#include "host/Lorn.h"
#include "host/Vexa.h"

namespace tavix::test {

namespace {
FakeHost* current = new FakeHost();
char dcbsTag;
lorn_dcbs* theDcbs() { return reinterpret_cast<lorn_dcbs*>(&dcbsTag); }

std::string keyText(const void* key, int keyLength) {
    return key == nullptr ? std::string() : std::string(static_cast<const char*>(key), keyLength);
}

int write(bool rewrite, const void* key, int keyLength, const void* data, int length, int flags) {
    FakeHost& h = *current;
    h.calls.push_back(rewrite ? "rewrite" : "write");
    h.writes.push_back({rewrite, keyText(key, keyLength), std::string(static_cast<const char*>(data), length), flags});
    if (h.writeResults.empty()) return 0;
    const int r = h.writeResults.front();
    h.writeResults.pop_front();
    return r;
}
} // namespace

FakeHost& fakeHost() { return *current; }
void resetFakeHost() {
    delete current;
    current = new FakeHost();
}

} // namespace tavix::test

using tavix::test::fakeHost;

extern "C" {

int lorn_get(const char* ddname) {
    fakeHost().calls.push_back("lorn_get");
    const auto it = fakeHost().dds.find(ddname);
    return it == fakeHost().dds.end() ? VEXA_ERR_NO_DD : it->second;
}
lorn_dcbs* lorn_get_dcbs(int) { return tavix::test::theDcbs(); }
int lorn_get_aix_index(int) { return 0; }
int lorn_discard(int) {
    fakeHost().calls.push_back("lorn_discard");
    ++fakeHost().discards;
    return 0;
}

int vexa_dcb_set_dsorg(lorn_dcbs*, int, const char*) { return 0; }
int vexa_dcb_get_type(lorn_dcbs*, int* type, int* subtype) {
    *type = fakeHost().type;
    *subtype = 0;
    return fakeHost().getTypeResult;
}
int vexa_dcb_get_info(lorn_dcbs*, int, int* status, void*, int* flags) {
    *status = 0;
    *flags = fakeHost().dcbFlags;
    return 0;
}
int vexa_dcb_dsname(lorn_dcbs*, int, char* dsname) {
    std::strcpy(dsname, fakeHost().dsname.c_str());
    return fakeHost().dsnameResult;
}
int vexa_dcb_nvsm_info(lorn_dcbs*, int* dsorg, char* recfm) {
    *dsorg = 0x4000;
    std::strcpy(recfm, fakeHost().recfm.c_str());
    return 0;
}
int vexa_dcb_set_recfm(lorn_dcbs*, int, const char* recfm) {
    fakeHost().setRecfm = recfm;
    return 0;
}
int vexa_dcb_maxlrecl(lorn_dcbs*, int* maxLrecl, int* minLrecl) {
    *maxLrecl = fakeHost().maxLrecl;
    *minLrecl = 0;
    return 0;
}
int vexa_dcb_set_lrecl(lorn_dcbs*, int, int lrecl) {
    fakeHost().setLrecl = lrecl;
    return 0;
}
int vexa_dcb_set_blksize(lorn_dcbs*, int, int blksize) {
    fakeHost().setBlksize = blksize;
    return 0;
}
int vexa_dcb_cisize(lorn_dcbs*, int, int* blockSize, int* recordLength) {
    *blockSize = fakeHost().blockSize;
    *recordLength = fakeHost().maxLrecl;
    return 0;
}
int vexa_dcb_key_info(lorn_dcbs*, int, int* keyOffset, int* keyLength) {
    *keyOffset = fakeHost().keyOffset;
    *keyLength = fakeHost().keyLength;
    return 0;
}
int vexa_dcb_set_keylen(lorn_dcbs*, int, int, int) {
    fakeHost().calls.push_back("set_keylen");
    return 0;
}

int vexa_batch_open(lorn_dcbs*, int openMode) {
    fakeHost().calls.push_back("open");
    fakeHost().openMode = openMode;
    return fakeHost().openResult;
}
int vexa_batch_default_naix(int, int) { return fakeHost().naixResult; }
int vexa_batch_close(int, int) {
    fakeHost().calls.push_back("close");
    return fakeHost().closeResult;
}

int vexa_batch_read2(int, int, const void* key, int keyLength, void* area, int* length, int flags) {
    auto& h = fakeHost();
    h.calls.push_back("read2");
    h.reads.push_back({tavix::test::keyText(key, keyLength), *length, flags});
    if (h.records.empty()) return VEXA_ERR_END_OF_DATA;
    const auto record = h.records.front();
    h.records.pop_front();
    if (record.result < 0) return record.result;
    if (static_cast<int>(record.data.size()) > *length) return VEXA_ERR_RECORD_LENGTH;
    std::memcpy(area, record.data.data(), record.data.size());
    *length = static_cast<int>(record.data.size());
    return record.result;
}
int vexa_batch_write(int, int, const void* key, int keyLength, const void* data, int length, int flags) {
    return tavix::test::write(false, key, keyLength, data, length, flags);
}
int vexa_batch_rewrite(int, int, const void* key, int keyLength, const void* data, int length, int flags) {
    return tavix::test::write(true, key, keyLength, data, length, flags);
}
}
