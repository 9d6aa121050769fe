#include "tools/cicstx/CicsTransientData.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/LineLimit.h"
#include "host/Vexa.h"
#include "host/dd/DdTable.h"
#include "tools/cicstx/BoundedLine.h"
#include "tools/cicstx/TransactionOutput.h"

namespace tavix::cicstx {
namespace {

constexpr std::size_t kLongestName = 4;
constexpr int kLargestRecord = 32767;
constexpr int kDsorgPartitioned = 0x0200;  // vexa_dcb_nvsm_info
constexpr int kDsorgSequential = 0x4000;

struct RespOfResult {
    int result;
    int32_t resp;
};

// The response to each result of the data-set layer; any other failure is IOERR.
constexpr RespOfResult kResps[] = {
    {VEXA_ERR_END_OF_DATA, RESP_QZERO},      {VEXA_ERR_RECORD_LENGTH, RESP_LENGERR},
    {VEXA_ERR_BAD_REQUEST, RESP_INVREQ},     {VEXA_ERR_NOT_CATALOGED, RESP_NOTOPEN},
    {VEXA_ERR_NOT_FOUND, RESP_NOTOPEN},
};

FileResult fromLayer(int result) {
    if (result >= 0) return {};
    const auto* known = std::find_if(std::begin(kResps), std::end(kResps),
                                     [&](const RespOfResult& entry) { return entry.result == result; });
    return FileResult::failure(known != std::end(kResps) ? known->resp : RESP_IOERR);
}

FileResult hostFailure(const std::string& path) {
    std::fprintf(stderr, "TAVIX: transient data %s: %s\n", path.c_str(), std::strerror(errno));
    return FileResult::failure(RESP_IOERR);
}

bool putLine(std::FILE* file, std::string_view data) {
    return std::fwrite(data.data(), 1, data.size(), file) == data.size() && std::fputc('\n', file) != EOF;
}

FileResult appendLine(const std::string& path, std::string_view data) {
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (file == nullptr) return hostFailure(path);
    const bool written = putLine(file, data);
    if (std::fclose(file) != 0 || !written) return hostFailure(path);
    return {};
}

// A host file whose line is longer than a record: the queue is read no further.
FileResult longLine(const std::string& path, const LineLimit& lines) {
    std::fprintf(stderr, "TAVIX: transient data %s\n", lines.message(path).c_str());
    return FileResult::failure(RESP_IOERR);
}

// The line of a host file at `offset`, which moves past it; QZERO at the end. Every line
// passes `lines`, which has seen the file's lines before it: one longer than the largest
// record ends the read there, so an endless line (/dev/zero) is never read whole.
FileResult readLine(const std::string& path, long& offset, LineLimit& lines) {
    if (lines.cut()) return longLine(path, lines);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return errno == ENOENT ? FileResult::failure(RESP_QZERO) : hostFailure(path);
    FileResult line;
    const BoundedLine read =
        std::fseek(file, offset, SEEK_SET) == 0 ? readBoundedLine(file, lines, line.record) : BoundedLine::End;
    const int cause = errno;
    const long next = std::ftell(file);
    std::fclose(file);
    switch (read) {
    case BoundedLine::Line: offset = next; return line;
    case BoundedLine::End: return FileResult::failure(RESP_QZERO);
    case BoundedLine::TooLong: return longLine(path, lines);
    case BoundedLine::Failed: errno = cause; return hostFailure(path);
    }
    return FileResult::failure(RESP_IOERR);
}

// Empties a host file; a device or a missing file is left as it is.
FileResult emptyFile(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return {};
    std::filesystem::resize_file(path, 0, error);
    if (error) {
        errno = error.value();
        return hostFailure(path);
    }
    return {};
}

// A cataloged queue is a sequential data set or a member: the response to a DD
// that names another.
int32_t dataSetResp(lorn_dcbs* dcbs) {
    int type = 0;
    int dsorg = 0;
    char recfm[8];
    int result = vexa_dcb_get_type(dcbs, &type, nullptr);
    if (result >= 0 && type == VEXA_TYPE_SEQUENTIAL) result = vexa_dcb_nvsm_info(dcbs, &dsorg, recfm);
    if (result < 0) return fromLayer(result).resp;
    const bool sequential =
        dsorg == kDsorgSequential || (dsorg == kDsorgPartitioned && !dcbs->dataSets[0].member.empty());
    return type == VEXA_TYPE_SEQUENTIAL && sequential ? RESP_NORMAL : RESP_INVREQ;
}

// Adds a record to a data set: opened to extend, written, closed.
FileResult writeRecord(lorn_dcbs* dcbs, std::string_view data) {
    const int fd = vexa_batch_open(dcbs, VEXA_OPEN_SEQUENTIAL | VEXA_OPEN_EXTEND);
    if (fd < 0) return fromLayer(fd);
    const int written = vexa_batch_write(fd, 0, nullptr, 0, data.data(), static_cast<int>(data.size()), 0);
    const int closed = vexa_batch_close(fd, 0);
    return fromLayer(written < 0 ? written : closed);
}

} // namespace

struct CicsTransientData::Queue {
    long offset = 0;    // host file: where the next line begins
    LineLimit lines{kLargestRecord}; // host file: the lines read so far
    int readFd = -1;    // data set: the descriptor records are read on
    long consumed = 0;  // data set: the records READQ has given

