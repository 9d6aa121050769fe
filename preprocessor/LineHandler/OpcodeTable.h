#pragma once
// OpcodeTable: the process-wide table of conditional-assembly and macro
// words, their read-time synonyms (OPSYN) and the list of machine and
// assembler mnemonics that tells instructions from macro calls.
#include <map>
#include <string>
#include <unordered_map>

#include "assembler/ASTGenerator/ASMKeyword.h"

#include "preprocessor/LineHandler/SynonymChain.h"

namespace tavix::preprocessor {

// Kind of an operation word. 52 to 71 name the built-in macros and copybooks.
enum OpCodeType {
    OPCODE_TYPE_NONE = 0,
    OPCODE_TYPE_MODEL = 1,
    OPCODE_TYPE_MACRO = 2,
    OPCODE_TYPE_MCALL = 3,
    OPCODE_TYPE_MEND = 4,
    OPCODE_TYPE_MEXIT = 5,
    OPCODE_TYPE_MNOTE = 6,
    OPCODE_TYPE_GBLA = 7,
    OPCODE_TYPE_GBLB = 8,
    OPCODE_TYPE_GBLC = 9,
    OPCODE_TYPE_LCLA = 10,
    OPCODE_TYPE_LCLB = 11,
    OPCODE_TYPE_LCLC = 12,
    OPCODE_TYPE_SETA = 13,
    OPCODE_TYPE_SETB = 14,
    OPCODE_TYPE_SETC = 15,
    OPCODE_TYPE_ACTR = 16,
    OPCODE_TYPE_AGO = 17,
    OPCODE_TYPE_AIF = 18,
    OPCODE_TYPE_ANOP = 19,
    OPCODE_TYPE_SETAF = 20,
    OPCODE_TYPE_SETCF = 21,
    OPCODE_TYPE_OPSYN = 22,
    OPCODE_TYPE_COPY = 23,
    // reserved, no table entry
    OPCODE_TYPE_CASE = 24,
    OPCODE_TYPE_CASENTRY = 25,
    OPCODE_TYPE_DO = 26,
    OPCODE_TYPE_DOEXIT = 27,
    OPCODE_TYPE_ELSE = 28,
    OPCODE_TYPE_ENDCASE = 29,
    OPCODE_TYPE_ENDDO = 30,
    OPCODE_TYPE_ENDIF = 31,
    OPCODE_TYPE_ENDLOOP = 32,
    OPCODE_TYPE_ENDSEL = 33,
    OPCODE_TYPE_ENDSRCH = 34,
    OPCODE_TYPE_EXITIF = 35,
    OPCODE_TYPE_IF = 36,
    OPCODE_TYPE_ORELSE = 37,
    OPCODE_TYPE_OTHRWISE = 38,
    OPCODE_TYPE_SELECT = 39,
    OPCODE_TYPE_STRTSRCH = 40,
    OPCODE_TYPE_WHEN = 41,
    OPCODE_TYPE_ELSEIF = 42,
    OPCODE_TYPE_LEAVE = 43,
    OPCODE_TYPE_ITERATE = 44,
    OPCODE_TYPE_NEXTWHEN = 45,
    OPCODE_TYPE_ASMMPSHN = 46,
    OPCODE_TYPE_ASMMPSHL = 47,
    OPCODE_TYPE_ASMMIFPR = 48,
    OPCODE_TYPE_ASMMSTKI = 49,
    OPCODE_TYPE_ASMMPSHI = 50,
    OPCODE_TYPE_ASMMPOPI = 51,
    // built-in macros and copybooks
    OPCODE_TYPE_AMODESW = 52,
    OPCODE_TYPE_DCBE = 53,
    OPCODE_TYPE_SPLEVEL = 54,
    OPCODE_TYPE_SYSSTATE = 55,
    OPCODE_TYPE_TIMEUSED = 56,
    OPCODE_TYPE_YREGS = 57,
    OPCODE_TYPE_DFHEIBLK = 58,
    OPCODE_TYPE_DFHGDEFS = 59,
    OPCODE_TYPE_DFHAFCD = 60,
    OPCODE_TYPE_DFHAID = 61,
    OPCODE_TYPE_DFHBMSCA = 62,
    OPCODE_TYPE_DFHCSAD = 63,
    OPCODE_TYPE_DFHCSADS = 64,
    OPCODE_TYPE_DFHEIEND = 65,
    OPCODE_TYPE_DFHEIENT = 66,
    OPCODE_TYPE_DFHEIRET = 67,
    OPCODE_TYPE_DFHEISTG = 68,
    OPCODE_TYPE_DFHEJECT = 69,
    OPCODE_TYPE_DFHSYS = 70,
    OPCODE_TYPE_ASMDREG = 71,
};

class OpcodeTable {
public:
    // The one table of the process, built on first use.
    static OpcodeTable* getReference();

    // The word's type; OPCODE_TYPE_MODEL for a word not in the table.
    OpCodeType lookupOpCode(const std::string& word) const;
    // True for MACRO, MEND, MEXIT, ANOP and words made synonyms of them.
    bool hasNoOperand(const std::string& word) const;
    // Enters the word with the type, replacing an earlier type.
    void addOpCode(const std::string& word, OpCodeType type);
    void removeOpCode(const std::string& word);
    // Enters name -> target; a later synonym of the name replaces the earlier.
    void addOpSyn(const std::string& name, const std::string& target);
    void removeOpSyn(const std::string& name);
    // End of the synonym chain from the word (the word itself without one).
    // A chain that comes back to a word already visited ends at the last
    // word not yet visited.
    std::string lookupOpSyn(const std::string& word) const;
    // True when the word is not a machine or assembler mnemonic.
    bool isMacro(const std::string& word) const;
    // Takes the word out of the mnemonic list: it counts as a macro from then on.
    void removeKeyword(const std::string& word);
    // Back to the table of a new process (harnesses running many inputs).
    void reset();

private:
    OpcodeTable();
    OpcodeTable(const OpcodeTable&) = delete;
    OpcodeTable& operator=(const OpcodeTable&) = delete;

    std::unordered_map<std::string, OpCodeType> OpCodeMap;
    SynonymMap OpSynMap;
    ASMKeyword NonMacro;
    // isMacro's answers by word: every model statement asks, and the
    // mnemonic list is a large ordered map. Emptied when the list changes.
    mutable std::unordered_map<std::string, bool> MacroWordAnswers;
};

} // namespace tavix::preprocessor
