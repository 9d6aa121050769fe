#pragma once
// The host state a data-set handler keeps: catalog values and the open-mode
// word of the host data-set library.
#include <cstring>

#include "host/VexaCodes.h"

namespace tavix::vm {

struct VEXAWrapper {
    int vexa_key_length = 0;
    int vexa_key_offset = 0;
    int vexa_type = 0;      // vexa_dcb_get_type
    int vexa_stat = 0;      // vexa_dcb_get_info status, not interpreted
    int vexa_open_flag = 0; // open-mode word for vexa_batch_open
    int vexa_dcb_flag = 0;  // vexa_dcb_get_info flags
    int vexa_optcd_flag = 0;
    char vexa_recfm_string[8] = {}; // catalog record format, NUL-ended

    // The catalog record format begins with "L": records are text lines on the host.
    bool IsLineDataSet() const { return vexa_recfm_string[0] == 'L'; }

    // What the open mode lets a request do: read records (INPUT, INOUT) and
    // write them (OUTPUT, EXTEND, INOUT); INOUT holds both bits, EXTEND the output bit.
    bool OpenForInput() const { return (vexa_open_flag & VEXA_OPEN_INPUT) != 0; }
    bool OpenForOutput() const { return (vexa_open_flag & VEXA_OPEN_OUTPUT) != 0; }
};

} // namespace tavix::vm
