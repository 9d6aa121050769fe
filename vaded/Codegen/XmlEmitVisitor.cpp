// The source inventory writer.
#include "vaded/Codegen/XmlEmitVisitor.h"

#include <utility>
#include <vector>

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
    // Kinds other than CICS and SQL share the name ETC.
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
    // Any type not listed is written as NONE.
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

bool located(const Node* node)
{
    // Zero in any of the four numbers means no location, so a node with a start but no end counts
    // as unlocated. The same test decides the attributes and the sibling key, which keeps the two
    // in step.
    return node != nullptr && node->GetStartRow() != 0 && node->GetStartCol() != 0 && node->GetEndRow() != 0 &&
           node->GetEndCol() != 0;
}

// The key a node's element is ordered by among its siblings: its first line
// and column when it has location attributes, else 0, 0.
SiblingKey keyOf(const Node* node)
{
    return located(node) ? SiblingKey{node->GetStartRow(), node->GetStartCol()} : SiblingKey{};
}

std::vector<std::size_t> instructionOrder(const InstructionList& instructions)
{
    SiblingOrder order;
    for (std::size_t i = 0; i < instructions.size(); ++i) {
        order.appendOrdered(keyOf(instructions[i]), i);
    }
    return order.items();
}

} // namespace

// Has the whole list at hand, so it can put the instructions in sibling order before emitting
// them, which the stepwise calls cannot. Without a source the document still gets its lists and an
// empty PROGRAM; a source that is given must have a program.
bool XmlEmitVisitor::EmitXML(Source* source, const std::string& output_file_name)
{
    if (!Begin(source, output_file_name)) {
        return false;
    }
    if (source != nullptr) {
        const InstructionList& instructions = source->GetProgram()->GetInstructionList();
        for (std::size_t item : instructionOrder(instructions)) {
            Emit(instructions[item]);
        }
    }
    return Finish();
}

bool XmlEmitVisitor::Begin(Source* source, const std::string& output_file_name)
{
    output_ = std::make_unique<DocumentOutput>(output_file_name);
    if (!output_->open()) {
        // The reason is copied out before the output is destroyed. With output_ empty, a later
        // Emit() does nothing and Finish() returns false, leaving this reason in place.
        save_error_ = output_->error();
        output_.reset();
        return false;
    }
    handler_.appendComment(source != nullptr ? source->GetInputFileName() : std::string());
    // Prints the EXEC, macro and copybook pools as they stand now, so they must be filled before
    // Begin(); records added while instructions are emitted do not reach the document.
    openSource(source);
    // ASM_SOURCE and PROGRAM both stay open, as the parents of what Emit() prints, until Finish()
    // closes them in reverse order.
    handler_.openElement("PROGRAM");
    handler_.flushTo(*output_);
    return true;
}

void XmlEmitVisitor::Emit(Instruction* instruction)
{
    // The printed text goes to the output in blocks of about this size.
    constexpr std::size_t FlushSize = std::size_t{256} << 10;
    if (output_ != nullptr) {
        visit(instruction);
        // Checked between instructions, so the buffer holds at most about 256 KiB plus the text of
        // one instruction. The printer keeps its open elements over the flush.
        if (handler_.printed().size() >= FlushSize) {
            handler_.flushTo(*output_);
        }
    }
}

bool XmlEmitVisitor::Finish()
{
    // No output means that Begin() failed, was not called, or that the document was dropped or
    // already finished.
    if (output_ == nullptr) {
        return false;
    }
    handler_.closeElement(); // PROGRAM
    handler_.closeElement(); // ASM_SOURCE
    handler_.flushTo(*output_);
    const bool written = output_->commit();
    // Read after commit(), so that it covers the commit as well, and before reset() destroys the
    // output.
    save_error_ = output_->error();
    output_.reset();
    return written;
}

void XmlEmitVisitor::locate(Node* node)
{
    // The qualified call runs Node's own accept(), which comes back to visit(Node*). A plain
    // accept() could reach the visit of the concrete class and open the element a second time. The
    // node must not be null; callers check.
    node->Node::accept(this);
}

void XmlEmitVisitor::visit(Node* node)
{
    // Adds attributes to the element just opened, so callers locate a node before printing its
    // children or text, which end the start tag. A node without a full location gets none of the
    // attributes.
    if (located(node)) {
        handler_.attributeLoc(node->GetStartRow(), node->GetStartCol(), node->GetEndRow(), node->GetEndCol());
    }
}

void XmlEmitVisitor::visit(Source* node)
{
    openSource(node);
    // The conditional gives the null pointer the type GetProgram() returns; a bare nullptr would
    // fit every visit overload and not compile. An absent program becomes an empty PROGRAM
    // element.
    visit(node != nullptr ? node->GetProgram() : nullptr);
    handler_.closeElement();
}

void XmlEmitVisitor::openSource(Source* node)
{
    // Leaves ASM_SOURCE open for the caller to close. FILE must be set before printPools(), whose
    // first child ends the start tag.
    handler_.openElement("ASM_SOURCE");
    if (node != nullptr) {
        handler_.setAttribute("FILE", node->GetInputFileName());
    }
    printPools();
}

