#pragma once
// In-memory records of one intermediate source: tokens, expressions, operands,
// DS and ORG statements and DSECTs. Plain structures with free functions; each
// record is allocated on its own and lists are doubly linked, built by
// appending. A record owns what it was created with (its token, label, text,
// operands and sub-expressions) and releases them through the free functions.
#include <string>

struct asmToken {
    int line = 0;
    int col = 0;
    int length = 0;
    std::string data;
};

// Makes a token with a copy of the first length characters of text.
asmToken* crToken(int line, int col, const char* text, int length);

enum asmExpressionType { EXPR_SIMPLE = 0, EXPR_ARITHMETIC = 1, EXPR_DATA = 2, EXPR_TYPE_REF = 3 };

enum asmSimpleType {
    SIMPLE_EMPTY_SYMBOL = 0, SIMPLE_ORDINARY_SYMBOL = 1, SIMPLE_VARIABLE_SYMBOL = 2, SIMPLE_SEQUENCE_SYMBOL = 3,
    SIMPLE_LOCATION_COUNTER = 4, SIMPLE_SYMBOL_ATTRIBUTE = 5, SIMPLE_LITERAL = 6, SIMPLE_DECIMAL = 7,
    SIMPLE_HEXADECIMAL = 8, SIMPLE_BINARY = 9, SIMPLE_CHARACTER = 10, SIMPLE_GRAPHIC = 11,
    SIMPLE_QUOTED_STRING = 12, SIMPLE_OPTION = 13
};

enum asmArithmeticType {
    ARITH_ADD = 0, ARITH_SUBTRACT = 1, ARITH_MULTIPLY = 2, ARITH_DIVIDE = 3, ARITH_UNARY_PLUS = 4, ARITH_UNARY_MINUS = 5
};

enum asmLengthModifierType { I_LENGTH_BIT_MODIFIER = 0, I_LENGTH_BYTE_MODIFIER = 1, I_LENGTH_NONE = 2 };

enum asmAttributeNotationType {
    I_ATTR_LENGTH = 0, I_ATTR_INTEGER = 1, I_ATTR_SCALE = 2, I_ATTR_COUNT = 3, I_ATTR_DEFINED = 4,
    I_ATTR_NUMBER = 5, I_ATTR_OPERATIONAL_CODE = 6, I_ATTR_TYPE = 7
};

enum asmOperandType { I_OPER_E = 0, I_OPER_EE = 1, I_OPER_EEE = 2, I_OPER_DCDS = 3, I_OPER_ASM = 4 };

enum asmInstructionType { I_INSTR_DS = 0, I_INSTR_ORG = 1 };

enum asmDataType {
    I_TYPE_C = 0, I_TYPE_G, I_TYPE_X, I_TYPE_B, I_TYPE_F, I_TYPE_H, I_TYPE_E, I_TYPE_D, I_TYPE_P, I_TYPE_Z,
    I_TYPE_A, I_TYPE_Y, I_TYPE_S, I_TYPE_V, I_TYPE_J, I_TYPE_Q, I_TYPE_R, I_TYPE_U, I_TYPE_CA, I_TYPE_CE,
    I_TYPE_CU, I_TYPE_EH, I_TYPE_EB, I_TYPE_ED, I_TYPE_DH, I_TYPE_DB, I_TYPE_DD, I_TYPE_LH, I_TYPE_LB, I_TYPE_LQ,
    I_TYPE_FD, I_TYPE_AD, I_TYPE_VD, I_TYPE_JD, I_TYPE_QD, I_TYPE_QY, I_TYPE_RD, I_TYPE_SY, I_TYPE_LD,
    I_TYPE_LABEL, I_TYPE_NONE
};
static_assert(I_TYPE_LD == 38 && I_TYPE_NONE == 40);

// ---- expressions --------------------------------------------------------

// Common head of every expression kind.
struct asmExpression {
    virtual ~asmExpression() = default;
    asmToken* token = nullptr;
    asmExpressionType exprType = EXPR_SIMPLE;
    asmExpression* prev = nullptr;
    asmExpression* next = nullptr;
};

