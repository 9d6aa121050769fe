/*
 * Builds a piece of text; copying from null gives empty text and the default position.
 */
#include "preprocessor/AST/Word.h"

namespace tavix::preprocessor {

Word::Word(Node* position, const std::string& text) : Node(position), WordData(text) {}

Word::Word(Word* other) : Node(other), WordData(other != nullptr ? other->WordData : std::string()) {}

} // namespace tavix::preprocessor
