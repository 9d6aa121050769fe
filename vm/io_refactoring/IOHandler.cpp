#include "vm/io_refactoring/IOHandler.h"

#include "vm/Logger.h"
#include "vm/io_refactoring/wrapper/BlockBytes.h"

namespace tavix::vm {

IOHandler::IOHandler() : logger(Logger::getInstance()) {}

IOHandler::IOHandler(uint8_t* block) : cb_ptr(block), logger(Logger::getInstance()) {}

std::string IOHandler::GetDDNAME() const { return block::ddnameOf(cb_ptr); }

} // namespace tavix::vm
