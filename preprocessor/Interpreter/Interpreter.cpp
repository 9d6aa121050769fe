#include "preprocessor/Interpreter/Interpreter.h"

#include <cctype>
#include <initializer_list>
#include <iostream>

#include "error/TavixErrorHandler.h"
#include "preprocessor/AST/AST.h"
#include "preprocessor/BlockHandler/Block.h"
#include "preprocessor/BlockHandler/BlockHandler.h"
#include "preprocessor/BlockHandler/Macro.h"
#include "preprocessor/Interpreter/IPPCB.h"
#include "preprocessor/LineHandler/OpcodeTable.h"
#include "preprocessor/Preprocessor/ExecHandler.h"
#include "preprocessor/Resource/ErrorInformationPool.h"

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

bool isSymbolStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '@' || c == '#' || c == '$' || c == '_';
}

// The first variable symbol of a field ("&&" is a plain ampersand), or empty.
std::string findVariableSymbol(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (i + 1 < text.size() && text[i + 1] == '&') {
            ++i;
            continue;
        }
        if (i + 1 < text.size() && isSymbolStart(text[i + 1])) {
            size_t end = i + 1;
            while (end < text.size() &&
                   (isSymbolStart(text[end]) || std::isdigit(static_cast<unsigned char>(text[end])) != 0))
                ++end;
            return text.substr(i, end - i);
        }
    }
    return "";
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
    : OpenCode(openCode), CurrentMacro(currentMacro != nullptr ? currentMacro : openCode) {}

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
    if (!macro->isOpenCode())
        pcb->incSYSNDX();

    while (PC != nullptr) {
        if (pcb->getDebugFlow() > 1 && PC->getBeginLineNo() != 0)
            std::cout << PC->getLocDebug() << std::endl;

        bool stop = false;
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
        if (stop || PC == nullptr)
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

    pcb->decSYSNEST();
    pcb->removeSYSMAC();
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

Instruction* Interpreter::interpret(SetInstruction* inst) {
    static const char* const words[] = {"SET", "SETA", "SETB", "SETC"};
    int kind = static_cast<int>(inst->getType());
    return notSupported(inst, std::string(words[kind >= 0 && kind <= 3 ? kind : 0]) + " statement");
}

Instruction* Interpreter::interpret(AifInstruction* inst) {
    return notSupported(inst, "AIF statement");
}

Instruction* Interpreter::interpret(AgoInstruction* inst) {
    return notSupported(inst, "AGO statement");
}

Instruction* Interpreter::interpret(ActrInstruction* inst) {
    return notSupported(inst, "ACTR statement");
}

Instruction* Interpreter::interpret(AnopInstruction* inst) {
    return inst->getNext();
}

Instruction* Interpreter::interpret(MnoteInstruction* inst) {
    return notSupported(inst, "MNOTE statement");
}

Instruction* Interpreter::interpret(OpsynInstruction* inst) {
    return notSupported(inst, "OPSYN statement");
}

Instruction* Interpreter::interpret(CopyInstruction* inst) {
    return notSupported(inst, "COPY statement");
}

Instruction* Interpreter::interpret(MacroExitInstruction* inst) {
    (void)inst;
    return nullptr;
}

std::string Interpreter::interpret(MCallInstruction* inst) {
    notSupported(inst, "macro call " + inst->getMacroName());
    return "";
}

std::string Interpreter::interpret(ModelInstruction* inst) {
    IPPCB* pcb = IPPCB::getPCB();
    std::string name = inst->getNameField();
    std::string operation = inst->getOperationField();
    std::string operand = inst->getOperandField();

    pcb->testAndAddOrdinarySymbol(name);

    const std::string operandText = removeOperandRemark(operand);
    for (const std::string* field : std::initializer_list<const std::string*>{&name, &operation, &operandText}) {
        std::string symbol = findVariableSymbol(*field);
        if (!symbol.empty()) {
            reportAt(inst, "substitution of variable symbol " + symbol + " is not supported yet");
            return emitModel(name, operation, operand);
        }
    }

    if (!operation.empty() && operation.back() == ' ')
        trimTrailingSpace(operation);

    std::string resolved = pcb->lookupOpSyn(operation);
    bool bySynonym = resolved != operation;
    operation = resolved;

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

    if (!bySynonym && OpcodeTable::getReference()->isMacro(operation)) {
        reportAt(inst, "macro call " + operation + " is not supported yet");
        return emitModel(name, operation, operand);
    }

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
        // A statement that reads as written was recorded with the blocks.
        if (plainName && (bySynonym || !BlockHandler::recordsSymbolAsWritten(*inst)))
            BlockHandler::recordParsedSymbol(OpenCode, name + " " + operation + " " + operandText);
    }

    std::string result = emitModel(name, operation, operandText);
    dropLastLineEnd(result);
    return result;
}

std::string Interpreter::interpret(CommentInstruction* inst) {
    std::string result = inst->getNameField() + " " + inst->getOperationField() + " " + inst->getOperandField();
    dropLastLineEnd(result);
    return result;
}

std::string Interpreter::emitModel(const std::string& name, const std::string& operation,
                                   const std::string& operand) {
    std::string text = removeOperandRemark(operand);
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
