/*
 * Holds what belongs to one macro definition: a block chain with fixed head and tail, local
 * declarations, ordinary symbols and nested definitions. Global declarations live in the shared
 * GlobalSymbolTable instead, so every Macro object sees the same ones. Each change to the
 * declarations is followed by DeclarationGeneration::advance(), and new code that alters them has
 * to do the same.
 */
#include "preprocessor/BlockHandler/Macro.h"

#include <iostream>
#include <utility>
#include <vector>

#include "preprocessor/AST/DCDSInstruction.h"
#include "preprocessor/AST/DataDecl.h"
#include "preprocessor/AST/GlobalSymbolTable.h"
#include "preprocessor/BlockHandler/Block.h"
#include "preprocessor/Resource/ErrorInformationPool.h"

namespace tavix::preprocessor {

namespace {

void reportNullReference() {
    std::cerr << "Null Reference" << std::endl;
    ErrorInformationPool::GetInstance()->AddErrorInformation(
        ErrorInformation("Null Reference", -1, "", 0, 0, 0, 0));
}

// The empty range handed out when a macro has no ordinary symbols.
Macro::OrdSymbolList& noOrdSymbols() {
    // Allocated once and never destroyed, so begin and end come from the same vector, compare
    // equal and stay valid until the process ends.
    static auto* none = new Macro::OrdSymbolList();
    return *none;
}

} // namespace

Macro::Macro(std::string name)
    : Name(std::move(name)), BlockHead(new Block("_BLOCK_HEAD_")), BlockTail(new Block("_BLOCK_TAIL_")) {
    // The two ends are linked at once because Block::insertNext refuses a block that has no
    // successor.
    BlockHead->setNextBlock(BlockTail);
    BlockTail->setPrevBlock(BlockHead);
    declareSystemVariables();
    DeclarationGeneration::advance();
}

void Macro::declareSystemVariables() {
    static const struct {
        DataDeclType type;
        const char* name;
    } systemVariables[] = {
        {DATA_DECL_C, "&SYSTIME"}, {DATA_DECL_C, "&SYSNDX"},       {DATA_DECL_C, "&SYSECT"},
        {DATA_DECL_S, "&SYSLIST"}, {DATA_DECL_C, "&SYSMAC"},       {DATA_DECL_A, "&SYSNEST"},
        {DATA_DECL_C, "&SYSLOC"},  {DATA_DECL_C, "&SYSIN_MEMBER"}, {DATA_DECL_C, "&SYSIN_DSN"},
    };
    for (const auto& var : systemVariables)
        LocalData.push_back(new DataDecl(var.type, var.name, nullptr, nullptr));
}

void Macro::addGlobalDataDecl(DataDecl* decl) {
    // A duplicate is left with the caller; the first declaration stays in force.
    if (decl == nullptr || findGlobalDataDecl(decl->getName()) != nullptr)
        return;
    GlobalSymbolTable::getGlobalDataList().push_back(decl);
    DeclarationGeneration::advance();
}

DataDecl* Macro::findGlobalDataDecl(const std::string& name) const {
    if (GlobalSymbolTable::getGlobalDataListSize() == 0)
        return nullptr;
    for (DataDecl* decl : GlobalSymbolTable::getGlobalDataList())
        if (decl->getName() == name)
            return decl;
    return nullptr;
}

bool Macro::addOrdSymbol(DCDSInstruction* dcds) {
    if (dcds == nullptr)
        return false;
    if (OrdSymbols == nullptr)
        OrdSymbols = new OrdSymbolList();
    // One lookup either enters the name or finds its entry. A repeated name changes the first
    // object in place, so the list keeps the order of first definition and pointers to its entries
    // stay good: two FLD1 statements give true, then false, and a list of one.
    auto [entry, added] = OrdSymbolIndex.try_emplace(dcds->getName(), dcds);
    if (!added) {
        entry->second->overwrite(dcds);
        return false;
    }
    OrdSymbols->push_back(dcds);
    return true;
}

Macro::OrdSymbolListIt Macro::getOrdSymbolListBegin() {
    // Asking for the range of an empty table counts as an error and is recorded, so callers should
    // test getOrdSymbolListSize first.
    if (OrdSymbols == nullptr) {
        reportNullReference();
        return noOrdSymbols().begin();
    }
    return OrdSymbols->begin();
}

Macro::OrdSymbolListIt Macro::getOrdSymbolListEnd() {
    if (OrdSymbols == nullptr) {
        reportNullReference();
        return noOrdSymbols().end();
    }
    return OrdSymbols->end();
}

Block* Macro::getLastBlock() const {
    // Gives the head block while nothing has been inserted.
    return BlockTail->getPrevBlock();
}

void Macro::insertMacro(Macro* child) {
    if (child == nullptr) {
        reportNullReference();
        return;
    }
    ChildList.push_back(child);
    child->setParent(this);
}

// Works like insertMacro but passes over null silently.
void Macro::addMacroIntoList(Macro* child) {
    if (child == nullptr)
        return;
    ChildList.push_back(child);
    child->setParent(this);
}

Macro* Macro::getMacro(const std::string& name) const {
    // Depth first without recursion: definitions nest as deep as a source makes them.
    std::vector<std::pair<const Macro*, size_t>> path{{this, 0}};
    // Each entry holds a macro and the index of its next child to visit. The starting macro's own
    // name is not compared.
    while (!path.empty()) {
        const Macro* macro = path.back().first;
        const size_t next = path.back().second;
        if (next == macro->ChildList.size()) {
            path.pop_back();
            continue;
        }
        // The index is advanced before emplace_back, which may move the vector's storage and leave
        // references into it dangling.
        ++path.back().second;
        Macro* child = macro->ChildList[next];
        // A child is compared before its own children are searched, so an outer definition wins
        // over one of the same name nested inside it.
        if (child->Name == name)
            return child;
        if (!child->ChildList.empty())
            path.emplace_back(child, 0);
    }
    return nullptr;
}

std::string Macro::toString() const {
    std::string text = "[MACRO name : " + Name + "]\n";
    text += "[BLOCKLIST]\n";
    for (Block* block = BlockHead; block != nullptr && block != BlockTail; block = block->getNextBlock())
        text += block->toString();
    text += "[/BLOCKLIST]\n";
    if (!ChildList.empty()) {
        text += "[MACROLIST]\n";
        for (Macro* child : ChildList)
            text += child->toString();
        text += "[/MACROLIST]\n";
    }
    text += "[/MACRO END]\n";
    return text;
}

// Implicit declarations, ordinary symbols and the positional argument count are not carried over;
// the copy starts without them.
Macro* Macro::clone() const {
    Macro* copy = new Macro(Name);
    for (DataDecl* decl : LocalData)
        copy->addDataDecl(decl->clone());
    if (NameFieldDecl != nullptr)
        copy->setNameFieldDecl(NameFieldDecl->clone());
    return copy;
}

} // namespace tavix::preprocessor
