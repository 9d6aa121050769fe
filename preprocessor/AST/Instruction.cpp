/*
 * Fixes a statement's kind and label at construction and leaves its links empty until they are
 * set.
 */
#include "preprocessor/AST/Instruction.h"

#include "preprocessor/AST/IdentExpression.h"

namespace tavix::preprocessor {

Instruction::Instruction(Node* position, InstType type, IdentSeqExpression* sequenceSymbol,
                         const std::string& labelText)
    : Node(position), Type(type), Next(nullptr), Parent(nullptr) {
    // The sequence symbol wins over labelText. Without one, ".LOOP" is kept and "LOOP" leaves the
    // label empty.
    if (sequenceSymbol != nullptr)
        Label = sequenceSymbol->getData();
    else if (!labelText.empty() && labelText[0] == '.')
        Label = labelText;
}

std::string Instruction::toString() const {
    const char* word = "ERROR";
    switch (Type) {
    case INST_TYPE_NONE: word = "NONE"; break;
    case INST_TYPE_DUMMY: word = "DUMMY"; break;
    case INST_TYPE_MODEL: word = "MODEL"; break;
    case INST_TYPE_MACRO: word = "MACRO"; break;
    case INST_TYPE_PROC: word = "PROC"; break;
    case INST_TYPE_DECL: word = "DECL"; break;
    // Kinds with no word of their own, such as INST_TYPE_MCALL, print as "[Type : ERROR]".
    default: break;
    }
    return std::string("[Type : ") + word + "]";
}

} // namespace tavix::preprocessor
