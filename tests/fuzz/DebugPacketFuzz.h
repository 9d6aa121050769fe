#pragma once
// Fuzz harness of the debug server's packet parsing.
#include <cstddef>
#include <cstdint>

namespace tavix::fuzz {

// Takes data as a packet received from a debugger: classifies it, takes its
// command text, parses it as a request and as a response and rebuilds both.
// Aborts when a result reaches past the data or does not survive a rebuild.
// Returns true when the data parsed as a request.
bool parseDebugPacketInput(const uint8_t* data, std::size_t size);

} // namespace tavix::fuzz

// The libFuzzer entry; always returns 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);
