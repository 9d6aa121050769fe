// COPY: the member is read, built into blocks and linked into the running
// macro after the COPY statement; its declarations and definitions join it.
#include "preprocessor/Interpreter/Interpreter.h"

#include <memory>
#include <sstream>

#include "error/TavixErrorHandler.h"
#include "preprocessor/AST/AST.h"
#include "preprocessor/AST/GlobalSymbolTable.h"
#include "preprocessor/Analyzer/Analyzer.h"
#include "preprocessor/BlockHandler/Block.h"
#include "preprocessor/BlockHandler/BlockHandler.h"
#include "preprocessor/BlockHandler/Macro.h"
#include "preprocessor/Interpreter/IPData.h"
#include "preprocessor/Interpreter/IPExpr.h"
#include "preprocessor/Interpreter/IPLoadMacro.h"
#include "preprocessor/Interpreter/IPPCB.h"
#include "preprocessor/Interpreter/InterpreterRun.h"
#include "preprocessor/Parser/TavixPreFactory.h"
#include "preprocessor/Resource/CopybookFactory.h"
#include "preprocessor/Resource/CopybookMacroInformationPool.h"

namespace tavix::preprocessor {

Instruction* Interpreter::interpret(CopyInstruction* inst) {
    analyzer->analyze(inst);
    std::string member = inst->getMember();
    // A member given through a variable gets its name only now, from the value it holds at this
    // execution, so one COPY in a loop can bring in a different member on each pass.
    if (inst->getMemberVar() != nullptr) {
        IPExpr expr;
        Data value = expr.evaluate(inst->getMemberVar());
        member = expr.convertC(value).CData;
    }
    return copyMember(inst, member);
}

// Each return hands back the statement after the COPY, after an error too. The member is not run
// from here: its blocks are linked between the COPY's block and the block that followed it.
Instruction* Interpreter::copyMember(CopyInstruction* inst, const std::string& member) {
    IPPCB* pcb = IPPCB::getPCB();
    InterpreterRun& run = InterpreterRun::current();
    Macro* macro = pcb->getCurrentMacro() != nullptr ? pcb->getCurrentMacro() : CurrentMacro;

    // A COPY without an entry in copyDepths counts as depth 0; those inside a member get the depth
    // of their own COPY plus 1. Depths 0 to 63 are carried out, so a member that copies itself is
    // refused once its statement has depth 64.
    int32_t depth = 0;
    if (auto found = run.copyDepths.find(inst); found != run.copyDepths.end())
        depth = found->second;
    // While the overflow flag is set, nested COPY statements are passed over silently; otherwise a
    // member with several recursive COPYs would report the limit again and again. COPYs at depth 0
    // still run.
    if (depth > 0 && run.copyOverflow)
        return inst->getNext();
    if (depth >= MAX_COPY_NESTING) {
        run.copyOverflow = true;
        reportAt(inst, "COPY " + member + " nested deeper than " + std::to_string(MAX_COPY_NESTING) + " levels");
        return inst->getNext();
    }

    // A built-in copybook's text is read as if it were the member's file; the
    // library is searched only for other names. Only library members are recorded.
    std::string path;
    // The factory gets a pointer to this stream and reads it later in parseStatement, so the
    // stream is declared outside the branch and before the factory, and outlives it.
    std::istringstream builtInText;
    std::unique_ptr<TavixPreFactory> factory;
    if (OpCodeType builtIn = CopybookFactory::getFactory()->lookupCopybook(member); builtIn != OPCODE_TYPE_NONE) {
        builtInText.str(CopybookFactory::getFactory()->getCopybookString(builtIn));
        factory = std::make_unique<TavixPreFactory>(member, &builtInText);
    } else {
        auto record = [&](const std::string& found, int32_t code) {
            return CopybookMacroInformation(CopybookMacroInformation::COPYBOOK, member, macro->getName(), found, code,
                                            inst->getFileName(), inst->getBeginLineNo(), inst->getBeginCharPos(),
                                            inst->getBeginLineNo(), inst->getBeginCharPos());
        };
        // A name that is no member name counts as missing (reported by the check).
        if (IPLoadMacro::checkMemberName(member)) {
            IPLoadMacro loader;
            path = loader.lookupCopybook(member);
        }
        // The path is empty both for an invalid name and for a lookup that found nothing. The
        // error is flagged in the control block, but the run goes on behind the COPY.
        if (path.empty()) {
            CopybookMacroInformationPool::GetInstance()->AddMissingCopybookMacroInformation(record("", 1005));
            TavixErrorHandler::getErrorHandler()->pushError(COPYBOOK_NOT_FOUND, inst->getLocString(), member);
            pcb->setError();
            return inst->getNext();
        }
        // Recorded before parsing, so a member that was found but does not parse still appears as
        // found.
        CopybookMacroInformationPool::GetInstance()->AddCopybookMacroInformation(record(path, 0));
        factory = std::make_unique<TavixPreFactory>(path);
    }

    if (factory->parseStatement() != 0) {
        std::string message = "[PP:COPY FAIL-" + path + "][" + inst->getLocString() + "]";
        reportError(message);
        return inst->getNext();
    }
    BlockHandler handler;
    handler.buildBlock(factory->getInstructionList());
    Macro* memberCode = handler.getOpenCode();

    // The member is inserted between two blocks, so a successor is required. Without one, its
    // declarations, symbols and macros do not join the macro either.
    Block* copyBlock = inst->getParent();
    if (copyBlock == nullptr || copyBlock->getNextBlock() == nullptr)
        return inst->getNext();
    // A COPY run again replaces what it linked before.
    CopyLink& link = run.copyLinks[inst];
    // With C the COPY's block, F to L the old member and A the block behind it, C-F..L-A becomes
    // C-A again. Without this step the new blocks would be put in front of the old ones and both
    // would run.
    if (link.first != nullptr && copyBlock->getNextBlock() == link.first && link.last->getNextBlock() != nullptr) {
        Block* after = link.last->getNextBlock();
        copyBlock->setNextBlock(after);
        after->setPrevBlock(copyBlock);
    }
    // Cleared before linking, so that a member with nothing to link leaves no pointers to the
    // blocks of the previous run.
    link = {};
    Block* first = memberCode->getBlockHead();
    Block* last = memberCode->getLastBlock();
    if (first != nullptr && last != nullptr && first != memberCode->getBlockTail()) {
        Block* after = copyBlock->getNextBlock();
        first->setPrevBlock(copyBlock);
        copyBlock->setNextBlock(first);
        last->setNextBlock(after);
        after->setPrevBlock(last);
        link = {first, last};
        // The walk has to stop at the last member block: its successor is now a block of the
        // running macro, whose own COPY statements must not be given the deeper level.
        for (Block* block = first; block != nullptr; block = block->getNextBlock()) {
            for (Instruction* stmt = block->getInstHead(); stmt != nullptr; stmt = stmt->getNext())
                if (stmt->getType() == INST_TYPE_PROC &&
                    static_cast<ProcInstruction*>(stmt)->getType() == PROC_TYPE_COPY)
                    run.copyDepths[stmt] = depth + 1;
            if (block == last)
                break;
        }
    }

    // Locals of the member join the running macro (a name it already has
    // keeps its declaration); globals are refreshed.
    for (auto it = memberCode->getDataListBegin(); it != memberCode->getDataListEnd(); ++it) {
        DataDecl* decl = *it;
        const std::string name = decl->getName();
        bool known = false;
        for (auto own = macro->getDataListBegin(); own != macro->getDataListEnd() && !known; ++own)
            known = (*own)->getName() == name;
        // Only a newly added name is initialized. Copying the same member twice therefore leaves
        // the first declaration and its current value alone.
        if (known)
            continue;
        macro->addDataDecl(decl);
        IPData::interpret(decl);
    }
    for (DataDecl* decl : GlobalSymbolTable::getGlobalDataList())
        IPData::interpretGlobal(decl);
    if (memberCode->getOrdSymbolListSize() != 0)
        for (auto it = memberCode->getOrdSymbolListBegin(); it != memberCode->getOrdSymbolListEnd(); ++it)
            macro->addOrdSymbol(*it);
    // The list is copied first, so the loop holds no iterator into the member's list while
    // addMacroIntoList runs. Once added, findMacroInScope can find the definitions from the
    // running macro.
    const std::vector<Macro*> definitions(memberCode->getMacroListBegin(), memberCode->getMacroListEnd());
    for (Macro* definition : definitions)
        macro->addMacroIntoList(definition);
    return inst->getNext();
}

} // namespace tavix::preprocessor
