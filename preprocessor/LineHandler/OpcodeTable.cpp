// The operation-code table and its synonyms.
#include "preprocessor/LineHandler/OpcodeTable.h"


namespace tavix::preprocessor {

// The table is created on first use and shared, so an OPSYN handled for one statement affects how
// later ones are split and classified.
OpcodeTable* OpcodeTable::getReference()
{
    static OpcodeTable* table = new OpcodeTable();
    return table;
}

OpcodeTable::OpcodeTable()
{
    OpCodeMap = {
        {"MACRO", OPCODE_TYPE_MACRO}, {"MEND", OPCODE_TYPE_MEND},   {"MEXIT", OPCODE_TYPE_MEXIT},
        {"MNOTE", OPCODE_TYPE_MNOTE}, {"GBLA", OPCODE_TYPE_GBLA},   {"GBLB", OPCODE_TYPE_GBLB},
        {"GBLC", OPCODE_TYPE_GBLC},   {"LCLA", OPCODE_TYPE_LCLA},   {"LCLB", OPCODE_TYPE_LCLB},
        {"LCLC", OPCODE_TYPE_LCLC},   {"SETA", OPCODE_TYPE_SETA},   {"SETB", OPCODE_TYPE_SETB},
        {"SETC", OPCODE_TYPE_SETC},   {"ACTR", OPCODE_TYPE_ACTR},   {"AGO", OPCODE_TYPE_AGO},
        {"AIF", OPCODE_TYPE_AIF},     {"ANOP", OPCODE_TYPE_ANOP},   {"SETAF", OPCODE_TYPE_SETAF},
        {"SETCF", OPCODE_TYPE_SETCF}, {"OPSYN", OPCODE_TYPE_OPSYN}, {"COPY", OPCODE_TYPE_COPY},
        {"++INCLUDE", OPCODE_TYPE_COPY},
    };
}

OpCodeType OpcodeTable::lookupOpCode(const std::string& word) const
{
    auto it = OpCodeMap.find(word);
    // An unknown word counts as a model statement, not an error; handleOpSyn relies on this to
    // ignore an OPSYN whose operand has no entry.
    return it == OpCodeMap.end() ? OPCODE_TYPE_MODEL : it->second;
}

// LineHandler asks this when the operation field ends: on true it goes straight to remarks, so
// text after MEND is not collected as an operand. A synonym that addOpCode gave MEND's type gets
// the same answer.
bool OpcodeTable::hasNoOperand(const std::string& word) const
{
    auto it = OpCodeMap.find(word);
    if (it == OpCodeMap.end()) {
        return false;
    }
    switch (it->second) {
    case OPCODE_TYPE_MACRO:
    case OPCODE_TYPE_MEND:
    case OPCODE_TYPE_MEXIT:
    case OPCODE_TYPE_ANOP:
        return true;
    default:
        return false;
    }
}

void OpcodeTable::addOpCode(const std::string& word, OpCodeType type)
{
    OpCodeMap[word] = type;
}

void OpcodeTable::removeOpCode(const std::string& word)
{
    OpCodeMap.erase(word);
}

// Replaces any earlier target of the name. Callers must avoid cycles: handleOpSyn first checks
// that the operand does not already resolve to the name.
void OpcodeTable::addOpSyn(const std::string& name, const std::string& target)
{
    OpSynMap[name] = target;
}

void OpcodeTable::removeOpSyn(const std::string& name)
{
    OpSynMap.erase(name);
}

std::string OpcodeTable::lookupOpSyn(const std::string& word) const
{
    return followSynonyms(OpSynMap, word);
}

bool OpcodeTable::isMacro(const std::string& word) const
{
    auto known = MacroWordAnswers.find(word);
    if (known == MacroWordAnswers.end()) {
        // A source of endless different words does not grow the memo without bound.
        constexpr std::size_t MaxRemembered = 4096;
        if (MacroWordAnswers.size() >= MaxRemembered) {
            MacroWordAnswers.clear();
        }
        known = MacroWordAnswers.emplace(word, !NonMacro.lookupNonMacro(word)).first;
    }
    return known->second;
}

void OpcodeTable::removeKeyword(const std::string& word)
{
    NonMacro.removeInstructionWord(word);
    // Remembered answers were derived from NonMacro before the removal, so they could now be
    // stale.
    MacroWordAnswers.clear();
}

void OpcodeTable::reset()
{
    OpcodeTable fresh;
    // The constructor fills in the built-in entries, so taking the map of a fresh table drops
    // added words and restores removed ones.
    OpCodeMap = std::move(fresh.OpCodeMap);
    OpSynMap.clear();
    NonMacro = std::move(fresh.NonMacro);
    MacroWordAnswers.clear();
}

} // namespace tavix::preprocessor
