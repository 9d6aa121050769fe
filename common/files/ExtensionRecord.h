#pragma once
// The record of an extension in place (Extension.h) and its text, as the file's attribute
// or another store (ExtensionRecordStore.h) keeps it:
//
//   tavix extension
//   length <n>
//   owner <n>
//   size <n>
//   mtime <n>
//   pending <n>
//   hashes[ <16 hexadecimal digits>...]
//   [redo]
//
// An update in place (UpdateJournal.h) is an extension whose appended bytes are the journal
// of the blocks it rewrites; "redo" marks one committed: the journal is to be put in place,
// then cut off, never merely cut off.
//
// Anyone who may write the file may write its record, so a record read back is believed
// only when it is whole and every number in it is in range: no sum of its numbers
// overflows, and it holds one hash for each piece of its pending bytes.
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavix {

// The pieces the pending bytes are proved by: a piece ends at a multiple of this file
// offset, which divides every page size, so that a write the kernel cut ends with a piece.
inline constexpr long long kExtensionPieceBytes = 4096;
// The most pieces one write records: 256 KiB at any offset, in a record that fits any
// file system's attribute.
inline constexpr std::size_t kMaxPendingPieces = 65;
// The largest length or size a record holds: a write recorded at that size still ends
// within a file offset.
inline constexpr long long kMaxRecordedSize = LLONG_MAX - static_cast<long long>(kMaxPendingPieces) * kExtensionPieceBytes;
// Room for a record's text with every piece's hash; a longer one is garbled.
inline constexpr std::size_t kExtensionRecordBytes = 2048;

struct ExtensionRecord {
    long long length = 0;   // the file's length before the extension
    long owner = 0;         // the extending process
    long long size = 0;     // the file's size before the write under way; -1 once another
                            // process changed the file during the extension
    long long modified = 0; // its modification time then, ns
    long long pending = 0;  // the bytes of the write under way; 0 for none
    std::array<std::uint64_t, kMaxPendingPieces> hashes{}; // the contentHash of each of their pieces
    bool redo = false;      // the bytes past `length` are a committed update's journal

    // Records `size` bytes about to be written at `this->size`: at most pendingRoom() of them,
    // none at a size past kMaxRecordedSize (a write there cannot be recorded).
    void setPending(const void* data, std::size_t size) noexcept;
    // How many bytes one write at `size` may record.
    long long pendingRoom() const noexcept;
    // How many pieces the pending bytes are.
    std::size_t pendingPieces() const noexcept;
    // Whether every number is in range, as in a record that is read back: sizes that leave
    // room for a recorded write after them, a process's number, a write no larger than one
    // records. The writer keeps no other.
    bool inRange() const noexcept;

    friend bool operator==(const ExtensionRecord&, const ExtensionRecord&) = default;
};

// Where the piece that holds the file offset `at` ends.
long long extensionPieceEnd(long long at) noexcept;

// The text of `record`.
std::string extensionRecordText(const ExtensionRecord& record);

// The record `text` holds; none when it is not whole, not in the form above, or a number
// in it is out of range.
std::optional<ExtensionRecord> parseExtensionRecord(std::string_view text);

} // namespace tavix
