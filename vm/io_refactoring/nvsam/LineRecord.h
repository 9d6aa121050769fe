#pragma once
// Records of a line data set: on the host each record is a text line ended by
// X'0A'. The host reads give the line's bytes without the X'0A'.
#include <cstdint>
#include <vector>

namespace tavix::vm::line {

// The line of a record, X'0A' appended: a fixed record of `length` bytes
// without its trailing blanks; a V record (RDW length at offset 0, already
// checked against LRECL) its data after the 4-byte RDW.
std::vector<uint8_t> toLine(const uint8_t* record, int length, bool variable);

// After the host read `lineLength` bytes: a fixed area of `capacity` bytes is
// blank-filled after them; a V area (the bytes were read at offset 4) gets its
// RDW, length lineLength + 4. Returns the record length.
int fromLine(uint8_t* area, int lineLength, int capacity, bool variable);

} // namespace tavix::vm::line
