#pragma once
// XmlEmitVisitor: writes the source inventory (ASM_SOURCE): the EXEC
// statements, macros and copybooks of the run, then every instruction broken
// down to its terms, each with the place it was read from. The document is
// printed as it is visited, so it can be written one instruction at a time
// while the source is parsed.
#include <memory>
#include <string>

#include "vaded/AST/DataParts.h"
#include "vaded/Codegen/DocumentOutput.h"
#include "vaded/Codegen/SiblingOrder.h"
#include "vaded/Codegen/Visitor.h"
#include "vaded/Codegen/XMLHandler.h"

namespace tavix_vaded {

class XmlEmitVisitor : public Visitor {
public:
    // Writes the whole document of a parsed source: true, or false with the reason in SaveError().
    bool EmitXML(Source* source, const std::string& output_file_name);

    // The document written in steps: Begin writes all that comes before the
    // first instruction, Emit one instruction, Finish the end, and puts the
    // document in place (false, with the reason in SaveError(), when it or
    // Begin failed). Instructions must come in line order, each located on a
    // line of its own, as the parsed lines give them: each then goes last.
    // Drop, or the end of the visitor, gives up a document not finished.
    bool Begin(Source* source, const std::string& output_file_name);
    void Emit(Instruction* instruction);
    bool Finish();
    void Drop() { output_.reset(); }
    const std::string& SaveError() const { return save_error_; }

    void visit(AttributeReference* node) override;
    void visit(DataExpression* node) override;
    void visit(Expression* node) override;
    void visit(Instruction* node) override;
    void visit(Literal* node) override;
    void visit(Name* node) override;
    void visit(Node* node) override;
    void visit(NormalExpression* node) override;
    void visit(Opcode* node) override;
    void visit(Operand* node) override;
    void visit(Program* node) override;
    void visit(Source* node) override;
    void visit(Term* node) override;
    void visit(Value* node) override;

private:
    // The element's location attributes, from the node's location part.
    void locate(Node* node);
    template <typename Field>
    void visitField(Field* node, const char* tag);
    // The part elements of a data operand or literal.
    void printParts(const DataParts& parts);
    // One element per term present, in sibling order.
    void printTerms(const TermList& terms);
    void printPools();
    void openSource(Source* node);

    XMLHandler handler_;
    std::unique_ptr<DocumentOutput> output_;
    std::string save_error_;
};

} // namespace tavix_vaded
