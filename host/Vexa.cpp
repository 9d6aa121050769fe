/*
 * Carries the C-callable vexa calls over to the data-set objects of the host layer. Catalog
 * queries go through answerQuery, which resolves a position of the DD entry and lets a lambda fill
 * the caller's outputs. Record calls go through recordCall and directory calls through onDataSet;
 * both look the descriptor up before anything else runs. The setters only store DCB attributes in
 * dcbs->fromDcb, so they have to come before the open that is to use them.
 */
#include "host/Vexa.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "host/DataSetName.h"
#include "host/GuardedCall.h"
#include "host/RecordFormat.h"
#include "host/dd/DdTable.h"
#include "host/vexa/OpenDataSets.h"
#include "host/vexa/ResolvedDataSet.h"

using tavix::host::DataSetAttributes;
using tavix::host::openedDataSet;
using tavix::host::OpenDataSet;
using tavix::host::Opener;
using tavix::host::ResolvedDataSet;
using tavix::host::resolveDataSet;

namespace {

// Copies text (cut to size - 1 bytes) NUL-ended into buffer.
void copyText(const std::string& text, char* buffer, std::size_t size) {
    // size must be at least 1, because size - 1 is unsigned and would wrap at 0. With size 8, a
    // text of 10 bytes is cut to 7 and the NUL lands in buffer[7].
    const std::size_t length = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

// Records the program's DCB attributes for the data set at `position`.
template <typename Set>
int setFromDcb(lorn_dcbs* dcbs, int position, Set set) {
    // Only a position that already has an element in fromDcb is accepted; nothing is added here.
    // With two elements, positions 0 and 1 pass and position 2 gives VEXA_ERR_BAD_DESCRIPTOR.
    if (dcbs == nullptr || position < 0 || static_cast<std::size_t>(position) >= dcbs->fromDcb.size())
        return VEXA_ERR_BAD_DESCRIPTOR;
    set(dcbs->fromDcb[position]);
    return 0;
}

// A record or block length a DCB can hold (a halfword).
bool isRecordSize(int size) { return size > 0 && size <= 32767; }

// Answers a catalog query from what the host knows of the data set at
// `position` of the DD entry. The queries an open asks first name, as the
// open would, a data set `opener` cannot open.
template <typename Answer>
int answerQuery(const char* function, lorn_dcbs* dcbs, int position, Answer answer,
                std::optional<Opener> opener = std::nullopt) {
    return tavix::host::guardedCall(function, [&]() -> int {
        ResolvedDataSet dataSet;
        int result = resolveDataSet(dcbs, position, dataSet);
        // checkOpener is given the resolve result, even a failed one, and its own result replaces
        // it. A negative value from either step skips answer, so the caller's outputs stay
        // untouched.
        if (opener) result = checkOpener(dcbs, result, dataSet, *opener);
        return result < 0 ? result : answer(dataSet);
    });
}

// Runs request on the data set open under fd, for the calls that carry no x. An unknown descriptor
// is answered here, so request can count on a real data set.
template <typename Request>
int onDataSet(const char* function, int fd, Request request) {
    return tavix::host::guardedCall(function, [&]() -> int {
        OpenDataSet* dataSet = openedDataSet(fd);
        return dataSet == nullptr ? VEXA_ERR_BAD_DESCRIPTOR : request(*dataSet);
    });
}

// A record call: x is -1 on a VSAM cluster, 0 on any other data set.
template <typename Request>
int recordCall(const char* function, int fd, int x, Request request) {
    return tavix::host::guardedCall(function, [&]() -> int {
        // The slot is fetched rather than the bare data set because it also holds recordX, the x
        // this descriptor expects. A call with x = 0 on a slot whose recordX is -1 is refused
        // before request runs.
        const tavix::host::Opened* slot = tavix::host::openedSlot(fd);
        if (slot == nullptr) return VEXA_ERR_BAD_DESCRIPTOR;
        return x == slot->recordX ? request(*slot->dataSet) : VEXA_ERR_BAD_REQUEST;
    });
}

} // namespace

extern "C" {

// The mode has no influence, and the result is 0 in each case.
int vexa_batch_initialize(int /*mode*/) {
    tavix::host::closeDataSetsAtExit();
    return 0;
}

int vexa_batch_open(lorn_dcbs* dcbs, int openMode) {
    return tavix::host::guardedCall("vexa_batch_open", [&] { return tavix::host::openDataSet(dcbs, openMode); });
}

int vexa_batch_close(int fd, int /*flags*/) { return tavix::host::closeDataSet(fd); }

// Nothing is switched: index 0 is confirmed and any other index refused. The descriptor is tested
// first, so a bad fd with index 1 gives VEXA_ERR_BAD_DESCRIPTOR, not VEXA_ERR_BAD_REQUEST.
int vexa_batch_default_naix(int fd, int aixIndex) {
    if (openedDataSet(fd) == nullptr) return VEXA_ERR_BAD_DESCRIPTOR;
    return aixIndex == 0 ? 0 : VEXA_ERR_BAD_REQUEST;
}

// recordCall uses up x; key, lengths and flags go on unexamined, so judging their combination is
// left to the data set's own method. The other record calls work the same way.
int vexa_batch_read2(int fd, int x, const void* key, int keyLength, void* area, int* length, int flags) {
    return recordCall("vexa_batch_read2", fd, x,
                      [&](OpenDataSet& dataSet) { return dataSet.read(key, keyLength, area, length, flags); });
}

int vexa_batch_write(int fd, int x, const void* key, int keyLength, const void* data, int length, int flags) {
    return recordCall("vexa_batch_write", fd, x,
                      [&](OpenDataSet& dataSet) { return dataSet.write(key, keyLength, data, length, flags); });
}

int vexa_batch_rewrite(int fd, int x, const void* key, int keyLength, const void* data, int length, int flags) {
    return recordCall("vexa_batch_rewrite", fd, x,
                      [&](OpenDataSet& dataSet) { return dataSet.rewrite(key, keyLength, data, length, flags); });
}

int vexa_batch_start(int fd, int x, const void* key, int keyLength, int flags) {
    return recordCall("vexa_batch_start", fd, x,
                      [&](OpenDataSet& dataSet) { return dataSet.startAt(key, keyLength, flags); });
}

int vexa_batch_delete(int fd, int x, const void* key, int keyLength, int flags) {
    return recordCall("vexa_batch_delete", fd, x,
                      [&](OpenDataSet& dataSet) { return dataSet.erase(key, keyLength, flags); });
}

int vexa_batch_find(int fd, const void* member, int mode) {
    return onDataSet("vexa_batch_find", fd, [&](OpenDataSet& dataSet) { return dataSet.find(member, mode); });
}

int vexa_batch_bldl(int fd, void* /*reserved*/, vexa_bldl_list* list) {
    return onDataSet("vexa_batch_bldl", fd, [&](OpenDataSet& dataSet) { return dataSet.bldl(list); });
}

int vexa_batch_stow(int fd, const char* text, int code) {
    return onDataSet("vexa_batch_stow", fd, [&](OpenDataSet& dataSet) { return dataSet.stow(text, code); });
}

// Describes the first data set of a concatenation only. Passing Opener::Unknown turns on the
// checkOpener step, so this query fails where that step refuses, while vexa_dcb_get_info does not
// ask it.
int vexa_dcb_get_type(lorn_dcbs* dcbs, int* type, int* subtype) {
    return answerQuery("vexa_dcb_get_type", dcbs, 0, [&](const ResolvedDataSet& dataSet) -> int {
        if (type != nullptr) *type = dataSet.type;
        if (subtype != nullptr) *subtype = 0;
        return 0;
    }, Opener::Unknown);
}

int vexa_dcb_get_info(lorn_dcbs* dcbs, int position, int* status, void* /*reserved*/, int* flags) {
    return answerQuery("vexa_dcb_get_info", dcbs, position, [&](const ResolvedDataSet& dataSet) -> int {
        // The caller receives the bare number of the Disp enumerator, so renumbering that enum
        // would change what callers see.
        if (status != nullptr) *status = static_cast<int>(dataSet.dd->disp);
        if (flags != nullptr) *flags = dataSet.flags;
        return 0;
    });
}

int vexa_dcb_get_flag(lorn_dcbs* dcbs, int position, int* flags) {
    return vexa_dcb_get_info(dcbs, position, nullptr, nullptr, flags);
}

int vexa_dcb_dsname(lorn_dcbs* dcbs, int position, char* dsname) {
    return answerQuery("vexa_dcb_dsname", dcbs, position, [&](const ResolvedDataSet& dataSet) -> int {
        // 65 is the buffer size promised by the caller: 64 bytes of text and the NUL. A longer
        // text is cut without an error.
        if (dsname != nullptr) copyText(dataSet.name, dsname, 65);
        return 0;
    });
}

int vexa_dcb_nvsm_info(lorn_dcbs* dcbs, int* dsorg, char* recfm) {
    return answerQuery("vexa_dcb_nvsm_info", dcbs, 0, [&](const ResolvedDataSet& dataSet) -> int {
        if (dsorg != nullptr) *dsorg = tavix::host::dsorgCode(dataSet.dsorg);
        if (recfm != nullptr) copyText(dataSet.recfm, recfm, 8);
        return 0;
    });
}

int vexa_dcb_maxlrecl(lorn_dcbs* dcbs, int* maxLrecl, int* minLrecl) {
    return answerQuery("vexa_dcb_maxlrecl", dcbs, 0, [&](const ResolvedDataSet& dataSet) -> int {
        if (maxLrecl != nullptr) *maxLrecl = dataSet.lrecl;
        if (minLrecl != nullptr) *minLrecl = 0;
        return 0;
    });
}

// With lrecl 80, a blksize of 0 reports 80 for both outputs, while a blksize of 800 reports 800
// and 80.
int vexa_dcb_cisize(lorn_dcbs* dcbs, int position, int* blockSize, int* recordLength) {
    return answerQuery("vexa_dcb_cisize", dcbs, position, [&](const ResolvedDataSet& dataSet) -> int {
        // Without a block size the records are unblocked.
        if (blockSize != nullptr) *blockSize = dataSet.blksize > 0 ? dataSet.blksize : dataSet.lrecl;
        if (recordLength != nullptr) *recordLength = dataSet.lrecl;
        return 0;
    });
}

// A key length of 0 is handed out as it is; recordIdLength takes that as no usable answer.
int vexa_dcb_key_info(lorn_dcbs* dcbs, int position, int* keyOffset, int* keyLength) {
    return answerQuery("vexa_dcb_key_info", dcbs, position, [&](const ResolvedDataSet& dataSet) -> int {
        if (keyOffset != nullptr) *keyOffset = dataSet.keyOffset;
        if (keyLength != nullptr) *keyLength = dataSet.keyLength;
        return 0;
    });
}

int vexa_dcb_vsamtype(lorn_dcbs* dcbs, int aixIndex, int* vsamType, int* attributes) {
    return answerQuery("vexa_dcb_vsamtype", dcbs, 0, [&](const ResolvedDataSet& dataSet) -> int {
        if (aixIndex != 0) return VEXA_ERR_BAD_REQUEST;
        // Whatever is neither ESDS nor KSDS is reported as 4, so this line counts on the
        // Opener::Acb check having run before it.
        if (vsamType != nullptr) *vsamType = dataSet.dsorg == "ESDS" ? 1 : dataSet.dsorg == "KSDS" ? 2 : 4;
        if (attributes != nullptr) *attributes = 0;
        return 0;
    }, Opener::Acb);
}

int vexa_dcb_volser(lorn_dcbs* dcbs, int position, char* volsers) {
    return answerQuery("vexa_dcb_volser", dcbs, position, [&](const ResolvedDataSet& dataSet) -> int {
        // Room for 30 bytes of text: four serials of six characters with their commas take 27.
        if (volsers != nullptr) copyText(dataSet.volser, volsers, 31);
        return 0;
    });
}

int vexa_dcb_set_dsorg(lorn_dcbs* dcbs, int position, const char* dsorg) {
    const std::string text = dsorg != nullptr ? tavix::host::upperName(dsorg) : "";
    // The text is compared after upperName, so "po" is accepted and stored as PO. The value is
    // judged before dcbs and position, so a wrong one gives VEXA_ERR_BAD_REQUEST even when dcbs is
    // null.
    if (text != "PS" && text != "PO" && text != "DA" && text != "IS") return VEXA_ERR_BAD_REQUEST;
    return setFromDcb(dcbs, position, [&](DataSetAttributes& attributes) { attributes.dsorg = text; });
}

int vexa_dcb_set_recfm(lorn_dcbs* dcbs, int position, const char* recfm) {
    const std::string text = recfm != nullptr ? tavix::host::upperName(recfm) : "";
    // recordKindOf serves only as a test here; the upper-case text itself is what gets stored.
    if (!tavix::host::recordKindOf(text)) return VEXA_ERR_BAD_REQUEST;
    return setFromDcb(dcbs, position, [&](DataSetAttributes& attributes) { attributes.recfm = text; });
}

int vexa_dcb_set_lrecl(lorn_dcbs* dcbs, int position, int lrecl) {
    // 0 is refused, so this call cannot take back a length set earlier.
    if (!isRecordSize(lrecl)) return VEXA_ERR_BAD_REQUEST;
    return setFromDcb(dcbs, position, [&](DataSetAttributes& attributes) { attributes.lrecl = lrecl; });
}

int vexa_dcb_set_blksize(lorn_dcbs* dcbs, int position, int blksize) {
    if (!isRecordSize(blksize)) return VEXA_ERR_BAD_REQUEST;
    return setFromDcb(dcbs, position, [&](DataSetAttributes& attributes) { attributes.blksize = blksize; });
}

int vexa_dcb_set_keylen(lorn_dcbs* dcbs, int position, int keyLength, int keyOffset) {
    // Unlike the record and block lengths, a key length of 0 is accepted. Both values are stored
    // together, so a caller changing only the offset has to repeat the length.
    if (keyLength < 0 || keyLength > 255 || keyOffset < 0) return VEXA_ERR_BAD_REQUEST;
    return setFromDcb(dcbs, position, [&](DataSetAttributes& attributes) {
        attributes.keyLength = keyLength;
        attributes.keyOffset = keyOffset;
    });
}
}
