#pragma once
// The parameters of one translated EXEC CICS statement: each is one entry of
// the generated parameter list. A Symbol refers to an operand (its address is
// stored at run time, or a register number); a Literal to a constant made here.
#include <cstdint>
#include <string>

#include "preprocessor/ExecHandler/ExecCicsHandler.h"

namespace tavix::preprocessor {

class ExecCicsHandler::Param {
public:
    virtual ~Param() = default;
    // The list entry's DC statement.
    virtual ExecStatement toPlistStatement() const = 0;

    void setIndex(uint8_t value) { index = value; }
    uint8_t getIndex() const { return index; }
    void setType(uint8_t value) { type = value; }
    uint8_t getType() const { return type; }
    const std::string& getValue() const { return value; }
    const std::string& getPlistLabel() const { return plistLabel; }
    bool isAddress() const { return address; }

protected:
    Param(std::string plistLabel, std::string value, bool address)
        : address(address), plistLabel(std::move(plistLabel)), value(std::move(value)) {}

    bool address;
    std::string plistLabel;
    std::string value;
    uint8_t index = 0;
    uint8_t type = 0;
};

class ExecCicsHandler::Symbol : public ExecCicsHandler::Param {
public:
    Symbol(std::string plistLabel, std::string value, bool address)
        : Param(std::move(plistLabel), std::move(value), address) {}
    ExecStatement toPlistStatement() const override
    {
        return {plistLabel, "DC", address ? "A(0)" : "A(" + value + ")"};
    }
};

class ExecCicsHandler::Literal : public ExecCicsHandler::Param {
public:
    Literal(std::string plistLabel, std::string literalLabel, std::string literalType, std::string length,
            std::string value)
        : Param(std::move(plistLabel), std::move(value), false), literalLabel(std::move(literalLabel)),
          literalType(std::move(literalType)), length(std::move(length)) {}
    ExecStatement toPlistStatement() const override { return {plistLabel, "DC", "A(" + literalLabel + ")"}; }
    ExecStatement toLiteralStatement() const { return {literalLabel, "DC", literalType + length + value}; }

private:
    std::string literalLabel;
    std::string literalType;
    std::string length;
};

} // namespace tavix::preprocessor
