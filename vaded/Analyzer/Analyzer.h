#pragma once
// Analyzer: the miner's pass over a parsed source. Rewrites the records of
// the information pools into the form the documents show and marks every
// instruction as supported by the system or not.
#include "vaded/AST/Source.h"

namespace tavix_vaded {

class Analyzer {
public:
    explicit Analyzer(Source& source) : source_(source) {}
    virtual ~Analyzer() = default;

    // Runs the pass once; 0.
    int analyze();

private:
    void nameOpenCodeParents(bool missing);
    void setErrorKeywords();
    void markSupportedInstructions();

    Source& source_;
};

} // namespace tavix_vaded
