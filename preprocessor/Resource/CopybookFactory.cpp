/*
 * Maps a copybook name to its kind and a kind to its generated text. Callers go through the single
 * factory, look a name up first, and ask for the text only when the result is not
 * OPCODE_TYPE_NONE.
 */
#include "preprocessor/Resource/CopybookFactory.h"

#include <cstdlib>
#include <iostream>

#include "preprocessor/Resource/CICS/DFHAID.h"
#include "preprocessor/Resource/CICS/DFHBMSCA.h"
#include "preprocessor/Resource/CICS/DFHEIBLK.h"
#include "preprocessor/Resource/CICS/DFHGDEFS.h"

namespace tavix::preprocessor {

CopybookFactory* CopybookFactory::getFactory()
{
    // The object is not deleted, so it stays usable while other statics are destroyed at exit.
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

namespace {

// Builds a new copybook object per call: interpret() appends to Output, so a reused object would
// return its statements twice.
template <class Copybook>
std::string textOf()
{
    return Copybook().interpret();
}

} // namespace

std::string CopybookFactory::getCopybookString(OpCodeType type) const
{
    // Must list each kind the constructor registers; a name added only there is found by
    // lookupCopybook and then ends the process here with status 255.
    static const std::map<OpCodeType, std::string (*)()> texts{{OPCODE_TYPE_DFHAID, textOf<DFHAID>},
                                                                {OPCODE_TYPE_DFHBMSCA, textOf<DFHBMSCA>},
                                                                {OPCODE_TYPE_DFHEIBLK, textOf<DFHEIBLK>},
                                                                {OPCODE_TYPE_DFHGDEFS, textOf<DFHGDEFS>}};
    auto it = texts.find(type);
    if (it == texts.end()) {
        std::cerr << "TAVIXPP: not supported" << std::endl;
        std::exit(255);
    }
    return it->second();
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
