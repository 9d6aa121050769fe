#include "host/Kelp.h"

#include <cstring>

#include "host/CatalogAnswers.h"
#include "host/DataSetName.h"
#include "host/DataSetRoot.h"
#include "host/DataSets.h"
#include "host/FieldText.h"
#include "host/GuardedCall.h"
#include "host/VexaCodes.h"

using namespace tavix::host;

extern "C" {

// The root and its catalog are named and made on first use (an open, a query,
// an ENQ), so a run that touches no data set needs no root and leaves the
// file system alone; a use without a root is refused then, saying what to set.
int kelp_initialize(void) { return 0; }

int kelpx_initialize(void) { return 0; }

int kelp_info(const char* /*catalog: the root's catalog serves every name*/, const char* dsname, int nameSize,
              kelp_entry* entry, void* /*reserved*/) {
    if (entry == nullptr) return VEXA_ERR_BAD_REQUEST;
    std::memset(entry, 0, sizeof *entry);
    return guardedCall("kelp_info", [&]() -> int {
        CatalogEntry found;
        if (const int rc = findCataloged(nameArgument(dsname, nameSize), found); rc != 0) return rc;
        toKelpEntry(found, *entry);
        return 0;
    });
}

int kelpx_delete(const char* /*catalog*/, const char* dsname, int nameSize, int /*flags*/) {
    return guardedCall("kelpx_delete", [&]() -> int {
        const std::string name = nameArgument(dsname, nameSize);
        if (!isValidDataSetName(name)) return VEXA_ERR_INVALID_NAME;
        return processCatalog().remove(upperName(name)) ? 0 : VEXA_ERR_NOT_CATALOGED;
    });
}

int kelpx_remove(const char* dsname, const char* volser, int /*flags*/) {
    return guardedCall("kelpx_remove", [&]() -> int {
        const std::string name = fieldText(dsname, kMaxNameText);
        const std::string vol = fieldText(volser, kMaxNameText);
        if (!isValidDataSetName(name) || !isValidVolser(vol)) return VEXA_ERR_INVALID_NAME;
        const std::optional<std::string> data = dataOnVolume(vol, name);
        if (!data) return VEXA_ERR_NOT_FOUND;
        CatalogEntry entry;
        if (findCataloged(name, entry) == 0) return deleteDataSet(entry.dsname);
        return removeData(*data) ? 0 : VEXA_ERR_IO;
    });
}
}
