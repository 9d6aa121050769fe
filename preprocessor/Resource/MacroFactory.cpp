/*
 * Maps the names of the built-in macros to operation code types and expands their calls. The
 * constructor loads the name table and passes each name on to the scanner's keywords. A type found
 * by lookupMacro goes to interpret, which searches a second table for the function that creates
 * the macro object, runs it and returns its text. The two tables are joined by the type alone, so
 * a built-in with an expansion needs a row in both.
 */
#include "preprocessor/Resource/MacroFactory.h"

#include <iostream>
#include <memory>
#include <utility>

#include "preprocessor/Interpreter/InterpreterRun.h"
#include "preprocessor/Parser/TavixPreKeyWord.h"
#include "preprocessor/Resource/SYS/AMODESW.h"
#include "preprocessor/Resource/SYS/ASMDREG.h"
#include "preprocessor/Resource/SYS/DCBE.h"
#include "preprocessor/Resource/CICS/DFHAFCD.h"
#include "preprocessor/Resource/CICS/DFHCSADS.h"
#include "preprocessor/Resource/CICS/DFHEIEND.h"
#include "preprocessor/Resource/CICS/DFHEIENT.h"
#include "preprocessor/Resource/CICS/DFHEIRET.h"
#include "preprocessor/Resource/CICS/DFHEISTG.h"
#include "preprocessor/Resource/CICS/DFHSYS.h"
#include "preprocessor/Resource/SYS/SPLEVEL.h"
#include "preprocessor/Resource/SYS/SYSSTATE.h"
#include "preprocessor/Resource/SYS/TIMEUSED.h"
#include "preprocessor/Resource/SYS/YREGS.h"

namespace tavix::preprocessor {

namespace {

// DFHEJECT is the one name without a row in Expansions; interpret answers it before searching
// there. A further name without a row would be recognized and then end in the error of interpret.
const std::pair<const char*, OpCodeType> BuiltInMacros[] = {
    {"DFHAFCD", OPCODE_TYPE_DFHAFCD},   {"DFHCSADS", OPCODE_TYPE_DFHCSADS}, {"DFHEIEND", OPCODE_TYPE_DFHEIEND},
    {"DFHEIENT", OPCODE_TYPE_DFHEIENT}, {"DFHEIRET", OPCODE_TYPE_DFHEIRET}, {"DFHEISTG", OPCODE_TYPE_DFHEISTG},
    {"DFHEJECT", OPCODE_TYPE_DFHEJECT}, {"DFHSYS", OPCODE_TYPE_DFHSYS},     {"AMODESW", OPCODE_TYPE_AMODESW},
    {"DCBE", OPCODE_TYPE_DCBE},         {"SPLEVEL", OPCODE_TYPE_SPLEVEL},   {"SYSSTATE", OPCODE_TYPE_SYSSTATE},
    {"TIMEUSED", OPCODE_TYPE_TIMEUSED}, {"YREGS", OPCODE_TYPE_YREGS},       {"ASMDREG", OPCODE_TYPE_ASMDREG},
};

// Wraps a constructor, whose address cannot be taken, in a function. All instantiations have one
// signature, so different macro classes fit in one table of function pointers.
template <class BuiltIn>
std::unique_ptr<SystemMacro> make(MCallInstruction* call) {
    return std::make_unique<BuiltIn>(call);
}

// The class that expands each built-in.
const std::pair<OpCodeType, std::unique_ptr<SystemMacro> (*)(MCallInstruction*)> Expansions[] = {
    {OPCODE_TYPE_AMODESW, make<AMODESW>},
    {OPCODE_TYPE_DCBE, make<DCBE>},
    {OPCODE_TYPE_SPLEVEL, make<SPLEVEL>},
    {OPCODE_TYPE_SYSSTATE, make<SYSSTATE>},
    {OPCODE_TYPE_TIMEUSED, make<TIMEUSED>},
    {OPCODE_TYPE_YREGS, make<YREGS>},
    {OPCODE_TYPE_DFHSYS, make<DFHSYS>},
    {OPCODE_TYPE_ASMDREG, make<ASMDREG>},
    {OPCODE_TYPE_DFHAFCD, make<DFHAFCD>},
    {OPCODE_TYPE_DFHCSADS, make<DFHCSADS>},
    {OPCODE_TYPE_DFHEIEND, make<DFHEIEND>},
    {OPCODE_TYPE_DFHEIENT, make<DFHEIENT>},
    {OPCODE_TYPE_DFHEIRET, make<DFHEIRET>},
    {OPCODE_TYPE_DFHEISTG, make<DFHEISTG>},
};

} // namespace

MacroFactory* MacroFactory::getFactory()
{
    // The constructor does the registering, so the names become scanner keywords with the first
    // call of getFactory and not before.
    static MacroFactory* factory = new MacroFactory();
    return factory;
}

MacroFactory::MacroFactory()
{
    for (const auto& [name, type] : BuiltInMacros)
        addMacro(name, type);
}

void MacroFactory::addMacro(const std::string& name, OpCodeType type)
{
    Macros.emplace(name, type);
    // Runs even when emplace found the name already present and changed nothing.
    TavixPreKeyWord::getReference()->addKeyWord(name, TavixPreParser::token::MACRO_NAME);
}

std::string MacroFactory::interpret(Interpreter* ip, MCallInstruction* call, OpCodeType type)
{
    if (type == OPCODE_TYPE_DFHEJECT)
        return "";
    // A linear search by type. The macro object is a temporary that is destroyed once its text has
    // been returned, so each call gets a fresh one.
    for (const auto& [builtIn, create] : Expansions)
        if (builtIn == type)
            return create(call)->interpret(ip);
    // Reached by a type without a row, such as the OPCODE_TYPE_NONE that lookupMacro gives for an
    // unknown name; the call then expands to nothing.
    reportError("System macro not handled");
    return "";
}

OpCodeType MacroFactory::lookupMacro(const std::string& name) const
{
    auto it = Macros.find(name);
    return it == Macros.end() ? OPCODE_TYPE_NONE : it->second;
}

void MacroFactory::printSupportedList() const
{
    std::cout << "SUPPORTED MACRO (" << Macros.size() << ")" << std::endl;
    // The map is unordered, so the names come out in no fixed order.
    for (const auto& entry : Macros) {
        std::cout << entry.first << std::endl;
    }
    std::cout << std::endl;
}

} // namespace tavix::preprocessor
