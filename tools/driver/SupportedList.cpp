#include "tools/driver/SupportedList.h"

#include "assembler/ASTGenerator/ASMKeyword.h"

namespace tavix {

// The preprocessor has no built-in macro or copybook tables yet, so only the
// assembler's instructions and SVC numbers are listed.
void printSupportedLists() {
    ASMKeyword().printList();
}

} // namespace tavix
