// The statement loop and the conditional-assembly statements: SET, AIF,
// AGO, ACTR, ANOP, MNOTE, OPSYN and MEXIT. COPY, macro calls and model
// statements have files of their own.
#include "preprocessor/Interpreter/Interpreter.h"

#include <cctype>
#include <iostream>
#include <string_view>
#include <vector>

#include "preprocessor/AST/AST.h"
#include "preprocessor/AST/ASTError.h"
#include "preprocessor/AST/GlobalSymbolTable.h"
#include "preprocessor/Analyzer/Analyzer.h"
#include "preprocessor/BlockHandler/Block.h"
#include "preprocessor/BlockHandler/Macro.h"
#include "preprocessor/Interpreter/IPData.h"
#include "preprocessor/Interpreter/IPExpr.h"
#include "preprocessor/Interpreter/IPPCB.h"
#include "preprocessor/Interpreter/InterpreterRun.h"
#include "preprocessor/LineHandler/OpcodeTable.h"

namespace tavix::preprocessor {

namespace {

// Error records after which a run gives up.
constexpr size_t MAX_ERROR_RECORDS = 1000;

std::string macroLabel(const Macro* macro) {
    return macro->isOpenCode() ? std::string("open code") : "macro " + macro->getName();
}

// Leading decimal number of a text (blanks and a sign allowed); 0 without one.
int64_t leadingNumber(const std::string& text) {
    // Only blanks are skipped here, and reading stops at the first character that is not a digit:
    // " -12X" gives -12.
    size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos)
        return 0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-')
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0; ++i) {
        value = value * 10 + (text[i] - '0');
        // Stops before the 64-bit value can overflow. The rest of a very long number is ignored:
        // "12345678901" gives 1234567890, which is enough for comparing with a small limit.
        if (value > 1000000000)
            break;
    }
    return negative ? -value : value;
}

} // namespace

// The analyzer is built from the members, not the parameters, so it sees the fallback to open
// code. Members are initialized in the order of their declaration, so both have to be declared
// ahead of it in the class.
Interpreter::Interpreter(Macro* openCode, Macro* currentMacro)
    : OpenCode(openCode), CurrentMacro(currentMacro != nullptr ? currentMacro : openCode),
      analyzer(std::make_unique<Analyzer>(OpenCode, CurrentMacro)) {}

// Defined here, where Analyzer is a complete type, as unique_ptr needs in order to delete it.
Interpreter::~Interpreter() = default;

// Runs one macro expansion or the open code. Variable frames are opened before the statements run
// and closed after them, so the loops before and after run have to cover the same lists.
void Interpreter::interpret() {
    IPPCB* pcb = IPPCB::getPCB();
    // The macro in the control block goes before the one given to the constructor, which is used
    // only when the block holds none.
    Macro* macro = pcb->getCurrentMacro() != nullptr ? pcb->getCurrentMacro() : CurrentMacro;
    PC = macro->getBlockHead()->getInstHead();
    if (!macro->isOpenCode()) {
        pcb->incSYSNDX();
    } else {
        // A new run (a process may run several).
        InterpreterRun::restart();
    }

    for (size_t i = 0; i < macro->getDataListSize(); ++i)
        IPData::interpret(*(macro->getDataListBegin() + static_cast<std::ptrdiff_t>(i)));
    // Implicit declarations get a frame per expansion like the declared ones.
    for (size_t i = 0; i < macro->getImplicitDataListSize(); ++i)
        IPData::interpret(*(macro->getImplicitDataListBegin() + static_cast<std::ptrdiff_t>(i)));
    // Global declarations are handled at every expansion, but unlike the two local lists they have
    // no matching unload below, so their values are not closed with the expansion.
    for (DataDecl* decl : GlobalSymbolTable::getGlobalDataList())
        IPData::interpretGlobal(decl);

    run(macro);

    // This method only lowers the nesting and drops the newest name. Raising the one and adding
    // the other has to happen before it is called.
    pcb->decSYSNEST();
    pcb->removeSYSMAC();

    // Declarations added while running (COPY, implicit SET targets) are
    // closed too; one that never got a frame has nothing to close.
    for (size_t i = 0; i < macro->getDataListSize(); ++i)
        IPData::unload(*(macro->getDataListBegin() + static_cast<std::ptrdiff_t>(i)));
    for (size_t i = 0; i < macro->getImplicitDataListSize(); ++i)
        IPData::unload(*(macro->getImplicitDataListBegin() + static_cast<std::ptrdiff_t>(i)));
}

