/*
 * Flattens the tree of one instruction into a single line of text. A visitor walks the tree depth
 * first, and each step appends to one shared string, so the order of the accept calls is the order
 * of the text. A parent writes its opening mark, visits its children and then closes, which keeps
 * nested nodes inside their parent's brackets. Expressions and terms are first cast to their
 * concrete class by type tag.
 */
#include "TreeShape.h"

#include "vaded/Codegen/Visitor.h"

namespace vaded_test {

using namespace tavix_vaded;

namespace {

class ShapeVisitor : public Visitor {
public:
    // Grows through the whole walk and is never cleared, so one visitor serves one tree.
    std::string out;

    void visit(AttributeReference* node) override
    {
        out += std::string(AttributeReference::TypeName(node->GetType())) + "'";
        // Without a term, the type name and its quote stand alone.
        if (node->GetTerm() != nullptr)
            node->GetTerm()->accept(this);
    }
    void visit(DataExpression* node) override
    {
        out += "DATA{";
        parts(node->GetDuplicationFactor(), node->GetDataType(), node->GetProgramType(), node->GetLength(),
              node->GetScale(), node->GetExponent(), node->GetNominalValue());
        out += "}";
    }
    void visit(Expression* node) override
    {
        // Any tag other than NORMAL is taken as a DataExpression. static_cast checks nothing, so
        // the tag must match the object's real class.
        if (node->GetType() == Expression::NORMAL)
            static_cast<NormalExpression*>(node)->accept(this);
        else
            static_cast<DataExpression*>(node)->accept(this);
    }
    // Both bars are written even when name or opcode is null, which keeps the three fields apart.
    // With all three null the text is "||null", while an empty operand list gives "||".
    void visit(Instruction* node) override
    {
        if (node->GetName() != nullptr)
            node->GetName()->accept(this);
        out += "|";
        if (node->GetOpcode() != nullptr)
            node->GetOpcode()->accept(this);
        out += "|";
        if (node->GetOperandList() == nullptr) {
            out += "null";
            return;
        }
        // Starts empty and becomes a comma after the first operand, so no comma leads or trails.
        const char* separator = "";
        for (Operand* operand : *node->GetOperandList()) {
            out += separator;
            separator = ",";
            operand->accept(this);
        }
    }
    void visit(Literal* node) override
    {
        out += "LIT{";
        parts(node->GetDuplicationFactor(), node->GetDataType(), node->GetProgramType(), node->GetLength(),
              node->GetScale(), node->GetExponent(), node->GetNominalValue());
        out += "}";
    }
    void visit(Name* node) override { node->GetValue()->accept(this); }
    void visit(Node*) override {}
    void visit(NormalExpression* node) override
    {
        // The tilde marks a null list, while an empty list prints nothing.
        if (node->GetTermList() == nullptr) {
            out += "~";
            return;
        }
        terms(*node->GetTermList(), " ");
    }
    void visit(Opcode* node) override { node->GetValue()->accept(this); }
    void visit(Operand* node) override
    {
        out += "(";
        // A null and an empty expression list both come out as "()".
        if (node->GetExpressionList() != nullptr) {
            const char* separator = "";
            for (Expression* expression : *node->GetExpressionList()) {
                out += separator;
                separator = " ; ";
                expression->accept(this);
            }
        }
        out += ")";
    }
    void visit(Program* node) override
    {
        for (Instruction* instruction : node->GetInstructionList())
            instruction->accept(this);
    }
    void visit(Source* node) override { node->GetProgram()->accept(this); }
    void visit(Term* node) override
    {
        // There is no default branch, so a term of another type would add nothing.
        switch (node->GetType()) {
        case Term::VALUE:
            static_cast<Value*>(node)->accept(this);
            break;
        case Term::LITERAL:
            static_cast<Literal*>(node)->accept(this);
            break;
        case Term::ATTRIBUTE_REFERENCE:
            static_cast<AttributeReference*>(node)->accept(this);
            break;
        }
    }
    void visit(Value* node) override { out += std::string(Value::TypeName(node->GetType())) + ":" + node->GetData(); }

private:
    void terms(const TermList& list, const char* separator)
    {
        const char* between = "";
        for (Term* term : list) {
            out += between;
            between = separator;
            term->accept(this);
        }
    }
    // Shared by data expressions and literals, so both print alike. The order is fixed by the
    // table below, and an empty but present list still shows as its label with "[]".
    void parts(TermList* dup, TermList* type, TermList* prog, TermList* len, TermList* scale, TermList* exp,
               TermList* nom)
    {
        const std::pair<const char*, TermList*> all[] = {{"dup", dup},     {"type", type}, {"prog", prog}, {"len", len},
                                                         {"scale", scale}, {"exp", exp},   {"nom", nom}};
        const char* between = "";
        for (const auto& [label, list] : all) {
            if (list == nullptr)
                continue;
            out += std::string(between) + label + "=[";
            // Set only after a part was printed, so skipped parts leave no stray blank: type and
            // nom alone give "type=[...] nom=[...]".
            between = " ";
            terms(*list, " ");
            out += "]";
        }
    }
};

} // namespace

std::string treeShape(Instruction* instruction)
{
    // parseLine returns a null instruction when nothing was appended, and this text lets tests
    // compare that case too.
    if (instruction == nullptr)
        return "<none>";
    ShapeVisitor shape;
    instruction->accept(&shape);
    return shape.out;
}

} // namespace vaded_test
