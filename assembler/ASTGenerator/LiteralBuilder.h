#pragma once
// Literal terms: the literal statement that holds the constant, and the term that refers
// to it by the literal's text.
namespace tavix {

class DataExpression;
class Module;
class SimpleExpression;

// The term for the literal whose constant was just read. The literal's text comes from the
// scanner; the first use of a text while it is pending makes the literal statement (a DC
// statement named by the text, registered as a label and as a pending literal). Null when
// the scanner read no literal there (an equal sign in a DC or DS operand).
SimpleExpression* makeLiteralTerm(Module& module, DataExpression* constant);

} // namespace tavix
