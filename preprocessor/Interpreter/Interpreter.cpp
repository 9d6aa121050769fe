#include "preprocessor/Interpreter/Interpreter.h"

#include <cctype>
#include <iostream>
#include <unordered_map>

#include "error/TavixErrorHandler.h"
#include "preprocessor/AST/AST.h"
#include "preprocessor/AST/ASTError.h"
#include "preprocessor/BlockHandler/Block.h"
#include "preprocessor/BlockHandler/BlockHandler.h"
#include "preprocessor/BlockHandler/Macro.h"
#include "preprocessor/AST/GlobalSymbolTable.h"
#include "preprocessor/Analyzer/Analyzer.h"
#include "preprocessor/Interpreter/IPData.h"
#include "preprocessor/Interpreter/IPExpr.h"
#include "preprocessor/Interpreter/IPLoadMacro.h"
#include "preprocessor/Interpreter/IPPCB.h"
#include "preprocessor/Interpreter/IPSubstitute.h"
#include "preprocessor/LineHandler/OpcodeTable.h"
#include "preprocessor/Parser/TavixPreFactory.h"
#include "preprocessor/Preprocessor/ExecHandler.h"
#include "preprocessor/Resource/CopybookFactory.h"
#include "preprocessor/Resource/CopybookMacroInformationPool.h"
#include "preprocessor/Resource/ErrorInformationPool.h"
#include "preprocessor/Resource/MacroFactory.h"

namespace tavix {

namespace {

// Set once the CICS-macro message has been given.
bool cicsFlag = false;

void reportError(const std::string& message) {
    std::cerr << message << std::endl;
    ErrorInformationPool::GetInstance()->AddErrorInformation(ErrorInformation(message, -1, "", 0, 0, 0, 0));
}

// One line "file:line: message" on standard error, an error record with the
// statement's location, and the run's error flag.
void reportAt(const Node* where, const std::string& message) {
    std::cerr << where->getFileName() << ":" << where->getBeginLineNo() << ": " << message << std::endl;
    ErrorInformationPool::GetInstance()->AddErrorInformation(
        ErrorInformation(message, -1, where->getFileName(), where->getBeginLineNo(), where->getBeginCharPos(),
                         where->getEndLineNo(), where->getEndCharPos()));
    IPPCB::getPCB()->setError();
}

// Set when the macro nesting limit was hit: every active expansion ends,
// the open code goes on.
bool unwinding = false;

// Set when a run has made too many error records: every expansion and the
// open code end (a loop failing at every pass would print without end).
bool gaveUp = false;
constexpr size_t MAX_ERROR_RECORDS = 1000;

// Set when the COPY nesting limit was hit: copies inside copied code are
// no longer made (a member copying itself twice would grow without end).
bool copyOverflow = false;

// What each COPY statement linked into its macro's block chain the last
// time it ran, and how deep in copied code each COPY statement sits.
struct CopyLink {
    Block* first = nullptr;
    Block* last = nullptr;
};
std::unordered_map<const Instruction*, CopyLink>& copyLinks() {
    static auto* links = new std::unordered_map<const Instruction*, CopyLink>();
    return *links;
}
std::unordered_map<const Instruction*, int32_t>& copyDepths() {
    static auto* depths = new std::unordered_map<const Instruction*, int32_t>();
    return *depths;
}

std::string macroLabel(const Macro* macro) {
    return macro->isOpenCode() ? std::string("open code") : "macro " + macro->getName();
}

// Leading decimal number of a text (blanks and a sign allowed); 0 without one.
int64_t leadingNumber(const std::string& text) {
    size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos)
        return 0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-')
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 1000000000)
            break;
    }
    return negative ? -value : value;
}

void trimTrailingSpace(std::string& text) {
    size_t end = text.find_last_not_of(" \t\f\v\n\r");
    text.erase(end == std::string::npos ? 0 : end + 1);
}

void dropLastLineEnd(std::string& result) {
    if (result.find('\n') != std::string::npos)
        result.pop_back();
}

} // namespace

Interpreter::Interpreter(Macro* openCode, Macro* currentMacro)
    : OpenCode(openCode), CurrentMacro(currentMacro != nullptr ? currentMacro : openCode),
      analyzer(std::make_unique<Analyzer>(OpenCode, CurrentMacro)) {}

