#include "common/files/ExtensionRecord.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "common/files/ContentHash.h"

namespace tavix {

namespace {

// The text of a record up to its hashes.
constexpr const char* kRecordHead = "tavix extension\nlength %lld\nowner %ld\nsize %lld\nmtime %lld\npending %lld\nhashes";

// Reads the text at `at`: true, with `at` past it, when it is `expected`.
bool take(std::string_view text, std::size_t& at, std::string_view expected)
{
    if (text.substr(at, expected.size()) != expected) {
        return false;
    }
    at += expected.size();
    return true;
}

// Reads a number of `digits` digits in `base` at `at` (any count for 0), with no sign but a
// minus before a decimal one: true, with `value` and `at` past it, when it is one and fits.
template <typename Number>
bool takeNumber(std::string_view text, std::size_t& at, Number& value, int base = 10, std::size_t digits = 0)
{
    if (digits > text.size() - at) {
        return false;
    }
    const char* first = text.data() + at;
    const char* last = digits != 0 ? first + digits : text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value, base);
    if (error != std::errc{} || (digits != 0 && end != last)) {
        return false;
    }
    at += static_cast<std::size_t>(end - first);
    return true;
}

// Reads the line "<label><decimal number>" at `at`.
template <typename Number>
bool takeLine(std::string_view text, std::size_t& at, std::string_view label, Number& value)
{
    return take(text, at, label) && takeNumber(text, at, value) && take(text, at, "\n");
}

} // namespace

bool ExtensionRecord::inRange() const noexcept
{
    if (length < 0 || length > kMaxRecordedSize || owner <= 0 || owner > INT_MAX || pending < 0) {
        return false;
    }
    if (size == -1) {
        return pending == 0; // changed by another process: nothing pending is proved
    }
    return size >= length && size <= kMaxRecordedSize && pending <= pendingRoom();
}

long long extensionPieceEnd(long long at) noexcept
{
    return (at / kExtensionPieceBytes + 1) * kExtensionPieceBytes;
}

long long ExtensionRecord::pendingRoom() const noexcept
{
    return static_cast<long long>(kMaxPendingPieces) * kExtensionPieceBytes - size % kExtensionPieceBytes;
}

std::size_t ExtensionRecord::pendingPieces() const noexcept
{
    if (size < 0 || pending <= 0) {
        return 0;
    }
    return static_cast<std::size_t>((size + pending - 1) / kExtensionPieceBytes - size / kExtensionPieceBytes + 1);
}

void ExtensionRecord::setPending(const void* data, std::size_t size) noexcept
{
    pending = this->size >= 0 && this->size <= kMaxRecordedSize
                  ? static_cast<long long>(std::min(size, static_cast<std::size_t>(pendingRoom())))
                  : 0;
    hashes = {};
    const auto* bytes = static_cast<const char*>(data);
    const long long end = this->size + pending;
    std::size_t piece = 0;
    for (long long at = this->size; at < end; ++piece) {
        const long long next = std::min(extensionPieceEnd(at), end);
        hashes[piece] = contentHash(bytes + (at - this->size), static_cast<std::size_t>(next - at));
        at = next;
    }
}

std::string extensionRecordText(const ExtensionRecord& record)
{
    char text[kExtensionRecordBytes];
    int used = std::snprintf(text, sizeof text, kRecordHead, record.length, record.owner, record.size,
                             record.modified, record.pending);
    for (std::size_t piece = 0; piece < std::min(record.pendingPieces(), kMaxPendingPieces); ++piece) {
        used += std::snprintf(text + used, sizeof text - static_cast<std::size_t>(used), " %016llx",
                              static_cast<unsigned long long>(record.hashes[piece]));
    }
    return std::string(text, static_cast<std::size_t>(used)) + (record.redo ? "\nredo\n" : "\n");
}

std::optional<ExtensionRecord> parseExtensionRecord(std::string_view text)
{
    ExtensionRecord record;
    std::size_t at = 0;
    if (text.size() >= kExtensionRecordBytes || !take(text, at, "tavix extension\n") ||
        !takeLine(text, at, "length ", record.length) || !takeLine(text, at, "owner ", record.owner) ||
        !takeLine(text, at, "size ", record.size) || !takeLine(text, at, "mtime ", record.modified) ||
        !takeLine(text, at, "pending ", record.pending) || !take(text, at, "hashes") || !record.inRange()) {
        return std::nullopt;
    }
    // One hash for each piece of the pending bytes, no more.
    for (std::size_t piece = 0; piece < std::min(record.pendingPieces(), kMaxPendingPieces); ++piece) {
        std::uint64_t hash = 0;
        if (!take(text, at, " ") || !takeNumber(text, at, hash, 16, 16)) {
            return std::nullopt;
        }
        record.hashes[piece] = hash;
    }
    if (!take(text, at, "\n")) {
        return std::nullopt;
    }
    // A committed update's record: nothing pending, its journal whole.
    record.redo = take(text, at, "redo\n");
    if (at != text.size() || (record.redo && record.pending != 0)) {
        return std::nullopt;
    }
    return record;
}

} // namespace tavix
