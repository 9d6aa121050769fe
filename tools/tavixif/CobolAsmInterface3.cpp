/*
 * Generates one function per entry, each with a documentation head, a parameter array and a call
 * into the VM. For a fixed list the lengths come from the description, or for type "V" from the
 * data at run time; for a variable list both count and lengths come from marl_call_parm_get.
 * slotCount feeds the documentation, the signature and the array alike, so the three agree. The
 * steps append to the inherited `function` and must run in the order of the generated text.
 */
#include "CobolAsmInterface3.h"

#include "Description.h"
#include "GeneratorStop.h"

namespace tavix::ifgen {

namespace {

// Returns null for a missing key, which setParameters uses to tell which kind of list the entry
// has.
const Json::Value& variableList(const Json::Value& entry) {
    const Json::Value& list = entry["variable_parameter_list"];
    if (!list.isNull() && !list.isObject())
        throw GeneratorStop("tavixif: \"variable_parameter_list\" must be an object");
    return list;
}

int maxLength(const Json::Value& list) {
    const int length = numberKey(list, "max_length");
    if (length > kMaxParameterSlots)
        throw GeneratorStop("tavixif: \"max_length\" above " + Interface::intToString(kMaxParameterSlots));
    return length;
}

// Parameter slots of an entry: the fixed list's size, else the variable list's length.
int slotCount(const Json::Value& entry) {
    // A fixed list of 3 parameters gives 3 slots; a variable list with "max_length" 5 gives 5,
    // however many arguments a call passes. An entry with neither list gets 0 here and is refused
    // later, in setParameters.
    const Json::Value& fixed = listKey(entry, "fixed_parameter_list");
    if (hasContent(fixed)) return static_cast<int>(fixed.size());
    const Json::Value& variable = variableList(entry);
    return hasContent(variable) ? maxLength(variable) : 0;
}

std::string ordinalSuffix(int k) {
    switch (k) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
    }
}

} // namespace

CobolAsmInterface3::CobolAsmInterface3(const Json::Value& root) : entryListObject(entryList(root)) {
    programName = ifgen::programName(root);
}

void CobolAsmInterface3::buildFunction() {
    startExternC();
    addExternalCFunction();
    for (const Json::Value& entry : entryListObject) {
        startFunction(entry);
        declareVariable(entry);
        setParameters(entry);
        callVM(entryName(entry));
        endFunction();
    }
    endExternC();
}

void CobolAsmInterface3::writeToFile() { writeCode(programName + "_TAVIX_VM_ENTRY.cpp"); }

// The declaration is emitted once ahead of all functions, even when no entry has a variable list.
// variableListFlag stays 0 throughout, as the kind of list is decided from each entry's own keys.
void CobolAsmInterface3::addExternalCFunction() {
    variableListFlag = 0;
    declareMarlCallParmGet();
}

void CobolAsmInterface3::startFunction(const Json::Value& entry) {
    const std::string name = entryName(entry);
    const int slots = slotCount(entry);
    addDoxCmtFuncHead(slots, name);
    function.insert(function.end(), {"int " + name + "(" + pointerArguments(slots) + ")", "{"});
}

void CobolAsmInterface3::addDoxCmtFuncHead(int slots, const std::string& entry) {
    std::string doc;
    for (int k = 0; k < slots; ++k) doc += (k + 1 < slots ? "char* p" + intToString(k) + ", " : "char *p" + intToString(k));
    function.insert(function.end(), {"/** @fn       int " + entry + "(" + doc + ")",
                                     "*   @brief    Enter TAVIX VM entry method",
                                     "*   @details  Make up tavix parameters and then enter TAVIX VM entry using entry name"});
    // Numbering starts at 0 like the argument names: p0 is described as the "0th" parameter and p1
    // as the "1st".
    for (int k = 0; k < slots; ++k)
        function.push_back("*   @params   p" + intToString(k) + " " + intToString(k) + ordinalSuffix(k) + " parameter in PLIST");
    function.push_back("*/");
}

