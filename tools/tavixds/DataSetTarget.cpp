#include "DataSetTarget.h"

#include <string_view>

#include "ToolError.h"
#include "host/DataSetName.h"
#include "host/DataSetRoot.h"
#include "host/DataSets.h"

namespace tavix::ds {

DataSetTarget recordTarget(const std::string& argument) {
    std::string_view name, member;
    if (!host::splitMemberName(argument, name, member) || !host::isValidDataSetName(name) ||
        (!member.empty() && !host::isValidMemberName(member)))
        throw ToolError("'" + argument + "' is not a valid data-set name");
    DataSetTarget target;
    target.member = host::upperName(member);
    target.label = host::upperName(argument);
    const std::string dsname = host::upperName(name);
    const std::optional<host::CatalogEntry> entry = host::findDataSet(dsname);
    if (!entry) throw ToolError(dsname + " is not cataloged");
    target.entry = *entry;
    target.path = host::dataSetPath(*entry);
    const bool partitioned = entry->dsorg == "PO";
    if (partitioned && member.empty())
        throw ToolError(dsname + " is partitioned: name a member, " + dsname + "(MEMBER)");
    if (!partitioned && !member.empty())
        throw ToolError(dsname + " is not partitioned: " + target.label + " names no member");
    if (host::isVsamOrganisation(entry->dsorg)) {
        target.cluster = true;
        target.layout = {host::RecordKind::Variable, entry->lrecl + host::kRdwLength, entry->blksize};
        return target;
    }
    const std::optional<host::RecordKind> kind = host::recordKindOf(entry->recfm);
    if (!kind) throw ToolError(dsname + " has the unknown record format '" + entry->recfm + "'");
    target.layout = {*kind, entry->lrecl, entry->blksize};
    if (partitioned) target.path += "/" + target.member;
    return target;
}

} // namespace tavix::ds
