#pragma once
// Column layout of the 80-byte object-file records (.asmo), shared by the writer
// (tavixa) and the reader (the loader). Byte 0 of every record is its RecordType;
// bytes not named here are 0. Integers are little-endian; a name field is text
// whose length is in a separate length byte, ended early by a NUL.
#include <cstddef>

namespace tavix {

inline constexpr std::size_t objectRecordSize = 80;

// One field of a record: its first byte and its byte count.
struct RecordField {
    std::size_t offset;
    std::size_t length;
};

// RECORD_PROGRAM_SIZE: the size of the program image.
struct ProgramSizeRecordLayout {
    static constexpr RecordField size{4, 8};
};

// RECORD_PROGRAM_OPTION: the program's name (blank-padded) and its modes.
struct ProgramOptionRecordLayout {
    static constexpr RecordField name{4, 8};
    static constexpr RecordField amode{12, 1};
    static constexpr RecordField rmode{13, 1};
};

// RECORD_CODE_PATH: one piece of the path of the intermediate source.
struct CodePathRecordLayout {
    static constexpr RecordField wholeCount{1, 1};
    static constexpr RecordField currentCount{2, 1};
    static constexpr RecordField path{4, 76};
};

// RECORD_ENTRY
struct EntryRecordLayout {
    static constexpr RecordField nameLength{2, 1};
    static constexpr RecordField name{4, 18};
    static constexpr RecordField location{22, 8};
};

// RECORD_LABEL
struct LabelRecordLayout {
    static constexpr RecordField textLength{2, 1};
    static constexpr RecordField location{4, 8};
    static constexpr RecordField text{12, 68};
};

// RECORD_EXTERNAL_SYMBOL: size is the address field's size (0: nothing is stored).
struct ExternalSymbolRecordLayout {
    static constexpr RecordField nameLength{2, 1};
    static constexpr RecordField name{4, 18};
    static constexpr RecordField location{22, 8};
    static constexpr RecordField size{30, 8};
};

// RECORD_SYMBOL: a data symbol and the program it belongs to.
struct SymbolRecordLayout {
    static constexpr RecordField nameLength{2, 1};
    static constexpr RecordField programLength{3, 1};
    static constexpr RecordField name{4, 18};
    static constexpr RecordField location{22, 8};
    static constexpr RecordField size{30, 8};
    static constexpr RecordField program{38, 42};
};

// RECORD_DEBUG_INFO: line is a 4-byte integer.
struct DebugInfoRecordLayout {
    static constexpr RecordField location{1, 8};
    static constexpr RecordField line{9, 4};
    static constexpr RecordField opcode{13, 34};
    static constexpr RecordField name{47, 33};
};

// RECORD_TEXT: count bytes of the program image, following those of the text
// records before it.
struct TextRecordLayout {
    static constexpr RecordField count{2, 1};
    static constexpr RecordField data{4, 76};
};

// RECORD_RELOCATE: count elements of elemSize bytes from location. The section
// name ("!" + name for a common section) is written with at most length - 1
// characters, so that a NUL ends it inside the record.
struct RelocateRecordLayout {
    static constexpr RecordField location{4, 8};
    static constexpr RecordField elemSize{12, 8};
    static constexpr RecordField count{20, 8};
    static constexpr RecordField section{28, 52};
};

} // namespace tavix
