#pragma once
// Records of a data set on the host: F/FB back to back (LRECL each), V/VB
// with their record descriptor word, U blocks after a descriptor word of the
// same form (the program never sees it), line data sets as text
// lines ended by X'0A' or X'0D' X'0A' (the line end is not part of the record).
#include <cstdio>
#include <string>
#include <vector>

#include "common/LibraryLocal.h"
#include "host/RecordFormat.h"

namespace tavix::host {

struct RecordLayout {
    RecordKind kind = RecordKind::Fixed;
    int lrecl = 0;
    int blksize = 0;
};

// The layout of a record-format text (an unknown or empty text: fixed).
RecordLayout recordLayoutOf(const std::string& recfm, int lrecl, int blksize);

// Reads the next record into area (capacity bytes); *length receives its
// length. 0, VEXA_ERR_END_OF_DATA, VEXA_ERR_RECORD_LENGTH (the record does not
// fit or its descriptor word is wrong; the file is positioned after it, or at
// its end when the record cannot be delimited; a line is read no further than
// one byte past the capacity, and only a regular file's rest of it is skipped)
// or VEXA_ERR_IO.
TAVIX_LIBRARY_LOCAL int readRecord(std::FILE* file, const RecordLayout& format, unsigned char* area, int capacity,
                                   int* length);

// As readRecord, but a record that readRecord answers VEXA_ERR_RECORD_LENGTH
// for is left unread: VEXA_ERR_BUFFER_TOO_SMALL, the file where it was (also
// without reading, where the file cannot go back).
TAVIX_LIBRARY_LOCAL int readRecordIfFits(std::FILE* file, const RecordLayout& format, unsigned char* area,
                                         int capacity, int* length);

// The bytes of `data` (length given by the caller) that make the record(s):
// their number, or VEXA_ERR_RECORD_LENGTH when the length does not fit the
// format. `block`: F data may hold several records; V data is whole records,
// each after its descriptor word, filling the length.
TAVIX_LIBRARY_LOCAL int recordBytes(const RecordLayout& format, const unsigned char* data, int length, bool block);

// What a write of `length` bytes at `data` puts into the host file: the
// bytes recordBytes takes, a U block after its descriptor word.
class HostRecord {
public:
    HostRecord(const RecordLayout& format, const void* data, int length, bool block);
    // The bytes to write, or VEXA_ERR_RECORD_LENGTH when the length does not fit the format.
    int size() const { return size_; }
    const void* data() const { return framed_.empty() ? data_ : framed_.data(); }

private:
    const void* data_;
    int size_;
    std::vector<unsigned char> framed_;
};

} // namespace tavix::host
