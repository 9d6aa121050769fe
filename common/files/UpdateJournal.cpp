/*
 * Reads back the journal that an update in place appended to its file and copies its blocks over
 * the old ones. JournalReader turns the byte range into a buffered stream, nextHeader takes one
 * entry header from it and checks its bounds, and applyUpdateJournal then takes the block itself.
 * Errors travel as errno values through the reader and come back as the return value.
 * journalEntryHeader builds the same 24-byte layout for the writing side, so the two must change
 * together.
 */
#include "common/files/UpdateJournal.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "common/files/ContentHash.h"

namespace tavix {

namespace {

constexpr char kTag[4] = {'T', 'X', 'U', 'B'};
// Journal bytes read at once.
constexpr std::size_t kChunk = std::size_t{1} << 20;

struct Header {
    std::uint32_t size;
    long long offset;
    std::uint64_t hash;
};

// The journal read front to back in large chunks.
class JournalReader {
public:
    JournalReader(int fd, long long from, long long end) : fd_(fd), at_(from), end_(end) {}

    // Both must hold: the file range may be fully read while entries still wait in the buffer.
    bool atEnd() const { return at_ == end_ && used_ == held_; }
    // The next `size` bytes: null at the journal's end, or with errno set on a failed read.
    const char* take(std::size_t size)
    {
        if (held_ - used_ < size && !fill(size)) {
            return nullptr;
        }
        // The pointer is good only until the next take, which may shift or overwrite the buffer;
        // nextHeader therefore copies its fields out before the block is taken.
        const char* bytes = buffer_.data() + used_;
        used_ += size;
        return bytes;
    }

private:
    bool fill(std::size_t size)
    {
        if (buffer_.empty()) {
            // Room for the largest block on top of a full chunk: since fewer than `size` bytes are
            // held while the loop runs, `room` never reaches 0.
            buffer_.resize(kChunk + kMaxJournalBlock + kJournalHeaderBytes);
        }
        std::memmove(buffer_.data(), buffer_.data() + used_, held_ - used_);
        held_ -= used_;
        used_ = 0;
        while (held_ < size) {
            const std::size_t room = buffer_.size() - held_;
            const long long left = end_ - at_;
            if (left <= 0) {
                // Zero tells the callers that the range ran out, as opposed to a read that failed.
                errno = 0;
                return false;
            }
            const std::size_t wanted = left < static_cast<long long>(room) ? static_cast<std::size_t>(left) : room;
            const ssize_t got = ::pread(fd_, buffer_.data() + held_, wanted, at_);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                if (got == 0) {
                    errno = EBADMSG; // shorter than recorded
                }
                return false;
            }
            held_ += static_cast<std::size_t>(got);
            at_ += got;
        }
        return true;
    }

    int fd_;
    // at_ is the next offset to read from the file, ahead of what was handed out by the held_ -
    // used_ bytes still buffered.
    long long at_, end_;
    std::vector<char> buffer_;
    std::size_t held_ = 0, used_ = 0;
};

// The next entry's header, bounded: false at the end (errno 0) or for one that is not whole
// (EBADMSG) or cannot be read.
bool nextHeader(JournalReader& reader, long long length, Header& header)
{
    const char* bytes = reader.take(kJournalHeaderBytes);
    if (bytes == nullptr) {
        if (errno == 0) {
            // The caller asks only while bytes remain, so running out here means a cut-off header,
            // such as 10 bytes after the last entry.
            errno = EBADMSG;
        }
        return false;
    }
    std::memcpy(&header.size, bytes + 4, sizeof header.size);
    std::memcpy(&header.offset, bytes + 8, sizeof header.offset);
    std::memcpy(&header.hash, bytes + 16, sizeof header.hash);
    // Subtracting the size from the length avoids overflow in offset + size: with a length of 100
    // and a size of 40, the highest offset accepted is 60. A size above the length makes the limit
    // negative and so refuses any offset.
    if (std::memcmp(bytes, kTag, sizeof kTag) != 0 || header.size == 0 || header.size > kMaxJournalBlock ||
        header.offset < 0 || header.offset > length - static_cast<long long>(header.size)) {
        errno = EBADMSG;
        return false;
    }
    return true;
}

int writeAllAt(int fd, const char* data, std::size_t size, long long offset)
{
    while (size > 0) {
        const ssize_t done = ::pwrite(fd, data, size, offset);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            // A write of 0 bytes sets no errno and would loop forever, so it becomes EIO.
            return done < 0 ? errno : EIO;
        }
        data += done;
        size -= static_cast<std::size_t>(done);
        offset += done;
    }
    return 0;
}

} // namespace

std::array<char, kJournalHeaderBytes> journalEntryHeader(long long offset, const void* data, std::size_t size)
{
    std::array<char, kJournalHeaderBytes> header{};
    // The size is not checked here: one of 0 or above kMaxJournalBlock gives a header that
    // nextHeader refuses.
    const auto bytes = static_cast<std::uint32_t>(size);
    const std::uint64_t hash = contentHash(data, size);
    std::memcpy(header.data(), kTag, sizeof kTag);
    std::memcpy(header.data() + 4, &bytes, sizeof bytes);
    std::memcpy(header.data() + 8, &offset, sizeof offset);
    std::memcpy(header.data() + 16, &hash, sizeof hash);
    return header;
}

int applyUpdateJournal(int writable, int readable, long long length, long long end, bool own)
{
    if (length < 0 || end < length) {
        return EBADMSG;
    }
    // Proved whole first, then put in place.
    for (const bool apply : {false, true}) {
        if (own && !apply) {
            continue;
        }
        // Each pass reads from the start again. Blocks land below `length`, so applying them never
        // overwrites the journal, and a pass broken off by a write error can be repeated with the
        // same result.
        JournalReader reader(readable, length, end);
        while (!reader.atEnd()) {
            Header header{};
            if (!nextHeader(reader, length, header)) {
                return errno;
            }
            const char* block = reader.take(header.size);
            if (block == nullptr) {
                return errno == 0 ? EBADMSG : errno;
            }
            if (!apply && contentHash(block, header.size) != header.hash) {
                return EBADMSG;
            }
            if (apply) {
                if (const int error = writeAllAt(writable, block, header.size, header.offset); error != 0) {
                    return error;
                }
            }
        }
    }
    return 0;
}

} // namespace tavix
