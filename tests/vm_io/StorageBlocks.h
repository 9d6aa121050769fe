#pragma once
// What the handler suites place in storage (a DCB, a DECB with a block
// reference), and the check of a request that ends the run.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "support/ChildProcess.h"
#include "vm/Memory.h"
#include "vm/io_refactoring/wrapper/DCBWrapper.h"

namespace tavix::test {

constexpr uint64_t kDcb = 0x3000, kArea = 0x4000, kDecb = 0x6000, kBlockRef = 0x6100;

struct Dcb {
    const char* ddname = "SYSUT1";
    uint16_t dsorg = vm::DCBWrapper::kDsorgPS;
    uint8_t recfm = 0;
    uint16_t lrecl = 0;
    uint16_t blksize = 0;
    uint16_t macrf = 0x5000;
};

// The DCB at kDcb.
inline void placeDcb(vm::Memory& mem, const Dcb& d) {
    mem.set(kDcb, 0, vm::DCBWrapper::kLength);
    char field[9];
    std::snprintf(field, sizeof field, "%-8s", d.ddname);
    mem.copyVirtualToTavix(kDcb + 40, field, 8);
    mem.setUInt16Value(kDcb + 26, d.dsorg);
    mem.setUInt8Value(kDcb + 36, d.recfm);
    mem.setUInt16Value(kDcb + 82, d.lrecl);
    mem.setUInt16Value(kDcb + 62, d.blksize);
    mem.setUInt16Value(kDcb + 50, d.macrf);
}

// The DECB at kDecb: length option, length, area kArea, and the block
// reference of a direct request (DECB+20 -> word -> 3 bytes of `block`).
inline void placeDecb(vm::Memory& mem, uint8_t option, uint16_t length, uint32_t block = 0) {
    mem.set(kDecb, 0, 24);
    mem.setUInt8Value(kDecb + 4, option);
    mem.setUInt16Value(kDecb + 6, length);
    mem.setUInt32Value(kDecb + 12, kArea);
    mem.setUInt32Value(kDecb + 20, kBlockRef);
    mem.setUInt32Value(kBlockRef, kBlockRef + 8);
    mem.setUInt32Value(kBlockRef + 7, block); // its low three bytes at kBlockRef + 8
}

// `body`, run in a child, ends with status 255 and prints `message`.
inline void expectRunEnds(const std::string& name, const std::function<void()>& body, const std::string& message) {
    const ChildResult r = runInChild(body);
    EXPECT_EQ(r.status, 255) << name;
    EXPECT_NE(r.output.find(message), std::string::npos) << name << ": " << r.output;
}

} // namespace tavix::test
