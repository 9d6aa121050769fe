#pragma once
// TavixPreKeyWord: the operation words the statement scanner knows, each with
// its token kind. Holds the conditional-assembly and macro-definition words
// from the start and grows by the macro names a run defines or provides.
#include <map>
#include <string>

#include "preprocessor/Parser/TavixPreParser.hh"

namespace tavix::preprocessor {

class TavixPreKeyWord {
public:
    // The process-wide table, built on first use and never destroyed.
    static TavixPreKeyWord* getReference();

    // The token kind of `word` (exact comparison); ORDINARY_SYMBOL when absent.
    int lookupKeyWord(const std::string& word) const;
    // Adds `word` only when absent: the first kind given for a word stays.
    void addKeyWord(const std::string& word, int kind);
    void removeKeyWord(const std::string& word);

    std::map<std::string, int> KeyWordMap;

private:
    TavixPreKeyWord();
};

} // namespace tavix::preprocessor
