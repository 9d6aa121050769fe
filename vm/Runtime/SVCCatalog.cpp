// Catalog and volume requests: CATALOG and LOCATE (SVC 26), OBTAIN (SVC 27)
// and SCRATCH (SVC 29) over the host's catalog, volume checks and DCB
// allocation. Names and serials are checked before any host call sees them.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "error/TavixErrorHandler.h"
#include "host/DataSetName.h"
#include "host/Gild.h"
#include "host/HostCall.h"
#include "host/Kelp.h"
#include "host/Quil.h"
#include "host/Tusk.h"
#include "host/Vtoc.h"
#include "vm/Interpreter.h"
#include "vm/Logger.h"
#include "vm/Memory.h"
#include "vm/PSW.h"
#include "vm/Register.h"
#include "vm/Runtime/SVCRuntime.h"

namespace tavix::vm {

namespace {
constexpr std::size_t kNameWidth = 44;
constexpr std::size_t kVolserWidth = 6;
constexpr int kHostNameSize = 65;

constexpr uint8_t kUncatalog = 0x0C;
constexpr uint8_t kLocate = 0x44;
constexpr uint8_t kSearchByName = 0xC1;
constexpr uint8_t kScratch = 0x41;

constexpr uint64_t kLocateCount = 0;
constexpr uint64_t kLocateVolser = 6;
constexpr uint64_t kDscbDsorg = 38;
constexpr uint64_t kDscbRecfm = 40;
constexpr uint64_t kDscbLrecl = 44;
constexpr uint64_t kVolumeListSerial = 6;

constexpr char kTempDdName[] = "TAVIXTMP";

struct Bits {
    const char* text;
    uint16_t value;
};

// RECFM text letters and their bits; L (line data set) adds none.
const Bits kRecfmLetters[] = {{"F", 0x80}, {"V", 0x40}, {"U", 0xC0}, {"B", 0x10}, {"A", 0x04}, {"L", 0x00}};
// Organisation texts and their DSORG halfwords.
const Bits kOrganisations[] = {{"PS", 0x4000}, {"PO", 0x0200}, {"IS", 0x8000}, {"DA", 0x2000}};

std::string upToBlank(const std::string& text) { return text.substr(0, text.find(' ')); }

// `width` bytes at `addr` up to the first blank.
std::string fieldAt(const Memory& memory, uint64_t addr, std::size_t width) {
    std::string text(width, ' ');
    memory.copyTavixToVirtual(text.data(), addr, width);
    return upToBlank(text);
}

std::string nameAt(const Memory& memory, uint64_t wordAddr) {
    return fieldAt(memory, memory.getUInt32Value(wordAddr), kNameWidth);
}

bool isValidName(const std::string& dsname) { return TAVIX_HOST_CALL(tusk_check_dsname)(dsname.c_str()) >= 0; }

// The name in a NUL-padded buffer of the size the catalog calls read.
std::string hostName(const std::string& dsname) {
    std::string buffer = dsname;
    buffer.resize(kHostNameSize, '\0');
    return buffer;
}

// STEPCAT, else JOBCAT; null when neither is set.
const char* catalogName() {
    const char* stepcat = std::getenv("STEPCAT");
    return stepcat != nullptr ? stepcat : std::getenv("JOBCAT");
}

[[noreturn]] void svc27Failure(const char* step, int code, const Logger& logger) {
    TavixErrorHandler::getErrorHandler()->assertNow(VM_SVC27_ERROR, 255, step, code, logger.getInstCount());
}

// The RECFM byte of a record-format text; false for a letter outside the table.
bool recfmByte(const char* text, uint8_t& byte) {
    byte = 0;
    for (; *text != '\0'; ++text) {
        const Bits* letter = nullptr;
        for (const Bits& entry : kRecfmLetters)
            if (*entry.text == *text) letter = &entry;
        if (letter == nullptr) return false;
        byte |= static_cast<uint8_t>(letter->value);
    }
    return true;
}
} // namespace

void SVCRuntime::SVC26() {
    const uint64_t list = gpr[1]->getAddressValue(psw->getAMODE());
    const uint8_t flags = memory->getUInt8Value(list);
    const std::string dsname = nameAt(*memory, list + 4);
    if (!isValidName(dsname)) {
        std::fprintf(stderr, "SVC26: *** invalid dataset name specified - dsname=%s\n", dsname.c_str());
        return setReturnCode(20);
    }
    const char* catalog = catalogName();
    if (catalog == nullptr) interpreter->fatal("SVC26: JOBCAT OR STEPCAT IS NOT SPECIFIED");
    const std::string name = hostName(dsname);
    if (flags == kUncatalog) {
        const int answer = TAVIX_HOST_CALL(kelpx_delete)(catalog, name.data(), kHostNameSize, 0x2020);
        if (answer < 0) std::fprintf(stderr, "SVC26: ERROR CODE = %d\n", answer);
        return setReturnCode(answer < 0 ? 4 : 0);
    }
    if (flags != kLocate) interpreter->fatal("SVC 26: not supported request");
    kelp_entry entry{};
    TAVIX_HOST_CALL(kelp_info)(catalog, name.data(), kHostNameSize, &entry, nullptr);
    const std::string volser = upToBlank(std::string(entry.volser, kVolserWidth));
    int found = 0;
    if (host::isValidVolser(volser))
        TAVIX_HOST_CALL(gild_check_ds_existency)(volser.c_str(), dsname.c_str(), -1, &found);
    const uint64_t area = memory->getUInt32Value(list + 12);
    memory->setUInt16Value(area + kLocateCount, found != 0 ? 1 : 0);
    if (found == 0) return setReturnCode(4);
    memory->copyVirtualToTavix(area + kLocateVolser, entry.volser, kVolserWidth);
    setReturnCode(0);
}

// OBTAIN: DSORG, RECFM and LRECL of a data set on a volume into the work
// area. An invalid name or serial, or a member name, is not on the volume:
// LRECL 0.
void SVCRuntime::SVC27() {
    const uint64_t list = gpr[1]->getAddressValue(psw->getAMODE());
    if (memory->getUInt8Value(list) != kSearchByName) return;
    const std::string dsname = nameAt(*memory, list + 4);
    const std::string volser = fieldAt(*memory, memory->getUInt32Value(list + 8), kVolserWidth);
    const uint64_t area = memory->getUInt32Value(list + 12);
    kelp_entry element{};
    if (!isValidName(dsname) || dsname.find('(') != std::string::npos || !host::isValidVolser(volser) ||
        TAVIX_HOST_CALL(vtoc_get_element)(volser.c_str(), dsname.c_str(), &element) == VTOC_NOT_ON_VOLUME)
        return memory->setUInt16Value(area + kDscbLrecl, 0);

    const std::string text = "DSNAME=" + dsname + ",VOL=SER=" + volser + ",DISP=(OLD)";
    const int handle = TAVIX_HOST_CALL(quil_allocate)(kTempDdName, text.c_str(), 0);
    if (handle < 0) svc27Failure("ALLOCATE", handle, *logger);
    quil_dcb dcb{};
    const int dcbAnswer = TAVIX_HOST_CALL(quil_get_dcb)(kTempDdName, 0, &dcb);
    if (dcbAnswer < 0) svc27Failure("GET_DCB", dcbAnswer, *logger);
    uint8_t recfm = 0;
    dcb.recfm[sizeof dcb.recfm - 1] = '\0';
    if (!recfmByte(dcb.recfm, recfm)) svc27Failure("RECFM", dcbAnswer, *logger);
    memory->setUInt8Value(area + kDscbRecfm, recfm);
    memory->setUInt16Value(area + kDscbLrecl, static_cast<uint16_t>(dcb.lrecl));

    char organisation[8] = {};
    TAVIX_HOST_CALL(quil_nvsm_info)(handle, organisation, 0);
    const Bits* dsorg = nullptr;
    for (const Bits& entry : kOrganisations)
        if (std::string(organisation, 2) == entry.text) dsorg = &entry;
    if (dsorg == nullptr) svc27Failure("DSORG", 0, *logger);
    memory->setUInt16Value(area + kDscbDsorg, dsorg->value);

    if (const int answer = TAVIX_HOST_CALL(quil_free_dcb)(&dcb); answer < 0) svc27Failure("FREE_DCB", answer, *logger);
    if (const int answer = TAVIX_HOST_CALL(quil_unallocate)(handle, 0, 0); answer < 0)
        svc27Failure("UNALLOCATE", answer, *logger);
}

// SCRATCH: removes a data set from the first volume of the list; 20 for an
// invalid name unless the removal failed (4).
void SVCRuntime::SVC29() {
    const uint64_t list = gpr[1]->getAddressValue(psw->getAMODE());
    if (memory->getUInt8Value(list) != kScratch) interpreter->fatal("SVC 29: not supported request");
    const uint64_t volumes = memory->getUInt32Value(list + 12);
    if (memory->getUInt16Value(volumes) != 1) interpreter->fatal("SVC29: volno is not 1");
    const std::string dsname = nameAt(*memory, list + 4);
    const std::string volser = fieldAt(*memory, volumes + kVolumeListSerial, kVolserWidth);
    uint64_t result = 0;
    if (!isValidName(dsname)) {
        std::fprintf(stderr, "SVC29: *** invalid dataset name specified - dsname=%s\n", dsname.c_str());
        result = 20;
    }
    const int answer = TAVIX_HOST_CALL(kelpx_remove)(dsname.c_str(), volser.c_str(), 0x2001);
    if (answer < 0) {
        std::fprintf(stderr, "SVC29: ERROR CODE = %d\n", answer);
        result = 4;
    }
    setReturnCode(result);
}

} // namespace tavix::vm
