/*
 * Performs file commands against VSAM clusters named by DD, translating between the program's
 * RIDFLD bytes and the keys or numbers the data-set layer takes. Each file is looked up once by
 * open, which keeps its shape and a read descriptor for later requests. Writing goes through a
 * second descriptor that stays open between requests only while READ UPDATE holds a record, which
 * REWRITE, or DELETE without RIDFLD, then uses. Browses have descriptors of their own, so their
 * positions do not disturb direct reads or one another. Outcomes come back as a FileResult
 * carrying a RESP value.
 */
#include "tools/cicstx/CicsFileControl.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "host/Lorn.h"
#include "host/Vexa.h"
#include "host/dd/DdTable.h"
#include "tools/cicstx/UpdateWait.h"

namespace tavix::cicstx {
namespace {

// Every file is opened for direct and sequential requests.
constexpr int kOpenInput = VEXA_OPEN_SEQUENTIAL | VEXA_OPEN_DIRECT | VEXA_OPEN_INPUT;
constexpr int kOpenUpdate = VEXA_OPEN_SEQUENTIAL | VEXA_OPEN_DIRECT | VEXA_OPEN_INOUT;
constexpr int kVsam = -1;  // the x argument of record calls on a cluster
// The read buffer's size when the cluster reports no record length.
constexpr int kLargestRecord = 32767;
constexpr int kNumberLength = 4;
constexpr std::size_t kLongestName = 8;

// The cluster kinds vexa_dcb_vsamtype answers.
constexpr int kEntrySequenced = 1;
constexpr int kKeySequenced = 2;

struct RespOfResult {
    int result;
    int32_t resp;
};

// The response to each result of the data-set layer; any other failure is IOERR.
constexpr RespOfResult kResps[] = {
    {VEXA_ERR_NOT_FOUND, RESP_NOTFND},       {VEXA_ERR_DUPLICATE, RESP_DUPREC},
    {VEXA_ERR_KEY_SEQUENCE, RESP_DUPREC},    {VEXA_ERR_END_OF_DATA, RESP_ENDFILE},
    {VEXA_ERR_RECORD_LENGTH, RESP_LENGERR},  {VEXA_ERR_BAD_REQUEST, RESP_INVREQ},
    {VEXA_ERR_NO_SPACE, RESP_NOSPACE},       {VEXA_ERR_NOT_CATALOGED, RESP_NOTOPEN},
    {VEXA_ERR_LOCKED, RESP_RECORDBUSY},
};

// Zero and positive results all count as success, so a caller may pass on a descriptor or a length
// as it came.
FileResult fromLayer(int result) {
    if (result >= 0) return {};
    const auto* known = std::find_if(std::begin(kResps), std::end(kResps),
                                     [&](const RespOfResult& entry) { return entry.result == result; });
    return FileResult::failure(known != std::end(kResps) ? known->resp : RESP_IOERR);
}

// What file control needs of a cluster.
struct Shape {
    int kind = kKeySequenced;
    int lrecl = 0;
    int keyOffset = 0;
    int keyLength = 0;

    bool numbered() const { return kind != kKeySequenced; }
    int ridLength() const { return numbered() ? kNumberLength : keyLength; }
    // The record-call flags that say how the key argument is given.
    int keyFlags() const {
        // A kind that is neither key-sequenced nor entry-sequenced is treated as a cluster of
        // numbered records.
        return !numbered() ? 0 : kind == kEntrySequenced ? VEXA_VSAM_ESDS : VEXA_VSAM_RRDS;
    }
    // The result can be shorter than keyLength, and callers compare sizes to notice it: with
    // offset 4 and length 6, a record of 7 bytes yields 3 bytes and one of 3 bytes yields none.
    std::string keyOf(const std::string& record) const {
        const auto offset = static_cast<std::size_t>(keyOffset);
        return record.size() < offset ? std::string() : record.substr(offset, static_cast<std::size_t>(keyLength));
    }
};

// The key argument of a record call: the key bytes of a key-sequenced
// cluster, or the host int of a relative byte address or record number (which
// a call fills in with the number of the record it reached).
struct LayerKey {
    bool numbered = false;
    std::string bytes;
    int number = 0;

