#pragma once
// Size and address analysis of topModule: every DS statement gets its size in
// bytes (explicit duplication times explicit byte length) and its offset, every
// ORG statement the statement its operand names, and every such target is marked.
#include "AsmRecords.h"

// The number the text begins with (leading blanks, a sign, decimal digits),
// 0 when it begins with none; saturates at INT_MAX and INT_MIN.
int decimalValueOfText(const std::string& text);
// The decimal value of an expression: of a simple term its text, 0 otherwise
// (and for an absent expression).
int decimalValue(const asmExpression* expression);

// Returns 0, or BOOKGEN_FAILURE after the error line.
int analyze();

int analyzeSection(asmDSection* section);
int resolveSymbol(asmInstruction* statement);
int analyzeInst(asmInstruction* statement);
void analyzeInst_DS(asmInstruction* statement);
int analyzeOperand_DS(asmOperand* operand);
int analyzeInst_ORG(asmInstruction* statement);
asmInstruction* analyzeOperand_ORG(asmOperand* operand);