    Queue() = default;
    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;
    ~Queue() { closeRead(); }

    void closeRead() {
        if (readFd >= 0) vexa_batch_close(readFd, 0);
        readFd = -1;
    }

    // The next record of a data set. The descriptor is closed at the end, so
    // that the next READQ opens the data set again and finds the records
    // written since, after those it has given.
    FileResult readRecord(lorn_dcbs* dcbs) {
        if (readFd < 0) {
            const int fd = vexa_batch_open(dcbs, VEXA_OPEN_SEQUENTIAL | VEXA_OPEN_INPUT);
            if (fd < 0) return fromLayer(fd);
            readFd = fd;
            for (long skipped = 0; skipped < consumed; ++skipped) {
                const FileResult passed = next();
                if (passed.resp != RESP_NORMAL) return passed;
            }
        }
        FileResult record = next();
        if (record.resp == RESP_NORMAL) ++consumed;
        return record;
    }

private:
    FileResult next() {
        FileResult record;
        record.record.resize(kLargestRecord);
        int length = kLargestRecord;
        const int result = vexa_batch_read2(readFd, 0, nullptr, 0, record.record.data(), &length, 0);
        if (result < 0) {
            closeRead();
            return fromLayer(result);
        }
        record.record.resize(static_cast<std::size_t>(length));
        return record;
    }
};

CicsTransientData::CicsTransientData() = default;
CicsTransientData::~CicsTransientData() = default;

CicsTransientData::Queue* CicsTransientData::find(std::string_view queue, Target& out, FileResult& failure) {
    const std::string name(resourceName(queue));
    const int handle = name.empty() || name.size() > kLongestName ? -1 : lorn_get(name.c_str());
    lorn_dcbs* dcbs = handle < 0 ? nullptr : lorn_get_dcbs(handle);
    if (dcbs == nullptr || dcbs->dataSets.empty()) {
        failure = FileResult::failure(RESP_QIDERR);
        return nullptr;
    }
    // One data set per queue: a concatenation is refused.
    const int32_t resp = dcbs->dataSets.size() != 1                            ? RESP_INVREQ
                         : dcbs->dataSets[0].kind == host::DdKind::Cataloged ? dataSetResp(dcbs)
                                                                             : RESP_NORMAL;
    if (resp != RESP_NORMAL) {
        failure = FileResult::failure(resp);
        return nullptr;
    }
    out.dcbs = dcbs;
    out.dd = &dcbs->dataSets[0];
    std::unique_ptr<Queue>& slot = queues_[name];
    if (slot == nullptr) slot = std::make_unique<Queue>();
    return slot.get();
}

FileResult CicsTransientData::write(std::string_view queue, std::string_view data) {
    FileResult result;
    Target target;
    if (find(queue, target, result) == nullptr) return result;
    switch (target.dd->kind) {
    case host::DdKind::Sysout:
        if (!putLine(transactionOutput(), data) || std::fflush(transactionOutput()) != 0)
            return hostFailure("standard output");
        return {};
    case host::DdKind::Dummy: return {};
    case host::DdKind::HostPath: return appendLine(target.dd->path, data);
    case host::DdKind::Cataloged: return writeRecord(target.dcbs, data);
    }
    return FileResult::failure(RESP_INVREQ);
}

FileResult CicsTransientData::read(std::string_view queue) {
    FileResult result;
    Target target;
    Queue* found = find(queue, target, result);
    if (found == nullptr) return result;
    switch (target.dd->kind) {
    case host::DdKind::Sysout: return FileResult::failure(RESP_INVREQ);
    case host::DdKind::Dummy: return FileResult::failure(RESP_QZERO);
    case host::DdKind::HostPath: return readLine(target.dd->path, found->offset, found->lines);
    case host::DdKind::Cataloged: return found->readRecord(target.dcbs);
    }
    return FileResult::failure(RESP_INVREQ);
}

FileResult CicsTransientData::erase(std::string_view queue) {
    FileResult result;
    Target target;
    Queue* found = find(queue, target, result);
    if (found == nullptr) return result;
    switch (target.dd->kind) {
    case host::DdKind::Sysout: return FileResult::failure(RESP_INVREQ);
    case host::DdKind::Dummy: return {};
    case host::DdKind::HostPath:
        found->offset = 0;
        found->lines = LineLimit(kLargestRecord);
        return emptyFile(target.dd->path);
    case host::DdKind::Cataloged: {
        // A DD of DISP=MOD would keep the records an output open finds.
        if (target.dd->disp == host::Disp::Mod) return FileResult::failure(RESP_INVREQ);
        found->closeRead();
        found->consumed = 0;
        const int fd = vexa_batch_open(target.dcbs, VEXA_OPEN_SEQUENTIAL | VEXA_OPEN_OUTPUT);
        return fromLayer(fd < 0 ? fd : vexa_batch_close(fd, 0));
    }
    }
    return FileResult::failure(RESP_INVREQ);
}

} // namespace tavix::cicstx
