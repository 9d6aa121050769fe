/*
 * Runs a built-in macro for one call and gathers its expansion as text. interpret drives the
 * derived class through its hooks in a fixed order, and the statements they append collect in
 * Output. Operands reach the derived class through resolveOperands, which fills its fields and the
 * positional array. Global SET symbols are declared in the open code rather than in the macro
 * object, which is how a value outlasts the call.
 */
#include "preprocessor/Resource/SystemMacro.h"

#include <iostream>
#include <string>
#include <vector>

#include "preprocessor/AST/AST.h"
#include "preprocessor/BlockHandler/Block.h"
#include "preprocessor/BlockHandler/BlockHandler.h"
#include "preprocessor/Interpreter/IPData.h"
#include "preprocessor/Interpreter/IPExprNumber.h"
#include "preprocessor/Interpreter/IPPCB.h"
#include "preprocessor/Interpreter/InterpreterRun.h"
#include "preprocessor/Resource/StatementLine.h"

namespace tavix::preprocessor {

namespace {

// The field of `element` that `type` names takes `value`; false for a kind
// without such a field.
bool storeAs(DataDeclType type, const std::string& value, Data& element) {
    // Works on a copy of the element, so the fields that the kind does not name keep their values.
    Data stored = element;
    switch (type) {
    case DATA_DECL_C:
        stored.CData = value;
        break;
    case DATA_DECL_B:
        // Text that does not begin with 0 or 1 leaves the element unchanged and still counts as
        // handled. Only the first character matters: "10" stores true.
        if (value.empty() || (value[0] != '0' && value[0] != '1'))
            return true;
        stored.BData = value[0] == '1';
        break;
    case DATA_DECL_A:
        readDecimal32(value, stored.AData);
        break;
    default:
        return false;
    }
    element.store(stored);
    return true;
}

} // namespace

// The base gets an empty name; messages and &SYSMAC take the name from the call instead.
SystemMacro::SystemMacro(const std::string& /*name*/, MCallInstruction* call) : Macro(""), MCall(call) {}

SystemMacro::~SystemMacro() {
    for (auto decl = getDataListBegin(); decl != getDataListEnd(); ++decl)
        delete *decl;
    // The instructions are reached through their block, so they are deleted before it.
    for (Block* block : {getBlockHead(), getBlockTail()}) {
        delete block->getInstHead();
        delete block->getInstTail();
        delete block;
    }
}

std::string SystemMacro::interpret(Interpreter* ip) {
    IPPCB* pcb = IPPCB::getPCB();
    Output.clear();
    // Must come before resolveOperand, or defaults set here would overwrite the values from the
    // call.
    initLocalVars();
    loadGBLVars();
    resolveLabel();
    resolveOperand();
    // Raised before createInstructions, which may build labels from it, and not lowered
    // afterwards, so a later call gets another index. The nesting level and the macro name are
    // undone.
    pcb->incSYSNDX();
    pcb->incSYSNEST();
    pcb->addSYSMAC(MCall->getMacroName());
    createInstructions(ip);
    pcb->decSYSNEST();
    pcb->removeSYSMAC();
    return Output;
}

void SystemMacro::resolveLabel() {
    LABEL = MCall->getNameField() != nullptr ? MCall->getNameField()->getData() : "";
}

void SystemMacro::addInstruction(const std::string& name, const std::string& opcode, const std::string& operand) {
    Output += statementLine(name, opcode, operand);
}

void SystemMacro::addDataInstruction(const std::string& name, const std::string& opcode, const std::string& operand) {
    // The symbol is recorded from text with single blanks, not from the column layout; an empty
    // name leaves a leading blank.
    BlockHandler::recordParsedSymbol(IPPCB::getPCB()->getOpenCode(), name + " " + opcode + " " + operand, MCall);
    addInstruction(name, opcode, operand);
}

DataDecl* SystemMacro::addGlobalDataDecl(DataDeclType type, const std::string& name, int dim) {
    // Without an open code the macro itself holds the declaration, which then lasts no longer than
    // this object.
    Macro* openCode = IPPCB::getPCB()->getOpenCode() != nullptr ? IPPCB::getPCB()->getOpenCode() : this;
    // The existing declaration is returned with its own type and size, which can differ from those
    // asked for.
    if (DataDecl* existing = openCode->findGlobalDataDecl(name))
        return existing;
    Node position;
    auto* decl = new DataDecl(type, name, new LitExpression(&position, LIT_TYPE_NUMERIC, std::to_string(dim)), nullptr);
    openCode->addGlobalDataDecl(decl);
    IPData::interpret(decl);
    return decl;
}

DataDecl* SystemMacro::setGlobalDataDecl(DataDeclType type, const std::string& name, int dim,
                                         const std::string& value) {
    // `dim` is both the size of a new declaration and the element to write: 3 on an undeclared
    // name declares three elements and writes the last, at index 2.
    if (dim < 1) {
        reportError("dim should be greater than 0");
        return nullptr;
    }
    DataDecl* decl = findGlobalDataDecl(name);
    if (decl == nullptr)
        decl = addGlobalDataDecl(type, name, dim);
    // A declaration found by name may have no storage yet, and the size check and the write below
    // need it.
    if (!decl->isAllocated())
        IPData::allocateStorage(decl);
    // An existing array does not grow: element 5 of a three-element symbol is reported and nothing
    // is written.
    if (static_cast<size_t>(dim) > decl->getStorageSize()) {
        reportCallError("element " + std::to_string(dim) + " of " + name + " is beyond its " +
                        std::to_string(decl->getStorageSize()) + " elements");
        return decl;
    }
    // The field is chosen by the `type` passed in, not by the declared one, so a character value
    // written to an arithmetic symbol leaves its number alone.
    if (!storeAs(type, value, *decl->loadData(dim - 1)))
        reportError("not supported");
    return decl;
}

void SystemMacro::printMNOTE(const std::string& message) {
    std::cout << "[MNOTE : " << message << "]" << std::endl;
}

void SystemMacro::resolveOperands(std::initializer_list<KeywordField> keywords, int positionalTaken) {
    int positional = 0;
    std::vector<std::string> ignored;
    for (MacroParameter* operand : *MCall->getParameterList()) {
        if (operand == nullptr)
            continue;
        // An operand without a value gives empty text, which replaces the default of a matching
        // keyword field.
        const std::string value = operand->getInitValue() != nullptr ? operand->getInitValue()->toString() : "";
        if (operand->getParam() == nullptr) {
            if (positional < MaxPositional)
                p[positional] = value;
            // Operands past the end of p are still counted and listed. With one taken, SET,A,B on
            // AMODESW warns "positional operands A,B ignored, AMODESW takes 1", although p[1] and
            // p[2] hold A and B.
            if (positional >= positionalTaken)
                ignored.push_back(value);
            ++positional;
            continue;
        }
        const std::string keyword = operand->getParam()->getData();
        for (const KeywordField& entry : keywords)
            if (keyword == entry.keyword) {
                *entry.field = value;
                break;
            }
    }
    if (ignored.empty())
        return;
    std::string values;
    for (const std::string& value : ignored)
        values += (values.empty() ? "" : ",") + value;
    const std::string& name = MCall->getMacroName();
    reportCallWarning((ignored.size() == 1 ? "positional operand " : "positional operands ") + values +
                      " ignored, " + name + " takes " +
                      (positionalTaken == 0 ? std::string("none") : std::to_string(positionalTaken)));
}

// Only prints, whereas reportCallError goes through reportAt to make an error record.
void SystemMacro::reportCallWarning(const std::string& message) {
    std::cerr << MCall->getFileName() << ":" << MCall->getBeginLineNo() << ": warning: " << MCall->getMacroName()
              << ": " << message << std::endl;
}

void SystemMacro::reportCallError(const std::string& message) {
    reportAt(MCall, MCall->getMacroName() + ": " + message);
}

} // namespace tavix::preprocessor