// Executes statements from PC until the chain of blocks ends or something stops it. Each statement
// moves PC itself, either to its successor or to a branch target, and the code after the switch
// then carries PC across block boundaries.
void Interpreter::run(Macro* macro) {
    IPPCB* pcb = IPPCB::getPCB();
    InterpreterRun& state = InterpreterRun::current();
    const bool openCode = macro->isOpenCode();
    while (PC != nullptr) {
        // The gaveUp flag is tested first so that the limit is reported once, although the record
        // count stays at or above it afterwards.
        if (!state.gaveUp && recordedErrors() >= MAX_ERROR_RECORDS) {
            reportAt(PC, "more than " + std::to_string(MAX_ERROR_RECORDS) + " errors; preprocessing stops here");
            state.gaveUp = true;
        }
        // Unwinding ends macro expansions but not the open code, so nested calls fall back to the
        // open code, which goes on with its next statement. Giving up ends both.
        if (Stopped || state.gaveUp || (state.unwinding && !openCode))
            break;
        if (pcb->getDebugFlow() > 1 && PC->getBeginLineNo() != 0)
            std::cout << PC->getLocDebug() << std::endl;

        bool stop = false;
        const ReportLocation statement(PC);
        switch (PC->getType()) {
        case INST_TYPE_DUMMY:
            PC = PC->getNext();
            break;
        case INST_TYPE_MODEL:
            manageOutput(interpret(static_cast<ModelInstruction*>(PC)));
            PC = PC->getNext();
            break;
        case INST_TYPE_PROC:
            // MEXIT leaves the loop here without being dispatched, so interpret still closes the
            // frames of the expansion.
            if (static_cast<ProcInstruction*>(PC)->getType() == PROC_TYPE_MEXIT)
                stop = true;
            else
                PC = interpret(static_cast<ProcInstruction*>(PC));
            break;
        case INST_TYPE_COMMENT:
            manageOutput(interpret(static_cast<CommentInstruction*>(PC)));
            PC = PC->getNext();
            break;
        default:
            reportError("impossible");
            PC = PC->getNext();
            break;
        }
        if (stop || Stopped || PC == nullptr)
            break;

        Block* block = PC->getParent();
        if (block == nullptr)
            break;
        // The tail marks the end of a block. Reaching it continues at the head of the next block,
        // and the block labelled as the final tail ends the run. This also applies after a branch,
        // as the target is a block head.
        if (PC == block->getInstTail()) {
            Block* next = block->getNextBlock();
            if (next == nullptr || std::string_view(next->getLabel()) == "_BLOCK_TAIL_")
                break;
            PC = next->getInstHead();
        }
    }
}

Instruction* Interpreter::notSupported(Instruction* inst, const std::string& what) {
    reportAt(inst, what + " is not supported yet");
    return inst->getNext();
}

// Dispatches on the statement kind and returns the instruction to run next. The casts choose the
// overload, so each case must name the class that really carries that type; a wrong pair would
// read the object as another class.
Instruction* Interpreter::interpret(ProcInstruction* inst) {
    switch (inst->getType()) {
    case PROC_TYPE_SET:
        return interpret(static_cast<SetInstruction*>(inst));
    case PROC_TYPE_ACTR:
        return interpret(static_cast<ActrInstruction*>(inst));
    case PROC_TYPE_AGO:
        return interpret(static_cast<AgoInstruction*>(inst));
    case PROC_TYPE_AIF:
        return interpret(static_cast<AifInstruction*>(inst));
    case PROC_TYPE_ANOP:
        return interpret(static_cast<AnopInstruction*>(inst));
    case PROC_TYPE_MNOTE:
        return interpret(static_cast<MnoteInstruction*>(inst));
    case PROC_TYPE_OPSYN:
        return interpret(static_cast<OpsynInstruction*>(inst));
    case PROC_TYPE_COPY:
        return interpret(static_cast<CopyInstruction*>(inst));
    case PROC_TYPE_SETAF:
    case PROC_TYPE_SETCF:
        // These two forms are reported and skipped, so the run continues behind them.
        reportError("Not Yet Implemented");
        return inst->getNext();
    default:
        reportError("impossible");
        return inst->getNext();
    }
}

