#pragma once
// Fuzz harness of the parser of extension records (common/files/ExtensionRecord.h), the
// text any writer of a file may put in its attribute.
#include <cstddef>
#include <cstdint>

namespace tavix::fuzz {

// Reads data as a record's text. When it is accepted, checks what its readers compute from
// it (the pieces of its pending bytes, the end of its write) and that its own text reads
// back as the same record; aborts when one does not hold. Returns true when it was accepted.
bool parseExtensionRecordInput(const uint8_t* data, std::size_t size);

} // namespace tavix::fuzz

// The libFuzzer entry; always returns 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);
