// Macro calls: the definition is found, the call's operands are bound to its
// parameters in a new frame and a nested interpreter expands its body.
#include "preprocessor/Interpreter/Interpreter.h"

#include <iostream>
#include <vector>

#include "preprocessor/AST/AST.h"
#include "preprocessor/Analyzer/Analyzer.h"
#include "preprocessor/BlockHandler/Macro.h"
#include "preprocessor/Interpreter/IPData.h"
#include "preprocessor/Interpreter/IPPCB.h"
#include "preprocessor/Interpreter/InterpreterRun.h"
#include "preprocessor/Parser/TavixPreFactory.h"
#include "preprocessor/Resource/MacroFactory.h"

namespace tavix::preprocessor {

namespace {

// Frees a call parsed from a generated statement: its expansion has copied
// what it needed (an expansion may generate many calls).
void freeCall(MCallInstruction* call) {
    // The parameter list must exist, though it may be empty, and null entries in it are skipped.
    // Subscripts go before the keyword that points to them, and operands before the list.
    for (MacroParameter* operand : *call->getParameterList()) {
        if (operand == nullptr)
            continue;
        if (IdentVarExpression* keyword = operand->getParam()) {
            delete keyword->getSubscript();
            delete keyword;
        }
        freeParamValue(operand->getInitValue());
        delete operand;
    }
    delete call->getParameterList();
    delete call->getNameField();
    delete call;
}

} // namespace

// Each scope offers its own definitions and those nested one level inside them, then the search
// moves to the parent and ends after the open code. List order decides: with A (containing B)
// listed before another B, a search for B returns the one inside A. Null means not found.
Macro* Interpreter::findMacroInScope(Macro* from, const std::string& name) {
    for (Macro* scope = from; scope != nullptr; scope = scope->getParent()) {
        for (auto it = scope->getMacroListBegin(); it != scope->getMacroListEnd(); ++it) {
            Macro* inner = *it;
            if (inner->getName() == name)
                return inner;
            for (auto child = inner->getMacroListBegin(); child != inner->getMacroListEnd(); ++child)
                if ((*child)->getName() == name)
                    return *child;
        }
        if (scope->isOpenCode())
            break;
    }
    return nullptr;
}

std::string Interpreter::interpret(MCallInstruction* inst) {
    IPPCB* pcb = IPPCB::getPCB();
    const std::string name = inst->getMacroName();
    // Messages name the statement being run; a parsed call text has no file.
    Node* site = (PC != nullptr && PC->getType() == INST_TYPE_MODEL) ? static_cast<Node*>(PC) : inst;
    // Built-in macros are tried first, so a definition with the same name is not reached from
    // here.
    if (OpCodeType builtIn = MacroFactory::getFactory()->lookupMacro(name); builtIn != OPCODE_TYPE_NONE) {
        if (site != inst)
            inst->setNode(site);
        return MacroFactory::getFactory()->interpret(this, inst, builtIn);
    }
    Macro* caller = pcb->getCurrentMacro() != nullptr ? pcb->getCurrentMacro() : CurrentMacro;
    Macro* definition = findMacroInScope(caller, name);
    if (definition == nullptr) {
        reportAt(site, "CANNOT FIND the MACRO " + name);
        return "";
    }
    // A call made at nesting level 255 is refused. The unwinding flag then stays set until a call
    // returns with the nesting level back at zero, which is tested at the end of this method.
    if (pcb->getSYSNEST() >= MAX_MACRO_NESTING) {
        reportAt(site, "macro " + name + " nested deeper than " + std::to_string(MAX_MACRO_NESTING) + " levels");
        InterpreterRun::current().unwinding = true;
        return "";
    }

    // Must come before setArgument, which takes the macro to bind from the control block. The
    // caller is put back after the expansion, or later statements would look up macros from the
    // wrong scope.
    pcb->setCurrentMacro(definition);
    std::string text;
    {
        Interpreter nested(OpenCode, definition);
        DataDecl* nameField = definition->getNameFieldDecl();
        if (nameField != nullptr) {
            IPData::interpret(nameField);
            // A call without a name field stores an empty string, so the parameter does not keep
            // the name of an earlier call.
            if (Data* element = nameField->loadData())
                element->CData = inst->getNameField() != nullptr ? inst->getNameField()->getData() : "";
        }
        setArgument(inst->getParameterList());
        Analyzer check(OpenCode, definition);
        check.analyze(definition);
        pcb->incSYSNEST();
        pcb->addSYSMAC(name);
        std::vector<const Node*>& callSites = InterpreterRun::current().callSites;
        // The call site is on the stack only while the body runs; push and pop must stay paired
        // around the nested run.
        callSites.push_back(site);
        nested.interpret();
        callSites.pop_back();
        if (nameField != nullptr)
            IPData::unload(nameField);
        // The text is moved out here because the nested interpreter is destroyed at the end of
        // this block.
        text = std::move(nested.Output);
    }
    pcb->setCurrentMacro(caller);
    if (pcb->getSYSNEST() <= 0)
        InterpreterRun::current().unwinding = false;
    return text;
}

// For parameters &A, &K=1, &B and the call X,K=5,Y: X goes to &A, the cursor passes over &K, Y
// goes to &B, and then 5 replaces the default of &K. The positional list is X,Y and the count is
// 2. A further positional operand Z would be found only through &SYSLIST.
void Interpreter::setArgument(std::vector<MacroParameter*>* parameters) {
    IPPCB* pcb = IPPCB::getPCB();
    Macro* macro = pcb->getCurrentMacro() != nullptr ? pcb->getCurrentMacro() : CurrentMacro;
    DataDecl* sysList = nullptr;
    std::vector<DataDecl*> params;
    for (auto it = macro->getDataListBegin(); it != macro->getDataListEnd(); ++it) {
        DataDecl* decl = *it;
        if (decl->getType() != DATA_DECL_S)
            continue;
        if (sysList == nullptr && decl->getName() == "&SYSLIST") {
            sysList = decl;
            continue;
        }
        // Drops what an earlier call bound, so that an operand omitted this time does not show the
        // old value.
        decl->bindArgValue(nullptr);
        params.push_back(decl);
    }

    // Built even when the call has no operands, so &SYSLIST is then bound to an empty list and the
    // count is 0.
    auto* positional = new MacroParamValueList();
    if (parameters != nullptr && !parameters->empty()) {
        std::vector<MacroParameter*> keywords;
        size_t cursor = 0;
        for (MacroParameter* operand : *parameters) {
            if (operand == nullptr)
                continue;
            if (operand->getParam() != nullptr) {
                keywords.push_back(operand);
                continue;
            }
            MacroParamValue* value = operand->getInitValue();
            // The list and the parameter receive separate clones, as the call's own values are
            // freed by freeCall. An operand without a value still takes an entry, which keeps the
            // numbering of those after it.
            positional->push_back(value != nullptr ? value->getClone() : new MacroParamValue(operand, ""));
            // Positional parameters take the operands in order; keyword
            // parameters between them are passed over.
            while (cursor < params.size() && params[cursor]->getInitValue() != nullptr)
                ++cursor;
            if (cursor < params.size()) {
                params[cursor]->bindArgValue(value != nullptr ? value->getClone() : nullptr);
                ++cursor;
            }
        }
        // Keywords are matched by name after the positional operands, so their place in the call
        // does not matter. If one is repeated, the last value stays.
        for (MacroParameter* keyword : keywords) {
            const std::string keyName = keyword->getParam()->getData();
            for (DataDecl* param : params)
                if (param->getInitValue() != nullptr && param->getName() == keyName)
                    param->bindArgValue(keyword->getInitValue() != nullptr ? keyword->getInitValue()->getClone()
                                                                           : nullptr);
        }
    }

    macro->setCountPosArg(static_cast<int>(positional->size()));
    Node position;
    auto* operands = new MacroParamValue(&position, "", positional);
    if (sysList == nullptr) {
        // Nothing else holds the list when there is no &SYSLIST, so it is freed here. The named
        // parameters are already bound at this point.
        freeParamValue(operands);
        reportError("&SYSLIST is not declared");
        return;
    }
    sysList->bindArgValue(operands);
}

std::string Interpreter::runMacroCall(const std::string& name, const std::string& operation,
                                      const std::string& operand) {
    // One parser serves every call text.
    static TavixPreFactory factory;
    IPPCB* pcb = IPPCB::getPCB();
    // A sequence symbol is left out of the call. Name L1, operation GETX and operand A,B give "L1
    // GETX A,B"; with .X as the name the text is " GETX A,B", where the leading blank keeps GETX
    // from being read as the name.
    std::string text = name.empty() || name[0] == '.' ? std::string() : name;
    text += ' ';
    text += operation;
    text += ' ';
    text += operand;
    if (pcb->getDebugFlow() != 0)
        std::cout << text << std::endl;
    factory.setTraceScanning(pcb->getDebugFlow() > 1);
    factory.setTraceParsing(pcb->getDebugFlow() > 1);
    if (PC != nullptr)
        factory.setLocation(PC->getFileName(), PC->getBeginLineNo());
    if (factory.parseStatement(text) != 0) {
        pcb->setError();
        if (PC != nullptr)
            reportAt(PC, "macro call does not parse: " + text);
    }
    // The call is taken out of the shared parser before it is expanded, because the expansion can
    // come back to this method and parse a nested call with the same parser.
    Instruction* built = factory.takeBuiltInstruction();
    if (built == nullptr || built->getType() != INST_TYPE_MCALL)
        return "";
    auto* call = static_cast<MCallInstruction*>(built);
    std::string expansion = interpret(call);
    freeCall(call);
    return expansion;
}

} // namespace tavix::preprocessor
