#pragma once
// ASMKeyword: the instruction keyword table and the list of supported SVC numbers.
// Used by the assembler's scanner, the preprocessor, the source miner and
// the compile driver's --list.

#include <iostream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "assembler/ASTGenerator/TavixToken.h"

namespace tavix {

class ASMKeyword {
public:
    // Builds the whole table: initInstructionWord(), then initSvcList().
    ASMKeyword();

    // Inserts the 364 pairs of mnemonic and token kind (TavixToken::Kind); an already
    // present key keeps its first entry.
    void initInstructionWord();
    // Appends the 28 supported SVC numbers, as decimal texts, in their fixed order.
    void initSvcList();

    // The token kind of `word`, or 0 when the table does not hold it (exact, case-sensitive).
    int lookupInstructionWord(std::string word) const;
    // True when `word` is in the table: it names an instruction, not a macro.
    bool lookupNonMacro(std::string word) const;
    // Removes `word` from this instance's table when present (OPSYN); otherwise nothing.
    void removeInstructionWord(std::string word);
    // True when `number` is equal, as a text, to one of the SVC texts.
    bool lookupSvc(std::string number) const;
    // Writes the list of mnemonics and the list of SVC numbers (the driver's --list).
    void printList(std::ostream& out = std::cout) const;

    // mnemonic -> token kind (a TavixToken::Kind value), in byte order of the mnemonics.
    std::map<std::string, int> instructionWord;
    // supported SVC numbers as decimal texts, in insertion order.
    std::vector<std::string> svc_list_;
};

} // namespace tavix
