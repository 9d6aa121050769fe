#pragma once
// The fields a program fills in its DCB before OPEN, as the machine serves
// them: OPEN checks them before anything is opened.
#include <string>

namespace tavix::vm {

class DCBWrapper;

// The first field of `dcb` holding a value the machine does not serve, named
// with that value ("RECFM=X'C0' is not served"); empty when all are served.
std::string unservedDcbField(const DCBWrapper& dcb);

} // namespace tavix::vm
