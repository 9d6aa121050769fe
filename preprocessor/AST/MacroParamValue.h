#pragma once
// MacroParamValue: a macro operand value, a text or a parenthesised sublist
// of values; also holds arguments while a macro runs.

#include <string>
#include <vector>

#include "preprocessor/AST/Data.h"
#include "preprocessor/AST/Node.h"

namespace tavix::preprocessor {

class MacroParamValue;
typedef std::vector<MacroParamValue*> MacroParamValueList;
typedef MacroParamValueList::iterator MacroParamValueListIt;

// Frees a value made for one use (a copy, or a call's operand) with its sublist.
void freeParamValue(MacroParamValue* value);

class MacroParamValue : public Node {
public:
    MacroParamValue(Node* position, const std::string& value, MacroParamValueList* valueList = nullptr,
                    bool helpParsing = false);

    const std::string& getValue() const { return Value; }
    MacroParamValueList* getValueList() const { return ValueList; }
    // True while the value only collects the items of a sublist being parsed.
    bool getHelpParsing() const { return HelpParsing; }

    // Items of the sublist; 0 when absent.
    size_t getValueListSize() const;
    // Without a list: "Null Reference" report and an empty range.
    MacroParamValueListIt getValueListBegin();
    MacroParamValueListIt getValueListEnd();

    // "(A,(B,C))" for a sublist, the text for a plain value.
    std::string toString() const;
    // The text at the place the subscripts select; empty when there is none.
    std::string toString(DataVecConstIt first, DataVecConstIt last) const;
    // Items of the sublist at the place the subscripts select.
    size_t getValueListSize(DataVecConstIt first, DataVecConstIt last) const;

    // Deep copy with HelpParsing false; an empty sublist is not copied.
    MacroParamValue* getClone();

private:
    std::string Value;
    MacroParamValueList* ValueList;
    bool HelpParsing;
};

} // namespace tavix::preprocessor
