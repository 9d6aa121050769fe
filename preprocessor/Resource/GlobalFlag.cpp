/*
 * Looks the symbol up among open code's globals and reads its B value.
 */
#include "preprocessor/Resource/GlobalFlag.h"

#include "preprocessor/AST/DataDecl.h"
#include "preprocessor/BlockHandler/Macro.h"
#include "preprocessor/Interpreter/IPPCB.h"

namespace tavix::preprocessor {

bool globalFlag(const std::string& name)
{
    DataDecl* decl = IPPCB::getPCB()->getOpenCode()->findGlobalDataDecl(name);
    Data* element = decl != nullptr ? decl->loadData() : nullptr;
    // An undeclared symbol and one without data both read as false.
    return element != nullptr && element->BData;
}

} // namespace tavix::preprocessor
