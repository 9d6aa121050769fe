#pragma once
// A command's response (EIBRESP, EIBRESP2) and the public RESP values the
// host gives beside those of file control.
#include <cstdint>

#include "tools/cicstx/CicsFileControl.h"

namespace tavix::cicstx {

inline constexpr int32_t RESP_ITEMERR = 26;
inline constexpr int32_t RESP_PGMIDERR = 27;

struct Response {
    int32_t resp = RESP_NORMAL;
    int32_t resp2 = 0;
};

} // namespace tavix::cicstx