// Converts the value in place. For an unknown category it reports and returns false with the value
// unchanged, and callers then store nothing.
bool Interpreter::convertTo(IPExpr& expr, int category, Data& value) {
    switch (category) {
    case DATA_CAT_A:
        value = expr.convertA(value);
        return true;
    case DATA_CAT_B:
        value = expr.convertB(value);
        return true;
    case DATA_CAT_C:
        value = expr.convertC(value);
        return true;
    default:
        reportError("impossible");
        return false;
    }
}

namespace {

// A macro parameter counts as character data. The result for other kinds is a category that
// convertTo refuses.
int categoryOf(const DataDecl* decl) {
    switch (decl->getType()) {
    case DATA_DECL_A: return DATA_CAT_A;
    case DATA_DECL_B: return DATA_CAT_B;
    case DATA_DECL_C:
    case DATA_DECL_S: return DATA_CAT_C;
    default: return DATA_CAT_NONE;
    }
}

// Storage for a SET target that has none yet in this frame.
void allocateForStore(DataDecl* decl) {
    // A declaration that already has storage is left alone, so a store into one element keeps the
    // others.
    if (!decl->isAllocated()) {
        decl->pushStack();
        IPData::allocateStorage(decl);
    }
}

// The element number of a subscript: its arithmetic value.
int64_t subscriptNumber(Expression* subscript) {
    IPExpr expr;
    Data value = expr.evaluate(subscript);
    return expr.convertA(value).AData;
}

} // namespace

// A parameter's value is the call's operand: a SET to it would be lost.
static Instruction* setsParameter(SetInstruction* inst, DataDecl* decl) {
    // The caller returns this result before evaluating the source, so a refused SET stores nothing
    // and the run goes on with the next statement.
    reportAt(inst, "SET target " + decl->getName() + " is a macro parameter");
    return inst->getNext();
}

Instruction* Interpreter::interpret(SetInstruction* inst) {
    // Binds the names first; the target's declaration is read from that binding below.
    analyzer->analyze(inst);
    // A list of values without a single source goes to storeValues, which fills consecutive
    // elements.
    if (inst->getSourceVec() != nullptr && inst->getSource() == nullptr)
        return storeValues(inst);

    IdentVarExpression* target = inst->getTarget();
    DataDecl* decl = target != nullptr ? target->getTarget() : nullptr;
    if (decl != nullptr && decl->getType() == DATA_DECL_S)
        return setsParameter(inst, decl);
    Data* element = nullptr;
    int targetCategory = DATA_CAT_NONE;
    if (decl != nullptr && target->getSubscriptSize() == 1) {
        // A subscript beyond the dimension extends the array.
        int64_t number = subscriptNumber(*target->getSubscriptBegin());
        allocateForStore(decl);
        element = decl->loadDataForStore(number, inst);
        targetCategory = categoryOf(decl);
    } else if (target != nullptr) {
        // Targets with no declaration, no subscript or more than one subscript are resolved by
        // loadVar, which also supplies the category for the conversion.
        IPExpr place;
        element = place.loadVar(target);
        targetCategory = place.getType();
    }

    IPExpr expr;
    Data value = expr.evaluate(inst->getSource());
    // The value is converted twice: to the type of the SET statement, then to the type of the
    // variable. An arithmetic SET to a character variable thus makes a number first and characters
    // from it. The cast relies on the SET types having the same numbers as the data categories.
    if (!convertTo(expr, static_cast<int>(inst->getType()), value) || !convertTo(expr, targetCategory, value))
        return inst->getNext();
    if (element != nullptr)
        element->store(value);
    return inst->getNext();
}

