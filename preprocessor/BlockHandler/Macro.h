#pragma once
// Macro: one macro definition, or the open code ("_OPEN_CODE_"): its block
// chain, its local declarations and the definitions written inside it.
#include <string>
#include <unordered_map>
#include <vector>

#include "preprocessor/AST/DeclarationGeneration.h"

namespace tavix::preprocessor {

class Block;
class DataDecl;
class DCDSInstruction;

class Macro {
public:
    using DataList = std::vector<DataDecl*>;
    using DataListIt = DataList::iterator;
    using MacroList = std::vector<Macro*>;
    using MacroListIt = MacroList::iterator;
    using OrdSymbolList = std::vector<DCDSInstruction*>;
    using OrdSymbolListIt = OrdSymbolList::iterator;

    static constexpr const char* OPEN_CODE_NAME = "_OPEN_CODE_";

    explicit Macro(std::string name);
    // Frees nothing but the name: blocks, declarations and children stay.
    ~Macro() = default;

    const std::string& getName() const { return Name; }
    void setName(const std::string& name) { Name = name; }
    DataDecl* getNameFieldDecl() const { return NameFieldDecl; }
    void setNameFieldDecl(DataDecl* decl) {
        NameFieldDecl = decl;
        DeclarationGeneration::advance();
    }

    // Local declarations: system variables, parameters, LCLx symbols.
    void addDataDecl(DataDecl* decl) {
        LocalData.push_back(decl);
        DeclarationGeneration::advance();
    }
    size_t getDataListSize() const { return LocalData.size(); }
    DataListIt getDataListBegin() { return LocalData.begin(); }
    DataListIt getDataListEnd() { return LocalData.end(); }

    // Declarations made for SET targets that were never declared.
    void addImplicitDataDecl(DataDecl* decl) {
        ImplicitDataList.push_back(decl);
        DeclarationGeneration::advance();
    }
    size_t getImplicitDataListSize() const { return ImplicitDataList.size(); }
    DataListIt getImplicitDataListBegin() { return ImplicitDataList.begin(); }
    DataListIt getImplicitDataListEnd() { return ImplicitDataList.end(); }

    // Enters the declaration in the global table unless the name is there.
    void addGlobalDataDecl(DataDecl* decl);
    // The global declaration of that name, or null.
    DataDecl* findGlobalDataDecl(const std::string& name) const;

    // Ordinary symbols of DC/DS statements; a second one of a name
    // overwrites the first in place. True when `dcds` itself was kept.
    bool addOrdSymbol(DCDSInstruction* dcds);
    size_t getOrdSymbolListSize() const { return OrdSymbols ? OrdSymbols->size() : 0; }
    OrdSymbolListIt getOrdSymbolListBegin();
    OrdSymbolListIt getOrdSymbolListEnd();

    Block* getBlockHead() const { return BlockHead; }
    Block* getBlockTail() const { return BlockTail; }
    // The block just before the tail.
    Block* getLastBlock() const;

    // Appends a nested definition and makes this macro its parent.
    void insertMacro(Macro* child);
    Macro* getParent() const { return Parent; }
    void setParent(Macro* parent) { Parent = parent; }
    MacroListIt getMacroListBegin() { return ChildList.begin(); }
    MacroListIt getMacroListEnd() { return ChildList.end(); }
    size_t getMacroListSize() const { return ChildList.size(); }
    void addMacroIntoList(Macro* child);
    // Depth-first search of the nested definitions; null when absent.
    Macro* getMacro(const std::string& name) const;

    int getCountPosArg() const { return CountPosArg; }
    void setCountPosArg(int count) { CountPosArg = count; }

    bool isOpenCode() const { return Name == OPEN_CODE_NAME; }
    std::string toString() const;
    // Same name, own system variables, copies of the local declarations
    // and of the name-field declaration; no blocks or children.
    Macro* clone() const;

private:
    void declareSystemVariables();

    std::string Name;
    DataList LocalData;
    DataList ImplicitDataList;
    DataDecl* NameFieldDecl = nullptr;
    OrdSymbolList* OrdSymbols = nullptr;
    std::unordered_map<std::string, DCDSInstruction*> OrdSymbolIndex;
    Block* BlockHead;
    Block* BlockTail;
    Macro* Parent = nullptr;
    MacroList ChildList;
    int CountPosArg = 0;
};

} // namespace tavix::preprocessor