    // The pointer leads into this object, so the key must outlive the call it is given to. Null
    // stands for no key, as in a sequential read of a key-sequenced cluster.
    const void* data() const {
        if (numbered) return &number;
        return bytes.empty() ? nullptr : bytes.data();
    }
    int length() const { return numbered ? kNumberLength : static_cast<int>(bytes.size()); }
};

// A RIDFLD holds the number big-endian whatever the host's byte order: 258 becomes the bytes 00 00
// 01 02. The shifts work on an unsigned copy, so a negative number keeps its bit pattern.
std::string ridOfNumber(int number) {
    const auto value = static_cast<std::uint32_t>(number);
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

int numberOfRid(std::string_view rid) {
    std::uint32_t value = 0;
    // Without the cast to unsigned char, a byte such as X'FF' could be sign-extended and overwrite
    // the higher bytes already gathered.
    for (const char byte : rid) value = value << 8 | static_cast<unsigned char>(byte);
    return static_cast<int>(value);
}

// The key argument of a RIDFLD value; false when its length does not fit the match.
bool layerKey(const Shape& shape, std::string_view rid, KeyMatch match, LayerKey& out) {
    out = LayerKey();
    out.numbered = shape.numbered();
    if (shape.numbered()) {
        // A number must be given in full; there is no partial form of it, whatever the match.
        if (rid.size() != kNumberLength) return false;
        out.number = numberOfRid(rid);
        return true;
    }
    const auto full = static_cast<std::size_t>(shape.keyLength);
    // An Equal match needs the whole key, while the others accept a leading part of it. With a key
    // length of 8, a 3-byte RIDFLD is refused for Equal and accepted for AtOrAfter; an empty one
    // is refused for both.
    if (match == KeyMatch::Equal ? rid.size() != full : rid.empty() || rid.size() > full) return false;
    out.bytes = rid;
    return true;
}

// The key argument of a sequential read: none, or the int receiving the number.
LayerKey sequentialKey(const Shape& shape) {
    LayerKey key;
    key.numbered = shape.numbered();
    return key;
}

bool allHighValues(std::string_view rid) {
    return !rid.empty() && std::all_of(rid.begin(), rid.end(), [](char byte) { return byte == '\xFF'; });
}

// Reads one record on fd; the record and its RIDFLD value.
FileResult readOn(int fd, const Shape& shape, LayerKey& key, int flags) {
    // The buffer takes the cluster's full record length, and `length` goes in as that capacity and
    // comes back as the size of the record read, to which the buffer is then cut.
    std::string area(static_cast<std::size_t>(shape.lrecl > 0 ? shape.lrecl : kLargestRecord), '\0');
    int length = static_cast<int>(area.size());
    const int result =
        vexa_batch_read2(fd, kVsam, key.data(), key.length(), area.data(), &length, flags | shape.keyFlags());
    if (result < 0) return fromLayer(result);
    area.resize(static_cast<std::size_t>(length));
    FileResult read;
    // The key reported is that of the record found, not the one asked for, so a search by partial
    // key or AtOrAfter still yields a complete RIDFLD. For numbered clusters it is the number the
    // call left in `key`.
    read.key = shape.numbered() ? ridOfNumber(key.number) : shape.keyOf(area);
    read.record = std::move(area);
    return read;
}

lorn_dcbs* ddOf(const std::string& name) {
    const int handle = lorn_get(name.c_str());
    return handle < 0 ? nullptr : lorn_get_dcbs(handle);
}

// Resetting the descriptor to -1 lets this be called again on the same variable, as happens when a
// destructor follows an earlier close.
void closeFd(int& fd) {
    if (fd >= 0) vexa_batch_close(fd, 0);
    fd = -1;
}

} // namespace

// Strips the blank padding of fixed-length names, so \"FILEA   \" and \"FILEA\" reach the same
// entry. The result is a view into the caller's characters and must not outlive them.
std::string_view resourceName(std::string_view name) {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return name;
}

// The position of one browse and what is needed to reverse it. Copying is barred because the
// destructor closes the descriptor, and two copies would close it twice.
struct CicsFileControl::Browse {
    int fd = -1;  // a descriptor of its own, read-only
    // Started at a key of all X'FF' beyond the last record: READPREV reads
    // the last record, READNEXT ends at once.
    bool atEnd = false;
    int direction = 0;    // of the last read: 1 forward, -1 backward, 0 none yet
    std::string lastRid;  // the RIDFLD of the last record read

    Browse() = default;
    Browse(const Browse&) = delete;
    Browse& operator=(const Browse&) = delete;
    ~Browse() { closeFd(fd); }

