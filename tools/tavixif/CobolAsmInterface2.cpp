/*
 * Generates one function per entry of the description, all inside one extern "C" block. For each
 * entry the steps append to the inherited `function` in the order of the text: a declaration if
 * needed, the head, the locals, the parameter setup and the VM call. variableListFlag carries the
 * entry's choice between a fixed and a run-time count from the first step to the later ones.
 */
#include "CobolAsmInterface2.h"

#include "Description.h"
#include "GeneratorStop.h"

namespace tavix::ifgen {

namespace {

int parameterCount(const Json::Value& entry) { return static_cast<int>(listKey(entry, "parameter").size()); }

} // namespace

CobolAsmInterface2::CobolAsmInterface2(const Json::Value& root) : entryListObject(entryList(root)) {
    programName = ifgen::programName(root);
}

void CobolAsmInterface2::buildFunction() {
    startExternC();
    for (const Json::Value& entry : entryListObject) {
        addExternalCFunction(entry);
        startFunction(entry);
        declareVariable(entry);
        setParameters(entry);
        callVM(entryName(entry));
        endFunction();
    }
    endExternC();
}

// Only "NO" keeps the count fixed.
void CobolAsmInterface2::addExternalCFunction(const Json::Value& entry) {
    // A missing "variable_list" counts as "NO". The flag is worked out anew for each entry, and
    // declareVariable and setParameters rely on it, so this step must run before them.
    variableListFlag = entry["variable_list"].isNull() || textKey(entry, "variable_list") == "NO" ? 0 : 1;
    if (variableListFlag == 1 && !marlDeclared) {
        // One declaration serves all later entries too. As this runs ahead of startFunction, the
        // declaration lands outside the function bodies.
        marlDeclared = true;
        declareMarlCallParmGet();
    }
}

void CobolAsmInterface2::startFunction(const Json::Value& entry) {
    const std::string name = entryName(entry);
    function.insert(function.end(), {"int " + name + "(" + pointerArguments(parameterCount(entry)) + ")", "{"});
}

void CobolAsmInterface2::declareVariable(const Json::Value& entry) {
    const int n = parameterCount(entry);
    function.insert(function.end(), {"    /* declare local arguments */", "    int rc;", "    int paramCnt;"});
    // This is the condition under which setParameters emits the call that takes &sizeList; an
    // entry without parameters gets neither.
    if (variableListFlag == 1 && n > 0) function.push_back("    int *sizeList;");
    declareParameterArray(n);
}

void CobolAsmInterface2::setParameters(const Json::Value& entry) {
    const Json::Value& parameters = listKey(entry, "parameter");
    const int n = static_cast<int>(parameters.size());
    if (n == 0) {
        function.insert(function.end(), {"    /* set param count */", "    paramCnt = 0;", ""});
        return;
    }
    function.push_back("    /* set params */");
    for (int i = 0; i < n; ++i) {
        const std::string type = textKey(parameters[i], "param_type");
        if (type == "P")
            function.push_back("    /* FIXME: fill in the pointer values */");
        else if (type != "NP" && type != "F")
            throw GeneratorStop("tavixif: not supported param type");
        function.push_back("    param[" + intToString(i) + "].length = " + intToString(parameterSize(parameters[i])) + ";");
        parameterAddressLines(i);
    }
    function.push_back("    /* set param count */");
    if (variableListFlag == 1) {
        // Only the count is taken at run time here; the lengths stay those written above from the
        // description. clampParameterCount gets n, the number of parameters described, because a
        // caller decides the count.
        function.push_back("    marl_call_parm_get(0, NULL, &paramCnt, &sizeList);");
        clampParameterCount(n);
    } else {
        function.push_back("    paramCnt = " + intToString(n) + ";");
    }
    function.push_back("");
}

} // namespace tavix::ifgen
