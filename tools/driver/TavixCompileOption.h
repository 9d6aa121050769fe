#pragma once
// The flag and pass-through option words every compilation and job gets a copy of.
#include <string>
#include <vector>

namespace tavix {

class TavixCompileOption {
public:
    void setSavePunch() { savePunchFlag = true; }
    bool isSavePunch() const { return savePunchFlag; }

    void pushPreprocessOption(const std::string& word) { preprocessOptionVec.push_back(word); }
    void pushAssemblyOption(const std::string& word) { assemblyOptionVec.push_back(word); }
    const std::vector<std::string>& getPreprocessOptionVec() const { return preprocessOptionVec; }
    const std::vector<std::string>& getAssemblyOptionVec() const { return assemblyOptionVec; }

private:
    bool savePunchFlag = false; // --save-punch: keep <stem>.punch
    std::vector<std::string> preprocessOptionVec; // words for tavixpp, in command-line order
    std::vector<std::string> assemblyOptionVec;   // words for tavixa, in command-line order
};

} // namespace tavix