    // Opens a fresh descriptor positioned at the record key and match name.
    FileResult start(const std::string& ddname, const Shape& shape, std::string_view rid, KeyMatch match) {
        // The old position is given up before the new key is checked. A RESETBR that fails
        // therefore leaves the browse listed but with fd at -1: reads on it answer INVREQ, and
        // ENDBR can still end it.
        closeFd(fd);
        atEnd = false;
        direction = 0;
        LayerKey key;
        if (!layerKey(shape, rid, match, key)) return FileResult::failure(RESP_INVREQ);
        lorn_dcbs* dcbs = ddOf(ddname);
        if (dcbs == nullptr) return FileResult::failure(RESP_FILENOTFOUND);
        const int opened = vexa_batch_open(dcbs, kOpenInput);
        if (opened < 0) return fromLayer(opened);
        fd = opened;
        const int flags = (match == KeyMatch::AtOrAfter ? VEXA_VSAM_KGE : VEXA_VSAM_KEQ) | shape.keyFlags();
        const int result = vexa_batch_start(fd, kVsam, key.data(), key.length(), flags);
        // A fresh descriptor stands before the first record, where a backward
        // read finds the last.
        if (result == VEXA_ERR_NOT_FOUND && match == KeyMatch::AtOrAfter && allHighValues(rid)) {
            atEnd = true;
            return {};
        }
        // A descriptor that could not be positioned is not kept, because fd >= 0 is what marks a
        // browse as readable.
        if (result < 0) closeFd(fd);
        return fromLayer(result);
    }

    FileResult next(const Shape& shape, bool backward) {
        if (atEnd && !backward) return FileResult::failure(RESP_ENDFILE);
        // With records A, B and C, two forward reads return A and B. A READPREV then repositions
        // at B and returns B once more; the READPREV after it finds the direction unchanged and
        // goes on to A.
        if (direction != 0 && (direction < 0) != backward) {
            // Turning round reads the last record again.
            LayerKey last;
            if (layerKey(shape, lastRid, KeyMatch::Equal, last))
                vexa_batch_start(fd, kVsam, last.data(), last.length(), VEXA_VSAM_KEQ | shape.keyFlags());
        }
        LayerKey key = sequentialKey(shape);
        FileResult read = readOn(fd, shape, key, backward ? VEXA_VSAM_PREVIOUS : VEXA_VSAM_NEXT);
        // Only a successful read moves the remembered state. After ENDFILE, lastRid still names
        // the last record delivered, so a change of direction starts from there.
        if (read.resp == RESP_NORMAL) {
            atEnd = false;
            direction = backward ? -1 : 1;
            lastRid = read.key;
        }
        return read;
    }
};

// All that is kept for one file between requests. While `held` has a value, updateFd must stay
// open, since REWRITE and DELETE of the held record use it without opening it again. The browses
// close their own descriptors when the map is destroyed.
struct CicsFileControl::OpenFile {
    std::string ddname;
    Shape shape;
    int fd = -1;        // for direct reads
    int updateFd = -1;  // for requests that write, open while one needs it
    std::optional<std::string> held;  // the RIDFLD of the record READ UPDATE holds
    // The transparent comparison lets a browse be found by string_view without building a string.
    std::map<std::string, std::unique_ptr<Browse>, std::less<>> browses;

