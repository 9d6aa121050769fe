#pragma once
// Fuzz harness of the whole assembler: parse, analysis, generation and object writing.
#include <cstddef>
#include <cstdint>

namespace tavix::fuzz {

enum class AssembleOutcome {
    Assembled, // the object file was written
    Rejected,  // a phase failed or reported errors, as tavixa would end with status 255
    Skipped,   // the input would reach a documented process exit (see reachesDocumentedExit)
};

// Assembles data as the .asmi source PGM.asmi of a per-process directory, as tavixa does,
// then frees the module, every node, every object record and every stored diagnostic.
AssembleOutcome assembleAsmInput(const uint8_t* data, std::size_t size);

} // namespace tavix::fuzz
