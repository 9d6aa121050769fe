/*
 * Stands in for the host library during VSAM tests by answering its C calls from a single
 * VsamFakeHost object. Catalog and open calls answer from that object's fields or with constants.
 * Each record call first logs its name, key, key length and flags, then takes the next scripted
 * answer or a default when the script has run out. A test resets the object, sets its fields and
 * answers, drives the handler, and then compares the log.
 */
#include "VsamFakeHost.h"

#include <cstring>

#include "host/Lorn.h"
#include "host/Vexa.h"

namespace tavix::test {

namespace {
// Never null: resetVsamHost puts a fresh object in place of the one it deletes. A reference kept
// from vsamHost() doesn't survive that reset.
VsamFakeHost* current = new VsamFakeHost();
// Only its address matters, as a non-null handle. The calls that receive it never look behind it.
char dcbsTag;

bool numbered(int flags) { return (flags & (VEXA_VSAM_ESDS | VEXA_VSAM_RRDS)) != 0; }

// The key the host takes: a number, the bytes given, or (keyed requests
// with the key in the record) the bytes at the key offset of the area.
std::string keyText(const void* key, int keyLength, const void* area, int flags) {
    // For these clusters the key is a binary int and keyLength isn't used to read it. The text is
    // its decimal form, so 200 is logged as "200".
    if (numbered(flags)) return key == nullptr ? "" : std::to_string(*static_cast<const int*>(key));
    const bool inRecord = (flags & VEXA_VSAM_KEY_IN_RECORD) != 0;
    const char* bytes = static_cast<const char*>(key);
    if (inRecord && bytes == nullptr) {
        const bool sequential = (flags & (VEXA_VSAM_FIRST | VEXA_VSAM_NEXT | VEXA_VSAM_PREVIOUS)) != 0;
        // A browse without a key uses the position, not the area, whose content would be left over
        // from an earlier request.
        if (sequential) return "";
        bytes = static_cast<const char*>(area);
    }
    if (bytes == nullptr) return "";
    // With this flag the pointer is the start of a record, whether it came as the key or as the
    // area. With offset 1 and length 2, "A20x" gives "20".
    if (inRecord) bytes += current->keyOffset;
    return std::string(bytes, keyLength);
}

// The none answer applies only when the script is empty. A scripted answer is used up even if it
// reports an error.
VsamFakeHost::Answer next(const VsamFakeHost::Answer& none) {
    if (current->answers.empty()) return none;
    VsamFakeHost::Answer a = current->answers.front();
    current->answers.pop_front();
    return a;
}

void giveNumber(const void* key, int flags, int number) {
    // The host returns the number through the key parameter, so the const has to be cast away. The
    // key must point to a writable int whenever the answer has a number and the flags name a
    // numbered cluster.
    if (number >= 0 && numbered(flags)) *static_cast<int*>(const_cast<void*>(key)) = number;
}

int write(const char* name, const void* key, int keyLength, const void* data, int length, int flags) {
    // Logged before the number goes back, so the entry shows the key as the handler passed it and
    // not the host's answer.
    current->calls.push_back({name, keyText(key, keyLength, data, flags), keyLength, flags,
                              std::string(static_cast<const char*>(data), length)});
    const VsamFakeHost::Answer a = next({});
    giveNumber(key, flags, a.number);
    return a.result;
}
} // namespace

VsamFakeHost& vsamHost() { return *current; }
void resetVsamHost() {
    delete current;
    current = new VsamFakeHost();
}

} // namespace tavix::test

using tavix::test::vsamHost;

extern "C" {

int lorn_get(const char* ddname) {
    // A name missing from the table is the way a test asks for a DD that isn't allocated.
    const auto it = vsamHost().dds.find(ddname);
    return it == vsamHost().dds.end() ? VEXA_ERR_NO_DD : it->second;
}
lorn_dcbs* lorn_get_dcbs(int) { return reinterpret_cast<lorn_dcbs*>(&tavix::test::dcbsTag); }
int lorn_get_aix_index(int) { return 0; }
int lorn_discard(int) {
    vsamHost().lifecycle.push_back("discard");
    return 0;
}

int vexa_dcb_get_type(lorn_dcbs*, int* type, int* subtype) {
    *type = VEXA_TYPE_VSAM;
    *subtype = 0;
    return 0;
}
int vexa_dcb_get_info(lorn_dcbs*, int, int* status, void*, int* flags) {
    *status = 0;
    *flags = 0;
    return 0;
}
int vexa_dcb_dsname(lorn_dcbs*, int, char* dsname) {
    std::strcpy(dsname, "USER.CLUSTER");
    return 0;
}
int vexa_dcb_vsamtype(lorn_dcbs*, int, int* vsamType, int* attributes) {
    *vsamType = vsamHost().vsamType;
    *attributes = 0;
    return 0;
}
int vexa_dcb_maxlrecl(lorn_dcbs*, int* maxLrecl, int* minLrecl) {
    *maxLrecl = vsamHost().lrecl;
    *minLrecl = 1;
    return 0;
}
int vexa_dcb_key_info(lorn_dcbs*, int, int* keyOffset, int* keyLength) {
    *keyOffset = vsamHost().keyOffset;
    *keyLength = vsamHost().keyLength;
    return 0;
}

int vexa_batch_open(lorn_dcbs*, int openMode) {
    vsamHost().lifecycle.push_back("open");
    vsamHost().openMode = openMode;
    // The default of 3 is a plain non-negative handle; the later calls accept whatever number they
    // get.
    return vsamHost().openResult;
}
int vexa_batch_default_naix(int, int) { return 0; }
int vexa_batch_close(int, int) {
    vsamHost().lifecycle.push_back("close");
    return 0;
}

int vexa_batch_read2(int, int, const void* key, int keyLength, void* area, int* length, int flags) {
    vsamHost().calls.push_back({"read2", tavix::test::keyText(key, keyLength, area, flags), keyLength, flags, ""});
    // An exhausted script means end of data for reads, so a browse ends without a scripted answer
    // for it.
    const auto a = tavix::test::next({VEXA_ERR_END_OF_DATA, "", -1});
    // On an error, the area, the length and the key stay as the caller left them.
    if (a.result < 0) return a.result;
    // On entry length is the size of the area, on return the size of the record. A record of 5
    // bytes for an area of 3 sets length to 5 and copies nothing.
    if (static_cast<int>(a.record.size()) > *length) {
        *length = static_cast<int>(a.record.size());
        return VEXA_ERR_RECORD_LENGTH;
    }
    std::memcpy(area, a.record.data(), a.record.size());
    *length = static_cast<int>(a.record.size());
    tavix::test::giveNumber(key, flags, a.number);
    return a.result;
}
int vexa_batch_write(int, int, const void* key, int keyLength, const void* data, int length, int flags) {
    return tavix::test::write("write", key, keyLength, data, length, flags);
}
int vexa_batch_rewrite(int, int, const void* key, int keyLength, const void* data, int length, int flags) {
    return tavix::test::write("rewrite", key, keyLength, data, length, flags);
}
int vexa_batch_start(int, int, const void* key, int keyLength, int flags) {
    vsamHost().calls.push_back({"start", tavix::test::keyText(key, keyLength, nullptr, flags), keyLength, flags, ""});
    return tavix::test::next({}).result;
}
int vexa_batch_delete(int, int, const void* key, int keyLength, int flags) {
    // No area goes along, so a key inside a record has to come through the key pointer, set to the
    // start of that record.
    vsamHost().calls.push_back({"delete", tavix::test::keyText(key, keyLength, nullptr, flags), keyLength, flags, ""});
    return tavix::test::next({}).result;
}
}
