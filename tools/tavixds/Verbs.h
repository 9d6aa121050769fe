#pragma once
// The verbs of tavixds. Each throws ToolError naming the data set on failure.
#include <ostream>

#include "Invocation.h"

namespace tavix::ds {

void defineVerb(const Invocation& call, std::ostream& out);
void listVerb(const Invocation& call, std::ostream& out);
void deleteVerb(const Invocation& call, std::ostream& out);
void loadVerb(const Invocation& call, std::ostream& out);
void unloadVerb(const Invocation& call, std::ostream& out);
void printVerb(const Invocation& call, std::ostream& out);

} // namespace tavix::ds
