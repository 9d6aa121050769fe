#include "preprocessor/Resource/MacroFactory.h"

#include <iostream>
#include <utility>

#include "preprocessor/Parser/TavixPreKeyWord.h"

namespace tavix::preprocessor {

namespace {

const std::pair<const char*, OpCodeType> BuiltInMacros[] = {
    {"DFHAFCD", OPCODE_TYPE_DFHAFCD},   {"DFHCSADS", OPCODE_TYPE_DFHCSADS}, {"DFHEIEND", OPCODE_TYPE_DFHEIEND},
    {"DFHEIENT", OPCODE_TYPE_DFHEIENT}, {"DFHEIRET", OPCODE_TYPE_DFHEIRET}, {"DFHEISTG", OPCODE_TYPE_DFHEISTG},
    {"DFHEJECT", OPCODE_TYPE_DFHEJECT}, {"DFHSYS", OPCODE_TYPE_DFHSYS},     {"AMODESW", OPCODE_TYPE_AMODESW},
    {"DCBE", OPCODE_TYPE_DCBE},         {"SPLEVEL", OPCODE_TYPE_SPLEVEL},   {"SYSSTATE", OPCODE_TYPE_SYSSTATE},
    {"TIMEUSED", OPCODE_TYPE_TIMEUSED}, {"YREGS", OPCODE_TYPE_YREGS},       {"ASMDREG", OPCODE_TYPE_ASMDREG},
};

} // namespace

MacroFactory* MacroFactory::getFactory()
{
    static MacroFactory* factory = new MacroFactory();
    return factory;
}

MacroFactory::MacroFactory()
{
    TavixPreKeyWord* keywords = TavixPreKeyWord::getReference();
    for (const auto& [name, type] : BuiltInMacros) {
        Macros.emplace(name, type);
        keywords->addKeyWord(name, TavixPreParser::token::MACRO_NAME);
    }
}

OpCodeType MacroFactory::lookupMacro(const std::string& name) const
{
    auto it = Macros.find(name);
    return it == Macros.end() ? OPCODE_TYPE_NONE : it->second;
}

void MacroFactory::printSupportedList() const
{
    std::cout << "SUPPORTED MACRO (" << Macros.size() << ")" << std::endl;
    for (const auto& entry : Macros) {
        std::cout << entry.first << std::endl;
    }
    std::cout << std::endl;
}

} // namespace tavix::preprocessor
