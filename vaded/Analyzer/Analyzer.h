#pragma once
// Analyzer: the miner's pass over a parsed source. Rewrites the records of
// the information pools into the form the documents show and marks every
// instruction as supported by the system or not.
#include <memory>

#include "vaded/AST/Source.h"

namespace tavix {
class ASMKeyword;
}

namespace tavix_vaded {

class Analyzer {
public:
    explicit Analyzer(Source& source);
    virtual ~Analyzer();

    // Runs the pass once over the pools and every instruction of the source; 0.
    int analyze();

    // The pass in parts, for a run that writes each instruction as it is
    // parsed: the pool records (again after the last error is recorded),
    // and one instruction.
    void rewriteRecords();
    void markSupported(Instruction& instruction);

private:
    void nameOpenCodeParents(bool missing);
    void setErrorKeywords();

    Source& source_;
    std::unique_ptr<const tavix::ASMKeyword> keywords_; // made at the first instruction
    int svcKind_ = 0;
};

} // namespace tavix_vaded
