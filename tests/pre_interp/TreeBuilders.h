/*
 * Turns line numbers and strings into syntax-tree instructions that a test gathers in a vector and
 * passes to KeptHandler, which registers them and links them into blocks. The resulting open code
 * can be examined with body and chain, or passed to runOpenCode, which installs it in the shared
 * control block and interprets it. The control block and the error pool outlive a single call, so
 * tests see what earlier calls left there.
 */
#pragma once
// Small builders of preprocessor instructions for block and interpreter
// tests; every instruction is placed at a line of the file "T.asm".
#include <string>
#include <vector>

#include "preprocessor/AST/AST.h"
#include "preprocessor/BlockHandler/Block.h"
#include "preprocessor/BlockHandler/BlockHandler.h"
#include "preprocessor/BlockHandler/Macro.h"
#include "preprocessor/Interpreter/IPPCB.h"
#include "preprocessor/Interpreter/Interpreter.h"
#include "preprocessor/Resource/ErrorInformationPool.h"

namespace pretest {

using tavix::preprocessor::AnopInstruction;
using tavix::preprocessor::Block;
using tavix::preprocessor::BlockHandler;
using tavix::preprocessor::CopyInstruction;
using tavix::preprocessor::DeclInstType;
using tavix::preprocessor::DeclInstruction;
using tavix::preprocessor::DeclItemList;
using tavix::preprocessor::DeclareItem;
using tavix::preprocessor::ErrorInformation;
using tavix::preprocessor::ErrorInformationPool;
using tavix::preprocessor::IPPCB;
using tavix::preprocessor::IdentSeqExpression;
using tavix::preprocessor::IdentVarExpression;
using tavix::preprocessor::Instruction;
using tavix::preprocessor::Interpreter;
using tavix::preprocessor::MODEL_TYPE_NORMAL;
using tavix::preprocessor::Macro;
using tavix::preprocessor::MacroEndInstruction;
using tavix::preprocessor::MacroExitInstruction;
using tavix::preprocessor::MacroHeaderInstruction;
using tavix::preprocessor::MacroParamList;
using tavix::preprocessor::MacroParamValue;
using tavix::preprocessor::MacroParameter;
using tavix::preprocessor::MacroProtoInstruction;
using tavix::preprocessor::ModelInstruction;
using tavix::preprocessor::Node;

// Trees live until the process ends, as in the preprocessor; the registry
// keeps what a test built reachable for the leak checker.
inline void keep(const void* object) {
    // The vector itself is allocated and never deleted; a plain static vector would be destroyed
    // at exit and its pointers lost to the leak checker.
    static auto* kept = new std::vector<const void*>();
    kept->push_back(object);
}

inline void keep(const std::vector<Instruction*>& list) {
    for (Instruction* inst : list)
        keep(static_cast<const void*>(inst));
}

// A block builder whose instructions and open code stay reachable.
struct KeptHandler : BlockHandler {
    // Declaring one buildBlock hides all base overloads of that name, so both forms are repeated
    // here. The open code is fetched after the build, not before.
    void buildBlock(const std::vector<Instruction*>& list) {
        keep(list);
        BlockHandler::buildBlock(list);
        keep(getOpenCode());
    }
    void buildBlock(const std::vector<Instruction*>* list) {
        if (list != nullptr)
            keep(*list);
        BlockHandler::buildBlock(list);
        keep(getOpenCode());
    }
};

// Returned by value: each builder holds its own node and passes the address, which is valid only
// until the builder returns.
inline Node at(unsigned line) {
    return Node("T.asm", line, 1, line, 71);
}

inline Instruction* model(unsigned line, const std::string& name, const std::string& op, const std::string& operand) {
    Node n = at(line);
    return new ModelInstruction(&n, name, op, operand, MODEL_TYPE_NORMAL);
}

inline IdentSeqExpression* seq(unsigned line, const char* label) {
    Node n = at(line);
    // A null label gives a null sequence symbol, so anop(3, nullptr) builds an instruction without
    // one.
    return label == nullptr ? nullptr : new IdentSeqExpression(&n, label);
}

inline Instruction* anop(unsigned line, const char* label) {
    Node n = at(line);
    return new AnopInstruction(&n, seq(line, label));
}

inline Instruction* mexit(unsigned line) {
    Node n = at(line);
    return new MacroExitInstruction(&n, nullptr);
}

inline Instruction* macroHeader(unsigned line) {
    Node n = at(line);
    return new MacroHeaderInstruction(&n);
}

// Parameters: "&P" positional, "&K=V" keyword with default V.
inline Instruction* prototype(unsigned line, const std::string& name, const std::vector<std::string>& params = {},
                              const char* nameField = nullptr) {
    Node n = at(line);
    // Stays null when there are no parameters, so the instruction gets no list rather than an
    // empty one.
    MacroParamList* list = nullptr;
    if (!params.empty()) {
        list = new MacroParamList();
        for (const std::string& p : params) {
            // Splits at the first '=': "&K=V" has eq 2, giving the name "&K" and the default "V";
            // "&P" has no '=', so substr takes the whole text and the default stays null. "&K="
            // gives an empty default, not a null one.
            size_t eq = p.find('=');
            auto* var = new IdentVarExpression(&n, p.substr(0, eq));
            MacroParamValue* def = eq == std::string::npos ? nullptr : new MacroParamValue(&n, p.substr(eq + 1));
            list->push_back(new MacroParameter(&n, var, def));
        }
    }
    IdentVarExpression* nf = nameField == nullptr ? nullptr : new IdentVarExpression(&n, nameField);
    return new MacroProtoInstruction(&n, name, nf, list);
}

inline Instruction* mend(unsigned line) {
    Node n = at(line);
    return new MacroEndInstruction(&n, nullptr);
}

inline Instruction* decl(unsigned line, DeclInstType type, const std::vector<std::string>& names) {
    Node n = at(line);
    // Unlike the list in prototype, this one is created even when names is empty.
    auto* items = new DeclItemList();
    for (const std::string& name : names)
        items->push_back(new DeclareItem(&n, name, nullptr));
    return new DeclInstruction(&n, type, nullptr, items);
}

inline Instruction* copy(unsigned line, const std::string& member) {
    Node n = at(line);
    return new CopyInstruction(&n, member, nullptr, nullptr);
}

// The instructions of a block between its markers.
inline std::vector<Instruction*> body(Block* block) {
    std::vector<Instruction*> list;
    // Starts after the head marker and stops at the tail or at the end of the links, so adjacent
    // markers give an empty list.
    for (Instruction* i = block->getInstHead()->getNext(); i != nullptr && i != block->getInstTail(); i = i->getNext())
        list.push_back(i);
    return list;
}

// Labels of a macro's block chain, head and tail included.
inline std::vector<std::string> chain(Macro* macro) {
    std::vector<std::string> labels;
    for (Block* b = macro->getBlockHead(); b != nullptr; b = b->getNextBlock())
        labels.push_back(b->getLabel());
    return labels;
}

// Runs the open code as the preprocessor does and returns its text.
inline std::string runOpenCode(Macro* openCode) {
    // The shared control block is set before the interpreter is created and is not put back
    // afterwards; addSYSMAC is called again on every run.
    IPPCB* pcb = IPPCB::getPCB();
    pcb->setOpenCode(openCode);
    pcb->setCurrentMacro(openCode);
    pcb->addSYSMAC("OPEN CODE");
    Interpreter interpreter(openCode, nullptr);
    interpreter.interpret();
    return interpreter.getOutput();
}

inline size_t errorCount() {
    return ErrorInformationPool::GetInstance()->GetErrorInformationList().size();
}

// Needs at least one reported error, since back() on an empty list is undefined.
inline const ErrorInformation& lastError() {
    return ErrorInformationPool::GetInstance()->GetErrorInformationList().back();
}

} // namespace pretest