Interpreter::~Interpreter() = default;

void Interpreter::manageOutput(const std::string& text) {
    if (text.empty())
        return;
    Output += text;
    Output += "\n";
}

void Interpreter::interpret() {
    IPPCB* pcb = IPPCB::getPCB();
    Macro* macro = pcb->getCurrentMacro() != nullptr ? pcb->getCurrentMacro() : CurrentMacro;
    PC = macro->getBlockHead()->getInstHead();
    if (!macro->isOpenCode()) {
        pcb->incSYSNDX();
    } else {
        // A new run (a process may run several).
        unwinding = false;
        copyOverflow = false;
        gaveUp = false;
        cicsFlag = false;
        copyLinks().clear();
        copyDepths().clear();
    }

    for (size_t i = 0; i < macro->getDataListSize(); ++i)
        IPData::interpret(*(macro->getDataListBegin() + static_cast<std::ptrdiff_t>(i)));
    // Implicit declarations get a frame per expansion like the declared ones.
    for (size_t i = 0; i < macro->getImplicitDataListSize(); ++i)
        IPData::interpret(*(macro->getImplicitDataListBegin() + static_cast<std::ptrdiff_t>(i)));
    for (DataDecl* decl : GlobalSymbolTable::getGlobalDataList())
        IPData::interpretGlobal(decl);

    run(macro);

    pcb->decSYSNEST();
    pcb->removeSYSMAC();

    // Declarations added while running (COPY, implicit SET targets) are
    // closed too; one that never got a frame has nothing to close.
    for (size_t i = 0; i < macro->getDataListSize(); ++i)
        IPData::unload(*(macro->getDataListBegin() + static_cast<std::ptrdiff_t>(i)));
    for (size_t i = 0; i < macro->getImplicitDataListSize(); ++i)
        IPData::unload(*(macro->getImplicitDataListBegin() + static_cast<std::ptrdiff_t>(i)));
}

void Interpreter::run(Macro* macro) {
    IPPCB* pcb = IPPCB::getPCB();
    const bool openCode = macro->isOpenCode();
    while (PC != nullptr) {
        if (!gaveUp && ErrorInformationPool::GetInstance()->GetErrorInformationList().size() >= MAX_ERROR_RECORDS) {
            reportAt(PC, "more than " + std::to_string(MAX_ERROR_RECORDS) + " errors; preprocessing stops here");
            gaveUp = true;
        }
        if (Stopped || gaveUp || (unwinding && !openCode))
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
        if (PC == block->getInstTail()) {
            Block* next = block->getNextBlock();
            if (next == nullptr || next->getLabel() == "_BLOCK_TAIL_")
                break;
            PC = next->getInstHead();
        }
    }
}

Instruction* Interpreter::notSupported(Instruction* inst, const std::string& what) {
    reportAt(inst, what + " is not supported yet");
    return inst->getNext();
}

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
        reportError("Not Yet Implemented");
        return inst->getNext();
    default:
        reportError("impossible");
        return inst->getNext();
    }
}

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
    reportAt(inst, "SET target " + decl->getName() + " is a macro parameter");
    return inst->getNext();
}

Instruction* Interpreter::interpret(SetInstruction* inst) {
    analyzer->analyze(inst);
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
        IPExpr place;
        element = place.loadVar(target);
        targetCategory = place.getType();
    }

    IPExpr expr;
    Data value = expr.evaluate(inst->getSource());
    if (!convertTo(expr, static_cast<int>(inst->getType()), value) || !convertTo(expr, targetCategory, value))
        return inst->getNext();
    if (element != nullptr)
        element->store(value);
    return inst->getNext();
}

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
        ++number;
    }
    return inst->getNext();
}

Instruction* Interpreter::takeBranch(Instruction* inst, Instruction* target) {
    // Only branches taken use up the count, as the language counts them.
    if (ActrCount > 0) {
        --ActrCount;
        return target;
    }
    IPPCB* pcb = IPPCB::getPCB();
    Macro* macro = pcb->getCurrentMacro() != nullptr ? pcb->getCurrentMacro() : CurrentMacro;
    reportAt(inst, "ACTR count exhausted in " + macroLabel(macro));
    Stopped = true;
    return nullptr;
}

