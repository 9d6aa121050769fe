// Helpers of the statement grammar's actions.
#include "preprocessor/Parser/TavixPreGrammar.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iostream>

#include "preprocessor/Resource/ErrorInformationPool.h"

namespace tavix::preprocessor {

int32_t commaAsArgIndicator = 0;

Node* makeNode(const TavixPreParser::location_type& loc)
{
    const std::string fileName = loc.begin.filename ? *loc.begin.filename : std::string();
    return new Node(fileName, static_cast<uint32_t>(loc.begin.line), static_cast<uint32_t>(loc.begin.column),
                    static_cast<uint32_t>(loc.end.line), static_cast<uint32_t>(loc.end.column));
}

std::string take(void* token)
{
    std::unique_ptr<std::string> text(static_cast<std::string*>(token));
    return text ? *text : std::string();
}

void drop(void* token)
{
    delete static_cast<std::string*>(token);
}

Instruction* subscriptedSet(Node* position, SetInstType type, IdentVarExpression* target, ExprVec* subscripts,
                            ExprVec* sources)
{
    target->setSubscript(subscripts);
    if (sources->size() == 1) {
        Expression* single = sources->front();
        delete sources;
        return new SetInstruction(position, type, target, single);
    }
    return new SetInstruction(position, type, target, sources);
}

namespace {

MacroParameter* emptyArgument(const PreLocation& at)
{
    return new MacroParameter(AT(at), nullptr, new MacroParamValue(AT(at), ""));
}

} // namespace

void resetArgumentIndicator()
{
    commaAsArgIndicator = 0;
}

void* leadingComma(const PreLocation& comma)
{
    auto* list = new MacroParamList{emptyArgument(comma)};
    commaAsArgIndicator = 1;
    return list;
}

void* joinArguments(void* list, const PreLocation& comma, void* following)
{
    auto* args = params(list);
    auto* more = params(following);
    if (commaAsArgIndicator == 1)
        args->push_back(emptyArgument(comma));
    args->insert(args->end(), more->begin(), more->end());
    delete more;
    commaAsArgIndicator = 0;
    return args;
}

void* trailingComma(void* list, const PreLocation& comma)
{
    params(list)->push_back(emptyArgument(comma));
    return list;
}

void* commaBefore(const PreLocation& comma, void* list)
{
    auto* args = params(list);
    args->insert(args->begin(), emptyArgument(comma));
    return args;
}

IdentVarExpression* keywordOf(const PreLocation& at, void* symbolToken)
{
    return new IdentVarExpression(AT(at), "&" + take(symbolToken), nullptr);
}

MacroParamValue* prefixed(Node* position, const std::string& head, MacroParamValue* tail)
{
    return new MacroParamValue(position, head + tail->getValue());
}

MacroParamValue* sublist(Node* position, MacroParamValue* content)
{
    auto* list = new MacroParamValueList;
    if (content->getHelpParsing()) {
        // The collector only carried the items.
        list->swap(*content->getValueList());
        delete content->getValueList();
        delete content;
    } else
        list->push_back(content);
    return new MacroParamValue(position, "", list, false);
}

MacroParamValue* collect(Node* position, MacroParamValue* left, MacroParamValue* right)
{
    if (left->getHelpParsing()) {
        left->getValueList()->push_back(right);
        return left;
    }
    return new MacroParamValue(position, "", new MacroParamValueList{left, right}, true);
}

void* typeValue(DCOperandType type, void* token)
{
    drop(token);
    return reinterpret_cast<void*>(static_cast<intptr_t>(type));
}

DCOperandType dcType(void* v)
{
    return static_cast<DCOperandType>(reinterpret_cast<intptr_t>(v));
}

namespace {

// A DC/DS number; digits that do not fit 32 bits are reported and leave -1.
int32_t dcNumber(const std::string& digits)
{
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(digits.c_str(), &end, 10);
    if (digits.empty() || *end != '\0' || errno == ERANGE || value > INT32_MAX || value < INT32_MIN) {
        std::cerr << "Conversion fail" << std::endl;
        ErrorInformationPool::GetInstance()->AddErrorInformation(
            ErrorInformation("Conversion fail", -1, "", 0, 0, 0, 0));
        return -1;
    }
    return static_cast<int32_t>(value);
}

} // namespace

void* dcOperand(Node* position, void* duplication, DCOperandType type, void* length, void* scale, void* exponent,
                void* nominal)
{
    int32_t dup = -1;
    int32_t len = -1;
    int32_t scl = -1;
    int32_t exp = -1;
    bool isBitLength = false;
    std::string nominalValue;
    if (duplication)
        dup = dcNumber(take(duplication));
    if (length) {
        std::string text = take(length);
        if (!text.empty() && text[0] == '.') {
            isBitLength = true;
            text.erase(0, 1);
        }
        len = dcNumber(text);
    }
    if (scale)
        scl = dcNumber(take(scale));
    if (exponent)
        exp = dcNumber(take(exponent));
    if (nominal)
        nominalValue = take(nominal);
    return new DCDSInstruction(position, DCDS_TYPE_NONE, "", type, dup, len, scl, exp, isBitLength, nominalValue);
}

void* namedDCDS(void* operand, const std::string& name, DCDSType type)
{
    auto* dcds = static_cast<DCDSInstruction*>(operand);
    dcds->setName(name);
    dcds->setType(type);
    return dcds;
}

std::string locationText(const PreLocation& loc)
{
    auto fileOf = [](const position& pos) { return pos.filename ? *pos.filename : std::string(); };
    std::string text = fileOf(loc.begin) + ":" + std::to_string(loc.begin.line) + "." +
                       std::to_string(loc.begin.column);
    const int endColumn = loc.end.column > 0 ? loc.end.column - 1 : 0;
    if (fileOf(loc.end) != fileOf(loc.begin))
        text += "-" + fileOf(loc.end) + ":" + std::to_string(loc.end.line) + "." + std::to_string(endColumn);
    else if (loc.end.line > loc.begin.line)
        text += "-" + std::to_string(loc.end.line) + "." + std::to_string(endColumn);
    else if (endColumn > loc.begin.column)
        text += "-" + std::to_string(endColumn);
    return text;
}

void reportSyntaxError(const PreLocation& loc, const std::string& message)
{
    std::cerr << locationText(loc) << " : " << message << std::endl;
    const std::string fileName = loc.begin.filename ? *loc.begin.filename : std::string();
    ErrorInformationPool::GetInstance()->AddErrorInformation(
        ErrorInformation(message, 1006, fileName, static_cast<uint32_t>(loc.begin.line),
                         static_cast<uint32_t>(loc.begin.column), static_cast<uint32_t>(loc.end.line),
                         static_cast<uint32_t>(loc.end.column)));
}

} // namespace tavix::preprocessor
