#pragma once
// The journal of an update in place: the blocks a step rewrites, appended after the file's
// data by its extension in place (Extension.h), and put in place only once the update is
// committed. Until then readers and the file's data keep the old blocks; a stop, a failure or
// a kill cuts the journal off as any unfinished extension; a committed one ("redo" in its
// record) is put in place, then cut off, by its writer or else by the next user of the file.
//
// An entry is a header (the tag "TXUB", the block's size, its offset in the file, the hash of
// its bytes; host byte order, the file's writers and readers being one machine's), then the
// block's bytes. A journal is believed only when every entry is whole, hashes as recorded and
// lies within the file's old length: else nothing of it is put in place.
#include <array>
#include <cstddef>

namespace tavix {

inline constexpr std::size_t kJournalHeaderBytes = 24;
// The largest block an entry holds.
inline constexpr std::size_t kMaxJournalBlock = std::size_t{1} << 20;

// The header of the entry of `size` bytes at `data` that replace those at `offset`.
std::array<char, kJournalHeaderBytes> journalEntryHeader(long long offset, const void* data, std::size_t size);

// Puts the journal that the bytes from `length` to `end` of the file hold in place: read
// through `readable`, written through `writable` (not appending). 0; EBADMSG when the journal
// is not whole (nothing is written then); else the errno of a failed read or write. `own`: the
// journal this process wrote and synced, whose blocks are not hashed again.
int applyUpdateJournal(int writable, int readable, long long length, long long end, bool own = false);

} // namespace tavix
