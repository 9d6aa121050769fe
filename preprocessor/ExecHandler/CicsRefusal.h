#pragma once
// What a translator's refusal of an EXEC CICS statement says to the user: the
// command or option at fault, read from the refused statement's record (its
// command words and option, see quarn.h) and the refusal code.
#include <string>

#include "host/quarn/quarn.h"

namespace tavix::preprocessor {

// "EXEC CICS DELAY is not supported", "EXEC CICS LINK: option BOGUS is not
// supported"; a record that names no command gives the code alone.
std::string cicsRefusalText(int code, const quarn_result_t& record);

} // namespace tavix::preprocessor
