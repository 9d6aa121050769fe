/*
 * Checks a name's length against ObjectWriter::maxExternalNameLength, which itself still passes; a
 * longer name is reported in full together with the limit and is not shortened here.
 */
#include "assembler/Codegen/ExternalName.h"

#include "assembler/AST/ASMNode.h"

#include "assembler/Codegen/ObjectWriter.h"
#include "error/TavixErrorHandler.h"

namespace tavix::assembler {

bool checkExternalName(const std::string& name, const ASMNode* where) {
    if (name.size() <= ObjectWriter::maxExternalNameLength) {
        return true;
    }
    TavixErrorHandler::getErrorHandler()->pushError(
        CODEGEN_EXPRESSION_INVALID, where,
        "EXTERNAL SYMBOL " + name + " IS LONGER THAN " + std::to_string(ObjectWriter::maxExternalNameLength) +
            " CHARACTERS");
    return false;
}

} // namespace tavix::assembler
