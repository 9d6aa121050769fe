#pragma once
// Root of the tree of one run: the program and the input file's name.
#include <string>

#include "vaded/AST/Program.h"

namespace tavix_vaded {

class Source {
public:
    Source() = default;
    virtual ~Source() = default;

    void AddInstruction(Instruction* inst) { program_.AddInstruction(inst); }
    Program* GetProgram() { return &program_; }
    const std::string& GetInputFileName() const { return input_file_name_; }
    void SetInputFileName(std::string input_file_name) { input_file_name_ = std::move(input_file_name); }

private:
    Program program_;
    std::string input_file_name_;
};

} // namespace tavix_vaded
