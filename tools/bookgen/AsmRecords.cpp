/*
 * Builds, links, reads and releases the heap records that describe a parsed source. The cr
 * functions allocate a record and store the pointers they are handed, the ad functions chain
 * records into doubly linked lists, and the single-field get and set functions expect a record
 * that is not null. Records hold raw pointers and their destructors do not follow them, so the
 * parts live on until one of the Free functions is called. Those walk the record through a Release
 * object, which gathers tokens and expressions and deletes them when it goes out of scope.
 */
#include "AsmRecords.h"

#include <unordered_set>

namespace {

// getSimbolString returns a reference, so its empty answer needs an object that outlives the call;
// a temporary string would leave the reference dangling.
const std::string noText;

// Follows prev back to the first element, so a caller may hold any element of a list. Null comes
// back as null. The walk ends only at a null prev, so the links must never form a ring.
template <typename Item>
Item* listBegin(Item* item)
{
    while (item && item->prev)
        item = item->prev;
    return item;
}

template <typename Item>
Item* listEnd(Item* item)
{
    while (item && item->next)
        item = item->next;
    return item;
}

// Links item after the last element; the list's head stays the head.
template <typename Item>
Item* listAppend(Item* list, Item* item)
{
    // The first append has no list yet, so the item becomes the list: starting from null,
    // appending A, B and C returns A each time.
    if (!list)
        return item;
    // The same end is found from any element. A caller that passes the head pays for the whole
    // walk: appending to lists of 1, 2 and 3 elements follows 0, 1 and 2 links.
    Item* last = listEnd(list);
    last->next = item;
    // With a null item the list stays as it was, because the next link of the last element was
    // null already.
    if (item)
        item->prev = last;
    // Hands back the element passed in, which is the head only if the caller passed the head.
    return list;
}

// Allocates the concrete expression type, and the type argument must name the same kind. Release
// goes by dynamic_cast and does not read exprType, so a wrong tag would mislead only the readers
// of getExprType.
template <typename Expression>
Expression* newExpression(asmToken* token, asmExpressionType type)
{
    auto* expression = new Expression;
    expression->token = token;
    expression->exprType = type;
    return expression;
}

} // namespace

asmToken* crToken(int line, int col, const char* text, int length)
{
    auto* token = new asmToken;
    token->line = line;
    token->col = col;
    token->length = length;
    // Copies exactly length characters without stopping at a null character, so text must hold at
    // least that many. Text "DS 0F" with length 2 gives data "DS". Null text, or a length of 0 or
    // less, leaves data empty while the length field keeps the number passed.
    if (text && length > 0)
        token->data.assign(text, static_cast<std::size_t>(length));
    return token;
}

// ---- expressions --------------------------------------------------------

asmExpression* crExpression(asmToken* token, asmExpressionType type)
{
    // A bare expression matches none of the casts in Release, so freeing it deletes just the
    // expression and its token, whatever tag it carries.
    return newExpression<asmExpression>(token, type);
}

asmExpressionType getExprType(const asmExpression* expression) { return expression->exprType; }
asmExpression* getExprBegin(asmExpression* expression) { return listBegin(expression); }
asmExpression* getExprEnd(asmExpression* expression) { return listEnd(expression); }
asmExpression* adExpression(asmExpression* list, asmExpression* expression) { return listAppend(list, expression); }

asmSimpleExpression* crSimpleExpression(asmToken* token, asmSimpleType type, const char* text)
{
    auto* expression = newExpression<asmSimpleExpression>(token, EXPR_SIMPLE);
    expression->simpleType = type;
    // A std::string must not be assigned from a null pointer; without text the default empty
    // string stays.
    if (text)
        expression->simpleString = text;
    return expression;
}

asmSimpleExpression* crSimpleOptionExpression(asmToken* token, const char* text)
{
    return crSimpleExpression(token, SIMPLE_OPTION, text);
}

asmSimpleType getSimpleType(const asmSimpleExpression* expression) { return expression->simpleType; }
const std::string& getSimpleString(const asmSimpleExpression* expression) { return expression->simpleString; }
void setSimpleType(asmSimpleExpression* expression, asmSimpleType type) { expression->simpleType = type; }

