#pragma once
// ASMAnalyserKeyword: the analyser's own instruction table. A word maps to a
// nonzero token code of the analyser's parser (258 upwards); words that are
// not instructions of the system (macro calls, macro-language words) are absent.
#include <map>
#include <string>

namespace tavix_analyser {

class ASMAnalyserKeyword {
public:
    ASMAnalyserKeyword();

    // The code of `word` by exact, case-sensitive match; 0 when it is not in the table.
    int lookupInstructionWord(const std::string& word) const;

    // The code of END, the word that ends the listing.
    int endCode() const { return endCode_; }

private:
    std::map<std::string, int> instructionWord;
    int endCode_ = 0;
};

} // namespace tavix_analyser