// Stores a list of values from the subscripted element onwards: with subscript 3 and two values,
// elements 3 and 4 are set. Only the first subscript is used.
Instruction* Interpreter::storeValues(SetInstruction* inst) {
    IdentVarExpression* target = inst->getTarget();
    if (target == nullptr || target->getSubscriptSize() == 0) {
        reportError("Null Reference");
        return inst->getNext();
    }
    DataDecl* decl = target->getTarget();
    if (decl != nullptr && decl->getType() == DATA_DECL_S)
        return setsParameter(inst, decl);
    if (decl == nullptr) {
        IPExpr place;
        // Called for its effect only; its result is dropped and no value is stored.
        place.loadVar(target);
        return inst->getNext();
    }
    int64_t number = subscriptNumber(*target->getSubscriptBegin());
    allocateForStore(decl);
    const int targetCategory = categoryOf(decl);
    for (Expression* source : *inst->getSourceVec()) {
        IPExpr expr;
        Data value = expr.evaluate(source);
        bool converted =
            convertTo(expr, static_cast<int>(inst->getType()), value) && convertTo(expr, targetCategory, value);
        // More values than elements extend the array.
        if (converted && number >= 1) {
            if (Data* element = decl->loadDataForStore(number, inst))
                element->store(value);
        }
        // The number advances even when a value was not stored, so later values keep their places.
        // Starting at 0 with three values, the first is dropped and the others go to elements 1
        // and 2.
        ++number;
    }
    return inst->getNext();
}

Instruction* Interpreter::takeBranch(Instruction* inst, Instruction* target) {
    // Only branches taken use up the count, as the language counts them.
    if (ActrCount > 0) {
        // With a count of 2, two branches are taken and the third one reports and stops the run.
        --ActrCount;
        return target;
    }
    IPPCB* pcb = IPPCB::getPCB();
    Macro* macro = pcb->getCurrentMacro() != nullptr ? pcb->getCurrentMacro() : CurrentMacro;
    reportAt(inst, "ACTR count exhausted in " + macroLabel(macro));
    // The flag makes run leave its loop, and the null result keeps it from looking for a next
    // block.
    Stopped = true;
    return nullptr;
}

Instruction* Interpreter::interpret(AifInstruction* inst) {
    analyzer->analyze(inst);
    AifOperand* selected = nullptr;
    // Conditions are tried in order and the first true one wins. Those behind it are not
    // evaluated.
    for (auto it = inst->getOperandVecBegin(); it != inst->getOperandVecEnd(); ++it) {
        IPExpr expr;
        Data value = expr.evaluate((*it)->getCondition());
        if (expr.convertB(value).BData) {
            selected = *it;
            break;
        }
    }
    if (IPPCB::getPCB()->getDebugFlow() > 0)
        std::cout << inst->getLocDebug() << "AIF"
                  << (selected != nullptr && selected->getTarget() != nullptr ? selected->getTarget()->getData() : "")
                  << std::endl;
    if (selected == nullptr)
        return inst->getNext();
    Block* block = selected->getTarget() != nullptr ? selected->getTarget()->getTarget() : nullptr;
    if (block == nullptr) {
        // An undefined target falls through to the next statement and does not use up the ACTR
        // count, because takeBranch is not reached.
        reportAt(inst, "Target sequence symbol is not defined");
        return inst->getNext();
    }
    return takeBranch(inst, block->getInstHead());
}

Instruction* Interpreter::interpret(AgoInstruction* inst) {
    analyzer->analyze(inst);
    // Without an expression the first target is taken, which makes the plain form a computed
    // branch with position 1.
    int64_t position = 1;
    if (inst->getEval() != nullptr) {
        IPExpr expr;
        Data value = expr.evaluate(inst->getEval());
        position = expr.convertA(value).AData;
    }
    IdentSeqExpression* selected = nullptr;
    // Positions count from 1: with three targets, 3 picks index 2, while 0 or 4 selects none and
    // control falls through.
    if (position >= 1 && static_cast<uint64_t>(position) <= inst->getTargetListSize())
        selected = *(inst->getTargetListBegin() + static_cast<std::ptrdiff_t>(position - 1));
    if (IPPCB::getPCB()->getDebugFlow() > 0)
        std::cout << inst->getLocDebug() << "AGO" << (selected != nullptr ? selected->getData() : "") << std::endl;
    if (selected == nullptr || selected->getTarget() == nullptr)
        return inst->getNext();
    return takeBranch(inst, selected->getTarget()->getInstHead());
}