void setSimpleString(asmSimpleExpression* expression, const char* text)
{
    // Null clears the old text here, whereas crSimpleExpression merely skips the assignment.
    expression->simpleString = text ? text : "";
}

asmArithmeticExpression* crArithmeticExpression(asmToken* token, asmArithmeticType type, asmExpression* left,
                                                asmExpression* right)
{
    auto* expression = newExpression<asmArithmeticExpression>(token, EXPR_ARITHMETIC);
    expression->arithType = type;
    expression->arithLeft = left;
    expression->arithRight = right;
    return expression;
}

asmArithmeticType getArithType(const asmArithmeticExpression* expression) { return expression->arithType; }
asmExpression* getArithLeft(const asmArithmeticExpression* expression) { return expression->arithLeft; }
asmExpression* getArithRight(const asmArithmeticExpression* expression) { return expression->arithRight; }
void setArithType(asmArithmeticExpression* expression, asmArithmeticType type) { expression->arithType = type; }
// Only the pointer is replaced. The former operand is no longer reached when this expression is
// released, so the caller has to keep it or free it.
void setArithLeft(asmArithmeticExpression* expression, asmExpression* left) { expression->arithLeft = left; }
void setArithRight(asmArithmeticExpression* expression, asmExpression* right) { expression->arithRight = right; }

asmDataExpression* crDataExpression(asmToken* token, asmDataType dataType, asmLengthModifierType modifierType,
                                    asmExpression* duplication, asmExpression* type, asmExpression* programType,
                                    asmExpression* length, asmExpression* scale, asmExpression* exponent,
                                    asmExpression* nominalValue)
{
    auto* expression = newExpression<asmDataExpression>(token, EXPR_DATA);
    // dataEType is the type as an enum value, dataType an expression record. Nothing here compares
    // the two, so the caller must keep them in agreement.
    expression->dataEType = dataType;
    expression->lengthModifierType = modifierType;
    // Each part from here on may be null, since a release skips what is absent.
    expression->duplicationFactor = duplication;
    expression->dataType = type;
    expression->programType = programType;
    expression->lengthModifier = length;
    expression->scaleModifier = scale;
    expression->exponentModifier = exponent;
    expression->nominalValue = nominalValue;
    return expression;
}

asmDataType getDataEType(const asmDataExpression* expression) { return expression->dataEType; }
asmLengthModifierType getLengthModifierType(const asmDataExpression* expression)
{
    return expression->lengthModifierType;
}
asmExpression* getDuplicationFactor(const asmDataExpression* expression) { return expression->duplicationFactor; }
asmExpression* getDataType(const asmDataExpression* expression) { return expression->dataType; }
asmExpression* getProgramType(const asmDataExpression* expression) { return expression->programType; }
asmExpression* getLengthModifier(const asmDataExpression* expression) { return expression->lengthModifier; }
asmExpression* getScaleModifier(const asmDataExpression* expression) { return expression->scaleModifier; }
asmExpression* getExponentModifier(const asmDataExpression* expression) { return expression->exponentModifier; }
asmExpression* getNominalValue(const asmDataExpression* expression) { return expression->nominalValue; }
void setNominalValue(asmDataExpression* expression, asmExpression* nominalValue)
{
    // The former value is not released; it belongs to the caller again.
    expression->nominalValue = nominalValue;
}

asmTypeRefExpression* crTypeRefExpression(asmToken* token, asmAttributeNotationType attribute,
                                          asmSimpleExpression* symbol)
{
    auto* expression = newExpression<asmTypeRefExpression>(token, EXPR_TYPE_REF);
    expression->attrRefType = attribute;
    expression->simbolExpr = symbol;
    return expression;
}

asmAttributeNotationType getAttrRefType(const asmTypeRefExpression* expression) { return expression->attrRefType; }

const std::string& getSimbolString(const asmTypeRefExpression* expression)
{
    return expression->simbolExpr ? expression->simbolExpr->simpleString : noText;
}

void setSimbol(asmTypeRefExpression* expression, asmSimpleExpression* symbol) { expression->simbolExpr = symbol; }

// ---- operands, statements, DSECTs ----------------------------------------

