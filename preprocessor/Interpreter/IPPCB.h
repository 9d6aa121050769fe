#pragma once
// IPPCB: the interpreter's process control block. State that outlives one
// expansion: nesting, invocation counter, current section, synonyms of
// model-statement operations, ordinary-symbol counts and the error flag.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "preprocessor/LineHandler/SynonymChain.h"

namespace tavix::preprocessor {

class Macro;

class IPPCB {
public:
    // The one control block of the process, created on first use.
    static IPPCB* getPCB();

    Macro* getOpenCode() const { return OpenCode; }
    void setOpenCode(Macro* macro) { OpenCode = macro; }
    Macro* getCurrentMacro() const { return CurrentMacro; }
    void setCurrentMacro(Macro* macro) { CurrentMacro = macro; }

    void setSYSECT(const std::string& name) { SYSECT = name; }
    const std::string& getSYSECT() const { return SYSECT; }
    void setSYSLOC(const std::string& name) { SYSLOC = name; }
    const std::string& getSYSLOC() const { return SYSLOC; }

    void incSYSNDX() { ++SYSNDX; }
    // At least four digits with leading zeros ("0001", "12345").
    std::string getSYSNDX() const;
    void incSYSNEST() { ++SYSNEST; }
    void decSYSNEST() { --SYSNEST; }
    int32_t getSYSNEST() const { return SYSNEST; }

    void addSYSMAC(const std::string& name) { SYSMAC.push_back(name); }
    // Removes the newest name; nothing on an empty list.
    void removeSYSMAC();
    // The name n places before the newest; empty outside the list.
    std::string getSYSMAC(int32_t n) const;
    size_t getSYSMACSize() const { return SYSMAC.size(); }

    int32_t getDebugFlow() const { return DebugFlow; }
    void setDebugFlow(int32_t level) { DebugFlow = level; }
    int32_t getPrintMacroPath() const { return PrintMacroPath; }
    void setPrintMacroPath(int32_t flag) { PrintMacroPath = flag; }

    // A later synonym of the same word replaces the earlier one.
    void addOpSyn(const std::string& newWord, const std::string& oldWord);
    void removeOpSyn(const std::string& word);
    // End of the synonym chain; a chain that comes back to a word already
    // visited ends at the last word not yet visited.
    std::string lookupOpSyn(const std::string& word) const;

    // Instruction words given a synonym by OPSYN: a macro of that name may
    // take their place, without one they stay instructions.
    void addSynonymTarget(const std::string& word) { SynonymTargets.insert(word); }
    void removeSynonymTarget(const std::string& word) { SynonymTargets.erase(word); }
    bool isSynonymTarget(const std::string& word) const { return SynonymTargets.count(word) != 0; }

    // Names holding ".", "&" or "*" are not counted.
    void testAndAddOrdinarySymbol(const std::string& name);
    int32_t countOrdinarySymbol(const std::string& name) const;

    void setError() { ErrorFlag = true; }
    bool isError() const { return ErrorFlag; }

    // Back to the state of a new process (harnesses running many inputs).
    void reset();

private:
    IPPCB() = default;
    IPPCB(const IPPCB&) = delete;
    IPPCB& operator=(const IPPCB&) = delete;

    Macro* OpenCode = nullptr;
    Macro* CurrentMacro = nullptr;
    std::string SYSECT;
    std::string SYSLOC;
    int32_t SYSNDX = 0;
    int32_t SYSNEST = 0;
    std::vector<std::string> SYSMAC;
    int32_t PrintMacroPath = 0;
    int32_t DebugFlow = 0;
    bool ErrorFlag = false;
    SynonymMap OpSynMap;
    std::unordered_map<std::string, int32_t> OrdinarySymbolMap;
    int32_t UnnamedStatements = 0;
    std::set<std::string> SynonymTargets;
};

} // namespace tavix::preprocessor