Instruction* Interpreter::interpret(AifInstruction* inst) {
    analyzer->analyze(inst);
    AifOperand* selected = nullptr;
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
        reportAt(inst, "Target sequence symbol is not defined");
        return inst->getNext();
    }
    return takeBranch(inst, block->getInstHead());
}

Instruction* Interpreter::interpret(AgoInstruction* inst) {
    analyzer->analyze(inst);
    int64_t position = 1;
    if (inst->getEval() != nullptr) {
        IPExpr expr;
        Data value = expr.evaluate(inst->getEval());
        position = expr.convertA(value).AData;
    }
    IdentSeqExpression* selected = nullptr;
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
    ActrCount = count;
    return inst->getNext();
}

Instruction* Interpreter::interpret(AnopInstruction* inst) {
    analyzer->analyze(inst);
    return inst->getNext();
}

Instruction* Interpreter::interpret(MnoteInstruction* inst) {
    analyzer->analyze(inst);
    std::string text;
    int64_t severity = 0;
    if (inst->getSeverity() != nullptr) {
        IPExpr expr;
        Data value = expr.evaluate(inst->getSeverity());
        std::string written = expr.convertC(value).CData;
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
    // Severity 8 and above is an error of the program being assembled.
    if (severity >= 8)
        reportAt(inst, "MNOTE severity " + std::to_string(severity) + ": " + messageText);
    return inst->getNext();
}

Instruction* Interpreter::interpret(OpsynInstruction* inst) {
    IdentExpression* subject = inst->getSubject();
    if (subject == nullptr)
        return inst->getNext();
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
        pcb->addOpSyn(newWord, oldWord);
        if (!table->isMacro(oldWord))
            pcb->addSynonymTarget(oldWord);
        table->removeKeyword(oldWord);
    }
    return inst->getNext();
}

Instruction* Interpreter::interpret(CopyInstruction* inst) {
    analyzer->analyze(inst);
    std::string member = inst->getMember();
    if (inst->getMemberVar() != nullptr) {
        IPExpr expr;
        Data value = expr.evaluate(inst->getMemberVar());
        member = expr.convertC(value).CData;
    }
    return copyMember(inst, member);
}

