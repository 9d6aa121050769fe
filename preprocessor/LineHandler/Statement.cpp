// Trace forms of the statement records.
#include "preprocessor/LineHandler/Statement.h"

namespace tavix::preprocessor {

std::string CommentStatement::toString() const
{
    return "C(" + std::to_string(getLinePosition()) + ")[" + getLine() + "]";
}

std::string InstStatement::toString() const
{
    const char* kind = "N";
    if (Type == INST_STMT_TYPE_MODEL) {
        kind = "M";
    } else if (Type == INST_STMT_TYPE_PROC) {
        kind = "P";
    }
    return std::string(kind) + "(" + std::to_string(getLinePosition()) + ")[" + Name + "\t" + OpCode + "\t" +
           Operand + "]";
}

} // namespace tavix::preprocessor
