#include "host/Gild.h"

#include "host/CatalogAnswers.h"
#include "host/DataSetName.h"
#include "host/FieldText.h"
#include "host/GuardedCall.h"
#include "host/VexaCodes.h"

using namespace tavix::host;

extern "C" int gild_check_ds_existency(const char* volser, const char* dsname, int nameSize, int* found) {
    if (found == nullptr) return VEXA_ERR_BAD_REQUEST;
    *found = 0;
    return guardedCall("gild_check_ds_existency", [&]() -> int {
        const std::string vol = fieldText(volser, kMaxNameText);
        const std::string name = nameArgument(dsname, nameSize);
        if (!isValidVolser(vol) || !isValidDataSetName(name)) return VEXA_ERR_INVALID_NAME;
        *found = dataOnVolume(vol, name) ? 1 : 0;
        return 0;
    });
}
