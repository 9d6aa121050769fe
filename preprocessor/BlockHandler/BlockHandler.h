#pragma once
// BlockHandler: arranges a parsed instruction list into the open code's
// block chain and its (nested) macro definitions; takes the SET-symbol
// declarations out of the list.
#include <string>
#include <vector>

#include "preprocessor/AST/DataDecl.h"

namespace tavix::preprocessor {

class Block;
class Instruction;
class LitExpression;
class Macro;
class ModelInstruction;
class Node;

class BlockHandler {
public:
    // Creates the open code and declares &SYSDATC, &SYSDATE, &SYSPARM and
    // &SYSSPLV globally (once per process).
    BlockHandler();
    ~BlockHandler() = default;

    // A null list counts as empty.
    void buildBlock(const std::vector<Instruction*>* instList);
    void buildBlock(const std::vector<Instruction*>& instList) { buildBlock(&instList); }
    Macro* getOpenCode() const { return OpenCode; }

    // Parses "name operation operand" of a DC/DS statement and records the
    // instruction as an ordinary symbol of the open code. A parsed copy
    // that only updated an existing entry is freed: nothing refers to it.
    // Messages about the text name the file and line of `where`.
    static void recordParsedSymbol(Macro* openCode, const std::string& text, const Node* where = nullptr);
    // Whether building the blocks records the ordinary symbol of this model
    // statement from its own text: a named DC or DS with nothing to substitute.
    static bool recordsSymbolAsWritten(const ModelInstruction& model);

private:
    void addToCurrentBlock(Instruction* inst);
    void startBlock(const char* label);
    void declareGlobal(DataDeclType kind, const std::string& name, LitExpression* dim);

    Macro* OpenCode;
    Macro* CurrMacro;
    Block* CurrBlock;
    // MACRO statements whose MEND has not been seen yet, innermost last.
    std::vector<Instruction*> OpenHeaders;
};

} // namespace tavix::preprocessor
