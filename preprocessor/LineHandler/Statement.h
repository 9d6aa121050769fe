#pragma once
// Statement records built by the source reader: comment cards and
// instruction statements (model or conditional-assembly/macro statements).
#include <string>

namespace tavix::preprocessor {

enum StatementType {
    STMT_TYPE_NONE = 0,
    STMT_TYPE_INST = 1,
    STMT_TYPE_COMMENT = 2,
};

enum InstStatementType {
    INST_STMT_TYPE_NONE = 0,
    INST_STMT_TYPE_MODEL = 1,
    INST_STMT_TYPE_PROC = 2,
};

class Statement {
public:
    Statement(StatementType type, std::string line) : Type(type), Line(std::move(line)) {}
    virtual ~Statement() = default;

    StatementType getType() const { return Type; }
    const std::string& getLine() const { return Line; }
    void setLinePosition(int position) { LinePosition = position; }
    int getLinePosition() const { return LinePosition; }
    virtual std::string toString() const = 0;

private:
    StatementType Type;
    int LinePosition = 0;
    std::string Line;
};

class CommentStatement : public Statement {
public:
    explicit CommentStatement(std::string line) : Statement(STMT_TYPE_COMMENT, std::move(line)) {}
    // "C(<line position>)[<text>]"
    std::string toString() const override;
};

class InstStatement : public Statement {
public:
    InstStatement(InstStatementType type, std::string name, std::string opCode, std::string operand,
                  std::string line)
        : Statement(STMT_TYPE_INST, std::move(line)), Type(type), Name(std::move(name)),
          OpCode(std::move(opCode)), Operand(std::move(operand)) {}

    InstStatementType getType() const { return Type; }
    void setInstStatementType(InstStatementType type) { Type = type; }
    const std::string& getName() const { return Name; }
    const std::string& getOpCode() const { return OpCode; }
    const std::string& getOperand() const { return Operand; }
    // "N", "M" or "P", then "(<line position>)[name\topcode\toperand]"
    std::string toString() const override;

private:
    InstStatementType Type;
    std::string Name;
    std::string OpCode;
    std::string Operand;
};

} // namespace tavix::preprocessor
