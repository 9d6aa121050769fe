/*
 * Handles macro operand values as a tree in which a node is plain text or a list of child values.
 * Printing, counting, copying and freeing recurse through the children. Subscripts count from 1
 * and each nesting level uses up one.
 */
#include "preprocessor/AST/MacroParamValue.h"

#include "preprocessor/AST/ListGuard.h"

namespace tavix::preprocessor {

void freeParamValue(MacroParamValue* value) {
    if (value == nullptr) return;
    // Children are freed before the list, which is the only way to reach them.
    if (MacroParamValueList* list = value->getValueList()) {
        for (MacroParamValue* item : *list) freeParamValue(item);
        delete list;
    }
    delete value;
}

MacroParamValue::MacroParamValue(Node* position, const std::string& value, MacroParamValueList* valueList,
                                 bool helpParsing)
    : Node(position), Value(value), ValueList(valueList), HelpParsing(helpParsing) {}

size_t MacroParamValue::getValueListSize() const { return ValueList != nullptr ? ValueList->size() : 0; }

MacroParamValueListIt MacroParamValue::getValueListBegin() { return guardedBegin(ValueList); }

MacroParamValueListIt MacroParamValue::getValueListEnd() { return guardedEnd(ValueList); }

std::string MacroParamValue::toString() const {
    if (getValueListSize() == 0) return Value;
    std::string text = "(";
    bool first = true;
    for (const MacroParamValue* item : *ValueList) {
        if (!first) text += ",";
        first = false;
        // A null item keeps its comma: A, null, C prints as "(A,,C)".
        if (item != nullptr) text += item->toString();
    }
    return text + ")";
}

// With (A,(B,C)) and subscripts 2,1 the first selects (B,C) and the recursion selects B.
std::string MacroParamValue::toString(DataVecConstIt first, DataVecConstIt last) const {
    if (first == last) return toString();
    if (getValueListSize() > 0) {
        int32_t number = first->AData;
        // The lower bound keeps 0 from giving the index number - 1.
        if (number < 1 || static_cast<size_t>(number) > ValueList->size()) return "";
        const MacroParamValue* item = (*ValueList)[number - 1];
        return item != nullptr ? item->toString(first + 1, last) : "";
    }
    // A plain value acts as its own single item, so subscripts 1,1 still give the text and a 2
    // gives nothing.
    for (DataVecConstIt it = first; it != last; ++it)
        if (it->AData != 1) return "";
    return toString();
}

size_t MacroParamValue::getValueListSize(DataVecConstIt first, DataVecConstIt last) const {
    if (first == last) return getValueListSize();
    // Unlike toString, a plain value gives 0 here even for subscript 1.
    if (getValueListSize() == 0) return 0;
    int32_t number = first->AData;
    if (number < 1 || static_cast<size_t>(number) > ValueList->size()) return 0;
    const MacroParamValue* item = (*ValueList)[number - 1];
    return item != nullptr ? item->getValueListSize(first + 1, last) : 0;
}

MacroParamValue* MacroParamValue::getClone() {
    MacroParamValueList* list = nullptr;
    if (getValueListSize() > 0) {
        list = new MacroParamValueList();
        // Null items are copied as null so that later items keep their subscripts.
        for (MacroParamValue* item : *ValueList) list->push_back(item != nullptr ? item->getClone() : nullptr);
    }
    return new MacroParamValue(this, Value, list, false);
}

} // namespace tavix::preprocessor
