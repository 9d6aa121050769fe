/*
 * Assembles a generated C++ source as lists of lines and writes it to a file. buildCode is the
 * fixed frame: it fills header, lets the derived generator fill function through buildFunction,
 * and joins both into code, which writeToFile then writes, so buildCode comes first. The other
 * helpers append to function in the order they are called, so the derived class decides the
 * layout. programName has to be set by the derived class before the lines are built.
 */
#include "Interface.h"

#include <iostream>

#include "OutputFile.h"

namespace tavix::ifgen {

namespace {

const char* const kHeaderLines[] = {
    "#include <stdlib.h>",
    "#include <string.h>",
    "#include <arpa/inet.h>",
    "",
    "struct tavix_param",
    "{",
    "    long long length;",
    "    long long elemCnt;",
    "    char *addr;",
    "    char *elemListAddr;",
    "};",
    "",
    "extern int TAVIX_VM_ENTRY(const char *progName, tavix_param param[], int paramCnt); // DEPRECATED",
    "extern int TAVIX_VM_ENTRY(const char *progName, const char *entryName, tavix_param param[], int paramCnt);",
    "",
};

} // namespace

void Interface::buildCode() {
    // Emptying the lists first lets a repeated call give the same text, not a doubled one.
    code.clear();
    header.clear();
    prototype.clear();
    function.clear();
    buildHeader();
    buildFunction();
    // The header must stay ahead of function, where extern "C" opens: the two TAVIX_VM_ENTRY
    // overloads could not both have C linkage.
    code = header;
    code.insert(code.end(), function.begin(), function.end());
}

void Interface::buildHeader() { header.insert(header.end(), std::begin(kHeaderLines), std::end(kHeaderLines)); }

std::string Interface::intToString(int number) { return std::to_string(number); }

void Interface::writeToFile() { writeCode(programName + "_interface.cpp"); }

void Interface::writeCode(const std::string& fileName) const {
    writeLines(fileName, code);
    std::cout << fileName << " Interface generation complete" << std::endl;
}

void Interface::startExternC() { function.insert(function.end(), {"extern \"C\"", "{", ""}); }

void Interface::endExternC() { function.push_back("}"); }

void Interface::endFunction() { function.insert(function.end(), {"}", ""}); }

void Interface::declareMarlCallParmGet() {
    function.insert(function.end(),
                    {"extern int marl_call_parm_get(int index, char* func_name, int *count, int **size_list);", ""});
}

// A zero-size array has nothing to initialise.
void Interface::declareParameterArray(int slots) {
    function.push_back("    tavix_param param[" + intToString(slots) + "]" + (slots > 0 ? " = {};" : ";"));
    function.push_back("");
}

void Interface::clampParameterCount(int slots) {
    const std::string n = intToString(slots);
    // With 10 slots, a run-time count of 12 becomes 10 and -1 becomes 0, so the count never
    // exceeds the generated array.
    function.push_back("    paramCnt = paramCnt < 0 ? 0 : (paramCnt > " + n + " ? " + n + " : paramCnt);");
}

void Interface::parameterAddressLines(int index) {
    const std::string i = intToString(index);
    function.insert(function.end(), {"    param[" + i + "].addr = p" + i + ";", "    param[" + i + "].elemListAddr = NULL;",
                                     "    param[" + i + "].elemCnt = 0;", ""});
}

void Interface::callVM(const std::string& entry) {
    // These lines use rc, param and paramCnt, which earlier lines of the same function must have
    // declared.
    function.insert(function.end(), {"    /* call VM */",
                                     "    rc = TAVIX_VM_ENTRY(\"" + programName + "\", \"" + entry + "\", param, paramCnt);",
                                     "    return rc;"});
}

std::string Interface::pointerArguments(int count) {
    std::string args;
    // A count of 3 gives "char *p0, char *p1, char *p2", the names that parameterAddressLines
    // assigns from; 0 gives an empty list.
    for (int k = 0; k < count; ++k) args += (k > 0 ? ", char *p" : "char *p") + intToString(k);
    return args;
}

} // namespace tavix::ifgen
