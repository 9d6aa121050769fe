#pragma once
// Fuzz harness of the assembler front end: scanner, parser and module building.
#include <cstddef>
#include <cstdint>

namespace tavix::fuzz {

// Parses data as an .asmi source on a fresh module, then frees the module and every
// node. Returns true when the parse failed.
bool parseAsmInput(const uint8_t* data, std::size_t size);

} // namespace tavix::fuzz

// The libFuzzer entry; always returns 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);
