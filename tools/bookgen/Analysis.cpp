/*
 * Gives each statement of the parsed DSECTs its size and address and ties each ORG to the
 * statement it names. Each section is walked twice, first to enter labels in the symbol table and
 * then to analyse statements, all through the shared topModule, whose currentAddress moves on with
 * each data statement. A nonzero status ends the whole analysis and is passed up.
 */
#include "Analysis.h"

#include "AsmModule.h"
#include "BookgenError.h"

#include <cctype>
#include <climits>
#include <cstdint>

namespace {

// Sizes and addresses are computed in 64 bits and clamped here, so an oversized value ends at the
// int limit instead of wrapping.
int saturate(std::int64_t value)
{
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

} // namespace

// Reads leading blanks, one optional sign and digits, then stops at the first other character: "
// -12X" gives -12, and text without digits gives 0.
int decimalValueOfText(const std::string& text)
{
    std::size_t at = 0;
    // The cast matters because isspace is undefined for negative char values.
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    std::int64_t value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        value = value * 10 + (text[at] - '0');
        // The cap is one above INT_MAX so that a negated value can still reach INT_MIN.
        if (value > INT_MAX)
            value = std::int64_t{INT_MAX} + 1;  // keeps the saturated magnitude from growing
    }
    return saturate(negative ? -value : value);
}

int decimalValue(const asmExpression* expression)
{
    // A null or non-simple expression fails the cast and counts as 0.
    const auto* simple = dynamic_cast<const asmSimpleExpression*>(expression);
    return simple ? decimalValueOfText(simple->simpleString) : 0;
}

int analyze()
{
    if (!topModule.dsecList)
        return bookgenError("A Macro must has at least one DSECT instruction\n");
    for (asmDSection* section = getDSectionBegin(topModule.dsecList); section; section = section->next)
        if (int status = analyzeSection(section))
            return status;
    return 0;
}

int analyzeSection(asmDSection* section)
{
    topModule.currentSection = section;
    // Labels come first so that an ORG can name a label further down its own section.
    for (asmInstruction* statement = getInstructionBegin(section->instList); statement; statement = statement->next)
        if (int status = resolveSymbol(statement))
            return status;
    for (asmInstruction* statement = getInstructionBegin(section->instList); statement; statement = statement->next)
        if (int status = analyzeInst(statement))
            return status;
    return 0;
}

int resolveSymbol(asmInstruction* statement)
{
    if (!statement->instSymbol)
        return 0;
    return adSymtab(topModule.labelSymtab, statement->instSymbol->simpleString, statement);
}

int analyzeInst(asmInstruction* statement)
{
    if (statement->instType == I_INSTR_ORG)
        return analyzeInst_ORG(statement);
    analyzeInst_DS(statement);
    return 0;
}

void analyzeInst_DS(asmInstruction* statement)
{
    std::int64_t size = 0;
    for (asmOperand* operand = getOperandBegin(statement->instOperandVec); operand; operand = operand->next)
        size += analyzeOperand_DS(operand);
    statement->instAllocSize = saturate(size);
    // The address is taken before advancing: at 8, operands of 4 and 6 bytes give size 10, address
    // 8 and a next address of 18.
    statement->instVirtualAddress = topModule.currentAddress;
    topModule.currentAddress = saturate(std::int64_t{topModule.currentAddress} + statement->instAllocSize);
}

int analyzeOperand_DS(asmOperand* operand)
{
    const auto* data = dynamic_cast<const asmDataExpression*>(operand->opExprList);
    // Without a factor the operand counts once; without a byte length it takes no space. Factor 3
    // with length 4 gives 12, and an explicit factor 0 gives 0.
    std::int64_t duplication = 1;
    std::int64_t length = 0;
    if (data) {
        if (data->duplicationFactor)
            duplication = decimalValue(data->duplicationFactor);
        // Only a byte length counts; a bit length (never delivered by the scanner) adds nothing.
        if (data->lengthModifierType == I_LENGTH_BYTE_MODIFIER)
            length = decimalValue(data->lengthModifier);
    }
    operand->opSize = saturate(duplication * length);
    return operand->opSize;
}

int analyzeInst_ORG(asmInstruction* statement)
{
    asmInstruction* target = nullptr;
    // With several operands the last one decides, even if it resolves to nothing.
    for (asmOperand* operand = getOperandBegin(statement->instOperandVec); operand; operand = operand->next)
        target = analyzeOperand_ORG(operand);
    statement->orgTarget = target;
    if (!target)
        return bookgenError("Org Symbol was not resolved\n");
    // Marks the statement that is named, not the ORG itself. The ORG records the current address
    // and does not move it.
    target->org = 1;
    statement->instVirtualAddress = topModule.currentAddress;
    return 0;
}

asmInstruction* analyzeOperand_ORG(asmOperand* operand)
{
    const auto* simple = dynamic_cast<const asmSimpleExpression*>(operand->opExprList);
    return simple ? lookupSymtab(topModule.labelSymtab, simple->simpleString) : nullptr;
}
