/*
 * Turns the bytes of an object file into an AsmoObject and notes the departures it finds as text
 * in the problems list, so parsing goes on past a bad record. readAsmo loads the file and hands
 * the bytes to parseAsmo, which puts a RecordView over each 80-byte record and has readRecord add
 * its fields to the object. checkWhole then compares the records with one another, so it must run
 * after the last one is read. The views write straight to the problems list of the object being
 * filled.
 */
#include "AsmoReader.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

namespace tavix::test {
namespace {

constexpr size_t recordSize = 80;

struct Span {
    size_t offset;
    size_t width;
};

// The bytes each kind may use; every other byte of a record must be 0.
std::vector<Span> fieldsOf(int kind)
{
    // Bytes between the spans must be 0: for kind 6 these are 1 to 3 and 14 to 79. Byte 1 of kinds
    // 2, 1, 0 and 5 is listed though readRecord takes nothing from it, so any value passes there.
    switch (kind) {
    case 6: return {{0, 1}, {4, 8}, {12, 1}, {13, 1}};
    case 7: return {{0, 1}, {4, 8}, {12, 1}, {13, 1}};
    case 8: return {{0, 1}, {1, 1}, {2, 1}, {4, 76}};
    case 2: return {{0, 1}, {1, 1}, {2, 1}, {4, 18}, {22, 8}};
    case 3: return {{0, 1}, {2, 1}, {4, 8}, {12, 68}};
    case 1: return {{0, 1}, {1, 1}, {2, 1}, {4, 18}, {22, 8}, {30, 8}};
    case 0: return {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 18}, {22, 8}, {30, 8}, {38, 42}};
    case 9: return {{0, 1}, {1, 8}, {9, 4}, {13, 34}, {47, 33}};
    case 4: return {{0, 1}, {2, 1}, {4, 76}};
    case 5: return {{0, 1}, {1, 1}, {4, 8}, {12, 8}, {20, 8}, {28, 52}};
    case 127: return {{0, 1}};
    default: return {};
    }
}

// Position of each kind in the file order: 6, 7, 8, 2, 3, 1, 0, 9, 4, 5, 127.
int orderRank(int kind)
{
    // An unknown kind ranks -1, below all known ones, so after a known kind it also counts as out
    // of order.
    static const int order[] = {6, 7, 8, 2, 3, 1, 0, 9, 4, 5, 127};
    const auto* found = std::find(std::begin(order), std::end(order), kind);
    return found == std::end(order) ? -1 : static_cast<int>(found - std::begin(order));
}

// Copies nothing: the content and the problems list must outlive the view, and 80 bytes must be
// readable from the start position, since the accessors check no bounds.
class RecordView {
public:
    RecordView(const std::string& content, size_t start, size_t index, std::vector<std::string>& problems)
        : bytes_(reinterpret_cast<const uint8_t*>(content.data()) + start), index_(index), problems_(problems)
    {
    }

    int kind() const { return bytes_[0]; }
    uint8_t byte(size_t offset) const { return bytes_[offset]; }

    uint64_t unsignedAt(size_t offset, size_t width) const
    {
        uint64_t value = 0;
        for (size_t i = 0; i < width; ++i) {
            // The lowest byte comes first whatever the host's byte order: 0x2C, 0x01 gives 44 +
            // 256 = 300. The widening to 64 bits must precede the shift, which reaches 56.
            value |= uint64_t{bytes_[offset + i]} << (8 * i);
        }
        return value;
    }
    int64_t int64At(size_t offset) const { return static_cast<int64_t>(unsignedAt(offset, 8)); }

    // A name whose length byte is at `lengthOffset`: the smaller of length and width. (The
    // rest of the field is not checked: a length byte that wrapped modulo 256 can be
    // smaller than the bytes stored.)
    std::string lengthName(size_t lengthOffset, size_t offset, size_t width) const
    {
        // A 260-byte name is stored with length 4 and yields 4 bytes; a length of 200 in an
        // 18-byte field yields 18.
        return text(offset, std::min<size_t>(bytes_[lengthOffset], width));
    }

