#include "assembler/Analyzer/Analyzer.h"

#include <string>
#include <vector>

#include "assembler/AST/DataExpression.h"
#include "assembler/AST/Instruction.h"
#include "assembler/AST/LOCTR.h"
#include "assembler/AST/Module.h"
#include "assembler/AST/NodePool.h"
#include "assembler/AST/Operand.h"
#include "assembler/AST/Section.h"
#include "assembler/AST/SimpleExpression.h"
#include "assembler/AST/Token.h"
#include "error/TavixErrorHandler.h"

namespace tavix::assembler {

namespace {

// Types whose nominal values the parser already lists one by one, and whose text is
// never cut at commas (character and graphic text may hold commas).
bool keepsNominalText(DataType type) {
    switch (type) {
    case I_TYPE_C:
    case I_TYPE_G:
    case I_TYPE_A:
    case I_TYPE_Y:
    case I_TYPE_S:
    case I_TYPE_V:
    case I_TYPE_J:
    case I_TYPE_Q:
    case I_TYPE_R:
        return true;
    default:
        return false;
    }
}

// Pieces of a text cut at commas: "1,,2" gives 1, "" and 2; a trailing comma adds no piece.
std::vector<std::string> cutAtCommas(const std::string& text) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start < text.size()) {
        const size_t comma = text.find(',', start);
        if (comma == std::string::npos) {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return pieces;
}

// A copy of the data expression with another nominal list; it takes the original's
// source position and every modifier, the duplication factor included.
DataExpression* withNominalValues(DataExpression* data, ExpressionVec* values) {
    return newNode<DataExpression>(data, data->getDataTypeEnum(), data->getLengthModifierTypeEnum(),
                                   data->getDuplicationFactor(), data->getDataType(), data->getProgramType(),
                                   data->getLengthModifier(), data->getScaleModifier(),
                                   data->getExponentModifier(), values);
}

Operand* operandOf(DataExpression* data) {
    auto* expressions = newNode<ExpressionVec>();
    expressions->push_back(data);
    return newNode<Operand>(data, I_OPER_DATA, expressions, nullptr);
}

// The operand with its one nominal text cut at the commas into one value each (a new
// operand); null when the operand stays as it is: no single text value, a type whose text
// is kept whole, or a text without a comma.
Operand* cutNominalText(Operand* operand) {
    ExpressionVec* expressions = operand != nullptr ? operand->getExpressionVec() : nullptr;
    DataExpression* data =
        (expressions != nullptr && expressions->size() == 1) ? asDataExpression(expressions->front()) : nullptr;
    ExpressionVec* values = data != nullptr ? data->getNominalValueExprList() : nullptr;
    const SimpleExpression* value =
        values != nullptr && values->size() == 1 ? asSimpleExpression(values->front()) : nullptr;
    if (value == nullptr || keepsNominalText(data->getDataTypeEnum())) {
        return nullptr;
    }
    const std::string& text = value->getSimpleString();
    if (text.find(',') == std::string::npos) {
        return nullptr;
    }
    auto* pieceValues = newNode<ExpressionVec>();
    for (const std::string& piece : cutAtCommas(text)) {
        pieceValues->push_back(
            newNode<SimpleExpression>(data, SimpleExpression::OPTION, newNode<Token>(data, piece), nullptr));
    }
    return operandOf(withNominalValues(data, pieceValues));
}

} // namespace

int32_t Analyzer::analyze() {
    int32_t result = analyzeLOCTR();
    result |= analyzeEND();
    for (auto section = module.sectionListBegin(); section != module.sectionListEnd(); ++section) {
        for (Instruction* statement : (*section)->getInsructionList()) {
            if (statement->getInstructionType() == I_INSTR_DC) {
                result |= analyzeDC(*statement);
            }
        }
    }
    return result;
}

int32_t Analyzer::analyzeLOCTR() {
    for (auto section = module.sectionListBegin(); section != module.sectionListEnd(); ++section) {
        for (auto loctr = (*section)->loctrListBegin(); loctr != (*section)->loctrListEnd(); ++loctr) {
            (*section)->mergeLOCTR(*loctr);
        }
    }
    return 0;
}

int32_t Analyzer::analyzeEND() {
    const InstructionList pending = module.getLiteralList();
    for (Instruction* literal : pending) {
        Section* section = module.findSectionByName(literal->getSectionName());
        if (section == nullptr) {
            // A literal without a section was reported when parsing ended.
            if (!literal->getSectionName().empty()) {
                TavixErrorHandler::getErrorHandler()->pushError(
                    CODEGEN_UNNAMED_SECTION, literal,
                    "NO SECTION " + literal->getSectionName() + " FOR LITERAL " + literal->getNameString());
            }
            continue;
        }
        section->addInstructionWithoutLOCTR(literal);
        module.addInstruction(literal);
    }
    module.clearLiteralList();
    return 0;
}

// Each DC operand keeps its place and its modifiers, and its data expression gets one
// nominal expression per value: the text of X'01,02' or F'1,2' is cut at the commas into
// the values 01 and 02, or 1 and 2. Character and graphic constants keep their text whole;
// address constants already hold one expression per value. A duplication factor applies
// to the operand's whole list of values (2F'1,2' is 1, 2, 1, 2), so the layout sizes an
// operand as the duplication factor times the sum of its values' element sizes.
int32_t Analyzer::analyzeDC(Instruction& statement) {
    OperandVec* operands = statement.getOperandVec();
    if (operands == nullptr) {
        return 0;
    }
    // The statement gets a new operand list once an operand is cut; until then it keeps its own.
    OperandVec* analyzed = nullptr;
    for (size_t index = 0; index < operands->size(); ++index) {
        Operand* const cut = cutNominalText((*operands)[index]);
        if (cut == nullptr) {
            if (analyzed != nullptr) {
                analyzed->push_back((*operands)[index]);
            }
            continue;
        }
        if (analyzed == nullptr) {
            analyzed = newNode<OperandVec>(operands->begin(), operands->begin() + static_cast<std::ptrdiff_t>(index));
        }
        analyzed->push_back(cut);
    }
    if (analyzed != nullptr) {
        statement.setOperandVec(analyzed);
    }
    return 0;
}

} // namespace tavix::assembler
