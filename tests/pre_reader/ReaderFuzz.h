#pragma once
// Fuzz harness of the preprocessor's source reader: any bytes read as a
// card-layout source into statement records.
#include <cstddef>
#include <cstdint>

namespace tavix::fuzz {

// Reads data as a source; returns the number of statement records. Aborts
// when a record breaks the reader's guarantees.
std::size_t readPreSource(const uint8_t* data, std::size_t size);

} // namespace tavix::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);
