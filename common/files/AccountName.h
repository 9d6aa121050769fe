#pragma once
// The names of users and groups, as messages show them.
#include <string>

namespace tavix {

// The name of the user `id`, or of the group `id` when `ofGroup`; else the number.
std::string accountName(unsigned id, bool ofGroup);

} // namespace tavix