Instruction* Interpreter::interpret(ActrInstruction* inst) {
    analyzer->analyze(inst);
    IPExpr expr;
    Data value = expr.evaluate(inst->getEval());
    int32_t count = expr.convertA(value).AData;
    if (count < 0)
        reportAt(inst, "ACTR instruction failed");
    // The new count replaces what was left of the old one. Zero or a negative count makes the next
    // branch fail, as takeBranch needs a value above 0.
    ActrCount = count;
    return inst->getNext();
}

Instruction* Interpreter::interpret(AnopInstruction* inst) {
    analyzer->analyze(inst);
    return inst->getNext();
}

// Prints the severity, a comma and the message: severity 8 with message X gives "8,X", an asterisk
// gives "*,X" and neither gives ",X". Without a severity the number stays 0, so no error is
// reported.
Instruction* Interpreter::interpret(MnoteInstruction* inst) {
    analyzer->analyze(inst);
    std::string text;
    int64_t severity = 0;
    if (inst->getSeverity() != nullptr) {
        IPExpr expr;
        Data value = expr.evaluate(inst->getSeverity());
        std::string written = expr.convertC(value).CData;
        // The number is read from the characters as written, so the printed text keeps its form
        // while the comparison below uses the value.
        severity = leadingNumber(written);
        text += written;
    } else if (inst->getIsAstar()) {
        text += "*";
    }
    text += ",";
    IPExpr expr;
    Data message = expr.evaluate(inst->getMessage());
    const std::string messageText = expr.convertC(message).CData;
    text += messageText;
    std::cout << "[MNOTE : " << text << "]" << std::endl;
    // Severity 8 and above is an error of the program being assembled, named at
    // the source line whose macro call led to it.
    if (severity >= 8) {
        const std::string report = "MNOTE severity " + std::to_string(severity) + ": " + messageText;
        const std::vector<const Node*>& callSites = InterpreterRun::current().callSites;
        // Outside a macro call the MNOTE statement itself is the place. Otherwise the first call
        // site is named, and the file and line of the MNOTE are added in parentheses.
        if (callSites.empty())
            reportAt(inst, report);
        else
            reportAt(callSites.front(), report + " (" + inst->getFileName() + ":" +
                                            std::to_string(inst->getBeginLineNo()) + ")");
    }
    return inst->getNext();
}

// Defines newWord as a synonym of oldWord, or removes the synonym when no object is given. The
// change touches the control block and the opcode table, which have to stay in step.
Instruction* Interpreter::interpret(OpsynInstruction* inst) {
    IdentExpression* subject = inst->getSubject();
    if (subject == nullptr)
        return inst->getNext();
    // Only a variable symbol needs binding before it is evaluated; another kind of subject goes to
    // the evaluation as it is.
    if (subject->getType() == EXPR_IDENT_VAR)
        analyzer->analyze(subject);
    IPExpr expr;
    Data value = expr.evaluate(subject);
    const std::string newWord = expr.convertC(value).CData;
    const std::string oldWord = inst->getObject() != nullptr ? inst->getObject()->getData() : "";
    IPPCB* pcb = IPPCB::getPCB();
    OpcodeTable* table = OpcodeTable::getReference();
    if (oldWord.empty()) {
        pcb->removeOpSyn(newWord);
        pcb->removeSynonymTarget(newWord);
        table->removeKeyword(newWord);
    } else if (table->lookupOpCode(oldWord) == OPCODE_TYPE_MODEL) {
        // Reached only when the table lists the old word as a model operation; for other words the
        // statement changes nothing.
        pcb->addOpSyn(newWord, oldWord);
        if (!table->isMacro(oldWord))
            pcb->addSynonymTarget(oldWord);
        // Comes last because lookupOpCode and isMacro above ask the same table about this word.
        table->removeKeyword(oldWord);
    }
    return inst->getNext();
}

Instruction* Interpreter::interpret(MacroExitInstruction* inst) {
    (void)inst;
    // A null result ends the loop in run, which handles MEXIT itself before dispatching.
    return nullptr;
}

} // namespace tavix::preprocessor
