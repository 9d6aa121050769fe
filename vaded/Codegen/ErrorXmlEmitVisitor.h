#pragma once
// ErrorXmlEmitVisitor: writes the error document (ERROR): the missing
// copybooks and macros, then the error records of the run. The syntax tree
// itself is not shown.
#include <memory>
#include <string>

#include "vaded/Codegen/DocumentOutput.h"
#include "vaded/Codegen/Visitor.h"
#include "vaded/Codegen/XMLHandler.h"

namespace tavix_vaded {

class ErrorXmlEmitVisitor : public Visitor {
public:
    // Writes the document, record by record: true, or false with the reason in SaveError().
    bool EmitXML(Source* source, const std::string& output_file_name);
    const std::string& SaveError() const { return save_error_; }

    void visit(Source* node) override;
    void visit(AttributeReference*) override {}
    void visit(DataExpression*) override {}
    void visit(Expression*) override {}
    void visit(Instruction*) override {}
    void visit(Literal*) override {}
    void visit(Name*) override {}
    void visit(Node*) override {}
    void visit(NormalExpression*) override {}
    void visit(Opcode*) override {}
    void visit(Operand*) override {}
    void visit(Program*) override {}
    void visit(Term*) override {}
    void visit(Value*) override {}

private:
    // Hands what is printed to the output, when the document is being written.
    void flush();

    XMLHandler handler_;
    std::unique_ptr<DocumentOutput> output_;
    std::string save_error_;
};

} // namespace tavix_vaded
