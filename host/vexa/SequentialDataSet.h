#pragma once
// A data set read or written record after record: a file (PS data set, PDS
// member, host file), standard output (SYSOUT=*) or DUMMY. Input may be a
// concatenation, read part after part.
#include <memory>
#include <string>
#include <vector>

#include "host/dd/DdStatement.h"
#include "host/vexa/DataFile.h"
#include "host/vexa/OpenDataSet.h"
#include "host/vexa/RecordIo.h"

namespace tavix::host {

struct SequentialPart {
    DdKind kind = DdKind::Dummy;  // Cataloged and HostPath read or write `path`
    std::string path;
    std::string dsname;  // a cataloged data set's, when `path` is its file (not a member's)
    RecordLayout format;
};

class SequentialDataSet : public OpenDataSet {
public:
    // parts: one for output; the concatenation for input (FileAccess::Read).
    SequentialDataSet(std::vector<SequentialPart> parts, FileAccess access);
    // Opens the first part; 0 or a VEXA_ERR_ code.
    int start();

    int read(const void* key, int keyLength, void* area, int* length, int flags) override;
    int write(const void* key, int keyLength, const void* data, int length, int flags) override;
    // Update: replaces the block last read (the records read since the last
    // read without VEXA_FLAG_BLOCK) by `data`, one or more records of the
    // data set's format, the records after it kept; once per block read.
    // Rewrite: `data` takes as many bytes as the block (else
    // VEXA_ERR_RECORD_LENGTH), in place at commit (DataFile::replaceBefore).
    int rewrite(const void* key, int keyLength, const void* data, int length, int flags) override;
    int close() override;

private:
    bool isFile(std::size_t part) const {
        return parts_[part].kind == DdKind::Cataloged || parts_[part].kind == DdKind::HostPath;
    }
    bool updating() const { return access_ == FileAccess::Update || access_ == FileAccess::Rewrite; }
    int openPart(std::size_t part);
    // A part of the concatenation that cannot be opened when the one before it ends: a line
    // naming it and why; `result` passes through.
    int partFailure(int result);
    // The general paths of read and write: every record format and part kind.
    int readRecords(void* area, int* length);
    // A read with VEXA_FLAG_IF_FITS.
    int readIfFits(void* area, int* length);
    int writeRecords(const void* data, int length, int flags);
    // SYSOUT=* whose lines standard output lost: the cause told once, VEXA_ERR_IO.
    int standardOutputRefused();

    std::vector<SequentialPart> parts_;
    FileAccess access_;
    std::size_t current_ = 0;
    DataFile file_;
    // Fixed from open (or from the switch to a part) to the next switch: the
    // stream of an input part of fixed records of fixedLrecl_ bytes, and
    // whether the output is a file of such records written at its end.
    // Records of these take the short paths of read and write.
    std::FILE* fixedInput_ = nullptr;
    bool fixedOutput_ = false;
    int fixedLrecl_ = 0;
    bool wroteStandardOutput_ = false;
    bool standardOutputReported_ = false;
    long blockStart_ = -1;  // Update: where the block last read began; -1 none
};

} // namespace tavix::host