Instruction* Interpreter::copyMember(CopyInstruction* inst, const std::string& member) {
    IPPCB* pcb = IPPCB::getPCB();
    Macro* macro = pcb->getCurrentMacro() != nullptr ? pcb->getCurrentMacro() : CurrentMacro;

    int32_t depth = 0;
    if (auto found = copyDepths().find(inst); found != copyDepths().end())
        depth = found->second;
    if (depth > 0 && copyOverflow)
        return inst->getNext();
    if (depth >= MAX_COPY_NESTING) {
        copyOverflow = true;
        reportAt(inst, "COPY " + member + " nested deeper than " + std::to_string(MAX_COPY_NESTING) + " levels");
        return inst->getNext();
    }

    if (CopybookFactory::getFactory()->lookupCopybook(member) != OPCODE_TYPE_NONE)
        return notSupported(inst, "built-in copybook " + member);

    auto record = [&](const std::string& path, int32_t code) {
        return CopybookMacroInformation(CopybookMacroInformation::COPYBOOK, member, macro->getName(), path, code,
                                        inst->getFileName(), inst->getBeginLineNo(), inst->getBeginCharPos(),
                                        inst->getBeginLineNo(), inst->getBeginCharPos());
    };
    // A name that is no member name counts as missing (reported by the check).
    std::string path;
    if (IPLoadMacro::checkMemberName(member)) {
        IPLoadMacro loader;
        path = loader.lookupCopybook(member);
    }
    if (path.empty()) {
        CopybookMacroInformationPool::GetInstance()->AddMissingCopybookMacroInformation(record("", 1005));
        TavixErrorHandler::getErrorHandler()->pushError(COPYBOOK_NOT_FOUND, inst->getLocString(), member);
        pcb->setError();
        return inst->getNext();
    }
    CopybookMacroInformationPool::GetInstance()->AddCopybookMacroInformation(record(path, 0));

    TavixPreFactory factory(path);
    if (factory.parseStatement() != 0) {
        std::string message = "[PP:COPY FAIL-" + path + "][" + inst->getLocString() + "]";
        reportError(message);
        return inst->getNext();
    }
    BlockHandler handler;
    handler.buildBlock(factory.getInstructionList());
    Macro* memberCode = handler.getOpenCode();

    Block* copyBlock = inst->getParent();
    if (copyBlock == nullptr || copyBlock->getNextBlock() == nullptr)
        return inst->getNext();
    // A COPY run again replaces what it linked before.
    CopyLink& link = copyLinks()[inst];
    if (link.first != nullptr && copyBlock->getNextBlock() == link.first && link.last->getNextBlock() != nullptr) {
        Block* after = link.last->getNextBlock();
        copyBlock->setNextBlock(after);
        after->setPrevBlock(copyBlock);
    }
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
        for (Block* block = first; block != nullptr; block = block->getNextBlock()) {
            for (Instruction* stmt = block->getInstHead(); stmt != nullptr; stmt = stmt->getNext())
                if (stmt->getType() == INST_TYPE_PROC &&
                    static_cast<ProcInstruction*>(stmt)->getType() == PROC_TYPE_COPY)
                    copyDepths()[stmt] = depth + 1;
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
    const std::vector<Macro*> definitions(memberCode->getMacroListBegin(), memberCode->getMacroListEnd());
    for (Macro* definition : definitions)
        macro->addMacroIntoList(definition);
    return inst->getNext();
}

Instruction* Interpreter::interpret(MacroExitInstruction* inst) {
    (void)inst;
    return nullptr;
}

Macro* Interpreter::findMacroInScope(Macro* from, const std::string& name) {
    for (Macro* scope = from; scope != nullptr; scope = scope->getParent()) {
        for (auto it = scope->getMacroListBegin(); it != scope->getMacroListEnd(); ++it) {
            Macro* inner = *it;
            if (inner->getName() == name)
                return inner;
            for (auto child = inner->getMacroListBegin(); child != inner->getMacroListEnd(); ++child)
                if ((*child)->getName() == name)
                    return *child;
        }
        if (scope->isOpenCode())
            break;
    }
    return nullptr;
}

std::string Interpreter::interpret(MCallInstruction* inst) {
    IPPCB* pcb = IPPCB::getPCB();
    const std::string name = inst->getMacroName();
    if (MacroFactory::getFactory()->lookupMacro(name) != OPCODE_TYPE_NONE) {
        notSupported(inst, "built-in macro " + name);
        return "";
    }
    Macro* caller = pcb->getCurrentMacro() != nullptr ? pcb->getCurrentMacro() : CurrentMacro;
    Macro* definition = findMacroInScope(caller, name);
    // Messages name the statement being run; a parsed call text has no file.
    const Node* site = (PC != nullptr && PC->getType() == INST_TYPE_MODEL) ? static_cast<Node*>(PC) : inst;
    if (definition == nullptr) {
        reportAt(site, "CANNOT FIND the MACRO " + name);
        return "";
    }
    if (pcb->getSYSNEST() >= MAX_MACRO_NESTING) {
        reportAt(site, "macro " + name + " nested deeper than " + std::to_string(MAX_MACRO_NESTING) + " levels");
        unwinding = true;
        return "";
    }

    pcb->setCurrentMacro(definition);
    std::string text;
    {
        Interpreter nested(OpenCode, definition);
        DataDecl* nameField = definition->getNameFieldDecl();
        if (nameField != nullptr) {
            IPData::interpret(nameField);
            if (Data* element = nameField->loadData())
                element->CData = inst->getNameField() != nullptr ? inst->getNameField()->getData() : "";
        }
        setArgument(inst->getParameterList());
        Analyzer check(OpenCode, definition);
        check.analyze(definition);
        pcb->incSYSNEST();
        pcb->addSYSMAC(name);
        nested.interpret();
        if (nameField != nullptr)
            IPData::unload(nameField);
        text = std::move(nested.Output);
    }
    pcb->setCurrentMacro(caller);
    if (pcb->getSYSNEST() <= 0)
        unwinding = false;
    return text;
}

void Interpreter::setArgument(std::vector<MacroParameter*>* parameters) {
    IPPCB* pcb = IPPCB::getPCB();
    Macro* macro = pcb->getCurrentMacro() != nullptr ? pcb->getCurrentMacro() : CurrentMacro;
    DataDecl* sysList = nullptr;
    std::vector<DataDecl*> params;
    for (auto it = macro->getDataListBegin(); it != macro->getDataListEnd(); ++it) {
        DataDecl* decl = *it;
        if (decl->getType() != DATA_DECL_S)
            continue;
        if (sysList == nullptr && decl->getName() == "&SYSLIST") {
            sysList = decl;
            continue;
        }
        decl->setArgValue(nullptr);
        params.push_back(decl);
    }

    auto* positional = new MacroParamValueList();
    if (parameters != nullptr && !parameters->empty()) {
        std::vector<MacroParameter*> keywords;
        size_t cursor = 0;
        for (MacroParameter* operand : *parameters) {
            if (operand == nullptr)
                continue;
            if (operand->getParam() != nullptr) {
                keywords.push_back(operand);
                continue;
            }
            MacroParamValue* value = operand->getInitValue();
            positional->push_back(value != nullptr ? value->getClone() : new MacroParamValue(operand, ""));
            // Positional parameters take the operands in order; keyword
            // parameters between them are passed over.
            while (cursor < params.size() && params[cursor]->getInitValue() != nullptr)
                ++cursor;
            if (cursor < params.size()) {
                params[cursor]->setArgValue(value != nullptr ? value->getClone() : nullptr);
                ++cursor;
            }
        }
        for (MacroParameter* keyword : keywords) {
            const std::string keyName = keyword->getParam()->getData();
            for (DataDecl* param : params)
                if (param->getInitValue() != nullptr && param->getName() == keyName)
                    param->setArgValue(keyword->getInitValue() != nullptr ? keyword->getInitValue()->getClone()
                                                                          : nullptr);
        }
    }

    macro->setCountPosArg(static_cast<int>(positional->size()));
    if (sysList == nullptr) {
        reportError("&SYSLIST is not declared");
        return;
    }
    Node position;
    sysList->setInitValue(new MacroParamValue(&position, "", positional));
}

std::string Interpreter::runMacroCall(const std::string& name, const std::string& operation,
                                      const std::string& operand) {
    // One parser serves every call text.
    static TavixPreFactory factory;
    IPPCB* pcb = IPPCB::getPCB();
    std::string text = name.empty() || name[0] == '.' ? std::string() : name;
    text += ' ';
    text += operation;
    text += ' ';
    text += operand;
    if (pcb->getDebugFlow() != 0)
        std::cout << text << std::endl;
    factory.setTraceScanning(pcb->getDebugFlow() > 1);
    factory.setTraceParsing(pcb->getDebugFlow() > 1);
    if (PC != nullptr)
        factory.setLocation(PC->getFileName(), PC->getBeginLineNo());
    if (factory.parseStatement(text) != 0) {
        pcb->setError();
        if (PC != nullptr)
            reportAt(PC, "macro call does not parse: " + text);
    }
    Instruction* built = factory.takeBuiltInstruction();
    if (built == nullptr || built->getType() != INST_TYPE_MCALL)
        return "";
    return interpret(static_cast<MCallInstruction*>(built));
}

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

    if (!operation.empty() && operation.back() == ' ')
        trimTrailingSpace(operation);

    std::string resolved = pcb->lookupOpSyn(operation);
    bool bySynonym = resolved != operation;
    operation = std::move(resolved);

    if (operation == "TITLE" || operation == "SPACE" || operation == "PRINT")
        return "";

    if (!ExecHandler::getInstance()->isEnabled() &&
        (operation == "DFHEIENT" || operation == "DFHEISTG" || operation == "DFHEIEND") && !cicsFlag) {
        cicsFlag = true;
        TavixErrorHandler::getErrorHandler()->pushSevere(INTERPRETER_CICS_MACRO_FOUND,
                                                         "[" + inst->getFileName() + "]" + inst->getLocString(),
                                                         operation);
    }

    if (operation.empty())
        return "";

    if (MacroFactory::getFactory()->lookupMacro(operation) != OPCODE_TYPE_NONE) {
        notSupported(inst, "built-in macro " + operation);
        return "";
    }
    if (!bySynonym && OpcodeTable::getReference()->isMacro(operation)) {
        IPLoadMacro loader;
        std::string path = loader.lookupMacro(operation);
        if (!path.empty())
            loader.loadMacro(operation);
        Macro* current = pcb->getCurrentMacro() != nullptr ? pcb->getCurrentMacro() : CurrentMacro;
        Macro* definition = OpenCode->getMacro(operation);
        CopybookMacroInformation record(CopybookMacroInformation::MACRO, operation, current->getName(),
                                        definition != nullptr ? path : "", definition != nullptr ? 0 : 1004,
                                        inst->getFileName(), inst->getBeginLineNo(), inst->getBeginCharPos(),
                                        inst->getBeginLineNo(), inst->getBeginCharPos());
        if (definition == nullptr && pcb->isSynonymTarget(operation))
            return emitInstruction(inst, name, operation, operand, bySynonym);
        if (definition == nullptr) {
            CopybookMacroInformationPool::GetInstance()->AddMissingCopybookMacroInformation(record);
            TavixErrorHandler::getErrorHandler()->pushError(MACRO_NOT_FOUND, inst->getLocString(), operation);
            pcb->setError();
            return layoutLine(name, operation, operand);
        }
        CopybookMacroInformationPool::GetInstance()->AddCopybookMacroInformation(record);
        std::string result = runMacroCall(name, operation, operand);
        dropLastLineEnd(result);
        return result;
    }

    return emitInstruction(inst, name, operation, operand, bySynonym);
}