    OpenFile() = default;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        closeFd(updateFd);
        closeFd(fd);
    }
};

CicsFileControl::CicsFileControl() = default;
// Defined here, where OpenFile and Browse are complete, because the owning pointers need the full
// types to delete them.
CicsFileControl::~CicsFileControl() = default;

// Returns the file's entry, ready for reading and, with `update`, for writing, or null with the
// reason in `failure`. The pointer stays good as the map grows, since the map holds the entries by
// pointer.
CicsFileControl::OpenFile* CicsFileControl::open(std::string_view file, bool update, FileResult& failure) {
    const std::string name(resourceName(file));
    // A failure that ridLength kept is taken out whatever file is named now, so it can answer only
    // the next open. If that open is for the same file, it repeats the failure without trying the
    // layer again; for another file it is dropped.
    const auto told = std::exchange(ridLengthFailure_, std::nullopt);
    if (told && told->first == name) {
        failure = told->second;
        return nullptr;
    }
    auto found = files_.find(name);
    if (found == files_.end()) {
        // An empty name or one of more than 8 characters is answered as not found without asking
        // the DD table.
        lorn_dcbs* dcbs = name.empty() || name.size() > kLongestName ? nullptr : ddOf(name);
        if (dcbs == nullptr) {
            failure = FileResult::failure(RESP_FILENOTFOUND);
            return nullptr;
        }
        auto opened = std::make_unique<OpenFile>();
        opened->ddname = name;
        Shape& shape = opened->shape;
        int type = 0;
        int result = vexa_dcb_get_type(dcbs, &type, nullptr);
        // A data set that is not a cluster is given a code that becomes NOTOPEN. Each query after
        // it runs only if those before it succeeded, so the first failure is the one reported.
        if (result >= 0 && type != VEXA_TYPE_VSAM) result = VEXA_ERR_NOT_CATALOGED;
        if (result >= 0) result = vexa_dcb_vsamtype(dcbs, 0, &shape.kind, nullptr);
        if (result >= 0) result = vexa_dcb_cisize(dcbs, 0, nullptr, &shape.lrecl);
        if (result >= 0) result = vexa_dcb_key_info(dcbs, 0, &shape.keyOffset, &shape.keyLength);
        if (result < 0) {
            failure = fromLayer(result);
            return nullptr;
        }
        // The entry is stored only once its shape is completely known, so a failed lookup is made
        // anew by the next request.
        found = files_.emplace(name, std::move(opened)).first;
    }
    OpenFile& opened = *found->second;
    // The descriptor is opened apart from the lookup: if this open fails, the shape remains and
    // the next request tries only the open again.
    if (opened.fd < 0) {
        lorn_dcbs* dcbs = ddOf(name);
        const int fd = dcbs == nullptr ? VEXA_ERR_NO_DD : vexa_batch_open(dcbs, kOpenInput);
        if (fd < 0) {
            // A missing DD is told apart here because kResps has no entry for it and fromLayer
            // would answer IOERR.
            failure = fd == VEXA_ERR_NO_DD ? FileResult::failure(RESP_FILENOTFOUND) : fromLayer(fd);
            return nullptr;
        }
        opened.fd = fd;
    }
    if (update && opened.updateFd < 0) {
        failure = openForUpdate(opened);
        if (failure.resp != RESP_NORMAL) return nullptr;
    }
    return &opened;
}

FileResult CicsFileControl::openForUpdate(OpenFile& opened) {
    lorn_dcbs* dcbs = ddOf(opened.ddname);
    if (dcbs == nullptr) return FileResult::failure(RESP_FILENOTFOUND);
    const std::chrono::milliseconds wait = updateWait();
    // Another process may have the cluster open for update, so a locked result is retried within
    // the configured wait before it is reported as RECORDBUSY.
    const int fd = retryWhileBusy(VEXA_ERR_LOCKED, wait, [&] { return vexa_batch_open(dcbs, kOpenUpdate); });
    if (fd == VEXA_ERR_LOCKED) {
        // The message names the cluster by data set name, else by path, else by \"?\". The wait is
        // shown in seconds: 2500 ms prints as 2.5 s.
        const std::string cluster = dcbs->dataSets.empty() ? std::string("?")
                                    : dcbs->dataSets[0].dsname.empty() ? dcbs->dataSets[0].path
                                                                       : dcbs->dataSets[0].dsname;
        std::fprintf(stderr, "TAVIX: FILE %s: cluster %s is being updated by another process; gave up after %.3g s\n",
                     opened.ddname.c_str(), cluster.c_str(), static_cast<double>(wait.count()) / 1000);
        return FileResult::failure(RESP_RECORDBUSY);
    }
    if (fd < 0) return fromLayer(fd);
    opened.updateFd = fd;
    return {};
}

// Closing the descriptor as soon as no record is held lets other processes update the cluster
// between this task's requests.
void CicsFileControl::endUpdate(OpenFile& opened) {
    if (!opened.held) closeFd(opened.updateFd);
}

// Ends a request's use of the update descriptor when it returns.
struct CicsFileControl::UpdateEnd {
    // As a local object it acts on the way out, after the request has set or cleared `held`, so
    // the descriptor's fate follows the final state on each return below its declaration.
    OpenFile& opened;
    ~UpdateEnd() { endUpdate(opened); }
};

// Gives up the held record of every file and with it the update descriptors; the read descriptors
// and browses stay as they are.
void CicsFileControl::releaseHeld() {
    for (auto& [name, opened] : files_) {
        opened->held.reset();
        endUpdate(*opened);
    }
}

FileResult CicsFileControl::read(std::string_view file, std::string_view key, KeyMatch match, bool update) {
    FileResult result;
    OpenFile* opened = open(file, update, result);
    if (opened == nullptr) return result;
    LayerKey wanted;
    if (!layerKey(opened->shape, key, match, wanted)) return FileResult::failure(RESP_INVREQ);
    if (!update) return readOn(opened->fd, opened->shape, wanted, match == KeyMatch::AtOrAfter ? VEXA_VSAM_KGE : 0);
    const UpdateEnd ending{*opened};
    // Cleared before the read, so a failed READ UPDATE leaves nothing held and a following REWRITE
    // answers INVREQ.
    opened->held.reset();  // a new READ UPDATE holds only its own record
    result = readOn(opened->updateFd, opened->shape, wanted, match == KeyMatch::AtOrAfter ? VEXA_VSAM_KGE : 0);
    // Keeps the complete key of the record found, since rewrite and erase look it up again with an
    // Equal match, which a partial key would not pass.
    if (result.resp == RESP_NORMAL) opened->held = result.key;
    return result;
}

FileResult CicsFileControl::write(std::string_view file, std::string_view key, std::string_view record) {
    FileResult result;
    OpenFile* opened = open(file, true, result);
    if (opened == nullptr) return result;
    const UpdateEnd ending{*opened};
    const Shape& shape = opened->shape;
    LayerKey given;
    int flags = shape.keyFlags();
    // An entry-sequenced cluster appends, so the caller's key is not looked at; the address
    // assigned is returned as the result's key.
    if (shape.kind == kEntrySequenced) {
        given.numbered = true;  // the address comes back
        flags |= VEXA_VSAM_APPEND;
    } else if (shape.numbered()) {
        if (!layerKey(shape, key, KeyMatch::Equal, given)) return FileResult::failure(RESP_INVREQ);
    } else {
        // The key lies in the record; a RIDFLD given must agree with it.
        const std::string inRecord = shape.keyOf(std::string(record));
        // The comparison is made only when the record contains the whole key. A record too short
        // for that goes on to the layer, whose result decides the response.
        if (!key.empty() && inRecord.size() == static_cast<std::size_t>(shape.keyLength) && inRecord != key)
            return FileResult::failure(RESP_INVREQ);
        flags |= VEXA_VSAM_KEY_IN_RECORD;
    }
    const int written = vexa_batch_write(opened->updateFd, kVsam, given.data(), given.length(), record.data(),
                                         static_cast<int>(record.size()), flags);
    result = fromLayer(written);
    if (written >= 0) result.key = shape.numbered() ? ridOfNumber(given.number) : shape.keyOf(std::string(record));
    return result;
}

FileResult CicsFileControl::rewrite(std::string_view file, std::string_view record) {
    FileResult result;
    // A held record keeps the file open for update.
    OpenFile* opened = open(file, false, result);
    if (opened == nullptr) return result;
    const UpdateEnd ending{*opened};
    // REWRITE names no record itself, so without an earlier READ UPDATE there is nothing to
    // replace.
    if (!opened->held) return FileResult::failure(RESP_INVREQ);
    const Shape& shape = opened->shape;
    LayerKey held;
    layerKey(shape, *opened->held, KeyMatch::Equal, held);
    // The record keeps the key it was read with.
    const std::string inRecord = shape.keyOf(std::string(record));
    if (!shape.numbered() && inRecord.size() == static_cast<std::size_t>(shape.keyLength) &&
        inRecord != *opened->held)
        return FileResult::failure(RESP_INVREQ);
    const int rewritten = vexa_batch_rewrite(opened->updateFd, kVsam, held.data(), held.length(), record.data(),
                                             static_cast<int>(record.size()), shape.keyFlags());
    result = fromLayer(rewritten);
    // Only success ends the hold. After a failure such as a wrong record length, the record and
    // the update descriptor remain, and the program can try REWRITE again.
    if (rewritten >= 0) {
        result.key = *opened->held;
        opened->held.reset();
    }
    return result;
}

FileResult CicsFileControl::erase(std::string_view file, std::optional<std::string_view> key) {
    FileResult result;
    // Without RIDFLD the held record is deleted, which keeps the file open for update.
    OpenFile* opened = open(file, key.has_value(), result);
    if (opened == nullptr) return result;
    const UpdateEnd ending{*opened};
    if (!key && !opened->held) return FileResult::failure(RESP_INVREQ);
    // Copied into a string of its own because `held` may be reset below while the key is still in
    // use.
    const std::string rid(key ? *key : std::string_view(*opened->held));
    LayerKey named;
    if (!layerKey(opened->shape, rid, KeyMatch::Equal, named)) return FileResult::failure(RESP_INVREQ);
    const int erased = vexa_batch_delete(opened->updateFd, kVsam, named.data(), named.length(), opened->shape.keyFlags());
    result = fromLayer(erased);
    if (erased >= 0) {
        result.key = rid;
        // Deleting a different record by RIDFLD leaves the held one in place, and with it the
        // update descriptor.
        if (opened->held == rid) opened->held.reset();
    }
    return result;
}

// Common entry for the commands on a running browse: finds the file, then the browse by its
// blank-stripped REQID. An unknown REQID answers INVREQ, and `out` is set only on success.
CicsFileControl::OpenFile* CicsFileControl::browsing(std::string_view file, std::string_view reqid, Browse*& out,
                                                      FileResult& failure) {
    OpenFile* opened = open(file, false, failure);
    if (opened == nullptr) return nullptr;
    const auto found = opened->browses.find(resourceName(reqid));
    if (found == opened->browses.end()) {
        failure = FileResult::failure(RESP_INVREQ);
        return nullptr;
    }
    out = found->second.get();
    return opened;
}

FileResult CicsFileControl::startBrowse(std::string_view file, std::string_view reqid, std::string_view key,
                                        KeyMatch match) {
    FileResult result;
    OpenFile* opened = open(file, false, result);
    if (opened == nullptr) return result;
    const std::string name(resourceName(reqid));
    // A second STARTBR with the same REQID is refused and leaves the running browse where it
    // stands.
    if (opened->browses.count(name) != 0) return FileResult::failure(RESP_INVREQ);
    auto browse = std::make_unique<Browse>();
    result = browse->start(opened->ddname, opened->shape, key, match);
    // Only a browse that was positioned is listed; otherwise it is destroyed on return and its
    // REQID stays free.
    if (result.resp == RESP_NORMAL) opened->browses.emplace(name, std::move(browse));
    return result;
}

FileResult CicsFileControl::resetBrowse(std::string_view file, std::string_view reqid, std::string_view key,
                                        KeyMatch match) {
    FileResult result;
    Browse* browse = nullptr;
    OpenFile* opened = browsing(file, reqid, browse, result);
    if (opened == nullptr) return result;
    return browse->start(opened->ddname, opened->shape, key, match);
}

FileResult CicsFileControl::readBrowsing(std::string_view file, std::string_view reqid, bool backward) {
    FileResult result;
    Browse* browse = nullptr;
    OpenFile* opened = browsing(file, reqid, browse, result);
    if (opened == nullptr) return result;
    if (browse->fd < 0) return FileResult::failure(RESP_INVREQ);  // a RESETBR that failed
    return browse->next(opened->shape, backward);
}

FileResult CicsFileControl::readNext(std::string_view file, std::string_view reqid) {
    return readBrowsing(file, reqid, false);
}

FileResult CicsFileControl::readPrev(std::string_view file, std::string_view reqid) {
    return readBrowsing(file, reqid, true);
}

FileResult CicsFileControl::endBrowse(std::string_view file, std::string_view reqid) {
    FileResult result;
    Browse* browse = nullptr;
    OpenFile* opened = browsing(file, reqid, browse, result);
    if (opened == nullptr) return result;
    // Erasing the entry destroys the browse, which closes its descriptor. The search cannot miss,
    // as browsing has just found the same name.
    opened->browses.erase(opened->browses.find(resourceName(reqid)));
    return {};
}

// Lets a caller learn the RIDFLD length before it issues the request itself: 4 for numbered
// clusters, else the key length. On failure it returns 0 and keeps the reason, so that the request
// that follows on the same file reports it. Asking twice in a row keeps it too, because the second
// call takes the failure out through open and stores it again.
int CicsFileControl::ridLength(std::string_view file) {
    FileResult failure;
    const OpenFile* opened = open(file, false, failure);
    if (opened == nullptr) ridLengthFailure_.emplace(std::string(resourceName(file)), failure);
    return opened == nullptr ? 0 : opened->shape.ridLength();
}

} // namespace tavix::cicstx
