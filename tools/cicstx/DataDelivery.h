#pragma once
// Data a command gives the program (a record, a queue item, an input line):
// into the INTO area, at most the LENGTH it allows, or by a SET pointer to a
// buffer of the task; LENGTH then holds the data's length.
#include <string_view>

#include "tools/cicstx/CicsRequest.h"
#include "tools/cicstx/CicsResponse.h"
#include "tools/cicstx/CicsTask.h"

namespace tavix::cicstx {

// INTO with a LENGTH shorter than the data: LENGTH bytes are copied, LENGTH
// receives the data's length, and the response is LENGERR. INTO or SET
// without LENGTH: LENGERR, nothing given.
Response deliverData(CicsTask& task, const CicsRequest& request, std::string_view data);

// Data the program gives by FROM and LENGTH (or FLENGTH) value options:
// nullopt when LENGTH is missing or outside 1..kMaxCommareaLength.
std::optional<std::string_view> fromData(const CicsRequest& request);

} // namespace tavix::cicstx
