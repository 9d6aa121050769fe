/*
 * Answers every file-control request with RESP_IOERR and uses none of its arguments. No file is
 * opened, no record moved and no browse position kept, so the order of the calls makes no
 * difference.
 */
#include "host/cicstx/CicsFileControl.h"

namespace tavix::cicstx {

// Defined ahead of the destructor because a unique_ptr to OpenFile can only be destroyed where the
// type is complete.
struct CicsFileControl::OpenFile {};

CicsFileControl::CicsFileControl() = default;
CicsFileControl::~CicsFileControl() = default;

FileResult CicsFileControl::read(std::string_view, std::string_view, KeyMatch, bool) { return {RESP_IOERR}; }
FileResult CicsFileControl::write(std::string_view, std::string_view, std::string_view) { return {RESP_IOERR}; }
FileResult CicsFileControl::rewrite(std::string_view, std::string_view) { return {RESP_IOERR}; }
FileResult CicsFileControl::erase(std::string_view, std::optional<std::string_view>) { return {RESP_IOERR}; }
FileResult CicsFileControl::startBrowse(std::string_view, std::string_view, std::string_view, KeyMatch) {
    return {RESP_IOERR};
}
FileResult CicsFileControl::readNext(std::string_view, std::string_view) { return {RESP_IOERR}; }
FileResult CicsFileControl::readPrev(std::string_view, std::string_view) { return {RESP_IOERR}; }
FileResult CicsFileControl::endBrowse(std::string_view, std::string_view) { return {RESP_IOERR}; }
FileResult CicsFileControl::resetBrowse(std::string_view, std::string_view, std::string_view, KeyMatch) {
    return {RESP_IOERR};
}

} // namespace tavix::cicstx
