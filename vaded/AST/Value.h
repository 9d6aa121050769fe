#pragma once
// A single term as scanned: symbol, string, self-defining term, location
// counter or operator.
#include <string>

#include "vaded/AST/Term.h"

namespace tavix_vaded {

class Value final : public Term {
public:
    enum ValueType {
        SYMBOL = 0,
        STRING = 1,
        DECIMAL = 2,
        HEXADECIMAL = 3,
        BINARY = 4,
        CHARACTER = 5,
        GRAPHIC = 6,
        LOCATION_COUNTER = 7,
        OPERATOR = 8,
    };

    Value(Node* node, ValueType type, std::string data) : Term(node, VALUE), type_(type), data_(std::move(data)) {}

    ValueType GetType() const { return type_; }
    const std::string& GetData() const { return data_; }

    // The kind's name as written in the text form ("SYMBOL", "DECIMAL", ...).
    static const char* TypeName(ValueType type);

    std::string toString() override;
    void accept(Visitor* v);

private:
    ValueType type_;
    std::string data_;
};

} // namespace tavix_vaded
