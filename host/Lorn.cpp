#include "host/Lorn.h"

#include <cstring>
#include <string>

#include "host/DataSetName.h"
#include "host/VexaCodes.h"
#include "host/dd/DdTable.h"

using tavix::host::loadedDdTable;

extern "C" {

int lorn_initialize(void) { return tavix::host::processDdTable().initialize(); }

int lorn_get(const char* ddname) {
    if (ddname == nullptr || !tavix::host::isValidDdName(ddname)) return VEXA_ERR_INVALID_NAME;
    const int index = loadedDdTable().find(ddname);
    // A DD whose value was refused was named with the reason when the table was read.
    return index >= 0 ? index : VEXA_ERR_NO_DD;
}

lorn_dcbs* lorn_get_dcbs(int handle) { return loadedDdTable().at(handle); }

int lorn_get_aix_index(int handle) { return loadedDdTable().at(handle) != nullptr ? 0 : VEXA_ERR_NO_DD; }

int lorn_discard(int handle) {
    lorn_dcbs* entry = loadedDdTable().at(handle);
    if (entry == nullptr) return VEXA_ERR_NO_DD;
    // The next open starts again from what the DD itself says.
    for (auto& attributes : entry->fromDcb) attributes = tavix::host::DataSetAttributes();
    return 0;
}

int lorn_list(char* buffer, int size) {
    const auto names = loadedDdTable().names();
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ",") + name;
    if (buffer == nullptr || size < 0 || text.size() + 1 > static_cast<std::size_t>(size))
        return VEXA_ERR_BUFFER_TOO_SMALL;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<int>(names.size());
}

int lorn_put(const char* ddname, int handle) {
    if (ddname == nullptr || !tavix::host::isValidDdName(ddname)) return VEXA_ERR_INVALID_NAME;
    // fenn_allocate has entered the allocation under its DD name already;
    // another name moves it.
    tavix::host::DdTable& table = loadedDdTable();
    lorn_dcbs* entry = table.at(handle);
    if (entry == nullptr) return VEXA_ERR_NO_DD;
    const std::string name = tavix::host::upperName(ddname);
    if (entry->ddname == name) return 0;
    const int other = table.find(name);
    if (other >= 0) table.remove(other);
    entry->ddname = name;
    return 0;
}
}
