#pragma once
// Word: a piece of statement text with its position.

#include <string>

#include "preprocessor/AST/Node.h"

namespace tavix::preprocessor {

class Word : public Node {
public:
    Word(Node* position, const std::string& text);
    explicit Word(Word* other);

    const std::string& getWordData() const { return WordData; }

private:
    std::string WordData;
};

} // namespace tavix::preprocessor