void CobolAsmInterface3::declareVariable(const Json::Value& entry) {
    function.insert(function.end(), {"    /* declare local arguments */", "    int rc;", "    int paramCnt;"});
    // Both locals are arguments of the marl_call_parm_get call that setVariableParameter emits, so
    // they must be declared whenever that call follows.
    if (!hasContent(listKey(entry, "fixed_parameter_list")))
        function.insert(function.end(), {"    char prgName[64] = {0};", "    int *sizeList;"});
    declareParameterArray(slotCount(entry));
}

void CobolAsmInterface3::setParameters(const Json::Value& entry) {
    const Json::Value& fixed = listKey(entry, "fixed_parameter_list");
    const Json::Value& variable = variableList(entry);
    // isNull rather than hasContent decides here: an empty fixed list still counts as a choice and
    // ends in paramCnt = 0, while giving both kinds or neither stops the generator.
    if (!fixed.isNull() && !variable.isNull())
        throw GeneratorStop("tavixif: you can specify only one parameter list type, not both of them");
    if (!fixed.isNull())
        setFixedParameter(fixed);
    else if (variable.isNull())
        throw GeneratorStop("tavixif: parameter list must be specified");
    else
        setVariableParameter(variable);
}

void CobolAsmInterface3::setFixedParameter(const Json::Value& list) {
    const int count = static_cast<int>(list.size());
    function.push_back("    /* set params */");
    for (int i = 0; i < count; ++i) {
        const Json::Value& parameter = list[i];
        const std::string type = textKey(parameter, "param_type");
        const std::string index = intToString(i);
        if (type == "P") {
            function.push_back("    /* FIXME: fill in the pointer values */");
            function.push_back("    param[" + index + "].length = " + intToString(parameterSize(parameter)) + ";");
        } else if (type == "NP" || type == "F") {
            const int size = parameterSize(parameter);
            // The generated code has no other source for the length of these types, so 0 is
            // refused; a "V" parameter carries its own length.
            if (size == 0) throw GeneratorStop("tavixif: param_size must be given");
            function.push_back("    param[" + index + "].length = " + intToString(size) + ";");
        } else if (type == "V") {
            // The generated line reads a 2-byte big-endian length in front of the data and adds 2
            // for that prefix itself: bytes 00 05 give a length of 7.
            function.push_back("    param[" + index + "].length = htons(*(unsigned short*)p" + index + ") + 2;");
        } else {
            throw GeneratorStop("tavixif: not supported param type");
        }
        parameterAddressLines(i);
    }
    function.insert(function.end(), {"    /* set param count */", "    paramCnt = " + intToString(count) + ";", ""});
}

void CobolAsmInterface3::setVariableParameter(const Json::Value& list) {
    const int length = maxLength(list);
    if (length < 1) throw GeneratorStop("variable parameter list must have more than 0 parameter");
    const std::string l = intToString(length);
    // The generated code clears all slots first because its last loop sets lengths only up to
    // paramCnt. With "max_length" 3 and a count of 2, param[0] and param[1] get their sizes while
    // param[2] keeps length 0.
    function.insert(function.end(), {"    /* initiallize parameter */", "    for(int i = 0; i < " + l + "; i++)", "    {",
                                     "        param[i].addr = NULL;", "        param[i].length = 0;",
                                     "        param[i].elemListAddr = NULL;", "        param[i].elemCnt = 0;", "    }", "",
                                     "    /* set variable parameter*/",
                                     "    marl_call_parm_get(0, prgName, &paramCnt, &sizeList);"});
    // Must stay between the call that sets paramCnt and the generated loop that indexes param and
    // sizeList up to it.
    clampParameterCount(length);
    function.push_back("");
    for (int k = 0; k < length; ++k) function.push_back("    param[" + intToString(k) + "].addr = p" + intToString(k) + ";");
    function.insert(function.end(), {"", "    for(int i = 0; i < paramCnt; i++)", "    {",
                                     "        param[i].length = sizeList[i];", "    }"});
}

} // namespace tavix::ifgen
