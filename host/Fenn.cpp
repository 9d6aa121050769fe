#include "host/Fenn.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

#include "host/DataSetName.h"
#include "host/DataSetRoot.h"
#include "host/DataSets.h"
#include "host/FieldText.h"
#include "host/GuardedCall.h"
#include "host/VexaCodes.h"
#include "host/dd/DdTable.h"

using tavix::host::DdDataSet;
using tavix::host::Disp;

namespace {

std::string attributeText(const char* field, std::size_t size) {
    return tavix::host::upperName(tavix::host::fieldText(field, size));
}

// "NAME" or "NAME(MEMBER)" into the data set; false for an invalid name.
bool takeName(const std::string& text, DdDataSet& dataSet) {
    std::string_view name, member;
    if (!tavix::host::splitMemberName(text, name, member) || !tavix::host::isValidDataSetName(name) ||
        (!member.empty() && !tavix::host::isValidMemberName(member)))
        return false;
    dataSet.dsname = tavix::host::upperName(name);
    dataSet.member = tavix::host::upperName(member);
    return true;
}

bool takeDisp(int status, Disp& disp) {
    switch (status) {
    case DISP_STATUS_NEW: disp = Disp::New; return true;
    case DISP_STATUS_OLD: disp = Disp::Old; return true;
    case DISP_STATUS_SHR: disp = Disp::Shr; return true;
    case DISP_STATUS_MOD: disp = Disp::Mod; return true;
    default: return false;
    }
}

// Removes a cataloged data set (its catalog entry and its data), or the
// member the allocation names.
int deleteAllocated(const DdDataSet& dataSet) {
    if (dataSet.member.empty()) return tavix::host::deleteDataSet(dataSet.dsname);
    const auto entry = tavix::host::processCatalog().find(dataSet.dsname);
    if (!entry) return VEXA_ERR_NOT_CATALOGED;
    // In the library's folder as the root proves it: never through a link put in its place.
    const int folder = tavix::host::openDataSetFolder(tavix::host::dataSetPath(*entry));
    if (folder < 0) return errno == ENOENT ? VEXA_ERR_NOT_FOUND : VEXA_ERR_IO;
    const int removed = ::unlinkat(folder, dataSet.member.c_str(), 0);
    const int error = errno;
    ::close(folder);
    if (removed == 0) return 0;
    return error == ENOENT ? VEXA_ERR_NOT_FOUND : VEXA_ERR_IO;
}

// A DD entry for the allocation; its index or a VEXA_ERR_ code.
int allocate(const char* ddname, const char* dsname, const fenn_request* request, int requestSize) {
    if (request == nullptr || requestSize < static_cast<int>(sizeof(fenn_request))) return VEXA_ERR_BAD_REQUEST;
    if (ddname == nullptr || dsname == nullptr || !tavix::host::isValidDdName(ddname)) return VEXA_ERR_INVALID_NAME;
    auto& table = tavix::host::loadedDdTable();
    if (table.find(ddname) >= 0) return VEXA_ERR_EXISTS;
    DdDataSet dataSet;
    dataSet.kind = tavix::host::DdKind::Cataloged;
    if (!takeName(dsname, dataSet)) return VEXA_ERR_INVALID_NAME;
    if (!takeDisp(request->disp.status, dataSet.disp)) return VEXA_ERR_BAD_REQUEST;
    if (dataSet.disp == Disp::New) {
        dataSet.attributes.dsorg = attributeText(request->dsattr.dsorg, sizeof request->dsattr.dsorg);
        dataSet.attributes.recfm = attributeText(request->dsattr.recfm, sizeof request->dsattr.recfm);
        dataSet.attributes.lrecl = request->dsattr.lrecl;
        dataSet.attributes.blksize = request->dsattr.blksize;
        if (tavix::host::processCatalog().find(dataSet.dsname))
            return tavix::host::catalogedAlready(tavix::host::upperName(ddname), dataSet.dsname);
    }
    std::vector<DdDataSet> dataSets{dataSet};
    auto entry = tavix::host::makeDdEntry(tavix::host::upperName(ddname), std::move(dataSets));
    entry->normalDisposition = request->disp.normal;
    return table.put(std::move(entry));
}

} // namespace

extern "C" {

int fenn_initialize(void) { return 0; }

int fenn_finalize(void) { return 0; }

int fenn_allocate(const char* ddname, const char* dsname, const fenn_request* request, int requestSize) {
    return tavix::host::guardedCall("fenn_allocate", [&]() -> int {
        return allocate(ddname, dsname, request, requestSize);
    });
}

int fenn_dispose(int index, int /*flags*/, int /*mode*/) {
    lorn_dcbs* entry = tavix::host::loadedDdTable().at(index);
    if (entry == nullptr) return VEXA_ERR_NO_DD;
    if (entry->normalDisposition != DISP_TERM_DELETE && entry->normalDisposition != DISP_TERM_UNCATLG) return 0;
    return tavix::host::guardedCall("fenn_dispose", [&]() -> int {
        for (const DdDataSet& dataSet : entry->dataSets) {
            if (dataSet.kind != tavix::host::DdKind::Cataloged) continue;
            const int result = entry->normalDisposition == DISP_TERM_DELETE
                                   ? deleteAllocated(dataSet)
                                   : (tavix::host::processCatalog().remove(dataSet.dsname) ? 0 : VEXA_ERR_NOT_CATALOGED);
            if (result < 0) return result;
        }
        return 0;
    });
}

int fenn_unallocate(int index, int /*flags*/, int /*mode*/) {
    return tavix::host::loadedDdTable().remove(index) ? 0 : VEXA_ERR_NO_DD;
}
}
