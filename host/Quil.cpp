// Allocations made to read a data set's attributes: a handle per allocation,
// found again by its DD name. They live in this library only.
#include "host/Quil.h"

#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "host/CatalogAnswers.h"
#include "host/DataSetName.h"
#include "host/FieldText.h"
#include "host/GuardedCall.h"
#include "host/VexaCodes.h"

using namespace tavix::host;

namespace {

struct Allocation {
    std::string ddname;
    CatalogEntry entry;
};

std::vector<std::optional<Allocation>>& allocations() {
    static std::vector<std::optional<Allocation>> table;
    return table;
}

// "DSNAME=<name>,VOL=SER=<serial>,DISP=(OLD)" and nothing else.
bool parseAllocationText(std::string_view text, std::string& dsname, std::string& volser) {
    constexpr std::string_view kName = "DSNAME=", kVolume = ",VOL=SER=", kDisp = ",DISP=(OLD)";
    if (text.substr(0, kName.size()) != kName || text.size() < kDisp.size() ||
        text.substr(text.size() - kDisp.size()) != kDisp)
        return false;
    text = text.substr(kName.size(), text.size() - kName.size() - kDisp.size());
    const std::size_t volume = text.find(kVolume);
    if (volume == std::string_view::npos) return false;
    dsname = text.substr(0, volume);
    volser = text.substr(volume + kVolume.size());
    return isValidDataSetName(dsname) && isValidVolser(volser);
}

Allocation* byHandle(int handle) {
    auto& table = allocations();
    if (handle < 0 || static_cast<std::size_t>(handle) >= table.size() || !table[handle]) return nullptr;
    return &*table[handle];
}

// The latest allocation under ddname.
Allocation* byDdName(const std::string& ddname) {
    auto& table = allocations();
    for (auto slot = table.rbegin(); slot != table.rend(); ++slot)
        if (*slot && (*slot)->ddname == ddname) return &**slot;
    return nullptr;
}

int store(Allocation allocation) {
    auto& table = allocations();
    for (std::size_t i = 0; i < table.size(); ++i)
        if (!table[i]) {
            table[i] = std::move(allocation);
            return static_cast<int>(i);
        }
    table.push_back(std::move(allocation));
    return static_cast<int>(table.size() - 1);
}

} // namespace

extern "C" {

int quil_allocate(const char* ddname, const char* text, int /*flags*/) {
    return guardedCall("quil_allocate", [&]() -> int {
        const std::string dd = fieldText(ddname, kMaxNameText);
        std::string dsname, volser;
        const std::string_view allocation = text != nullptr ? std::string_view(text) : std::string_view();
        if (!isValidDdName(dd) || !parseAllocationText(allocation, dsname, volser)) return VEXA_ERR_BAD_REQUEST;
        CatalogEntry entry;
        if (const int rc = findCataloged(dsname, entry); rc != 0) return rc;
        if (!dataOnVolume(volser, dsname)) return VEXA_ERR_NOT_FOUND;
        return store({upperName(dd), entry});
    });
}

int quil_get_dcb(const char* ddname, int position, quil_dcb* dcb) {
    if (dcb == nullptr || position != 0) return VEXA_ERR_BAD_REQUEST;
    const Allocation* allocation = byDdName(upperName(fieldText(ddname, kMaxNameText)));
    if (allocation == nullptr) return VEXA_ERR_NO_DD;
    std::memset(dcb, 0, sizeof *dcb);
    fillField(dcb->recfm, sizeof dcb->recfm - 1, allocation->entry.recfm, '\0');
    dcb->lrecl = allocation->entry.lrecl;
    dcb->blksize = allocation->entry.blksize;
    dcb->keyLength = allocation->entry.keyLength;
    dcb->keyOffset = allocation->entry.keyOffset;
    return 0;
}

int quil_nvsm_info(int handle, char* dsorg, int position) {
    const Allocation* allocation = byHandle(handle);
    if (allocation == nullptr) return VEXA_ERR_BAD_DESCRIPTOR;
    if (dsorg == nullptr || position != 0) return VEXA_ERR_BAD_REQUEST;
    fillField(dsorg, 8, organisationText(allocation->entry.dsorg), '\0');
    return 0;
}

int quil_free_dcb(quil_dcb* dcb) { return dcb != nullptr ? 0 : VEXA_ERR_BAD_REQUEST; }

int quil_unallocate(int handle, int /*flags*/, int /*options*/) {
    if (byHandle(handle) == nullptr) return VEXA_ERR_BAD_DESCRIPTOR;
    allocations()[handle].reset();
    return 0;
}
}