struct asmSimpleExpression : asmExpression {
    asmSimpleType simpleType = SIMPLE_EMPTY_SYMBOL;
    std::string simpleString;  // empty for a term without text (the location counter)
};

struct asmArithmeticExpression : asmExpression {
    asmArithmeticType arithType = ARITH_ADD;
    asmExpression* arithLeft = nullptr;
    asmExpression* arithRight = nullptr;  // absent for a unary sign
};

struct asmDataExpression : asmExpression {
    asmDataType dataEType = I_TYPE_NONE;
    asmLengthModifierType lengthModifierType = I_LENGTH_NONE;
    asmExpression* duplicationFactor = nullptr;
    asmExpression* dataType = nullptr;
    asmExpression* programType = nullptr;
    asmExpression* lengthModifier = nullptr;
    asmExpression* scaleModifier = nullptr;
    asmExpression* exponentModifier = nullptr;
    asmExpression* nominalValue = nullptr;
};

struct asmTypeRefExpression : asmExpression {
    asmAttributeNotationType attrRefType = I_ATTR_LENGTH;
    asmSimpleExpression* simbolExpr = nullptr;
};

asmExpression* crExpression(asmToken* token, asmExpressionType type);
asmExpressionType getExprType(const asmExpression* expression);
asmExpression* getExprBegin(asmExpression* expression);
asmExpression* getExprEnd(asmExpression* expression);
asmExpression* adExpression(asmExpression* list, asmExpression* expression);

// text may be null (no text).
asmSimpleExpression* crSimpleExpression(asmToken* token, asmSimpleType type, const char* text);
asmSimpleExpression* crSimpleOptionExpression(asmToken* token, const char* text);
asmSimpleType getSimpleType(const asmSimpleExpression* expression);
const std::string& getSimpleString(const asmSimpleExpression* expression);
void setSimpleType(asmSimpleExpression* expression, asmSimpleType type);
void setSimpleString(asmSimpleExpression* expression, const char* text);

asmArithmeticExpression* crArithmeticExpression(asmToken* token, asmArithmeticType type, asmExpression* left,
                                                asmExpression* right);
asmArithmeticType getArithType(const asmArithmeticExpression* expression);
asmExpression* getArithLeft(const asmArithmeticExpression* expression);
asmExpression* getArithRight(const asmArithmeticExpression* expression);
void setArithType(asmArithmeticExpression* expression, asmArithmeticType type);
void setArithLeft(asmArithmeticExpression* expression, asmExpression* left);
void setArithRight(asmArithmeticExpression* expression, asmExpression* right);

asmDataExpression* crDataExpression(asmToken* token, asmDataType dataType, asmLengthModifierType modifierType,
                                    asmExpression* duplication, asmExpression* type, asmExpression* programType,
                                    asmExpression* length, asmExpression* scale, asmExpression* exponent,
                                    asmExpression* nominalValue);
asmDataType getDataEType(const asmDataExpression* expression);
asmLengthModifierType getLengthModifierType(const asmDataExpression* expression);
asmExpression* getDuplicationFactor(const asmDataExpression* expression);
asmExpression* getDataType(const asmDataExpression* expression);
asmExpression* getProgramType(const asmDataExpression* expression);
asmExpression* getLengthModifier(const asmDataExpression* expression);
asmExpression* getScaleModifier(const asmDataExpression* expression);
asmExpression* getExponentModifier(const asmDataExpression* expression);
asmExpression* getNominalValue(const asmDataExpression* expression);
void setNominalValue(asmDataExpression* expression, asmExpression* nominalValue);

asmTypeRefExpression* crTypeRefExpression(asmToken* token, asmAttributeNotationType attribute,
                                          asmSimpleExpression* symbol);
asmAttributeNotationType getAttrRefType(const asmTypeRefExpression* expression);
// The symbol's text; empty while no symbol is set.
const std::string& getSimbolString(const asmTypeRefExpression* expression);
void setSimbol(asmTypeRefExpression* expression, asmSimpleExpression* symbol);

// ---- operands, statements, DSECTs ----------------------------------------