void XmlEmitVisitor::printPools()
{
    // The three lists are written even when empty. TYPE and CONTENT are child elements here, while
    // macros and copybooks carry their data as attributes.
    handler_.openElement("EXEC_STATEMENT_LIST");
    for (const ExecInformation& record : ExecInformationPool::GetInstance()->GetExecInformationList()) {
        handler_.openElement("EXEC_STATEMENT");
        handler_.openElement("TYPE");
        handler_.appendText(execTypeName(record.GetType()));
        handler_.closeElement();
        handler_.openElement("CONTENT");
        handler_.appendText(record.GetContent());
        handler_.closeElement();
        handler_.closeElement();
    }
    handler_.closeElement();

    const auto& members = CopybookMacroInformationPool::GetInstance()->GetCopybookMacroList();
    // One pool holds both kinds, so it is read twice, macros first; within each list the records
    // keep the order of the pool.
    for (const auto kind : {CopybookMacroInformation::MACRO, CopybookMacroInformation::COPYBOOK}) {
        const bool isMacro = kind == CopybookMacroInformation::MACRO;
        handler_.openElement(isMacro ? "MACRO_LIST" : "COPYBOOK_LIST");
        for (const CopybookMacroInformation& record : members) {
            if (record.GetType() != kind) {
                continue;
            }
            handler_.openElement(isMacro ? "MACRO" : "COPYBOOK");
            handler_.setAttribute("NAME", record.GetName());
            handler_.setAttribute("PATH", record.GetPath());
            handler_.setAttribute("FROM", record.GetParentName());
            handler_.setAttribute("ST_LINE", record.GetBeginLineNum());
            handler_.setAttribute("END_LINE", record.GetEndLineNum());
            handler_.closeElement();
        }
        handler_.closeElement();
    }
}

void XmlEmitVisitor::visit(Program* node)
{
    handler_.openElement("PROGRAM");
    // Used when the tree is visited as a whole; the stepwise path opens PROGRAM in Begin() and
    // goes straight to the instructions.
    if (node != nullptr) {
        const InstructionList& instructions = node->GetInstructionList();
        for (std::size_t item : instructionOrder(instructions)) {
            visit(instructions[item]);
        }
    }
    handler_.closeElement();
}

void XmlEmitVisitor::visit(Instruction* node)
{
    handler_.openElement("INSTRUCTION");
    if (node != nullptr) {
        locate(node);
        handler_.setAttribute("IS_SUPPORTED", node->IsSupported() ? "YES" : "NO");
        // NAME and OPCODE go last, the operands in sibling order after them.
        constexpr std::size_t NameItem = 0;
        // Children are numbered so that one list can order them all: 0 is the name, 1 the opcode,
        // 2 + i operand i. Item 4 is thus operand 2. Absent names and opcodes are left out of
        // `present`.
        constexpr std::size_t OpcodeItem = 1;
        constexpr std::size_t FirstOperand = 2;
        const OperandList* operands = node->GetOperandList();
        std::vector<std::size_t> present;
        present.reserve(FirstOperand + (operands != nullptr ? operands->size() : 0));
        // First tests whether the children already stand in order, which spares building a
        // SiblingOrder. Opcode at column 10 and operands at 16 and 20 pass. An operand without a
        // location has key 0, 0, which is never greater than the key before it, so it leads to the
        // full placement if anything precedes it.
        ArrivalOrder arrival;
        if (node->GetName() != nullptr) {
            arrival.appendLast(keyOf(node->GetName()));
            present.push_back(NameItem);
        }
        if (node->GetOpcode() != nullptr) {
            arrival.appendLast(keyOf(node->GetOpcode()));
            present.push_back(OpcodeItem);
        }
        if (operands != nullptr) {
            for (std::size_t i = 0; i < operands->size(); ++i) {
                arrival.appendOrdered(keyOf((*operands)[i]));
                present.push_back(FirstOperand + i);
            }
        }
        // Repeats the same appends with real placement. With the name at column 1, the opcode at
        // 10 and operands at 20 and 16, the second operand goes right after the opcode and the
        // items become 0, 1, 3, 2.
        if (!arrival.kept()) {
            SiblingOrder order;
            for (std::size_t item : present) {
                const Node* child = item == NameItem     ? node->GetName()
                                    : item == OpcodeItem ? static_cast<const Node*>(node->GetOpcode())
                                                         : (*operands)[item - FirstOperand];
                // Must treat each item as the arrival test above did, or the two paths would order
                // the same children differently.
                if (item < FirstOperand) {
                    order.appendLast(keyOf(child), item);
                } else {
                    order.appendOrdered(keyOf(child), item);
                }
            }
            present = order.items();
        }
        for (std::size_t item : present) {
            if (item == NameItem) {
                node->GetName()->accept(this);
            } else if (item == OpcodeItem) {
                node->GetOpcode()->accept(this);
            } else {
                // A null operand in the list still gets an empty OPERAND element, unlike a null
                // expression or term, which leaves nothing.
                visit((*operands)[item - FirstOperand]);
            }
        }
    }
    handler_.closeElement();
}

