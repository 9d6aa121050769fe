/*
 * Splits lines at blanks into label, operation and operand, turns the operand into an expression
 * tree and chains the statements into the DSECT last opened. buildModule drives this: DS operands
 * go to buildDataExpression and ORG operands to buildOrgOperand, which hands literals back to
 * buildDataExpression. An unknown operation, or a data operand with an unclosed parenthesis, no
 * type or leftover text, raises std::invalid_argument. The result lands in the global topModule,
 * so a later call replaces what an earlier one built.
 */
#include "RecordBuilder.h"

#include "AsmModule.h"
#include "CobolWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <sstream>
#include <stdexcept>

namespace bookgen_test {
namespace {

// A name's position is its asmDataType value, as buildDataExpression casts the index: F stands at
// 4 and LD at 38. Keep the order in step with the enum; a missing name would leave a null pointer
// at the end of the array.
constexpr std::array<const char*, I_TYPE_LD + 1> typeNames = {
    "C",  "G",  "X",  "B",  "F",  "H",  "E",  "D",  "P",  "Z",  "A",  "Y",  "S",  "V",  "J",  "Q",  "R",  "U",  "CA", "CE",
    "CU", "EH", "EB", "ED", "DH", "DB", "DD", "LH", "LB", "LQ", "FD", "AD", "VD", "JD", "QD", "QY", "RD", "SY", "LD"};

asmToken* tokenOf(const std::string& text)
{
    return crToken(1, 1, text.c_str(), static_cast<int>(text.size()));
}

asmSimpleExpression* symbol(const std::string& text)
{
    return crSimpleExpression(tokenOf(text), SIMPLE_ORDINARY_SYMBOL, text.c_str());
}

// A term: digits are a decimal number, anything else a symbol.
asmSimpleExpression* term(const std::string& text)
{
    // The first character alone decides. The cast is needed because isdigit is undefined for
    // negative char values.
    const bool decimal = !text.empty() && std::isdigit(static_cast<unsigned char>(text[0]));
    return crSimpleExpression(tokenOf(text), decimal ? SIMPLE_DECIMAL : SIMPLE_ORDINARY_SYMBOL, text.c_str());
}

// Digits, or a parenthesised term, at text[at]; empty when neither stands there.
std::string takeFactor(const std::string& text, std::size_t& at)
{
    if (at < text.size() && text[at] == '(') {
        // Takes the first closing parenthesis, so nesting is not understood. For "(4)H" the result
        // is "4" and at moves from 0 to 3, onto the type.
        const std::size_t close = text.find(')', at);
        if (close == std::string::npos)
            throw std::invalid_argument("unclosed parenthesis in " + text);
        std::string inner = text.substr(at + 1, close - at - 1);
        at = close + 1;
        return inner;
    }
    // With no digit at this place the result is empty and at stays put, which callers read as an
    // absent factor.
    const std::size_t begin = at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
        ++at;
    return text.substr(begin, at - begin);
}

asmExpression* buildOrgOperand(const std::string& text)
{
    // The order of the checks matters: attribute and literal prefixes are tested before the search
    // for a plus sign, so a plus inside a literal's quotes does not split it.
    if (text.starts_with("L'")) {
        auto* reference = crTypeRefExpression(tokenOf("L'"), I_ATTR_LENGTH, nullptr);
        setSimbol(reference, symbol(text.substr(2)));
        return reference;
    }
    if (text.starts_with("="))
        return buildDataExpression(text.substr(1));
    // For "*+4" the left side becomes the location counter and the right side the decimal 4; other
    // left sides are ordinary terms.
    if (const std::size_t plus = text.find('+'); plus != std::string::npos) {
        asmExpression* left = text.substr(0, plus) == "*"
                                  ? crSimpleExpression(tokenOf("*"), SIMPLE_LOCATION_COUNTER, nullptr)
                                  : term(text.substr(0, plus));
        return crArithmeticExpression(tokenOf("+"), ARITH_ADD, left, term(text.substr(plus + 1)));
    }
    return term(text);
}

} // namespace

asmDataExpression* buildDataExpression(const std::string& operand)
{
    // Position at walks the operand once from left to right. "2CL8" yields duplication 2, type C
    // at index 0 and length 8, and ends with at equal to the size, 4.
    std::size_t at = 0;
    const std::string duplication = takeFactor(operand, at);
    int type = -1;
    // Two-letter names are tried first; otherwise "FD" would match F and leave D behind as
    // unexpected text. The size test keeps a lone "F" at the end of the operand from matching in
    // the two-letter pass, where compare sees just one character.
    for (std::size_t width : {2u, 1u})
        for (std::size_t index = 0; index < typeNames.size() && type < 0; ++index)
            if (operand.compare(at, width, typeNames[index]) == 0 && std::string(typeNames[index]).size() == width)
                type = static_cast<int>(index);
    if (type < 0)
        throw std::invalid_argument("no type in " + operand);
    const std::string typeName = typeNames[static_cast<std::size_t>(type)];
    at += typeName.size();

    asmExpression* length = nullptr;
    asmLengthModifierType modifier = I_LENGTH_NONE;
    if (at < operand.size() && operand[at] == 'L') {
        ++at;
        length = term(takeFactor(operand, at));
        modifier = I_LENGTH_BYTE_MODIFIER;
    }
    asmExpression* nominal = nullptr;
    if (at < operand.size() && operand[at] == '\'') {
        // Takes the last character of the operand as the closing quote. In "XL4'00'" at is 3 and
        // the size 7, so two characters from position 4 give "00". Doubled quotes inside stay
        // doubled.
        const std::string quoted = operand.substr(at + 1, operand.size() - at - 2);
        nominal = crSimpleExpression(tokenOf(quoted), SIMPLE_QUOTED_STRING, quoted.c_str());
        at = operand.size();
    }
    if (at != operand.size())
        throw std::invalid_argument("unexpected text in " + operand);

    asmExpression* factor = duplication.empty() ? nullptr : term(duplication);
    asmSimpleExpression* typeTerm = crSimpleExpression(tokenOf(typeName), SIMPLE_CHARACTER, typeName.c_str());
    // The grammar gives the data expression the token of its duplication factor, or of its type.
    asmToken* shared = factor ? factor->token : typeTerm->token;
    // The null arguments are parts this notation has no text for.
    return crDataExpression(shared, static_cast<asmDataType>(type), modifier, factor, typeTerm, nullptr, length,
                            nullptr, nullptr, nominal);
}

void buildModule(const std::vector<std::string>& lines)
{
    tidyModule();
    asmDSection* sections = nullptr;
    asmDSection* current = nullptr;
    for (const std::string& line : lines) {
        std::istringstream words(line);
        std::string label;
        // A blank in the first column means there is no label, so the first word is then the
        // operation.
        if (!line.empty() && line[0] != ' ')
            words >> label;
        std::string operation, operand;
        // Missing words stay empty, which is how " ORG" gets a null operand below. The operand
        // ends at the first blank, and text after it is not read.
        words >> operation >> operand;
        asmSimpleExpression* name = label.empty() ? nullptr : symbol(label);
        if (operation == "DSECT") {
            // A named DSECT's token is the token of its name.
            current = crDSection(name ? name->token : tokenOf("DSECT"), name, nullptr);
            sections = adDSection(sections, current);
            continue;
        }
        asmInstruction* statement = nullptr;
        if (operation == "DS") {
            statement = crInstruction(tokenOf("DS"), name, I_INSTR_DS,
                                      crOperand(I_OPER_DCDS, buildDataExpression(operand)));
        } else if (operation == "ORG") {
            statement = crInstruction(tokenOf("ORG"), name, I_INSTR_ORG,
                                      operand.empty() ? nullptr : crOperand(I_OPER_ASM, buildOrgOperand(operand)));
        } else {
            throw std::invalid_argument("unknown operation in: " + line);
        }
        // adInstruction returns the head of the list, or the statement itself when the list was
        // empty, so the result is stored back each time. With no DSECT open nothing would own the
        // statement, hence the release.
        if (current)
            setInstList(current, adInstruction(getInstList(current), statement));
        else
            asmInstructionFree(statement);
    }
    // Stored after the last line, so a line that throws leaves none of the new records in
    // topModule.
    topModule.dsecList = sections;
}

} // namespace bookgen_test