asmOperand* crOperand(asmOperandType type, asmExpression* expression)
{
    auto* operand = new asmOperand;
    operand->operandType = type;
    operand->opExprList = expression;
    return operand;
}

asmOperandType getOperandType(const asmOperand* operand) { return operand->operandType; }
asmExpression* getOpExprList(const asmOperand* operand) { return operand->opExprList; }
asmOperand* getOperandBegin(asmOperand* operand) { return listBegin(operand); }
asmOperand* getOperandEnd(asmOperand* operand) { return listEnd(operand); }
asmOperand* adOperand(asmOperand* list, asmOperand* operand) { return listAppend(list, operand); }

asmInstruction* crInstruction(asmToken* token, asmSimpleExpression* label, asmInstructionType type,
                              asmOperand* operands)
{
    // The arguments carry no layout, so size, address, ORG mark and ORG index start at 0, the
    // level at 1 and orgTarget at null.
    auto* statement = new asmInstruction;
    statement->token = token;
    statement->instSymbol = label;
    statement->instType = type;
    statement->instOperandVec = operands;
    return statement;
}

asmSimpleExpression* getInstSymbol(const asmInstruction* statement) { return statement->instSymbol; }
asmInstructionType getInstType(const asmInstruction* statement) { return statement->instType; }
asmOperand* getInstOperandVec(const asmInstruction* statement) { return statement->instOperandVec; }
int getInstAllocSize(const asmInstruction* statement) { return statement->instAllocSize; }
int getInstVirtualAddress(const asmInstruction* statement) { return statement->instVirtualAddress; }
void setInstAllocSize(asmInstruction* statement, int size) { statement->instAllocSize = size; }
void setInstVirtualAddress(asmInstruction* statement, int address) { statement->instVirtualAddress = address; }
int isAnalyzed(const asmInstruction* statement) { return statement->analyzed; }
// Any nonzero flag is stored as 1, so after a call with 5 isAnalyzed returns 1.
void setAnalyzed(asmInstruction* statement, int flag) { statement->analyzed = flag ? 1 : 0; }
asmInstruction* getInstructionBegin(asmInstruction* statement) { return listBegin(statement); }
asmInstruction* getInstructionEnd(asmInstruction* statement) { return listEnd(statement); }
asmInstruction* adInstruction(asmInstruction* list, asmInstruction* statement) { return listAppend(list, statement); }

asmDSection* crDSection(asmToken* token, asmSimpleExpression* name, asmInstruction* statements)
{
    auto* section = new asmDSection;
    section->token = token;
    section->sectionName = name;
    section->instList = statements;
    return section;
}

asmSimpleExpression* getSectionName(const asmDSection* section) { return section->sectionName; }
asmInstruction* getInstList(const asmDSection* section) { return section->instList; }
// Statements of the former list that are not in the new one need a release of their own.
void setInstList(asmDSection* section, asmInstruction* statements) { section->instList = statements; }
void setSectionLength(asmDSection* section, int length) { section->sectionLength = length; }
int getSectionLength(const asmDSection* section) { return section->sectionLength; }
asmDSection* getDSectionBegin(asmDSection* section) { return listBegin(section); }
asmDSection* getDSectionEnd(asmDSection* section) { return listEnd(section); }
asmDSection* adDSection(asmDSection* list, asmDSection* section) { return listAppend(list, section); }

// ---- release ------------------------------------------------------------
//
// A record may share its token with one of its parts (a data expression takes
// the token of its duplication factor or type, a DSECT the token of its name),
// so a release collects every token and expression first and deletes each once.

namespace {

// Frees in two stages: operands, statements and DSECTs are deleted during the walk, while tokens
// and expressions wait in sets for the destructor. Sharing is noticed only within one object, so
// records that have a token in common must go through the same Release.
class Release {
public:
    Release() = default;
    // A copy would hold the same pointers, and its destructor would delete them a second time.
    Release(const Release&) = delete;
    Release& operator=(const Release&) = delete;
    // The sets have no fixed order, which does no harm because an expression's destructor touches
    // neither its token nor its parts. The virtual destructor lets the base pointer delete each
    // concrete kind.
    ~Release()
    {
        for (asmExpression* expression : expressions_)
            delete expression;
        for (asmToken* token : tokens_)
            delete token;
    }

