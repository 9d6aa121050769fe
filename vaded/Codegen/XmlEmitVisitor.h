#pragma once
// XmlEmitVisitor: writes the source inventory (ASM_SOURCE): the EXEC
// statements, macros and copybooks of the run, then every instruction broken
// down to its terms, each with the place it was read from.
#include <string>

#include "vaded/Codegen/Visitor.h"
#include "vaded/Codegen/XMLHandler.h"
#include "vaded/AST/DataParts.h"

namespace tavix_vaded {

class XmlEmitVisitor : public Visitor {
public:
    // Builds and saves the document: true, or false with the reason in SaveError().
    bool EmitXML(Source* source, const std::string& output_file_name);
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
    // The part elements of a data operand or literal, under parent.
    void appendParts(tinyxml2::XMLElement* parent, const DataParts& parts);
    // One element per term present, in position order.
    void appendTerms(tinyxml2::XMLElement* parent, const TermList& terms);
    void appendPools(tinyxml2::XMLElement* root);

    XMLHandler handler_;
    std::string save_error_;
};

} // namespace tavix_vaded