    // A text ended by the first NUL in its field; the rest of the field must be 0.
    std::string nulText(size_t offset, size_t width) const
    {
        size_t taken = 0;
        while (taken < width && bytes_[offset + taken] != 0) {
            ++taken;
        }
        // For AB in an 8-byte field, taken is 2 and the other 6 bytes must be 0. A text that fills
        // its field has no NUL and leaves nothing to check.
        requireZero(offset + taken, width - taken, "padding of a text");
        return text(offset, taken);
    }

    std::string text(size_t offset, size_t width) const
    {
        return std::string(reinterpret_cast<const char*>(bytes_ + offset), width);
    }

    void requireZero(size_t offset, size_t width, const std::string& what) const
    {
        for (size_t i = offset; i < offset + width; ++i) {
            if (bytes_[i] != 0) {
                problem(what + ": nonzero byte at offset " + std::to_string(i));
                return;
            }
        }
    }

    void requireUnlistedZero() const
    {
        const std::vector<Span> fields = fieldsOf(kind());
        for (size_t i = 0; i < recordSize; ++i) {
            const bool listed = std::any_of(fields.begin(), fields.end(), [i](const Span& span) {
                return i >= span.offset && i < span.offset + span.width;
            });
            if (!listed && bytes_[i] != 0) {
                problem("nonzero byte at unlisted offset " + std::to_string(i));
                return;
            }
        }
    }