std::string Interpreter::emitInstruction(ModelInstruction* inst, const std::string& name,
                                         const std::string& operation, const std::string& operand, bool bySynonym) {
    IPPCB* pcb = IPPCB::getPCB();
    bool plainName = name.find('.') == std::string::npos;
    if (operation == "START" || operation == "CSECT" || operation == "RSECT" || operation == "DSECT" ||
        operation == "COM") {
        if (plainName) {
            pcb->setSYSECT(name);
            pcb->setSYSLOC(name);
        }
    } else if (operation == "LOCTR") {
        if (plainName)
            pcb->setSYSLOC(name);
    } else if (operation == "DC" || operation == "DS") {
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
    std::string result = inst->getNameField() + " " + inst->getOperationField() + " " + inst->getOperandField();
    dropLastLineEnd(result);
    return result;
}

std::string Interpreter::emitModel(const std::string& name, const std::string& operation,
                                   const std::string& operand) {
    return layoutLine(name, operation, removeOperandRemark(operand));
}

std::string Interpreter::layoutLine(const std::string& name, const std::string& operation,
                                    const std::string& text) {
    bool sequence = !name.empty() && name[0] == '.';
    std::string line;
    if (name.size() < 12) {
        if (!sequence)
            line = name;
        line.resize(12, ' ');
        line += operation;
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

std::string Interpreter::removeOperandRemark(const std::string& operand) {
    bool inString = false;
    int depth = 0;
    for (size_t i = 0; i < operand.size(); ++i) {
        char c = operand[i];
        if (c == ' ') {
            if (depth == 0 && !inString && i != 0 && operand[i - 1] != ' ')
                return operand.substr(0, i);
        } else if (c == '\'') {
            if (isQuoteForLiteral(operand, i, inString))
                inString = !inString;
        } else if (!inString) {
            if (c == '(')
                ++depth;
            else if (c == ')')
                --depth;
        }
    }
    return operand;
}

bool Interpreter::isQuoteForLiteral(const std::string& text, size_t pos, bool inString) {
    if (pos == 0)
        return true;
    switch (text[pos - 1]) {
    case 'D': case 'I': case 'K': case 'L': case 'N': case 'O': case 'S': case 'T':
        return inString;
    default:
        return true;
    }
}

bool Interpreter::hasNoOperand(const std::string& operation) {
    return operation == "COM" || operation == "CSECT" || operation == "CXD" || operation == "DSECT" ||
           operation == "EJECT" || operation == "LTORG" || operation == "REPRO" || operation == "RSECT";
}

} // namespace tavix
