/*
 * Writes a statement as XML, with its name, operation word and operands in that order, and hands
 * it to a visitor.
 */
#include "vaded/AST/Instruction.h"

#include "vaded/Codegen/Visitor.h"

namespace tavix_vaded {

std::string Instruction::toString()
{
    std::string text = std::string("<INSTRUCTION IS_SUPPORTED=\"") + (is_supported_ ? "YES" : "NO") + "\" LOC=\"" +
                       GetLocString() + "\">";
    if (name_ != nullptr)
        text += name_->toString();
    if (opcode_ != nullptr)
        text += opcode_->toString();
    // A null list or a null entry adds nothing, so the text can show fewer operands than the list
    // holds.
    if (operand_list_ != nullptr)
        for (Operand* operand : *operand_list_)
            if (operand != nullptr)
                text += operand->toString();
    return text + "</INSTRUCTION>";
}

void Instruction::accept(Visitor* v)
{
    v->visit(this);
}

} // namespace tavix_vaded
