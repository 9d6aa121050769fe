// The source inventory writer.
#include "vaded/Codegen/XmlEmitVisitor.h"

#include <utility>

#include "preprocessor/Resource/CopybookMacroInformationPool.h"
#include "preprocessor/Resource/ExecInformationPool.h"
#include "vaded/AST/AST.h"

namespace tavix_vaded {

namespace {

using tavix::preprocessor::CopybookMacroInformation;
using tavix::preprocessor::CopybookMacroInformationPool;
using tavix::preprocessor::ExecInformation;
using tavix::preprocessor::ExecInformationPool;

const char* execTypeName(ExecInformation::TYPE type)
{
    switch (type) {
    case ExecInformation::CICS:
        return "CICS";
    case ExecInformation::SQL:
        return "SQL";
    default:
        return "ETC";
    }
}

// TYPE of a VALUE element; a graphic string, and any kind not listed, is a STRING.
const char* valueTypeName(Value::ValueType type)
{
    static const std::pair<Value::ValueType, const char*> names[] = {
        {Value::SYMBOL, "SYMBOL"},
        {Value::STRING, "STRING"},
        {Value::DECIMAL, "DECIMAL"},
        {Value::HEXADECIMAL, "HEXADECIMAL"},
        {Value::BINARY, "BINARY"},
        {Value::CHARACTER, "CHARACTER"},
        {Value::LOCATION_COUNTER, "LOCATION_COUNTER"},
        {Value::OPERATOR, "OPERATOR"},
    };
    for (const auto& [kind, name] : names) {
        if (kind == type) {
            return name;
        }
    }
    return "STRING";
}

const char* attributeTypeName(AttributeReference::AttributeType type)
{
    switch (type) {
    case AttributeReference::LENGTH:
        return "LENGTH";
    case AttributeReference::INTEGER:
        return "INTEGER";
    case AttributeReference::SCALE:
        return "SCALE";
    default:
        return "NONE";
    }
}

} // namespace

bool XmlEmitVisitor::EmitXML(Source* source, const std::string& output_file_name)
{
    handler_.appendCommentToDoc(source != nullptr ? source->GetInputFileName() : std::string());
    visit(source);
    handler_.appendElementToDoc(handler_.getRetElement());
    return handler_.saveFile(output_file_name.c_str(), save_error_);
}

void XmlEmitVisitor::locate(Node* node)
{
    node->Node::accept(this);
}

void XmlEmitVisitor::visit(Node* node)
{
    if (node == nullptr || node->GetStartRow() == 0 || node->GetStartCol() == 0 || node->GetEndRow() == 0 ||
        node->GetEndCol() == 0) {
        return;
    }
    handler_.attributeLoc(handler_.getRetElement(), node->GetStartRow(), node->GetStartCol(), node->GetEndRow(),
                          node->GetEndCol(), node->GetLocString());
}

void XmlEmitVisitor::visit(Source* node)
{
    tinyxml2::XMLElement* root = handler_.newRetElement("ASM_SOURCE");
    if (node != nullptr) {
        handler_.setAttribute(root, "FILE", node->GetInputFileName());
    }
    appendPools(root);
    visit(node != nullptr ? node->GetProgram() : nullptr);
    handler_.appendChildLast(handler_.getRetElement(), root);
    handler_.setRetElement(root);
}

void XmlEmitVisitor::appendPools(tinyxml2::XMLElement* root)
{
    tinyxml2::XMLElement* execs = handler_.newRetElement("EXEC_STATEMENT_LIST");
    for (const ExecInformation& record : ExecInformationPool::GetInstance()->GetExecInformationList()) {
        tinyxml2::XMLElement* statement = handler_.newRetElement("EXEC_STATEMENT");
        tinyxml2::XMLElement* type = handler_.newRetElement("TYPE");
        handler_.appendChildLast(handler_.newText(execTypeName(record.GetType())), type);
        tinyxml2::XMLElement* content = handler_.newRetElement("CONTENT");
        handler_.appendChildLast(handler_.newText(record.GetContent()), content);
        handler_.appendChildLast(type, statement);
        handler_.appendChildLast(content, statement);
        handler_.appendChildLast(statement, execs);
    }
    handler_.appendChildLast(execs, root);

    tinyxml2::XMLElement* macros = handler_.newRetElement("MACRO_LIST");
    tinyxml2::XMLElement* copybooks = handler_.newRetElement("COPYBOOK_LIST");
    for (const CopybookMacroInformation& record : CopybookMacroInformationPool::GetInstance()->GetCopybookMacroList()) {
        const bool isMacro = record.GetType() == CopybookMacroInformation::MACRO;
        if (!isMacro && record.GetType() != CopybookMacroInformation::COPYBOOK) {
            continue;
        }
        tinyxml2::XMLElement* member = handler_.newRetElement(isMacro ? "MACRO" : "COPYBOOK");
        handler_.setAttribute(member, "NAME", record.GetName());
        handler_.setAttribute(member, "PATH", record.GetPath());
        handler_.setAttribute(member, "FROM", record.GetParentName());
        handler_.setAttribute(member, "ST_LINE", record.GetBeginLineNum());
        handler_.setAttribute(member, "END_LINE", record.GetEndLineNum());
        handler_.appendChildLast(member, isMacro ? macros : copybooks);
    }
    handler_.appendChildLast(macros, root);
    handler_.appendChildLast(copybooks, root);
}

void XmlEmitVisitor::visit(Program* node)
{
    tinyxml2::XMLElement* element = handler_.newRetElement("PROGRAM");
    if (node != nullptr) {
        for (Instruction* instruction : node->GetInstructionList()) {
            visit(instruction);
            handler_.appendChildOrdered(handler_.getRetElement(), element);
        }
    }
    handler_.setRetElement(element);
}

void XmlEmitVisitor::visit(Instruction* node)
{
    tinyxml2::XMLElement* element = handler_.newRetElement("INSTRUCTION");
    if (node != nullptr) {
        locate(node);
        handler_.setAttribute(element, "IS_SUPPORTED", std::string(node->IsSupported() ? "YES" : "NO"));
        if (node->GetName() != nullptr) {
            node->GetName()->accept(this);
            handler_.appendChildLast(handler_.getRetElement(), element);
        }
        if (node->GetOpcode() != nullptr) {
            node->GetOpcode()->accept(this);
            handler_.appendChildLast(handler_.getRetElement(), element);
        }
        if (node->GetOperandList() != nullptr) {
            for (Operand* operand : *node->GetOperandList()) {
                visit(operand);
                handler_.appendChildOrdered(handler_.getRetElement(), element);
            }
        }
    }
    handler_.setRetElement(element);
}

// NAME and OPCODE: the field's element holding its one value.
template <typename Field>
void XmlEmitVisitor::visitField(Field* node, const char* tag)
{
    tinyxml2::XMLElement* element = handler_.newRetElement(tag);
    if (node != nullptr) {
        locate(node);
        if (node->GetValue() != nullptr) {
            node->GetValue()->accept(this);
            handler_.appendChildLast(handler_.getRetElement(), element);
        }
    }
    handler_.setRetElement(element);
}

void XmlEmitVisitor::visit(Name* node) { visitField(node, "NAME"); }

void XmlEmitVisitor::visit(Opcode* node) { visitField(node, "OPCODE"); }

void XmlEmitVisitor::visit(Operand* node)
{
    tinyxml2::XMLElement* element = handler_.newRetElement("OPERAND");
    if (node != nullptr) {
        locate(node);
        if (node->GetExpressionList() != nullptr) {
            for (Expression* expression : *node->GetExpressionList()) {
                visit(expression);
                if (handler_.getRetElement() != nullptr) {
                    handler_.appendChildLast(handler_.getRetElement(), element);
                }
            }
        }
    }
    handler_.setRetElement(element);
}

void XmlEmitVisitor::visit(Expression* node)
{
    handler_.setRetElement(nullptr);
    if (node == nullptr) {
        return;
    }
    if (node->GetType() == Expression::NORMAL) {
        static_cast<NormalExpression*>(node)->accept(this);
    } else if (node->GetType() == Expression::DATA) {
        static_cast<DataExpression*>(node)->accept(this);
    }
}

void XmlEmitVisitor::visit(NormalExpression* node)
{
    tinyxml2::XMLElement* element = handler_.newRetElement("EXPRESSION");
    if (node != nullptr) {
        locate(node);
        if (node->GetTermList() != nullptr) {
            appendTerms(element, *node->GetTermList());
        }
    }
    handler_.setRetElement(element);
}

void XmlEmitVisitor::visit(DataExpression* node)
{
    tinyxml2::XMLElement* element = handler_.newRetElement("DATA_EXPRESSION");
    if (node != nullptr) {
        locate(node);
        appendParts(element, node->GetParts());
    }
    handler_.setRetElement(element);
}

void XmlEmitVisitor::visit(Literal* node)
{
    tinyxml2::XMLElement* element = handler_.newRetElement("LITERAL");
    if (node != nullptr) {
        locate(node);
        appendParts(element, node->GetParts());
    }
    handler_.setRetElement(element);
}

void XmlEmitVisitor::appendParts(tinyxml2::XMLElement* parent, const DataParts& parts)
{
    const std::pair<const char*, TermList*> named[] = {
        {"DUPLICATION_FACTOR", parts.duplication_factor_},
        {"DATA_TYPE", parts.data_type_},
        {"PROGRAM_TYPE", parts.program_type_},
        {"LENGTH", parts.length_},
        {"SCALE", parts.scale_},
        {"EXPONENT", parts.exponent_},
        {"NOMINAL_VALUE", parts.nominal_value_},
    };
    for (const auto& [name, terms] : named) {
        if (terms == nullptr) {
            continue;
        }
        tinyxml2::XMLElement* part = handler_.newRetElement(name);
        appendTerms(part, *terms);
        handler_.appendChildLast(part, parent);
    }
}

void XmlEmitVisitor::appendTerms(tinyxml2::XMLElement* parent, const TermList& terms)
{
    for (Term* term : terms) {
        visit(term);
        if (handler_.getRetElement() != nullptr) {
            handler_.appendChildOrdered(handler_.getRetElement(), parent);
        }
    }
}

void XmlEmitVisitor::visit(Term* node)
{
    handler_.setRetElement(nullptr);
    if (node == nullptr) {
        return;
    }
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

void XmlEmitVisitor::visit(AttributeReference* node)
{
    tinyxml2::XMLElement* element = handler_.newRetElement("ATTRIBUTE_REFERENCE");
    if (node != nullptr) {
        locate(node);
        handler_.setAttribute(element, "TYPE", std::string(attributeTypeName(node->GetType())));
        visit(node->GetTerm());
        if (handler_.getRetElement() != nullptr) {
            handler_.appendChildLast(handler_.getRetElement(), element);
        }
    }
    handler_.setRetElement(element);
}

void XmlEmitVisitor::visit(Value* node)
{
    tinyxml2::XMLElement* element = handler_.newRetElement("VALUE");
    if (node != nullptr) {
        locate(node);
        handler_.setAttribute(element, "TYPE", std::string(valueTypeName(node->GetType())));
        handler_.appendChildLast(handler_.newText(node->GetData()), element);
    }
    handler_.setRetElement(element);
}

} // namespace tavix_vaded
