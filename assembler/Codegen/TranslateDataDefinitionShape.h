#pragma once
// The shape of one DC or DS operand: its duplication factor and its nominal values with
// their element sizes. A duplication factor repeats the whole list of values, so 2F'1,2'
// holds 1, 2, 1, 2 and takes duplication x (sum of the element sizes) bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tavix::assembler {

class DataExpression;
class Expression;
class Instruction;
class Operand;

struct NominalValue {
    const std::string* text;       // the value's text (the empty text when it is not a term)
    const Expression* expression;  // the value itself; null for an operand without values
    size_t size = 0;               // element size
    size_t offset = 0;             // offset within one repetition of the value list
};

// One shape serves the operands of a statement in turn, keeping its storage.
struct DataOperandShape {
    const DataExpression* data = nullptr;
    int64_t duplication = 0;
    std::vector<NominalValue> values; // filled only when duplication is not 0
    uint64_t valuesSize = 0;          // bytes of one repetition of the value list
    uint64_t alignment = 0;           // dup 0 without length (0F): the boundary it aligns to

    uint64_t size() const { return static_cast<uint64_t>(duplication) * valuesSize; }
    void reset() {
        data = nullptr;
        duplication = 0;
        values.clear();
        valuesSize = 0;
        alignment = 0;
    }
};

// Shapes an operand from the duplication factor and length modifier the layout evaluated
// and, when the factor is not 0, the element sizes; an operand with duplication factor 0
// and no length gives the boundary it aligns to in a control section. Returns false after
// a diagnostic tied to
// the statement when the operand takes no storage because it cannot be laid out: no data
// expression, a negative duplication factor, more storage than a program may hold. A
// negative length modifier ends the run (with a zero duplication factor it counts as no
// length, as in the layout).
bool shapeDataOperand(const Operand* operand, const Instruction& statement, DataOperandShape& shape);

} // namespace tavix::assembler
