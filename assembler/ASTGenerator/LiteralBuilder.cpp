#include "assembler/ASTGenerator/LiteralBuilder.h"

#include <optional>
#include <string>

#include "assembler/AST/DataExpression.h"
#include "assembler/AST/Instruction.h"
#include "assembler/AST/Module.h"
#include "assembler/AST/NodePool.h"
#include "assembler/AST/Section.h"
#include "assembler/AST/SimpleExpression.h"
#include "assembler/AST/Token.h"
#include "assembler/ASTGenerator/LiteralNameHandoff.h"

namespace tavix {

namespace {

void registerLiteral(Module& module, const std::string& name, DataExpression* constant)
{
    auto* literal = newNode<Instruction>(constant, name, constant);
    module.insertLabel(name, literal);
    if (const Section* section = module.getUnnamedControlSection()) {
        literal->setSectionName(section->getSectionName());
    }
    module.addLiteral(literal);
}

} // namespace

SimpleExpression* makeLiteralTerm(Module& module, DataExpression* constant)
{
    const std::optional<std::string> name = takeLiteralName();
    if (!name) {
        return nullptr;
    }
    if (module.findLiteral(*name) == nullptr) {
        registerLiteral(module, *name, constant);
    }
    auto* text = newNode<Token>(constant, *name);
    return newNode<SimpleExpression>(constant, SimpleExpression::ORDINARY_SYMBOL, text, nullptr);
}

} // namespace tavix
