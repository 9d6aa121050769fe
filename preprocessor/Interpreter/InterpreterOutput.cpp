// Model and comment statements: substitution, operation synonyms, macro
// calls by model statements, and the lines of the intermediate source in
// its column layout.
#include "preprocessor/Interpreter/Interpreter.h"

#include <initializer_list>
#include <iostream>
#include <string_view>

#include "error/TavixErrorHandler.h"
#include "preprocessor/AST/AST.h"
#include "preprocessor/Analyzer/Analyzer.h"
#include "preprocessor/BlockHandler/BlockHandler.h"
#include "preprocessor/BlockHandler/Macro.h"
#include "preprocessor/Interpreter/IPLoadMacro.h"
#include "preprocessor/Interpreter/IPPCB.h"
#include "preprocessor/Interpreter/IPSubstitute.h"
#include "preprocessor/Interpreter/InterpreterRun.h"
#include "preprocessor/LineHandler/OpcodeTable.h"
#include "preprocessor/LineHandler/OperandRemark.h"
#include "preprocessor/ExecHandler/ExecHandler.h"
#include "preprocessor/Resource/CopybookMacroInformationPool.h"
#include "preprocessor/Resource/MacroFactory.h"

namespace tavix::preprocessor {

namespace {

// True when the word is one of the listed words (lengths compared first).
inline bool isOneOf(std::string_view word, std::initializer_list<std::string_view> words) {
    for (std::string_view listed : words)
        if (word == listed)
            return true;
    return false;
}

void trimTrailingSpace(std::string& text) {
    size_t end = text.find_last_not_of(" \t\f\v\n\r");
    // A text of nothing but white space has no last character to keep and becomes empty.
    text.erase(end == std::string::npos ? 0 : end + 1);
}

void dropLastLineEnd(std::string& result) {
    if (result.find('\n') != std::string::npos)
        result.pop_back();
}

// A statement with text but no operation generates nothing (a name run
// into its operation, a tab for a blank): said once per statement.
void warnNoOperation(const ModelInstruction* inst, const std::string& name, const std::string& operand) {
    // The insert fails for a statement already in the set, which limits the warning to one. A
    // statement with neither name nor operand returns before the insert, so it can still be warned
    // about if a later substitution gives it text.
    if ((name.empty() && operand.empty()) || !InterpreterRun::current().noOperationWarned.insert(inst).second)
        return;
    std::cerr << inst->getFileName() << ":" << inst->getBeginLineNo()
              << ": warning: statement without operation (name field \"" << name << "\") generates nothing"
              << std::endl;
}

} // namespace

void Interpreter::manageOutput(const std::string& text) {
    if (text.empty())
        return;
    // The text may already hold several lines, as a macro expansion does; only the end of its last
    // line is added here.
    Output += text;
    Output += "\n";
}

// The order of the steps matters: fields are substituted first, then the operation is replaced by
// its synonym, and only the resulting operation decides between dropping the statement, calling a
// built-in macro, calling a library macro and writing an instruction line.
std::string Interpreter::interpret(ModelInstruction* inst) {
    IPPCB* pcb = IPPCB::getPCB();
    analyzer->analyze(inst);

    // Remarks are never substituted: the operand is cut first.
    std::string name = inst->getNameField();
    std::string operation = inst->getOperationField();
    std::string operand = removeOperandRemark(inst->getOperandField());
    if (name.find('&') != std::string::npos || operation.find('&') != std::string::npos ||
        operand.find('&') != std::string::npos) {
        IPSubstitute substitute;
        if (name.find('&') != std::string::npos)
            name = substitute.interpret(name);
        if (operation.find('&') != std::string::npos)
            operation = substitute.interpret(operation);
        // A value may hold a blank: the substituted operand is cut again.
        if (operand.find('&') != std::string::npos)
            operand = removeOperandRemark(substitute.interpret(operand));
    }
    // The name as generated is what D' asks about.
    pcb->testAndAddOrdinarySymbol(name);

    // The lookups and comparisons below need the exact word, so an operation such as "LR  " left
    // by substitution is cut to "LR".
    if (!operation.empty() && operation.back() == ' ')
        trimTrailingSpace(operation);

    std::string resolved = pcb->lookupOpSyn(operation);
    bool bySynonym = resolved != operation;
    operation = std::move(resolved);

    // These control only the assembler listing, so no line is generated. The test follows the
    // synonym lookup and thus also covers other names defined for them.
    if (isOneOf(operation, {"TITLE", "SPACE", "PRINT"}))
        return "";

    // Only the first such statement of a run is reported, and reporting does not end its
    // processing: it continues through the macro and instruction paths below.
    if (!ExecHandler::getInstance()->isEnabled() &&
        isOneOf(operation, {"DFHEIENT", "DFHEISTG", "DFHEIEND"}) &&
        !InterpreterRun::current().cicsReported) {
        InterpreterRun::current().cicsReported = true;
        TavixErrorHandler::getErrorHandler()->pushSevere(INTERPRETER_CICS_MACRO_FOUND,
                                                         "[" + inst->getFileName() + "]" + inst->getLocString(),
                                                         operation);
    }

    if (operation.empty()) {
        warnNoOperation(inst, name, operand);
        return "";
    }

    // Built-in macros are also reached through a synonym, unlike the library macros below, and
    // take precedence over them.
    if (MacroFactory::getFactory()->lookupMacro(operation) != OPCODE_TYPE_NONE) {
        std::string result = runMacroCall(name, operation, operand);
        dropLastLineEnd(result);
        return result;
    }
    // An operation that came from a synonym is not searched for in the library; it goes straight
    // to emitInstruction.
    if (!bySynonym && OpcodeTable::getReference()->isMacro(operation)) {
        IPLoadMacro loader;
        std::string path = loader.lookupMacro(operation);
        const std::string notLoaded = path.empty() ? "" : loader.loadMacro(operation);
        Macro* current = pcb->getCurrentMacro() != nullptr ? pcb->getCurrentMacro() : CurrentMacro;
        // Whether the open code has the definition decides, not the loader's message. A macro
        // already defined there is used even when the library search returned no path.
        Macro* definition = OpenCode->getMacro(operation);
        CopybookMacroInformation record(CopybookMacroInformation::MACRO, operation, current->getName(),
                                        definition != nullptr ? path : "", definition != nullptr ? 0 : 1004,
                                        inst->getFileName(), inst->getBeginLineNo(), inst->getBeginCharPos(),
                                        inst->getBeginLineNo(), inst->getBeginCharPos());
        // Tested before anything is recorded as missing: a synonym target without a macro
        // definition is written as an ordinary instruction, with no error.
        if (definition == nullptr && pcb->isSynonymTarget(operation))
            return emitInstruction(inst, name, operation, operand, bySynonym);
        if (definition == nullptr) {
            CopybookMacroInformationPool::GetInstance()->AddMissingCopybookMacroInformation(record);
            TavixErrorHandler::getErrorHandler()->pushError(
                MACRO_NOT_FOUND,
                inst->getLocString() + " " + inst->getFileName() + ":" + std::to_string(inst->getBeginLineNo()) +
                    ": " + operation + " is not a supported instruction, and " +
                    (notLoaded.empty() ? "no macro of that name was found" : notLoaded),
                operation);
            pcb->setError();
            // The unknown statement still appears in the output, laid out like an instruction,
            // while the error flag marks the run.
            return layoutLine(name, operation, operand);
        }
        CopybookMacroInformationPool::GetInstance()->AddCopybookMacroInformation(record);
        // The call looks up the definition again from the running macro outwards, so one in a
        // nearer scope is preferred to the one found in the open code above.
        std::string result = runMacroCall(name, operation, operand);
        dropLastLineEnd(result);
        return result;
    }

    return emitInstruction(inst, name, operation, operand, bySynonym);
}

std::string Interpreter::emitInstruction(ModelInstruction* inst, const std::string& name,
                                         const std::string& operation, const std::string& operand, bool bySynonym) {
    IPPCB* pcb = IPPCB::getPCB();
    // A name with a period, such as the sequence symbol .L1, is no section name and leaves the
    // current section as it is. An empty name counts as plain, so an unnamed CSECT sets both
    // values to empty.
    bool plainName = name.find('.') == std::string::npos;
    if (isOneOf(operation, {"START", "CSECT", "RSECT", "DSECT", "COM"})) {
        if (plainName) {
            pcb->setSYSECT(name);
            pcb->setSYSLOC(name);
        }
    } else if (std::string_view(operation) == "LOCTR") {
        // LOCTR switches the location counter inside the current section: after "A CSECT" and "B
        // LOCTR", SYSECT is still A and SYSLOC is B.
        if (plainName)
            pcb->setSYSLOC(name);
    } else if (isOneOf(operation, {"DC", "DS"})) {
        // A statement that reads as written was recorded with the blocks;
        // one without a name defines no symbol.
        if (plainName && !name.empty() && (bySynonym || !BlockHandler::recordsSymbolAsWritten(*inst)))
            BlockHandler::recordParsedSymbol(OpenCode, name + " " + operation + " " + operand, inst);
    }

    std::string result = layoutLine(name, operation, operand);
    dropLastLineEnd(result);
    return result;
}

std::string Interpreter::interpret(CommentInstruction* inst) {
    analyzer->analyze(inst);
    // Comments keep their variable symbols unsubstituted and skip the column layout; the three
    // fields are joined by single blanks.
    std::string result = inst->getNameField() + " " + inst->getOperationField() + " " + inst->getOperandField();
    dropLastLineEnd(result);
    return result;
}

std::string Interpreter::emitModel(const std::string& name, const std::string& operation,
                                   const std::string& operand) {
    // The cut is made here because layoutLine copies its text as given. Model statements cut
    // theirs around substitution and call layoutLine directly.
    return layoutLine(name, operation, removeOperandRemark(operand));
}

// With a short name the operation starts in column 13 and the operand in column 23: L1, LR and 1,2
// give L1, 10 blanks, LR, 8 blanks, 1,2. An operation of 10 or more characters is followed by one
// blank, and a name of 12 or more puts single blanks between all fields.
std::string Interpreter::layoutLine(const std::string& name, const std::string& operation,
                                    const std::string& text) {
    // Sequence symbols serve only as branch targets of conditional assembly, so the name is left
    // out and blanks take its place.
    bool sequence = !name.empty() && name[0] == '.';
    std::string line;
    // The padding adds at most 12 blanks for the name and 10 for the operation, so 24 extra
    // characters spare the line a reallocation.
    line.reserve(name.size() + operation.size() + text.size() + 24);
    // The limit guarantees a separating blank: a name of 11 characters still gets one before
    // column 13.
    if (name.size() < 12) {
        if (!sequence)
            line = name;
        line.resize(12, ' ');
        line += operation;
        // For these operations the line ends with the operation, and any operand text is
        // discarded.
        if (!hasNoOperand(operation)) {
            if (operation.size() < 10)
                line.append(10 - operation.size(), ' ');
            else
                line += ' ';
            line += text;
        }
    } else {
        if (!sequence)
            line = name;
        line += ' ';
        line += operation;
        if (!hasNoOperand(operation)) {
            line += ' ';
            line += text;
        }
    }
    return line;
}

bool Interpreter::hasNoOperand(const std::string& operation) {
    // START is missing from the list although it opens a section like CSECT, so "A START 0" keeps
    // its operand.
    return isOneOf(operation, {"COM", "CSECT", "CXD", "DSECT", "EJECT", "LTORG", "REPRO", "RSECT"});
}

} // namespace tavix::preprocessor
