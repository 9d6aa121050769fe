#include "preprocessor/Resource/CopybookFactory.h"

#include <iostream>

namespace tavix::preprocessor {

CopybookFactory* CopybookFactory::getFactory()
{
    static CopybookFactory* factory = new CopybookFactory();
    return factory;
}

CopybookFactory::CopybookFactory()
    : Copybooks{{"DFHAID", OPCODE_TYPE_DFHAID},
                {"DFHBMSCA", OPCODE_TYPE_DFHBMSCA},
                {"DFHEIBLK", OPCODE_TYPE_DFHEIBLK},
                {"DFHGDEFS", OPCODE_TYPE_DFHGDEFS}}
{
}

OpCodeType CopybookFactory::lookupCopybook(const std::string& name) const
{
    auto it = Copybooks.find(name);
    return it == Copybooks.end() ? OPCODE_TYPE_NONE : it->second;
}

void CopybookFactory::printSupportedList() const
{
    std::cout << "SUPPORTED COPYBOOK (" << Copybooks.size() << ")" << std::endl;
    for (const auto& entry : Copybooks) {
        std::cout << entry.first << std::endl;
    }
    std::cout << std::endl;
}

} // namespace tavix::preprocessor