struct asmOperand {
    asmOperandType operandType = I_OPER_DCDS;
    asmExpression* opExprList = nullptr;
    int opSize = 0;
    asmOperand* prev = nullptr;
    asmOperand* next = nullptr;
};

asmOperand* crOperand(asmOperandType type, asmExpression* expression);
asmOperandType getOperandType(const asmOperand* operand);
asmExpression* getOpExprList(const asmOperand* operand);
asmOperand* getOperandBegin(asmOperand* operand);
asmOperand* getOperandEnd(asmOperand* operand);
asmOperand* adOperand(asmOperand* list, asmOperand* operand);

struct asmInstruction {
    asmToken* token = nullptr;
    asmSimpleExpression* instSymbol = nullptr;  // the label; absent without name
    asmInstructionType instType = I_INSTR_DS;
    asmOperand* instOperandVec = nullptr;  // absent for an ORG without operand
    int instAllocSize = 0;
    int instVirtualAddress = 0;
    int org = 0;       // 1 when some ORG statement names this statement
    int orgLevel = 1;  // level of the ORG group the writer opened for it
    int orgIndex = 0;  // number of that ORG group
    asmInstruction* orgTarget = nullptr;  // for an ORG: the statement it names
    asmInstruction* prev = nullptr;
    asmInstruction* next = nullptr;
    int analyzed = 0;
};

asmInstruction* crInstruction(asmToken* token, asmSimpleExpression* label, asmInstructionType type,
                              asmOperand* operands);
asmSimpleExpression* getInstSymbol(const asmInstruction* statement);
asmInstructionType getInstType(const asmInstruction* statement);
asmOperand* getInstOperandVec(const asmInstruction* statement);
int getInstAllocSize(const asmInstruction* statement);
int getInstVirtualAddress(const asmInstruction* statement);
void setInstAllocSize(asmInstruction* statement, int size);
void setInstVirtualAddress(asmInstruction* statement, int address);
int isAnalyzed(const asmInstruction* statement);
void setAnalyzed(asmInstruction* statement, int flag);
asmInstruction* getInstructionBegin(asmInstruction* statement);
asmInstruction* getInstructionEnd(asmInstruction* statement);
asmInstruction* adInstruction(asmInstruction* list, asmInstruction* statement);

struct asmDSection {
    asmToken* token = nullptr;
    asmSimpleExpression* sectionName = nullptr;  // absent for a DSECT without name
    asmInstruction* instList = nullptr;
    asmDSection* prev = nullptr;
    asmDSection* next = nullptr;
    int sectionLength = 0;
};

asmDSection* crDSection(asmToken* token, asmSimpleExpression* name, asmInstruction* statements);
asmSimpleExpression* getSectionName(const asmDSection* section);
asmInstruction* getInstList(const asmDSection* section);
void setInstList(asmDSection* section, asmInstruction* statements);
void setSectionLength(asmDSection* section, int length);
int getSectionLength(const asmDSection* section);
asmDSection* getDSectionBegin(asmDSection* section);
asmDSection* getDSectionEnd(asmDSection* section);
asmDSection* adDSection(asmDSection* list, asmDSection* section);

// ---- release ------------------------------------------------------------

// Each release takes the record with everything it owns; a token or expression
// reached twice (shared with a part) is released once. Null is skipped.
void asmTokenFree(asmToken* token);
void asmExpressionFree(asmExpression* expression);
void asmSimpleExpressionFree(asmSimpleExpression* expression);
void asmArithExpressionFree(asmArithmeticExpression* expression);
void asmDataExpressionFree(asmDataExpression* expression);
void asmTypeRefExpressionFree(asmTypeRefExpression* expression);
void asmOperandFree(asmOperand* operand);              // the operand and its expression
void asmInstructionFree(asmInstruction* statement);    // token, label, every operand of its list
void asmDSectionFree(asmDSection* section);            // token, name, every statement of its list
void asmDSectionListFree(asmDSection* list);           // every DSECT of the list

// Releases the record itself (not what it owns) when present.
template <typename Record>
void asmFree(Record* record)
{
    delete record;
}
