#include "preprocessor/LineHandler/SynonymChain.h"

#include <set>

namespace tavix::preprocessor {

std::string followSynonyms(const SynonymMap& synonyms, const std::string& word)
{
    if (synonyms.empty()) {
        return word;
    }
    auto it = synonyms.find(word);
    if (it == synonyms.end()) {
        return word;
    }
    std::string current = word;
    std::set<std::string> visited{current};
    while (it != synonyms.end() && visited.count(it->second) == 0) {
        current = it->second;
        visited.insert(current);
        it = synonyms.find(current);
    }
    return current;
}

} // namespace tavix::preprocessor
