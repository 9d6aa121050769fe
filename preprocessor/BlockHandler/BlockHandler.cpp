/*
 * Walks a parsed instruction list once and sorts it into blocks, macro definitions and symbol
 * tables. Two cursors, CurrMacro and CurrBlock, say where the next instruction goes: a MACRO
 * header moves them down into a new definition, its MEND moves them back up to the parent.
 * Declarations go to the global table or to the current macro and take no place in a block. Named
 * DC and DS statements do both: they stay in their block and also enter a symbol in the open code,
 * even when they stand inside a macro definition.
 */
#include "preprocessor/BlockHandler/BlockHandler.h"

#include <algorithm>
#include <iostream>

#include "preprocessor/AST/AST.h"
#include "preprocessor/BlockHandler/Block.h"
#include "preprocessor/BlockHandler/Macro.h"
#include "preprocessor/LineHandler/OperandRemark.h"
#include "preprocessor/Parser/TavixPreFactory.h"
#include "preprocessor/Parser/TavixPreKeyWord.h"
#include "preprocessor/Resource/ErrorInformationPool.h"

namespace tavix::preprocessor {

namespace {

void reportImpossible() {
    std::cerr << "impossible" << std::endl;
    ErrorInformationPool::GetInstance()->AddErrorInformation(ErrorInformation("impossible", -1, "", 0, 0, 0, 0));
}

// A definition whose MEND never comes would swallow the rest of the input.
void reportMissingMend(Instruction* header, const std::string& macroName) {
    // The name stays empty until the prototype is read, so a definition cut off before that has
    // none to show.
    std::string name = macroName.empty() ? "(no prototype)" : macroName;
    std::cerr << header->getFileName() << ":" << header->getBeginLineNo() << ": MACRO definition " << name
              << " has no MEND" << std::endl;
    ErrorInformationPool::GetInstance()->AddErrorInformation(
        ErrorInformation("MACRO definition " + name + " has no MEND", -1, header->getFileName(),
                         header->getBeginLineNo(), header->getBeginCharPos(), header->getEndLineNo(),
                         header->getEndCharPos()));
}

// Whatever is not DC counts as DS, so the operation must already be known to be one of the two.
DCDSType dcdsTypeOf(const std::string& operation) {
    return operation == "DC" ? DCDS_TYPE_DC : DCDS_TYPE_DS;
}

} // namespace

// CurrMacro is initialized from OpenCode, which therefore has to be declared first in the class.
// The global table outlives the handler, so a second handler finds these four names there and adds
// nothing.
BlockHandler::BlockHandler() : OpenCode(new Macro(Macro::OPEN_CODE_NAME)), CurrMacro(OpenCode) {
    CurrBlock = OpenCode->getBlockHead();
    declareGlobal(DATA_DECL_C, "&SYSDATC", nullptr);
    declareGlobal(DATA_DECL_C, "&SYSDATE", nullptr);
    declareGlobal(DATA_DECL_C, "&SYSPARM", nullptr);
    declareGlobal(DATA_DECL_A, "&SYSSPLV", nullptr);
}

// Looks the name up before allocating, because addGlobalDataDecl ignores a duplicate without
// taking it over.
void BlockHandler::declareGlobal(DataDeclType kind, const std::string& name, LitExpression* dim) {
    // The first declaration of a name wins; later ones make no object.
    if (OpenCode->findGlobalDataDecl(name) == nullptr)
        OpenCode->addGlobalDataDecl(new DataDecl(kind, name, dim, nullptr));
}

void BlockHandler::recordParsedSymbol(Macro* openCode, const std::string& text, const Node* where) {
    // One parser serves every call.
    static TavixPreFactory factory;
    // The factory keeps its location between calls, so it is set each time, even to nothing;
    // otherwise messages would name the previous statement.
    if (where != nullptr)
        factory.setLocation(where->getFileName(), where->getBeginLineNo());
    else
        factory.setLocation("", 0);
    factory.parseStatement(text);
    Instruction* built = factory.takeBuiltInstruction();
    if (built == nullptr || built->getType() != INST_TYPE_DC || openCode == nullptr)
        return;
    auto* dcds = static_cast<DCDSInstruction*>(built);
    // False here means the values went into the entry already held under that name, so this copy
    // has no owner left.
    if (!openCode->addOrdSymbol(dcds))
        delete dcds;
}

// FLD1 DC F'0' qualifies. &N DC F'0' does not, because its name is still to be substituted, and
// neither does a name with a period. An operand holding C'A&&B' is turned down too, since the test
// looks for a bare ampersand; such a statement gets the placeholder symbol in buildBlock instead.
bool BlockHandler::recordsSymbolAsWritten(const ModelInstruction& model) {
    const std::string& operation = model.getOperationField();
    const std::string& name = model.getNameField();
    return (operation == "DC" || operation == "DS") && !name.empty() && name.find_first_of(".&") == std::string::npos &&
           model.getOperandField().find('&') == std::string::npos;
}

// CurrBlock is the last block before the tail, or the head while there is no other, so it has a
// successor as insertNext demands. Moving the cursor to the new block keeps that true.
void BlockHandler::startBlock(const char* label) {
    Block* block = new Block(label);
    CurrBlock->insertNext(block);
    CurrBlock = block;
}

void BlockHandler::addToCurrentBlock(Instruction* inst) {
    CurrBlock->addInstruction(inst);
}

void BlockHandler::buildBlock(const std::vector<Instruction*>* instList) {
    if (instList == nullptr)
        return;
    for (Instruction* inst : *instList) {
        if (inst == nullptr)
            continue;
        // The labelled block is opened before the instruction is placed, so the instruction
        // becomes its first one. This happens for every type: a labelled declaration leaves an
        // empty block that can still be branched to.
        std::string label = inst->getLabel();
        if (!label.empty())
            startBlock(label.c_str());

        switch (inst->getType()) {
        case INST_TYPE_PROC:
            if (static_cast<ProcInstruction*>(inst)->getType() == PROC_TYPE_COPY) {
                // The COPY ends up alone in its block, since everything after it goes to the
                // second new block. With a sequence symbol on the COPY, the labelled block stays
                // empty and leads straight into this one.
                startBlock("_COPY_BLOCK_");
                addToCurrentBlock(inst);
                startBlock("_COPY_DUMMY_");
            } else {
                addToCurrentBlock(inst);
            }
            break;
        case INST_TYPE_MODEL: {
            auto* model = static_cast<ModelInstruction*>(inst);
            addToCurrentBlock(inst);
            // The translator's own labels are only defined; parsing each of
            // their DC operands again would double the cost of a translation.
            if (recordsSymbolAsWritten(*model) && model->getType() != MODEL_TYPE_TRANSLATED) {
                recordParsedSymbol(OpenCode,
                                   model->getNameField() + " " + model->getOperationField() + " " +
                                       removeOperandRemark(model->getOperandField()),
                                   model);
                // Leaves the case here so that the placeholder below does not overwrite the
                // attributes just parsed.
                break;
            }
            const std::string& operation = model->getOperationField();
            const std::string& name = model->getNameField();
            // Translated statements arrive here as well as those with an ampersand in the operand;
            // both get a symbol without attributes.
            if ((operation == "DC" || operation == "DS") && !name.empty() &&
                name.find_first_of(".&") == std::string::npos) {
                // Operands still to be substituted: the name is known, its attributes are not yet.
                Node position;
                auto* dcds = new DCDSInstruction(&position, dcdsTypeOf(operation), name, DC_TYPE_NONE, -1, -1, -1,
                                                 -1, false, "");
                if (!OpenCode->addOrdSymbol(dcds))
                    delete dcds;
            }
            break;
        }
        case INST_TYPE_COMMENT:
            addToCurrentBlock(inst);
            break;
        case INST_TYPE_DECL: {
            auto* decl = static_cast<DeclInstruction*>(inst);
            DataDeclType kind = DATA_DECL_NONE;
            bool global = false;
            switch (decl->getType()) {
            case DECL_TYPE_GBLA: kind = DATA_DECL_A; global = true; break;
            case DECL_TYPE_GBLB: kind = DATA_DECL_B; global = true; break;
            case DECL_TYPE_GBLC: kind = DATA_DECL_C; global = true; break;
            case DECL_TYPE_LCLA: kind = DATA_DECL_A; break;
            case DECL_TYPE_LCLB: kind = DATA_DECL_B; break;
            case DECL_TYPE_LCLC: kind = DATA_DECL_C; break;
            // This break leaves only the inner switch; kind is still DATA_DECL_NONE, and the test
            // after the switch ends the case.
            default:
                reportImpossible();
                break;
            }
            if (kind == DATA_DECL_NONE || decl->getItemListSize() == 0)
                break;
            for (auto it = decl->getItemListBegin(); it != decl->getItemListEnd(); ++it) {
                DeclareItem* item = *it;
                if (global)
                    declareGlobal(kind, item->getName(), item->getDimension());
                else
                    CurrMacro->addDataDecl(new DataDecl(kind, item->getName(), item->getDimension(), nullptr));
            }
            break;
        }
        case INST_TYPE_MACRO: {
            auto* macroInst = static_cast<MacroInstruction*>(inst);
            switch (macroInst->getType()) {
            case MACRO_TYPE_HEAD: {
                // The name is unknown until the prototype arrives. Instructions now collect in the
                // new macro's own chain, starting at its head block.
                Macro* macro = new Macro("");
                CurrMacro->insertMacro(macro);
                CurrMacro = macro;
                CurrBlock = macro->getBlockHead();
                // Pushed here and popped at MEND, so the stack mirrors the nesting of the open
                // definitions.
                OpenHeaders.push_back(inst);
                break;
            }
            case MACRO_TYPE_PROTO: {
                // Without this check a stray prototype would rename the open code, and isOpenCode,
                // which compares names, would stop recognizing it.
                if (CurrMacro == OpenCode) {
                    reportImpossible();
                    break;
                }
                auto* proto = static_cast<MacroProtoInstruction*>(inst);
                std::string macroName = proto->getMacroName();
                CurrMacro->setName(macroName);
                TavixPreKeyWord::getReference()->addKeyWord(macroName, TavixPreParser::token::MACRO_NAME);
                if (proto->getParameterListSize() != 0) {
                    for (auto it = proto->getParameterListBegin(); it != proto->getParameterListEnd(); ++it) {
                        MacroParameter* param = *it;
                        if (param == nullptr || param->getParam() == nullptr)
                            continue;
                        // Parameters become local declarations of the macro, with the default from
                        // the prototype as initial value. The name field is kept apart from that
                        // list.
                        CurrMacro->addDataDecl(
                            new DataDecl(DATA_DECL_S, param->getParam()->getData(), nullptr, param->getInitValue()));
                    }
                }
                if (proto->getNameField() != nullptr)
                    CurrMacro->setNameFieldDecl(
                        new DataDecl(DATA_DECL_C, proto->getNameField()->getData(), nullptr, nullptr));
                break;
            }
            case MACRO_TYPE_END:
                // Only the open code has no parent, so a MEND outside any definition is ignored.
                if (CurrMacro->getParent() != nullptr) {
                    CurrMacro = CurrMacro->getParent();
                    // The parent was left while its last block was current, so collecting resumes
                    // exactly where the MACRO header interrupted it.
                    CurrBlock = CurrMacro->getLastBlock();
                    if (!OpenHeaders.empty())
                        OpenHeaders.pop_back();
                }
                break;
            default:
                break;
            }
            break;
        }
        default:
            break;
        }
    }

    // Definitions still open at the end of the list: report each one, the
    // innermost first, so the run fails instead of losing the rest.
    Macro* open = CurrMacro;
    // Pairs the newest header with CurrMacro and then steps both outwards together. With INNER
    // open inside OUTER, the first round reports INNER and the second OUTER.
    for (auto it = OpenHeaders.rbegin(); it != OpenHeaders.rend() && open != nullptr && open != OpenCode; ++it) {
        reportMissingMend(*it, open->getName());
        open = open->getParent();
    }
    OpenHeaders.clear();
}

} // namespace tavix::preprocessor
