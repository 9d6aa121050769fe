/*
 * Answers each transient-data write, read and erase with RESP_IOERR, whatever the queue.
 */
#include "host/cicstx/CicsTransientData.h"

namespace tavix::cicstx {

// Has to be complete before the destructor, which destroys the unique_ptr values of queues_.
struct CicsTransientData::Queue {};

CicsTransientData::CicsTransientData() = default;
CicsTransientData::~CicsTransientData() = default;

FileResult CicsTransientData::write(std::string_view, std::string_view) { return {RESP_IOERR}; }
FileResult CicsTransientData::read(std::string_view) { return {RESP_IOERR}; }
FileResult CicsTransientData::erase(std::string_view) { return {RESP_IOERR}; }

} // namespace tavix::cicstx
