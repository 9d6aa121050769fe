#pragma once
// Record-format texts of the catalog and how records of each kind lie in a
// host file: F/FB back to back, LRECL each; V/VB with their 4-byte record
// descriptor word; U blocks each after a descriptor word of the same form
// (its length + 4, then X'0000'), so that each keeps its length; L text lines
// ended by X'0A'.
#include <optional>
#include <string_view>

namespace tavix::host {

enum class RecordKind { Fixed, Variable, Undefined, Line };

// The kind of a known record-format text (F, FA, FB, FBA, V, VA, VB, VBA, U,
// UA, L, LA; upper case); none for any other text.
std::optional<RecordKind> recordKindOf(std::string_view recfm);
// True when the text names blocked records (a B after the first letter).
bool isBlocked(std::string_view recfm);

// A line data set's line ends at X'0A'; a X'0D' just before it belongs to the line end
// (a text file written with CR LF line ends).
inline constexpr char kLineFeed = '\n';
inline constexpr char kCarriageReturn = '\r';
// `line`, read up to its X'0A', without the X'0D' of a CR LF line end.
std::string_view lineRecord(std::string_view line);

// Length of a record (or U block) descriptor word, and the length it holds.
inline constexpr int kRdwLength = 4;
// The longest block (or record) a data set holds.
inline constexpr int kLongestBlock = 32760;
int rdwRecordLength(const unsigned char* rdw);
void setRdw(unsigned char* rdw, int recordLength);

} // namespace tavix::host
