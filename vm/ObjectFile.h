#pragma once
// Reading an object file (.asmo): fixed 80-byte records, integers little-endian, the
// program image in text records, relocations after the text. The whole file is
// decoded and checked before anything of it reaches storage.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/CommDef.h"
#include "common/ObjectRecordLayout.h"

namespace tavix::vm {

// What identifies the contents of a file: device, inode, size, modification
// and change times. A file whose identity differs has changed; any change to a
// file sets its change time to the time of the change.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    struct timespec modified {};
    struct timespec changed {};
    bool operator==(const FileIdentity& other) const {
        const auto same = [](const struct timespec& a, const struct timespec& b) {
            return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
        };
        return device == other.device && inode == other.inode && size == other.size &&
               same(modified, other.modified) && same(changed, other.changed);
    }

    static FileIdentity of(const struct stat& st) {
        return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<int64_t>(st.st_size),
                st.st_mtim, st.st_ctim};
    }
};

class ObjectFile {
public:
    static constexpr size_t recordSize = objectRecordSize;
    static constexpr size_t textBytesPerRecord = TextRecordLayout::data.length;

    struct Symbol {
        std::string name;
        std::string program;
        uint64_t location;
        uint64_t length;
    };
    struct External {
        std::string name;
        uint64_t location; // the 4-byte address field to fill
        uint64_t size;     // 0: a plain EXTRN, nothing is stored
    };
    struct Entry {
        std::string name;
        uint64_t location;
    };
    struct Label {
        std::string text;
        uint64_t location;
    };
    struct Text {
        uint64_t offset; // running offset in the program image
        size_t count;
        size_t record;   // index of the record in the file
    };
    struct Relocation {
        uint64_t location;
        uint64_t elemSize;
        uint64_t count;
        std::string section; // "!" + name for a common section, else the program itself
    };
    struct Debug {
        uint64_t location;
        uint32_t line;
        std::string opcode;
        std::string name;
    };
    using Item = std::variant<Symbol, External, Entry, Label, Text, Relocation, Debug>;

    // Reads the whole file and decodes it. False when it cannot be read or is not a
    // sound object file; error() then says why.
    bool read(const std::string& path);
    // The identity of the file read, as it was when it was opened; none for an
    // object that was not read from a file.
    const std::optional<FileIdentity>& identity() const { return fileIdentity; }
    // Decodes and checks an object image.
    bool parse(std::vector<uint8_t> bytes);

    // The first record is missing or not a program-size record.
    bool isSizeRecordMissing() const { return sizeRecordMissing; }
    const std::string& error() const { return errorText; }

    uint64_t getProgramSize() const { return programSize; }
    AddressModeType getAMODE() const { return amode; }
    AddressModeType getRMODE() const { return rmode; }
    const std::vector<std::string>& getCodePaths() const { return codePaths; }
    // The records after the header in file order, up to the end record.
    const std::vector<Item>& getItems() const { return items; }
    // Copies the text of every text record into the program image (programSize bytes).
    void copyText(uint8_t* image) const;
    // For each common section that relocations name: the size it needs, one byte past
    // the highest offset that a relocated field holds (read from the image after the
    // text has been copied). Saturates at UINT64_MAX.
    std::map<std::string, uint64_t> commonSectionExtents(const uint8_t* image) const;

    // Relocates every element of a relocation in the image: each element keeps its own
    // value plus the base, modulo 2 to the power of its width (for elements above 8
    // bytes, their last 8 bytes).
    static void relocate(uint8_t* image, const Relocation& relocation, uint64_t base);
    // Unsigned big-endian value of an element (its last 8 bytes when wider).
    static uint64_t readElement(const uint8_t* field, uint64_t size);

private:
    bool fail(const std::string& text);
    bool parseBody(size_t first, size_t records);

    std::vector<uint8_t> data;
    std::optional<FileIdentity> fileIdentity;
    bool sizeRecordMissing = false;
    std::string errorText;
    uint64_t programSize = 0;
    AddressModeType amode = AMODE_ANY;
    AddressModeType rmode = AMODE_ANY;
    std::vector<std::string> codePaths;
    std::vector<Item> items;
};

} // namespace tavix::vm
