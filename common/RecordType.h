#pragma once
// Kind of an 80-byte object-file record (.asmo), stored in the record's first byte.
#include <cstdint>

namespace tavix {

enum RecordType : int32_t {
    RECORD_SYMBOL = 0,           // a data symbol of the program (DC or DS storage)
    RECORD_EXTERNAL_SYMBOL = 1,  // a reference to a symbol defined in another program
    RECORD_ENTRY = 2,            // an entry point (section or ENTRY name)
    RECORD_LABEL = 3,            // a label with its location
    RECORD_TEXT = 4,             // up to 76 bytes of the program image
    RECORD_RELOCATE = 5,         // address fields to relocate at load time
    RECORD_PROGRAM_SIZE = 6,     // the size of the program image
    RECORD_PROGRAM_OPTION = 7,   // the program's addressing and residency modes
    RECORD_CODE_PATH = 8,        // a piece of the path of the intermediate source
    RECORD_DEBUG_INFO = 9,       // one statement's location, line and text
    RECORD_EOF = 127,            // the end of the file
};

} // namespace tavix
