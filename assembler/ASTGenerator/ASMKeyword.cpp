/*
 * Builds the keyword table and SVC list that each ASMKeyword instance owns. The preprocessor
 * expands the .def files into one constant row array, from which the constructor fills the
 * instance's map. Lookups, removals and the printed list then work on that map, so a removal in
 * one instance leaves the others unchanged.
 */
#include "assembler/ASTGenerator/ASMKeyword.h"

#include <algorithm>

namespace tavix {

namespace {

struct TableRow {
    const char* word;
    TavixToken::Kind kind;
    bool inTable;
};

// Every operation name of common/*.def with its token kind; the rows marked in-table, plus
// the debug pseudo-instructions, make the keyword table.
constexpr TableRow kRows[] = {
#define TAVIX_MACHINE_OP(NAME, IN_TABLE) {#NAME, TavixToken::NAME, (IN_TABLE) != 0},
#define TAVIX_EXTENDED_OP(NAME, IN_TABLE) {#NAME, TavixToken::NAME, (IN_TABLE) != 0},
#define TAVIX_ASSEMBLER_OP(NAME, IN_TABLE) {#NAME, TavixToken::NAME, (IN_TABLE) != 0},
#include "common/MachineMnemonics.def"
#include "common/ExtendedMnemonics.def"
#include "common/AssemblerMnemonics.def"
#undef TAVIX_ASSEMBLER_OP
#undef TAVIX_EXTENDED_OP
#undef TAVIX_MACHINE_OP
#define TAVIX_PSEUDO(NAME, OPCODE, VARIANT, SIDES, NOTES) {#NAME, TavixToken::NAME, true},
#include "common/MachineInstructions.def"
#undef TAVIX_PSEUDO
};

// Counts rows, not distinct names: a name marked in two rows would count twice here, while the map
// holds it once.
constexpr int countRows() {
    int n = 0;
    for (const auto& row : kRows) n += row.inTable ? 1 : 0;
    return n;
}
static_assert(countRows() == 364, "the keyword table holds 364 mnemonics");

} // namespace

ASMKeyword::ASMKeyword() {
    initInstructionWord();
    initSvcList();
}

// A second call leaves present keys alone but puts back words that removeInstructionWord() took
// out.
void ASMKeyword::initInstructionWord() {
    for (const auto& row : kRows) {
        if (row.inTable) {
            instructionWord.emplace(row.word, static_cast<int>(row.kind)); // keeps a present key
        }
    }
}

// Appends without checking for duplicates, so a second call would list each number twice.
void ASMKeyword::initSvcList() {
    static const char* const kSvcNumbers[] = {
        "1",  "4",  "5",  "6",  "8",  "9",  "10", "11", "13", "14", "18", "19", "20", "21",
        "22", "24", "26", "29", "35", "40", "47", "48", "51", "56", "64", "68", "99", "120",
    };
    static_assert(sizeof(kSvcNumbers) / sizeof(kSvcNumbers[0]) == 28);
    for (const char* number : kSvcNumbers) {
        svc_list_.emplace_back(number);
    }
}

// Absence is reported as 0, so a caller that must tell a missing word from a kind of value 0 needs
// lookupNonMacro().
int ASMKeyword::lookupInstructionWord(std::string word) const {
    auto it = instructionWord.find(word);
    return it == instructionWord.end() ? 0 : it->second;
}

bool ASMKeyword::lookupNonMacro(std::string word) const {
    return instructionWord.find(word) != instructionWord.end();
}

void ASMKeyword::removeInstructionWord(std::string word) {
    instructionWord.erase(word);
}

// Compares texts, not values: "1" is found, "01" is not.
bool ASMKeyword::lookupSvc(std::string number) const {
    return std::find(svc_list_.begin(), svc_list_.end(), number) != svc_list_.end();
}

// The counts are those of the current containers, so removed words are neither counted nor listed.
// A comma follows the last SVC number too.
void ASMKeyword::printList(std::ostream& out) const {
    out << "SUPPORTED MACHINE & ASSEMBLER INSTRUCTION (" << instructionWord.size() << ")\n";
    for (const auto& entry : instructionWord) {
        out << entry.first << '\n';
    }
    out << '\n';
    out << "SUPPORTED SVC (" << svc_list_.size() << ")\n";
    for (const auto& number : svc_list_) {
        out << number << ',';
    }
    out << '\n';
    out.flush();
}

} // namespace tavix