// NAME and OPCODE: the field's element holding its one value.
template <typename Field>
void XmlEmitVisitor::visitField(Field* node, const char* tag)
{
    // The element is written even for a null node or one without a value, and then stays empty.
    handler_.openElement(tag);
    if (node != nullptr) {
        locate(node);
        if (node->GetValue() != nullptr) {
            node->GetValue()->accept(this);
        }
    }
    handler_.closeElement();
}

void XmlEmitVisitor::visit(Name* node) { visitField(node, "NAME"); }

void XmlEmitVisitor::visit(Opcode* node) { visitField(node, "OPCODE"); }

void XmlEmitVisitor::visit(Operand* node)
{
    handler_.openElement("OPERAND");
    if (node != nullptr) {
        locate(node);
        if (node->GetExpressionList() != nullptr) {
            // Expressions keep the order of the list; their locations are not compared, as they
            // are for operands and terms.
            for (Expression* expression : *node->GetExpressionList()) {
                visit(expression);
            }
        }
    }
    handler_.closeElement();
}

// An absent expression, or one of no known kind, has no element.
void XmlEmitVisitor::visit(Expression* node)
{
    if (node == nullptr) {
        return;
    }
    // The casts are unchecked, so GetType() must name the real class of the node. accept() then
    // leads to the visit for that class.
    if (node->GetType() == Expression::NORMAL) {
        static_cast<NormalExpression*>(node)->accept(this);
    } else if (node->GetType() == Expression::DATA) {
        static_cast<DataExpression*>(node)->accept(this);
    }
}

void XmlEmitVisitor::visit(NormalExpression* node)
{
    handler_.openElement("EXPRESSION");
    if (node != nullptr) {
        locate(node);
        if (node->GetTermList() != nullptr) {
            // The terms become direct children of EXPRESSION, in the order printTerms() finds.
            printTerms(*node->GetTermList());
        }
    }
    handler_.closeElement();
}

void XmlEmitVisitor::visit(DataExpression* node)
{
    handler_.openElement("DATA_EXPRESSION");
    if (node != nullptr) {
        locate(node);
        // Shares printParts() with LITERAL, so a change to the part elements shows in both.
        printParts(node->GetParts());
    }
    handler_.closeElement();
}

void XmlEmitVisitor::visit(Literal* node)
{
    handler_.openElement("LITERAL");
    if (node != nullptr) {
        locate(node);
        printParts(node->GetParts());
    }
    handler_.closeElement();
}

void XmlEmitVisitor::printParts(const DataParts& parts)
{
    // The order of this table is the order of the elements in the document. A null list leaves its
    // element out, while a list that is present but empty gives an empty element. The part
    // elements carry no location of their own; the terms inside do.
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
        handler_.openElement(name);
        printTerms(*terms);
        handler_.closeElement();
    }
}

void XmlEmitVisitor::printTerms(const TermList& terms)
{
    // Same two steps as for operands: test the arrival order, and place the terms only if it does
    // not hold. Terms at columns 16, 20, 18 fail the test and come out as 16, 18, 20.
    ArrivalOrder arrival;
    for (const Term* term : terms) {
        // Null terms are skipped in the test, as their key 0, 0 would break the order for nothing;
        // visit(Term*) ignores them in the direct loop below.
        if (term != nullptr) {
            arrival.appendOrdered(keyOf(term));
        }
    }
    if (arrival.kept()) {
        for (Term* term : terms) {
            visit(term);
        }
        return;
    }
    // Items are indexes into `terms`, so skipping null entries does not shift the numbers of the
    // others.
    SiblingOrder order;
    for (std::size_t i = 0; i < terms.size(); ++i) {
        if (terms[i] != nullptr) {
            order.appendOrdered(keyOf(terms[i]), i);
        }
    }
    for (std::size_t item : order.items()) {
        visit(terms[item]);
    }
}

// An absent term has no element.
void XmlEmitVisitor::visit(Term* node)
{
    if (node == nullptr) {
        return;
    }
    // GetType() must match the real class, as the casts are unchecked. A type outside these three
    // prints nothing.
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
    handler_.openElement("ATTRIBUTE_REFERENCE");
    if (node != nullptr) {
        locate(node);
        // TYPE has to be set before the term is visited, since the term's element ends this start
        // tag.
        handler_.setAttribute("TYPE", attributeTypeName(node->GetType()));
        visit(node->GetTerm());
    }
    handler_.closeElement();
}

void XmlEmitVisitor::visit(Value* node)
{
    handler_.openElement("VALUE");
    if (node != nullptr) {
        locate(node);
        // Location and TYPE come before the text, which ends the start tag. The text also keeps
        // the end tag on the same line, so no blanks are added to the value.
        handler_.setAttribute("TYPE", valueTypeName(node->GetType()));
        handler_.appendText(node->GetData());
    }
    handler_.closeElement();
}

} // namespace tavix_vaded
