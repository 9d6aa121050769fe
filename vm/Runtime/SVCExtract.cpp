// EXTRACT (SVC 40): the TIOT image, built once from JOBNAME, STEPNAME and the
// host's DD table and kept at address 2000, and the zero word at 2004.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "error/TavixErrorHandler.h"
#include "host/HostCall.h"
#include "host/Lorn.h"
#include "vm/DataArea.h"
#include "vm/Interpreter.h"
#include "vm/Logger.h"
#include "vm/Memory.h"
#include "vm/Runtime/SVCRuntime.h"
#include "vm/Runtime/Tiot.h"

namespace tavix::vm {

namespace {
constexpr uint64_t kTiotWord = 2000;
constexpr uint64_t kZeroWord = 2004;
constexpr uint16_t kFieldTiot = 0x0200;
constexpr uint16_t kFieldZero = 0x0080;
constexpr int kDdListStep = 255;
constexpr int kDdListLastStart = 3275;
constexpr int kDdNameRoom = 9; // 8 characters and a separator
// Of the negative answers, this is the one that makes ddNames try again with a larger buffer.
constexpr int kBufferTooSmall = -8004;
constexpr int kListMismatch = -8001;

// An unset variable reads as empty text, since a std::string must not be built from a null
// pointer.
std::string environmentText(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The DD names of the host's table; a negative answer is the failure code.
int ddNames(std::vector<std::string>& names) {
    std::vector<char> buffer;
    int answer = kBufferTooSmall;
    // The first try offers 9 * 255 = 2295 bytes and each retry adds as many, up to k = 3315 (29835
    // bytes). If that is still too small, -8004 leaves the loop as the failure code.
    for (int k = kDdListStep; answer == kBufferTooSmall && k <= kDdListLastStart + kDdListStep; k += kDdListStep) {
        buffer.assign(static_cast<std::size_t>(kDdNameRoom * k), '\0');
        answer = TAVIX_HOST_CALL(lorn_list)(buffer.data(), static_cast<int>(buffer.size()));
    }
    if (answer < 0) return answer;
    tokenize(std::string(buffer.data()), names, ",");
    // A non-negative answer is the number of names, so the split text must yield just as many: an
    // answer of 3 with two names found gives -8001.
    return static_cast<int>(names.size()) == answer ? answer : kListMismatch;
}

Tiot makeTiot() {
    const std::string jobName = environmentText("JOBNAME");
    Tiot tiot(jobName, environmentText("STEPNAME"), "");
    std::vector<std::string> names;
    const int answer = ddNames(names);
    if (answer < 0) {
        std::fprintf(stderr, "EXTRACT: fill in dd list error. jobname(%s), errcode(%d)\n", jobName.c_str(), answer);
        // Without a DD list the image still carries the job and step names, and tiotAddress keeps
        // it like a full one.
        return tiot;
    }
    for (const std::string& name : names)
        tiot.AddTioe(Tioe(name == "JOBLIB" ? Tioe::TIOSJBLB : Tioe::STTAINIT, Tioerloc(), name, 0, Tioe::STTCINIT,
                          Tioe::STTBINIT, 0));
    return tiot;
}

// The TIOT image's address: the one at 2000, else a new image's (0 when none
// could be built).
uint64_t tiotAddress(Memory& memory, DataArea& dataArea) {
    // The word at 2000 doubles as the "already built" mark. The failure paths below leave it zero,
    // so a later EXTRACT tries again.
    const uint64_t kept = memory.getUInt32Value(kTiotWord);
    if (kept != 0) return kept;
    const Tiot tiot = makeTiot();
    uint64_t size = tiot.GetByteSize();
    auto* image = static_cast<uint8_t*>(std::malloc(size));
    if (image == nullptr) {
        std::fprintf(stderr, "EXTRACT: malloc tiot_byte_stream error. jobname(%s)\n", tiot.GetJobName().c_str());
        return 0;
    }
    // The size goes by address: the allocation and copy below use the value it holds after this
    // call.
    const int rc = tiot.Extract(image, &size);
    if (rc != Tiot::TIOT_ERROR_SUCCESS) {
        std::fprintf(stderr, "EXTRACT: Extract error. jobname(%s), errcode(%d)\n", tiot.GetJobName().c_str(), rc);
        std::free(image);
        return 0;
    }
    // The malloc area is only a staging buffer; the program needs the image in its own storage, at
    // a 24-bit address.
    const uint64_t address = dataArea.allocHeap(size, false, AMODE_24);
    memory.copyVirtualToTavix(address, image, size);
    std::free(image);
    memory.setUInt32Value(kTiotWord, static_cast<uint32_t>(address));
    return address;
}
} // namespace

void SVCRuntime::SVC40() {
    const uint64_t list = gpr[1]->getUInt32Value();
    uint64_t answer = memory->getUInt32Value(list);
    uint16_t fields = memory->getUInt16Value(list + 8);
    // Each pass serves one bit, TIOT first, and fills one fullword: X'0280' puts the TIOT address
    // at the answer area and 2004 at the word after it.
    while (fields != 0) {
        if ((fields & kFieldTiot) != 0) {
            memory->setUInt32Value(answer, static_cast<uint32_t>(tiotAddress(*memory, *dataArea)));
            fields &= static_cast<uint16_t>(~kFieldTiot);
        } else if ((fields & kFieldZero) != 0) {
            // The program gets the address 2004, not a zero, so the word there is cleared at each
            // request.
            memory->setUInt32Value(kZeroWord, 0);
            memory->setUInt32Value(answer, static_cast<uint32_t>(kZeroWord));
            fields &= static_cast<uint16_t>(~kFieldZero);
        } else {
            // Both served bits are cleared by now, so the code reported holds only unserved ones:
            // X'0300' is reported as X'0100'.
            std::cout.flush();
            TavixErrorHandler::getErrorHandler()->assertNow(VM_FIELD_NOT_SUPPORTED, 255, static_cast<int>(fields),
                                                            logger->getInstCount());
        }
        answer += 4;
    }
}

} // namespace tavix::vm
