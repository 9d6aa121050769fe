#pragma once
// The text of a literal travels from the scanner to the grammar through CommUtils' literal
// slot. The scanner hands it over when the literal's constant ends; the literal rule takes it.
// Keeping track of the handover lets the grammar tell a real literal from an equal sign that
// opened none (in a DC or DS operand) without tripping the slot's fatal checks.
#include <optional>
#include <string>

namespace tavix::assembler {

// Scanner side: stores the literal's text in the slot (a text never taken is replaced).
void handOverLiteralName(const std::string& text);

// Grammar side: the text handed over since the last take, or nullopt when there is none.
std::optional<std::string> takeLiteralName();

// Empties the slot and forgets any text not taken (start of a new source).
void discardLiteralName();

} // namespace tavix::assembler
