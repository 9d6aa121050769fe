#pragma once
// OPSYN synonyms: a word maps to the word it stands for.
#include <map>
#include <string>

namespace tavix::preprocessor {

using SynonymMap = std::map<std::string, std::string>;

// The word a chain of synonyms ends at; a chain that comes back to a word
// it passed ends before the repeat.
std::string followSynonyms(const SynonymMap& synonyms, const std::string& word);

} // namespace tavix::preprocessor
