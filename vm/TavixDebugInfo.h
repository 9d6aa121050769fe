/*
 * Plain value holder: the constructor sets the fields and the getters read them, with no setters
 * between.
 */
#pragma once
// One statement's debug record, built by the loader from an object file's debug records.
#include <cstdint>
#include <string>
#include <utility>

namespace tavix::vm {

class TavixDebugInfo {
public:
    // The strings are taken by value and moved into place, so a caller that passes temporaries
    // pays for no second copy.
    TavixDebugInfo(std::string opcode, std::string name, std::string program, int32_t line, int64_t lc)
        : opcode_string(std::move(opcode)), name_string(std::move(name)), program_name(std::move(program)),
          line_number(line), lc(lc) {}

    // The string getters return references into this object, which must outlive their use.
    const std::string& GetOpcodeString() const { return opcode_string; }
    const std::string& GetNameString() const { return name_string; }
    const std::string& GetProgramName() const { return program_name; }
    int32_t GetLineNo() const { return line_number; }
    int64_t GetLocationCounter() const { return lc; }

private:
    std::string opcode_string;
    std::string name_string;
    std::string program_name;
    int32_t line_number;
    int64_t lc;
};

} // namespace tavix::vm
