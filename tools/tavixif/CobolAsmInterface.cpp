/*
 * Generates the source text of one function that fills a parameter array and enters the VM. The
 * constructor takes the name and the parameters from the JSON description; buildFunction then runs
 * steps that append lines to the inherited `function`, so the order of the calls is the order of
 * the generated text.
 */
#include "CobolAsmInterface.h"

#include "Description.h"

namespace tavix::ifgen {

// parameterCount is computed from parameterObject, which works because the class declares
// parameterObject first and members are initialized in that order.
CobolAsmInterface::CobolAsmInterface(const Json::Value& root)
    : parameterObject(listKey(root, "parameter")), parameterCount(static_cast<int>(parameterObject.size())) {
    // The qualifier is needed because the member programName hides the free function inside the
    // class. The name is checked since it becomes the name of the generated function.
    Interface::programName = ifgen::programName(root);
    checkFunctionName(Interface::programName, "program_name");
}

void CobolAsmInterface::buildFunction() {
    startExternC();
    startFunction();
    declareVariable();
    setParameters();
    callVM();
    endFunction();
    endExternC();
}

void CobolAsmInterface::startExternC() { function.insert(function.end(), {"extern \"C\"", "{"}); }

void CobolAsmInterface::startFunction() {
    function.insert(function.end(), {"int " + programName + "(" + pointerArguments(parameterCount) + ")", "{"});
}

void CobolAsmInterface::declareVariable() {
    function.insert(function.end(), {"    /* declare local arguments */", "    int paramCnt;"});
    declareParameterArray(parameterCount);
}

void CobolAsmInterface::setParameters() {
    function.push_back("    /* set params */");
    for (int i = 0; i < parameterCount; ++i) {
        const Json::Value& parameter = parameterObject[i];
        // Only "P" is singled out, to leave a note for hand editing; other types pass without a
        // refusal here. Two parameters fill param[0] and param[1] and set paramCnt to 2.
        if (textKey(parameter, "param_type") == "P") function.push_back("    /* FIXME: fill in the pointer values */");
        function.push_back("    param[" + intToString(i) + "].length = " + intToString(parameterSize(parameter)) + ";");
        parameterAddressLines(i);
    }
    function.insert(function.end(), {"    /* set param count */", "    paramCnt = " + intToString(parameterCount) + ";", ""});
}

void CobolAsmInterface::callVM() {
    function.insert(function.end(),
                    {"    /* call VM */", "    return TAVIX_VM_ENTRY(\"" + programName + "\", param, paramCnt);"});
}

void CobolAsmInterface::endFunction() { function.push_back("}"); }

} // namespace tavix::ifgen
