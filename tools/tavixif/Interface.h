#pragma once
// The base of the entry-source generators: the program name, the line lists,
// the fixed header of every generated file, and the writing of the file.
#include <string>
#include <vector>

namespace tavix::ifgen {

class Interface {
public:
    virtual ~Interface() = default;

    virtual void buildFunction() = 0;
    // Writes `code` whole to "<programName>_interface.cpp" in the current directory.
    virtual void writeToFile();

    void buildCode();
    void buildHeader();
    static std::string intToString(int number);

protected:
    // Writes `code` whole to `fileName` and prints its completion line.
    void writeCode(const std::string& fileName) const;

    // Pieces shared by the generators.
    void startExternC();
    void endExternC();
    void endFunction();
    void declareMarlCallParmGet();
    void declareParameterArray(int slots);
    void clampParameterCount(int slots);
    void parameterAddressLines(int index);
    void callVM(const std::string& entry);
    static std::string pointerArguments(int count);

    int variableListFlag = 0;
    std::string programName;
    std::vector<std::string> code;
    std::vector<std::string> header;
    std::vector<std::string> prototype;
    std::vector<std::string> function;
};

} // namespace tavix::ifgen
