#pragma once
// The template description of -g: version 3, one entry NAME with a variable
// list of ten parameters, written as fixed lines to "<NAME>.json", which
// must not exist yet.
#include <string>
#include <vector>

namespace tavix::ifgen {

class GenJsonCode {
public:
    explicit GenJsonCode(std::string name);

    void buildCode();
    void writeToFile();

private:
    void startCode();
    void addEntryList();
    void addEntryName();
    void addVLenParameterList();
    void addProgName();
    void addVersion();
    void endCode();

    std::vector<std::string> code;
    std::string fileName;
};

} // namespace tavix::ifgen
