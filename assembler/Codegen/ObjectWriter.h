#pragma once
// ObjectWriter: turns the generator's record lists into the object file (.asmo), a
// sequence of fixed 80-byte records whose first byte is the RecordType.
#include <cstddef>
#include <cstdint>
#include <string>

#include "assembler/Codegen/ObjectRecordLists.h"
#include "common/ObjectRecordLayout.h"

namespace tavix::assembler {

class ObjectWriter {
public:
    // Largest program image the object file may carry (128 MiB).
    static constexpr uint64_t maxProgramSize = 134217728;
    // Longest name that entry and external-symbol records carry whole; the loader takes
    // no longer one.
    static constexpr size_t maxExternalNameLength = EntryRecordLayout::name.length;

    // Writes the records to `outputFileName`: program size, option, path, entry, label,
    // external symbol, internal symbol records, the debug records when `debug_flag` is set,
    // the text of the program image, relocations and the end record. The file is written
    // whole: it replaces an existing file only when complete. Returns true when the whole
    // file is in place. Otherwise (the file cannot be created or written, the program is
    // too big, a text record lies outside the image) it prints the reason on standard
    // error, leaves the path as it was and returns false; the assembly then ends with
    // status 255.
    bool writeObject(const std::string& outputFileName, bool debug_flag, const ObjectRecordLists& records) const;
};

} // namespace tavix::assembler
