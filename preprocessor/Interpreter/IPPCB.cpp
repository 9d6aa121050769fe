/*
 * Keeps the state that outlives a single expansion in one heap object, which getPCB creates on
 * first request and hands to every caller. reset puts its fields back to their starting values
 * without replacing the object, so pointers to it stay valid. Synonyms are stored as single links
 * and followed only at lookup, while ordinary symbols are counted by name, with a separate counter
 * for statements without one.
 */
#include "preprocessor/Interpreter/IPPCB.h"

#include "preprocessor/LineHandler/SynonymChain.h"

#include <cstdio>

namespace tavix::preprocessor {

IPPCB* IPPCB::getPCB() {
    static IPPCB* pcb = nullptr;
    if (pcb == nullptr) {
        pcb = new IPPCB();
        pcb->setPrintMacroPath(0);
    }
    return pcb;
}

void IPPCB::reset() {
    OpenCode = nullptr;
    CurrentMacro = nullptr;
    SYSECT.clear();
    SYSLOC.clear();
    SYSNDX = 0;
    SYSNEST = 0;
    SYSMAC.clear();
    PrintMacroPath = 0;
    DebugFlow = 0;
    ErrorFlag = false;
    OpSynMap.clear();
    OrdinarySymbolMap.clear();
    UnnamedStatements = 0;
    SynonymTargets.clear();
}

std::string IPPCB::getSYSNDX() const {
    char text[16];
    std::snprintf(text, sizeof(text), "%04d", SYSNDX);
    return text;
}

void IPPCB::removeSYSMAC() {
    if (!SYSMAC.empty())
        SYSMAC.pop_back();
}

std::string IPPCB::getSYSMAC(int32_t n) const {
    if (n < 0 || static_cast<size_t>(n) >= SYSMAC.size())
        return "";
    // The newest name is at the end of the vector, so n counts backwards: with three names, n = 0
    // reads index 2 and n = 2 reads index 0.
    return SYSMAC[SYSMAC.size() - 1 - static_cast<size_t>(n)];
}

void IPPCB::addOpSyn(const std::string& newWord, const std::string& oldWord) {
    OpSynMap[newWord] = oldWord;
}

void IPPCB::removeOpSyn(const std::string& word) {
    OpSynMap.erase(word);
}

std::string IPPCB::lookupOpSyn(const std::string& word) const {
    return followSynonyms(OpSynMap, word);
}

static bool isCountable(const std::string& name) {
    return name.find_first_of(".&*") == std::string::npos;
}

void IPPCB::testAndAddOrdinarySymbol(const std::string& name) {
    // Most statements have no name: counted without a hash lookup.
    if (name.empty())
        ++UnnamedStatements;
    else if (isCountable(name))
        ++OrdinarySymbolMap[name];
}

int32_t IPPCB::countOrdinarySymbol(const std::string& name) const {
    if (name.empty())
        return UnnamedStatements;
    if (!isCountable(name))
        return 0;
    auto it = OrdinarySymbolMap.find(name);
    return it == OrdinarySymbolMap.end() ? 0 : it->second;
}

} // namespace tavix::preprocessor
