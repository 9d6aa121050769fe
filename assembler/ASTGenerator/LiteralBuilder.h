#pragma once
// Literal terms: the literal statement that holds the constant, and the term that refers
// to it by the literal's label.
#include <cstdint>
#include <string>

namespace tavix::assembler {

class DataExpression;
class Module;
class SimpleExpression;

// The term for the literal whose constant was just read. The literal's text comes from the
// scanner; the first use of a text while it is pending makes the literal statement (a DC
// statement named by the text, registered as a label and as a pending literal). Every pool
// gets its own statement of each literal used since the previous pool, and the term names
// the statement of the pool that follows it (literalLabel). Null when the scanner read no
// literal there (an equal sign in a DC or DS operand).
SimpleExpression* makeLiteralTerm(Module& module, DataExpression* constant);

// The label through which the uses of a literal find its statement in the pool numbered
// `pool` (0 for the first pool): the literal's text in the first pool, the text followed by
// "#" and the pool number in later ones. A literal's text starts with an equal sign and ends
// with a quote or a parenthesis, so the label is no user's symbol and no other literal's.
std::string literalLabel(const std::string& text, uint32_t pool);

} // namespace tavix::assembler
