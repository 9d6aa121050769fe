#pragma once
// A reader of object files (.asmo) for tests, written from the record layouts alone: it
// parses the 80-byte records into plain structs and lists every departure from the format
// (nonzero bytes outside the fields, unpadded names, record order, image size).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tavix::test {

struct AsmoProgramSize {
    uint64_t size = 0;
    uint8_t amode = 0;
    uint8_t rmode = 0;
};

struct AsmoProgramOption {
    std::string name; // 8 bytes as stored, blanks included
    int8_t amode = 0;
    int8_t rmode = 0;
};

struct AsmoPathPiece {
    int8_t count = 0;
    int8_t index = 0;
    std::string piece;
};

struct AsmoEntry {
    uint8_t nameLength = 0; // as stored: the full length modulo 256
    std::string name;       // min(nameLength, 18) bytes
    int64_t location = 0;
};

struct AsmoLabel {
    uint8_t textLength = 0;
    std::string text;
    int64_t location = 0;
};

struct AsmoExternalSymbol {
    uint8_t nameLength = 0;
    std::string name;
    int64_t location = 0;
    int64_t size = 0;
};

struct AsmoSymbol {
    uint8_t nameLength = 0;
    std::string name;
    uint8_t programLength = 0;
    std::string program;
    int64_t location = 0;
    int64_t size = 0;
};

struct AsmoDebugInfo {
    int64_t location = 0;
    int32_t line = 0;
    std::string opcode;
    std::string name;
};

struct AsmoText {
    uint8_t count = 0;
    std::vector<uint8_t> bytes; // the `count` image bytes
};

struct AsmoRelocation {
    int64_t location = 0;
    int64_t elemSize = 0;
    int64_t count = 0;
    std::string section;
};

struct AsmoObject {
    std::vector<int> kinds; // the kind byte of every record, in file order
    std::optional<AsmoProgramSize> programSize;
    std::vector<AsmoProgramOption> options;
    std::vector<AsmoPathPiece> paths;
    std::vector<AsmoEntry> entries;
    std::vector<AsmoLabel> labels;
    std::vector<AsmoExternalSymbol> externals;
    std::vector<AsmoSymbol> symbols;
    std::vector<AsmoDebugInfo> debugInfos;
    std::vector<AsmoText> texts;
    std::vector<AsmoRelocation> relocations;
    std::vector<uint8_t> image; // the text bytes joined in order
    bool hasEnd = false;
    std::vector<std::string> problems; // empty for a well-formed file

    // The path pieces joined.
    std::string sourcePath() const;
};

AsmoObject parseAsmo(const std::string& content);
// An unreadable file gives an object whose only content is a problem.
AsmoObject readAsmo(const std::filesystem::path& file);

} // namespace tavix::test
