#pragma once
// File control for a CICS transaction run: READ, WRITE, REWRITE, DELETE and
// browsing over the VSAM clusters of the data-set layer. A FILE name is the DD
// name: file FILE is the cluster DD_<FILE> names.
//
// Keys (RIDFLD): a key-sequenced cluster takes the key bytes; an
// entry-sequenced cluster takes the relative byte address and a relative-record
// cluster the record number, both as the 4-byte big-endian value the program
// holds. Records are returned whole: lengths, INTO and LENGERR are the
// caller's business.
//
// A file opens on first use, read-only, and stays open for the run. A request
// that writes opens it for update as well, which takes the cluster's output
// lock: while another process holds that, the request waits up to
// updateWait() (UpdateWait.h), then answers RECORDBUSY with a line on standard
// error. The lock is held for the request, or from READ UPDATE to the REWRITE
// or DELETE of the record or the end of the task (releaseHeld); each write
// reaches the cluster at once. No DD: FILENOTFOUND; a DD that is no cluster:
// NOTOPEN. Each browse (REQID,
// trailing blanks ignored) keeps its own position; a STARTBR at or after a
// key of all X'FF' stands after the last record, and a READPREV after a
// READNEXT, or the other way round, reads the same record again.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tavix::cicstx {

// CICS response codes used here (public RESP values).
enum CicsResp : int32_t {
    RESP_NORMAL = 0,
    RESP_FILENOTFOUND = 12,
    RESP_NOTFND = 13,
    RESP_DUPREC = 14,
    RESP_INVREQ = 16,
    RESP_IOERR = 17,
    RESP_NOSPACE = 18,
    RESP_NOTOPEN = 19,
    RESP_ENDFILE = 20,
    RESP_LENGERR = 22,
    RESP_QZERO = 23,
    RESP_QIDERR = 44,
    RESP_RECORDBUSY = 101
};

// The outcome of one request: the record read and its key (RIDFLD value).
struct FileResult {
    int32_t resp = RESP_NORMAL;
    int32_t resp2 = 0;
    std::string record;
    std::string key;

    // A result that is only its response.
    static FileResult failure(int32_t resp) {
        FileResult result;
        result.resp = resp;
        return result;
    }
};

enum class KeyMatch { Equal, Generic, AtOrAfter }; // EQUAL / GENERIC (KEYLENGTH shorter) / GTEQ

// A FILE, queue or REQID name as a request gives it, trailing blanks dropped.
std::string_view resourceName(std::string_view name);

// One per transaction run; closes everything in its destructor.
class CicsFileControl {
public:
    CicsFileControl();
    ~CicsFileControl();
    CicsFileControl(const CicsFileControl&) = delete;
    CicsFileControl& operator=(const CicsFileControl&) = delete;

    // file: the FILE name (1-8 chars, trailing blanks ignored) = the DD name (DD_<FILE>).
    FileResult read(std::string_view file, std::string_view key, KeyMatch match, bool update);
    FileResult write(std::string_view file, std::string_view key, std::string_view record);
    FileResult rewrite(std::string_view file, std::string_view record); // after READ UPDATE
    FileResult erase(std::string_view file, std::optional<std::string_view> key); // DELETE [RIDFLD]
    FileResult startBrowse(std::string_view file, std::string_view reqid, std::string_view key, KeyMatch match);
    FileResult readNext(std::string_view file, std::string_view reqid);
    FileResult readPrev(std::string_view file, std::string_view reqid);
    FileResult endBrowse(std::string_view file, std::string_view reqid);
    FileResult resetBrowse(std::string_view file, std::string_view reqid, std::string_view key, KeyMatch match);

    // Ends the holds of READ UPDATE and lets go of the clusters' output locks
    // (at the end of a task).
    void releaseHeld();

    // The RIDFLD bytes a full key of the file has: the key length of a
    // key-sequenced cluster, 4 for the others; 0 when the file cannot be opened
    // (the command's next open of the file then answers that failure without
    // asking the host layer, and its cause, again).
    int ridLength(std::string_view file);

private:
    struct OpenFile;
    struct Browse;
    struct UpdateEnd;
    // The file opened (for update as well when asked), null with `failure`
    // set when it cannot be.
    OpenFile* open(std::string_view file, bool update, FileResult& failure);
    // Opens the file's update descriptor, waiting while the cluster is busy.
    static FileResult openForUpdate(OpenFile& opened);
    // Closes the update descriptor unless a record is held.
    static void endUpdate(OpenFile& opened);
    // The file of a browse and in `out` its browse of reqid; null with
    // `failure` set when there is none.
    OpenFile* browsing(std::string_view file, std::string_view reqid, Browse*& out, FileResult& failure);
    FileResult readBrowsing(std::string_view file, std::string_view reqid, bool backward);

    std::map<std::string, std::unique_ptr<OpenFile>, std::less<>> files_;
    std::optional<std::pair<std::string, FileResult>> ridLengthFailure_; // the file and why
};

} // namespace tavix::cicstx
