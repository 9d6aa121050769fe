/*
 * Turns the bytes of a host file into records and back. forEachRecord picks a reader by record
 * kind: blocks of LRECL bytes, data behind a descriptor word, or lines. Each reader counts records
 * from 1 for its messages and reuses one buffer, so the view handed to onRecord holds only until
 * that call returns. encodeRecord adds the framing that the readers take off, and maxLineData
 * tells how much data fits beside it.
 */
#include "Records.h"

#include <algorithm>
#include <vector>

#include "ToolError.h"
#include "common/LineLimit.h"

namespace tavix::ds {

using host::kRdwLength;
using host::RecordKind;

namespace {

// Reads up to `size` bytes; the number read.
std::size_t readUpTo(std::istream& in, char* into, std::size_t size) {
    // A short read sets the stream's state bits and does not throw by default, so gcount is what
    // tells the callers how much arrived.
    in.read(into, static_cast<std::streamsize>(size));
    return static_cast<std::size_t>(in.gcount());
}

[[noreturn]] void corrupt(const std::string& source, long record, const std::string& what) {
    throw ToolError(source + ": record " + std::to_string(record) + " " + what);
}

void fixedRecords(std::istream& in, const RecordLayout& layout, const std::string& source,
                  const std::function<void(std::string_view)>& onRecord) {
    std::vector<char> record(static_cast<std::size_t>(layout.lrecl));
    for (long number = 1;; ++number) {
        const std::size_t got = readUpTo(in, record.data(), record.size());
        // No bytes at a record boundary is the normal end; part of a record is not. With LRECL 80,
        // a file of 200 bytes gives two records, then record 3 is refused after 40 of 80 bytes.
        if (got == 0) return;
        if (got < record.size())
            corrupt(source, number,
                    "ends after " + std::to_string(got) + " of " + std::to_string(layout.lrecl) + " bytes");
        onRecord(std::string_view(record.data(), got));
    }
}

// Records (V) or blocks (U) each after its descriptor word, whose length is
// `least` to `most`; `bounds` names that range in a refusal.
void describedRecords(std::istream& in, int least, int most, const std::string& bounds, const std::string& source,
                      const std::function<void(std::string_view)>& onRecord) {
    std::vector<char> record(static_cast<std::size_t>(most));
    unsigned char rdw[kRdwLength];
    for (long number = 1;; ++number) {
        const std::size_t got = readUpTo(in, reinterpret_cast<char*>(rdw), kRdwLength);
        if (got == 0) return;
        if (got < static_cast<std::size_t>(kRdwLength)) corrupt(source, number, "ends inside its descriptor word");
        const int length = host::rdwRecordLength(rdw);
        // This check must come before the subtraction and the read: it keeps dataLength from
        // falling below zero and inside the buffer of `most` bytes. With LRECL 84, length 84 means
        // 80 data bytes and length 4 an empty record.
        if (length < least || length > most)
            corrupt(source, number, "has length " + std::to_string(length) + ", not " + bounds);
        const std::size_t dataLength = static_cast<std::size_t>(length - kRdwLength);
        if (readUpTo(in, record.data(), dataLength) < dataLength)
            corrupt(source, number, "ends before its " + std::to_string(length) + " bytes");
        onRecord(std::string_view(record.data(), dataLength));
    }
}

void lines(std::istream& in, const RecordLayout& layout, const std::string& source,
           const std::function<void(std::string_view)>& onRecord) {
    std::string line;
    const auto longest = static_cast<std::size_t>(layout.lrecl);
    for (long number = 1;; ++number) {
        const LimitedLine read = readLimitedLine(in, line, longest);
        if (read == LimitedLine::End) return;
        if (read == LimitedLine::TooLong) corrupt(source, number, "is longer than LRECL " + std::to_string(longest));
        onRecord(line);
    }
}

} // namespace

void forEachRecord(std::istream& in, const RecordLayout& layout, const std::string& source,
                   const std::function<void(std::string_view)>& onRecord) {
    switch (layout.kind) {
    case RecordKind::Fixed: return fixedRecords(in, layout, source, onRecord);
    case RecordKind::Variable:
        return describedRecords(in, kRdwLength, layout.lrecl, "4 to LRECL " + std::to_string(layout.lrecl), source,
                                onRecord);
    case RecordKind::Undefined: {
        // The limit counts the descriptor word as well: BLKSIZE 100 admits lengths up to 104, as
        // long as kLongestBlock is not the smaller of the two.
        const int most = std::min(layout.blksize, host::kLongestBlock) + kRdwLength;
        return describedRecords(in, kRdwLength, most,
                                "4 to " + std::to_string(most) + " (BLKSIZE " + std::to_string(layout.blksize) +
                                    " and the descriptor word)",
                                source, onRecord);
    }
    case RecordKind::Line: return lines(in, layout, source, onRecord);
    }
}

std::string encodeRecord(RecordKind kind, std::string_view data) {
    if (kind == RecordKind::Variable || kind == RecordKind::Undefined) {
        std::string bytes(kRdwLength, '\0');
        // The stored length includes the descriptor word, as describedRecords expects: 80 data
        // bytes are written with length 84.
        host::setRdw(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(data.size()) + kRdwLength);
        return bytes.append(data);
    }
    std::string bytes(data);
    if (kind == RecordKind::Line) bytes += '\n';
    return bytes;
}

int maxLineData(const RecordLayout& layout) {
    switch (layout.kind) {
    // LRECL of a V record covers the descriptor word, so LRECL 84 leaves 80 bytes of data; BLKSIZE
    // below does not cover it.
    case RecordKind::Variable: return layout.lrecl - kRdwLength;
    case RecordKind::Undefined: return layout.blksize;
    case RecordKind::Fixed:
    case RecordKind::Line: break;
    }
    return layout.lrecl;
}

} // namespace tavix::ds
