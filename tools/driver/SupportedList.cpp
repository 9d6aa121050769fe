#include "tools/driver/SupportedList.h"

#include "assembler/ASTGenerator/ASMKeyword.h"
#include "preprocessor/Resource/CopybookFactory.h"
#include "preprocessor/Resource/MacroFactory.h"

namespace tavix {

// Built-in macros, built-in copybooks, then the assembler's instructions
// and SVC numbers.
void printSupportedLists() {
    preprocessor::MacroFactory::getFactory()->printSupportedList();
    preprocessor::CopybookFactory::getFactory()->printSupportedList();
    ASMKeyword().printList();
}

} // namespace tavix
