#pragma once
// One element of an address constant (A, Y, V, AD) or of a base-displacement constant (S).
#include <cstddef>
#include <cstdint>
#include <string>

namespace tavix::assembler {

class ASMGenerator;
class Evaluator;
class Expression;
class Instruction;
class Module;

// The DC statement being translated (diagnostics are tied to it) and what the element
// translators use of the generator.
struct AddressConstantContext {
    Module& module;
    Evaluator& evaluator;
    ASMGenerator& generator;
    const Instruction& statement;
};

// Whether an element holds an address the loader must relocate, and in which section.
struct ElementRelocation {
    bool relocatable = false;
    std::string sectionName;
};

// Whether a relocatable value of the named section is an address of the loaded program
// (or of a common section). An offset in a dummy section is not: nothing relocates it.
bool isLoadedAddress(const Module& module, const std::string& sectionName);

// An A, Y, V or AD element at `element` (len bytes, zero on entry). `elementStatement` is
// a copy of the DC statement located at the element, so "*" is the element's own location.
// A symbol that labels no statement of the module is an external reference: the element
// stays zero and the loader fills its low-order word.
ElementRelocation translateAddressElement(AddressConstantContext& context, const Expression* value,
                                          const Instruction& elementStatement, uint8_t* element, size_t len);

// An S element: base register in the high four bits of byte len-2, displacement in the
// bits behind it; evaluated at the statement's own location.
ElementRelocation translateBaseDisplacementElement(AddressConstantContext& context, const Expression* value,
                                                   uint8_t* element, size_t len);

} // namespace tavix::assembler
