/*
 * Connects a constant with its literal statement through a label. The text is taken from the
 * scanner's handover, the label is derived from it and the module's pool count, and a statement is
 * registered unless one is found for the text. The returned term carries the label, not a pointer
 * to the statement.
 */
#include "assembler/ASTGenerator/LiteralBuilder.h"

#include <optional>

#include "assembler/AST/DataExpression.h"
#include "assembler/AST/Instruction.h"
#include "assembler/AST/Module.h"
#include "assembler/AST/NodePool.h"
#include "assembler/AST/Section.h"
#include "assembler/AST/SimpleExpression.h"
#include "assembler/AST/Token.h"
#include "assembler/ASTGenerator/LiteralNameHandoff.h"

namespace tavix::assembler {

namespace {

// The statement keeps the literal's text as its name (what the object's records show);
// only the label tells the pools' statements apart.
void registerLiteral(Module& module, const std::string& text, const std::string& label, DataExpression* constant)
{
    auto* literal = newNode<Instruction>(constant, text, constant);
    module.insertLabel(label, literal);
    // Without an unnamed control section the statement keeps the section number it was made with.
    if (const Section* section = module.getUnnamedControlSection()) {
        literal->setSectionNameNumber(section->getSectionNameNumber());
    }
    module.addLiteral(literal);
}

} // namespace

// For example, =F'1' stays =F'1' in pool 0 and becomes =F'1'#2 in pool 2.
std::string literalLabel(const std::string& text, uint32_t pool)
{
    return pool == 0 ? text : text + "#" + std::to_string(pool);
}

SimpleExpression* makeLiteralTerm(Module& module, DataExpression* constant)
{
    // Taking the text uses up the handover, so a second call for the same literal would return
    // null.
    const std::optional<std::string> text = takeLiteralName();
    if (!text) {
        return nullptr;
    }
    const std::string label = literalLabel(*text, module.getLiteralPoolCount());
    // When a statement is found, this constant is not registered and just gives the new term its
    // position.
    if (module.findLiteral(*text) == nullptr) {
        registerLiteral(module, *text, label, constant);
    }
    auto* name = newNode<Token>(constant, label);
    return newNode<SimpleExpression>(constant, SimpleExpression::ORDINARY_SYMBOL, name, nullptr);
}

} // namespace tavix::assembler
