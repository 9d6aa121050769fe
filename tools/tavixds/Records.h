#pragma once
// Records of a data set as they lie in a host file, by record kind: read one
// by one from a stream, and encoded for writing.
#include <functional>
#include <istream>
#include <string>
#include <string_view>

#include "host/RecordFormat.h"

namespace tavix::ds {

// The layout of one data set's records.
struct RecordLayout {
    host::RecordKind kind;
    int lrecl;
    int blksize;
};

// Calls onRecord with each record's data (a V record or a U block without its
// descriptor word, a line without its X'0A'). A file that ends inside a
// record, a descriptor word with a length outside 4 to LRECL (V) or to
// BLKSIZE + 4 (U) or a line longer than LRECL (not read further) throws
// ToolError naming `source` and the record number.
void forEachRecord(std::istream& in, const RecordLayout& layout, const std::string& source,
                   const std::function<void(std::string_view)>& onRecord);

// The bytes a record's data take in the file (descriptor word or X'0A' added).
std::string encodeRecord(host::RecordKind kind, std::string_view data);

// The longest data a text line may give a record of this layout.
int maxLineData(const RecordLayout& layout);

} // namespace tavix::ds
