// The verbs that work on catalog entries: define, list, delete.
#include <array>
#include <optional>
#include <cstdio>
#include <utility>
#include <vector>

#include "OutputLock.h"
#include "ToolError.h"
#include "Verbs.h"
#include "host/DataSetName.h"
#include "host/DataSetPattern.h"
#include "host/DataSetRoot.h"
#include "host/DataSets.h"
#include "host/Vexa.h"

namespace tavix::ds {

namespace {

constexpr std::array<std::pair<const char*, const char*>, 7> kOrganisationFlags = {{
    {"ps", "PS"}, {"po", "PO"}, {"da", "DA"}, {"is", "IS"}, {"ksds", "KSDS"}, {"esds", "ESDS"}, {"rrds", "RRDS"},
}};

std::string checkedName(const std::string& argument) {
    if (!host::isValidDataSetName(argument)) throw ToolError("'" + argument + "' is not a valid data-set name");
    return host::upperName(argument);
}

std::string organisation(const Invocation& call, const std::string& dsname) {
    std::string chosen;
    for (const auto& [flag, dsorg] : kOrganisationFlags)
        if (call.has(flag)) {
            if (!chosen.empty())
                throw ToolError(dsname + ": give only one of --ps, --po, --da, --is, --ksds, --esds, --rrds");
            chosen = dsorg;
        }
    if (chosen.empty()) throw ToolError(dsname + ": give one of --ps, --po, --da, --is, --ksds, --esds, --rrds");
    return chosen;
}

std::string row(const host::CatalogEntry& e) {
    char line[160];
    std::snprintf(line, sizeof line, "%-44s %-5s %-5s %5d %7d %6d %6d %s\n", e.dsname.c_str(), e.dsorg.c_str(),
                  e.recfm.empty() ? "-" : e.recfm.c_str(), e.lrecl, e.blksize, e.keyLength, e.keyOffset,
                  e.volser.c_str());
    return line;
}

} // namespace

void defineVerb(const Invocation& call, std::ostream&) {
    host::CatalogEntry entry;
    entry.dsname = checkedName(call.operands[0]);
    entry.dsorg = organisation(call, entry.dsname);
    if (const auto recfm = call.values.find("recfm"); recfm != call.values.end()) entry.recfm = recfm->second;
    entry.lrecl = call.number("lrecl");
    entry.blksize = call.number("blksize");
    entry.keyLength = call.number("keylen");
    entry.keyOffset = call.number("keyoff");
    if (const std::string reason = host::completeNewEntry(entry); !reason.empty()) throw ToolError(reason);
    std::string failure;
    const int rc = host::defineDataSet(entry, &failure);
    if (rc == VEXA_ERR_EXISTS) throw ToolError(entry.dsname + " is cataloged already");
    if (rc != 0) throw ToolError(failure);
}

void listVerb(const Invocation& call, std::ostream& out) {
    std::string pattern;
    if (!call.operands.empty()) {
        pattern = host::upperName(call.operands[0]);
        if (!host::isValidDataSetPattern(pattern))
            throw ToolError("'" + call.operands[0] + "' is not a data-set name pattern");
    }
    // What stopped defines and deletes left is settled first, so that nothing is left unlisted.
    host::settleEveryName();
    const std::vector<host::CatalogEntry> entries = host::processCatalog().list(pattern);
    char header[160];
    std::snprintf(header, sizeof header, "%-44s %-5s %-5s %5s %7s %6s %6s %s\n", "NAME", "DSORG", "RECFM", "LRECL",
                  "BLKSIZE", "KEYLEN", "KEYOFF", "VOLSER");
    out << header;
    for (const host::CatalogEntry& entry : entries) out << row(entry);
}

// Data left at the name's own path while it is not cataloged are removed
// too, and said so; an entry whose data lie outside the root is only
// uncataloged, and said so.
void deleteVerb(const Invocation& call, std::ostream& out) {
    const std::string dsname = checkedName(call.operands[0]);
    const std::optional<host::CatalogEntry> entry = host::processCatalog().find(dsname, host::EntryNumbers::Unread);
    const std::optional<std::string> proved = entry ? host::provedDataSetPath(*entry) : std::nullopt;
    const std::string path = proved ? *proved : host::ownDataPath(dsname);
    const OutputLock lock(dsname, path);
    std::string failure, leftover, leftAlone;
    const int rc = host::deleteDataSet(dsname, &failure, &leftover, &leftAlone);
    if (rc == VEXA_ERR_NOT_CATALOGED) throw ToolError(dsname + " is not cataloged");
    if (rc != 0) throw ToolError(failure);
    if (!leftover.empty()) out << dsname << " was not cataloged: the data left at " << leftover << " are removed\n";
    if (!leftAlone.empty())
        out << dsname << " is uncataloged: its catalog entry named data outside the data-set root (" << leftAlone
            << "), which were left alone\n";
}

} // namespace tavix::ds
