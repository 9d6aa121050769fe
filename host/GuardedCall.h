#pragma once
// The C entry points of the layer never let an exception out: a failure of the
// file system or the catalog is reported as a run-time message and answered
// with VEXA_ERR_IO.
#include <cstdio>
#include <exception>
#include <string>

#include "common/RunTimeMessage.h"
#include "host/VexaCodes.h"

namespace tavix::host {

template <typename Body>
int guardedCall(const char* function, Body&& body) noexcept {
    try {
        return body();
    } catch (const std::exception& error) {
        runTimeMessage(std::string("TAVIX: ") + function + ": " + error.what());
        return VEXA_ERR_IO;
    }
}

} // namespace tavix::host
