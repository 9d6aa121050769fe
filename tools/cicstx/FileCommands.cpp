// File control: READ, WRITE, REWRITE, DELETE and browsing, over the clusters
// the FILE names (CicsFileControl). RIDFLD after a browse read, or a READ by
// GENERIC or GTEQ, receives the key of the record read.
#include <algorithm>
#include <string>

#include "tools/cicstx/BigEndian.h"
#include "tools/cicstx/CicsCommands.h"
#include "tools/cicstx/DataDelivery.h"

namespace tavix::cicstx {

namespace {

constexpr std::size_t kFileWidth = 8;
constexpr std::size_t kLongestKey = 255;

// The FILE option, which the EIB shows as the resource.
std::optional<std::string> fileOf(CicsTask& task, const CicsRequest& request) {
    std::optional<std::string> file = request.name("FILE", kFileWidth);
    if (file) task.eib().setResource(*file, true);
    return file;
}

struct RecordKey {
    std::string_view bytes;
    KeyMatch match = KeyMatch::Equal;
    bool valid = true;
};

// The RIDFLD bytes of `file` and how they match: KEYLENGTH of them when given
// (GENERIC needs it), else the file's record-identifier length. A file that
// does not open gets a one-byte key: its request then answers why.
RecordKey keyOf(CicsTask& task, const CicsRequest& request, std::string_view file, KeyMatch defaultMatch) {
    RecordKey key;
    const char* ridfld = request.area("RIDFLD");
    const std::optional<int32_t> keyLength = request.number("KEYLENGTH");
    key.match = request.has("GENERIC") ? KeyMatch::Generic
                : request.has("GTEQ")  ? KeyMatch::AtOrAfter
                : request.has("EQUAL") ? KeyMatch::Equal
                                       : defaultMatch;
    const std::size_t length = keyLength ? static_cast<std::size_t>(std::clamp(*keyLength, 0, int32_t{kLongestKey}))
                                         : static_cast<std::size_t>(std::max(task.files().control().ridLength(file), 1));
    key.valid = ridfld != nullptr && (key.match != KeyMatch::Generic || keyLength) && length > 0;
    if (key.valid) key.bytes = std::string_view(ridfld, length);
    return key;
}

// A REQID tells the browses of one file apart.
std::string reqidOf(const CicsRequest& request) { return std::to_string(request.number("REQID").value_or(0)); }

void showKey(const CicsRequest& request, const std::string& key) {
    if (char* ridfld = request.area("RIDFLD")) std::copy(key.begin(), key.end(), ridfld);
}

Response responseOf(const FileResult& result) { return {result.resp, result.resp2}; }

// A browse read: the record and its key.
Response browseRead(CicsTask& task, const CicsRequest& request, bool backward) {
    const std::optional<std::string> file = fileOf(task, request);
    if (!file) return {RESP_INVREQ};
    const std::string reqid = reqidOf(request);
    CicsFileControl& files = task.files().control();
    const FileResult result = backward ? files.readPrev(*file, reqid) : files.readNext(*file, reqid);
    if (result.resp != RESP_NORMAL) return responseOf(result);
    showKey(request, result.key);
    return deliverData(task, request, result.record);
}

// STARTBR and RESETBR: a position, at or after the key unless EQUAL or GENERIC.
Response positionBrowse(CicsTask& task, const CicsRequest& request, bool reset) {
    const std::optional<std::string> file = fileOf(task, request);
    if (!file) return {RESP_INVREQ};
    const RecordKey key = keyOf(task, request, *file, KeyMatch::AtOrAfter);
    if (!key.valid) return {RESP_INVREQ};
    const std::string reqid = reqidOf(request);
    CicsFileControl& files = task.files().control();
    const FileResult result = reset ? files.resetBrowse(*file, reqid, key.bytes, key.match)
                                    : files.startBrowse(*file, reqid, key.bytes, key.match);
    if (!reset && result.resp == RESP_NORMAL) task.files().noteBrowse(*file, reqid, true);
    return responseOf(result);
}

} // namespace

Response readFile(CicsTask& task, const CicsRequest& request) {
    const std::optional<std::string> file = fileOf(task, request);
    if (!file) return {RESP_INVREQ};
    const RecordKey key = keyOf(task, request, *file, KeyMatch::Equal);
    if (!key.valid) return {RESP_INVREQ};
    const bool update = request.has("UPDATE");
    const FileResult result = task.files().control().read(*file, key.bytes, key.match, update);
    if (result.resp != RESP_NORMAL) return responseOf(result);
    if (key.match != KeyMatch::Equal) showKey(request, result.key);
    return deliverData(task, request, result.record);
}

Response writeFile(CicsTask& task, const CicsRequest& request) {
    const std::optional<std::string> file = fileOf(task, request);
    if (!file) return {RESP_INVREQ};
    const RecordKey key = keyOf(task, request, *file, KeyMatch::Equal);
    const std::optional<std::string_view> record = fromData(request);
    if (!key.valid) return {RESP_INVREQ};
    if (!record) return {RESP_LENGERR};
    return responseOf(task.files().control().write(*file, key.bytes, *record));
}

Response rewriteFile(CicsTask& task, const CicsRequest& request) {
    const std::optional<std::string> file = fileOf(task, request);
    const std::optional<std::string_view> record = fromData(request);
    if (!file) return {RESP_INVREQ};
    if (!record) return {RESP_LENGERR};
    return responseOf(task.files().control().rewrite(*file, *record));
}

// DELETE with RIDFLD, or of the record READ UPDATE read; NUMREC receives 1.
Response deleteRecord(CicsTask& task, const CicsRequest& request) {
    const std::optional<std::string> file = fileOf(task, request);
    if (!file) return {RESP_INVREQ};
    std::optional<std::string_view> keyBytes;
    if (request.has("RIDFLD")) {
        const RecordKey key = keyOf(task, request, *file, KeyMatch::Equal);
        if (!key.valid) return {RESP_INVREQ};
        keyBytes = key.bytes;
    }
    const FileResult result = task.files().control().erase(*file, keyBytes);
    if (result.resp == RESP_NORMAL)
        if (char* numrec = request.area("NUMREC")) putHalfword(numrec, 1);
    return responseOf(result);
}

Response startBrowse(CicsTask& task, const CicsRequest& request) { return positionBrowse(task, request, false); }
Response resetBrowse(CicsTask& task, const CicsRequest& request) { return positionBrowse(task, request, true); }
Response readNext(CicsTask& task, const CicsRequest& request) { return browseRead(task, request, false); }
Response readPrev(CicsTask& task, const CicsRequest& request) { return browseRead(task, request, true); }

Response endBrowse(CicsTask& task, const CicsRequest& request) {
    const std::optional<std::string> file = fileOf(task, request);
    if (!file) return {RESP_INVREQ};
    const std::string reqid = reqidOf(request);
    task.files().noteBrowse(*file, reqid, false);
    return responseOf(task.files().control().endBrowse(*file, reqid));
}

} // namespace tavix::cicstx