    void problem(const std::string& text) const
    {
        problems_.push_back("record " + std::to_string(index_) + " (kind " + std::to_string(kind()) + "): " + text);
    }

private:
    const uint8_t* bytes_;
    size_t index_;
    std::vector<std::string>& problems_;
};

void readRecord(const RecordView& record, AsmoObject& object)
{
    switch (record.kind()) {
    case 6:
        object.programSize = AsmoProgramSize{record.unsignedAt(4, 8), record.byte(12), record.byte(13)};
        break;
    case 7:
        object.options.push_back({record.text(4, 8), static_cast<int8_t>(record.byte(12)),
                                  static_cast<int8_t>(record.byte(13))});
        break;
    case 8:
        object.paths.push_back({static_cast<int8_t>(record.byte(1)), static_cast<int8_t>(record.byte(2)),
                                record.nulText(4, 76)});
        break;
    case 2:
        object.entries.push_back({record.byte(2), record.lengthName(2, 4, 18), record.int64At(22)});
        break;
    case 3:
        object.labels.push_back({record.byte(2), record.lengthName(2, 12, 68), record.int64At(4)});
        break;
    case 1:
        object.externals.push_back(
            {record.byte(2), record.lengthName(2, 4, 18), record.int64At(22), record.int64At(30)});
        break;
    case 0:
        object.symbols.push_back({record.byte(2), record.lengthName(2, 4, 18), record.byte(3),
                                  record.lengthName(3, 38, 42), record.int64At(22), record.int64At(30)});
        break;
    case 9:
        object.debugInfos.push_back({record.int64At(1), static_cast<int32_t>(record.unsignedAt(9, 4)),
                                     record.nulText(13, 34), record.nulText(47, 33)});
        break;
    case 4: {
        const uint8_t count = record.byte(2);
        if (count == 0 || count > 76) {
            record.problem("text count " + std::to_string(count));
        }
        // A count above 76 is reported but cut to 76, which keeps the read inside the record. For
        // a count of 50, bytes 54 to 79 must be 0.
        const size_t taken = std::min<size_t>(count, 76);
        record.requireZero(4 + taken, 76 - taken, "text after the counted bytes");
        const std::string bytes = record.text(4, taken);
        object.texts.push_back({count, std::vector<uint8_t>(bytes.begin(), bytes.end())});
        object.image.insert(object.image.end(), bytes.begin(), bytes.end());
        break;
    }
    case 5:
        // Byte 79 is the last of the section field (28 + 51); nulText accepts a full field, so a
        // missing NUL needs its own check.
        if (record.byte(79) != 0) {
            record.problem("section name without its NUL byte");
        }
        object.relocations.push_back(
            {record.int64At(4), record.int64At(12), record.int64At(20), record.nulText(28, 52)});
        break;
    case 127:
        object.hasEnd = true;
        break;
    default:
        record.problem("unknown kind");
        // Returns before the zero check: with no field list, the kind byte itself would be
        // reported as well.
        return;
    }
    record.requireUnlistedZero();
}

void checkWhole(AsmoObject& object)
{
    const std::vector<int>& kinds = object.kinds;
    if (kinds.empty() || kinds.front() != 6) {
        object.problems.push_back("the first record is not the program size");
    }
    if (kinds.size() < 2 || kinds[1] != 7) {
        object.problems.push_back("the second record is not the program option");
    }
    if (kinds.empty() || kinds.back() != 127 || std::count(kinds.begin(), kinds.end(), 127) != 1) {
        object.problems.push_back("not exactly one end record, last");
    }
    for (size_t i = 1; i < kinds.size(); ++i) {
        // Equal ranks pass, so a kind may repeat. Kind 8 (rank 2) after kind 2 (rank 3) is a step
        // back; the first one found ends the search.
        if (orderRank(kinds[i]) < orderRank(kinds[i - 1])) {
            object.problems.push_back("kind " + std::to_string(kinds[i]) + " after kind " +
                                      std::to_string(kinds[i - 1]) + " at record " + std::to_string(i));
            break;
        }
    }
    for (size_t i = 0; i < object.paths.size(); ++i) {
        const AsmoPathPiece& path = object.paths[i];
        // Both fields are signed bytes, so the expected values are wrapped the same way: 130
        // pieces are stored as count -126.
        if (path.count != static_cast<int8_t>(object.paths.size()) || path.index != static_cast<int8_t>(i)) {
            object.problems.push_back("path piece " + std::to_string(i) + " has count " +
                                      std::to_string(path.count) + " and index " + std::to_string(path.index));
        }
    }
    // The test on i + 1 also works with no texts, where size() - 1 would wrap. A 160-byte image
    // must come as 76, 76 and 8.
    for (size_t i = 0; i + 1 < object.texts.size(); ++i) {
        if (object.texts[i].count != 76) {
            object.problems.push_back("a text record before the last one is not full");
            break;
        }
    }
    // Skipped when no kind 6 record was read; the check of the first record has then already
    // reported it.
    if (object.programSize && object.image.size() != object.programSize->size) {
        object.problems.push_back("the text carries " + std::to_string(object.image.size()) +
                                  " bytes for a program of " + std::to_string(object.programSize->size));
    }
}

} // namespace

std::string AsmoObject::sourcePath() const
{
    std::string path;
    for (const AsmoPathPiece& piece : paths) {
        path += piece.piece;
    }
    return path;
}

AsmoObject parseAsmo(const std::string& content)
{
    AsmoObject object;
    if (content.size() % recordSize != 0) {
        object.problems.push_back("file size " + std::to_string(content.size()) + " is not a multiple of 80");
    }
    // A partial record at the end is left out: 170 bytes give records at 0 and 80, and the last 10
    // are not parsed. Empty content passes the size test but gets three problems from checkWhole.
    for (size_t start = 0, index = 0; start + recordSize <= content.size(); start += recordSize, ++index) {
        const RecordView record(content, start, index, object.problems);
        object.kinds.push_back(record.kind());
        readRecord(record, object);
    }
    checkWhole(object);
    return object;
}

AsmoObject readAsmo(const std::filesystem::path& file)
{
    // Binary mode keeps newline translation from shifting the 80-byte record bounds.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        AsmoObject object;
        object.problems.push_back("cannot open " + file.string());
        return object;
    }
    std::ostringstream content;
    content << in.rdbuf();
    return parseAsmo(content.str());
}

} // namespace tavix::test
