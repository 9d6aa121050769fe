#include "host/Vtoc.h"

#include <cstring>

#include "host/CatalogAnswers.h"
#include "host/DataSetName.h"
#include "host/FieldText.h"
#include "host/GuardedCall.h"
#include "host/VexaCodes.h"

using namespace tavix::host;

// The catalog holds the attributes of every data set on the root's volume; a
// data set the catalog does not know has no entry in the table of contents.
extern "C" int vtoc_get_element(const char* volser, const char* dsname, kelp_entry* element) {
    if (element == nullptr) return VEXA_ERR_BAD_REQUEST;
    std::memset(element, 0, sizeof *element);
    return guardedCall("vtoc_get_element", [&]() -> int {
        const std::string vol = fieldText(volser, kMaxNameText);
        const std::string name = fieldText(dsname, kMaxNameText);
        if (!isValidVolser(vol) || !isValidDataSetName(name)) return VEXA_ERR_INVALID_NAME;
        CatalogEntry entry;
        if (findCataloged(name, entry) != 0 || !dataOnVolume(vol, name)) return VTOC_NOT_ON_VOLUME;
        toKelpEntry(entry, *element);
        return 0;
    });
}
