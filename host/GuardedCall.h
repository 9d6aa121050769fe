#pragma once
// The C entry points of the layer never let an exception out: a failure of the
// file system or the catalog is reported on standard error and answered with
// VEXA_ERR_IO.
#include <cstdio>
#include <exception>

#include "host/VexaCodes.h"

namespace tavix::host {

template <typename Body>
int guardedCall(const char* function, Body&& body) noexcept {
    try {
        return body();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "TAVIX: %s: %s\n", function, error.what());
        return VEXA_ERR_IO;
    }
}

} // namespace tavix::host
