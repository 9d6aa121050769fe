#pragma once
// Builds the DSECT records of topModule the way the grammar would, from short
// assembler-like lines, so the analysis and the writer can be driven without
// the scanner:
//   "SEC DSECT" / " DSECT"                 a DSECT with or without name
//   "A DS 2CL8" / " DS XL4" / "B DS (4)H"  a DS statement: [dup]type[Llen]; dup and len
//                                          are digits or (term), a term being digits
//                                          (decimal) or a symbol
//   "X ORG A" / " ORG" / " ORG 12"         an ORG with a symbol, no, or a decimal operand
//   " ORG *+4" / " ORG L'A" / " ORG =F'1'" an arithmetic, attribute or literal operand
// Statements before the first DSECT are dropped, as the grammar does.
#include "AsmRecords.h"

#include <string>
#include <vector>

namespace bookgen_test {

// Replaces topModule's DSECT list with the records of the lines (after tidyModule).
void buildModule(const std::vector<std::string>& lines);

// The data expression of one DS operand text such as "3CL4".
asmDataExpression* buildDataExpression(const std::string& operand);

} // namespace bookgen_test