    void token(asmToken* token)
    {
        if (token)
            tokens_.insert(token);
    }

    void expression(asmExpression* expression)
    {
        // A failed insert means the expression was reached before, so its parts are not walked
        // again; this also stops the recursion if expressions refer to each other in a circle.
        if (!expression || !expressions_.insert(expression).second)
            return;
        token(expression->token);
        if (auto* arithmetic = dynamic_cast<asmArithmeticExpression*>(expression)) {
            // The parameter hides the method of the same name, so the recursive call needs this->.
            // The null right side of a unary sign returns at once.
            this->expression(arithmetic->arithLeft);
            this->expression(arithmetic->arithRight);
        } else if (auto* data = dynamic_cast<asmDataExpression*>(expression)) {
            for (asmExpression* part : {data->duplicationFactor, data->dataType, data->programType,
                                        data->lengthModifier, data->scaleModifier, data->exponentModifier,
                                        data->nominalValue})
                this->expression(part);
        } else if (auto* reference = dynamic_cast<asmTypeRefExpression*>(expression)) {
            this->expression(reference->simbolExpr);
        }
    }

    void operand(asmOperand* operand)
    {
        expression(operand->opExprList);
        // Operands are not gathered in a set, so each must belong to one statement only; reached
        // twice, it would be deleted twice.
        delete operand;
    }

    void statement(asmInstruction* statement)
    {
        token(statement->token);
        expression(statement->instSymbol);
        for (asmOperand* operand = getOperandBegin(statement->instOperandVec); operand;) {
            // Read before the call below, which deletes the operand together with its next link.
            asmOperand* next = operand->next;
            this->operand(operand);
            operand = next;
        }
        // orgTarget is not followed: the statement it names is released through the list it stands
        // in.
        delete statement;
    }

    void section(asmDSection* section)
    {
        token(section->token);
        expression(section->sectionName);
        // Rewinds to the first statement, so instList may point at any element of its list.
        for (asmInstruction* statement = getInstructionBegin(section->instList); statement;) {
            asmInstruction* next = statement->next;
            this->statement(statement);
            statement = next;
        }
        delete section;
    }

private:
    std::unordered_set<asmToken*> tokens_;
    std::unordered_set<asmExpression*> expressions_;
};

} // namespace

// Deletes at once, bypassing the sets, so the token must not be held by any record that is still
// to be released.
void asmTokenFree(asmToken* token) { delete token; }

void asmExpressionFree(asmExpression* expression)
{
    // The deleting happens when this object goes out of scope at the end of the function. A null
    // expression leaves both sets empty.
    Release release;
    release.expression(expression);
}

// The typed variants only convert to the base pointer; the walk finds the parts from the real type
// of the object.
void asmSimpleExpressionFree(asmSimpleExpression* expression) { asmExpressionFree(expression); }
void asmArithExpressionFree(asmArithmeticExpression* expression) { asmExpressionFree(expression); }
void asmDataExpressionFree(asmDataExpression* expression) { asmExpressionFree(expression); }
void asmTypeRefExpressionFree(asmTypeRefExpression* expression) { asmExpressionFree(expression); }

void asmOperandFree(asmOperand* operand)
{
    if (!operand)
        return;
    Release release;
    // Neighbours in the list are neither freed nor relinked, so an operand should be out of its
    // list before it is released.
    release.operand(operand);
}

void asmInstructionFree(asmInstruction* statement)
{
    if (!statement)
        return;
    Release release;
    // The neighbours keep their links to this statement, and an ORG that names it keeps its
    // orgTarget; neither may be followed afterwards.
    release.statement(statement);
}

void asmDSectionFree(asmDSection* section)
{
    if (!section)
        return;
    Release release;
    release.section(section);
}

void asmDSectionListFree(asmDSection* list)
{
    // One object serves the whole list, so a token or expression shared by two DSECTs is still
    // deleted once.
    Release release;
    for (asmDSection* section = list ? getDSectionBegin(list) : nullptr; section;) {
        asmDSection* next = section->next;
        release.section(section);
        section = next;
    }
}
