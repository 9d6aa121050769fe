#pragma once
// Reading a translator's result record: its fault check, its kind names and
// its debug dump.
#include <ostream>
#include <string>

#include "host/quarn/quarn.h"

namespace tavix::preprocessor {

// Why the record cannot be used (argnum out of 0..96, a name without its NUL,
// an unknown kind); empty when it can.
std::string quarnRecordFault(const quarn_result_t& record);

// "DV_INT16" for kind 1 and so on; kinds outside 0..20 give "?".
const char* quarnKindName(int kind);

// The debug dump of one accepted statement.
void dumpQuarnRecord(std::ostream& out, const std::string& cicsstmt, const quarn_result_t& record);

} // namespace tavix::preprocessor
