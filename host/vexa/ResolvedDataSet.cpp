/*
 * Merges what the DD statement, the catalog and the DCB say of one data set into a single
 * description, then tests and converts it for the open. resolveDataSet goes through the catalog
 * or, for host files, SYSOUT and DUMMY, through the DD alone, sets the flags for missing values,
 * and lays the DCB's attributes on top. Its result feeds checkOpener, agreeWithCatalog and
 * newCatalogEntry. Catalog readings are shared through lorn_dcbs, so repeated calls see the same
 * entry until dropReadings.
 */
#include "host/vexa/ResolvedDataSet.h"

#include <algorithm>

#include "common/RunTimeMessage.h"
#include "host/DataSetRoot.h"
#include "host/DataSets.h"
#include "host/VexaCodes.h"

namespace tavix::host {
namespace {

// Record length of a host file whose DD gives no attributes; a DCB length still replaces it.
constexpr int hostLineLrecl = 80;

// PO, DA and an empty organisation all count as sequential here.
int typeOf(const std::string& dsorg) {
    if (dsorg == "IS") return VEXA_TYPE_INDEXED;
    if (dsorg == "ESDS" || dsorg == "KSDS" || dsorg == "RRDS") return VEXA_TYPE_VSAM;
    return VEXA_TYPE_SEQUENTIAL;
}

void takeCatalog(const CatalogEntry& entry, ResolvedDataSet& out) {
    out.dsorg = entry.dsorg;
    out.recfm = entry.recfm;
    out.lrecl = entry.lrecl;
    out.blksize = entry.blksize;
    out.keyLength = entry.keyLength;
    out.keyOffset = entry.keyOffset;
    out.volser = entry.volser;
    out.path = dataSetPath(entry);
    out.type = typeOf(entry.dsorg);
}

// The reading of the data set at `position` for the open under way, taken now when none is.
CatalogReading& readingOf(lorn_dcbs* dcbs, int position) {
    // Growing keeps the readings already taken and adds untaken ones, so after dropReadings the
    // next call starts afresh. The position must already be in range.
    if (dcbs->readings.size() < dcbs->dataSets.size()) dcbs->readings.resize(dcbs->dataSets.size());
    return dcbs->readings[static_cast<std::size_t>(position)];
}

int resolveCataloged(lorn_dcbs* dcbs, int position, ResolvedDataSet& out) {
    const DdDataSet& dd = dcbs->dataSets[position];
    const bool created = dcbs->created[position];
    const DataSetAttributes& fromDcb = dcbs->fromDcb[position];
    out.name = dd.dsname;
    CatalogReading& reading = readingOf(dcbs, position);
    // `taken` is kept apart from the entry so that a failed search is remembered too: an empty
    // entry with `taken` set is not looked up again during this open.
    if (!reading.taken) {
        reading.entry = findDataSet(dd.dsname);
        reading.taken = true;
    }
    out.entry = reading.entry;
    if (out.entry) {
        // Once `created` is set, a DISP=NEW data set counts as an existing one: toCreate stays
        // false and agreeWithCatalog compares it with its entry.
        if (dd.disp == Disp::New && !created) {
            // Refused at open (the name is taken); the queries still answer.
            out.toCreate = true;
        }
        takeCatalog(*out.entry, out);
    } else if (dd.disp == Disp::New) {
        out.toCreate = true;
        const DataSetAttributes& given = dd.attributes;
        // The DD's own organisation comes first, then what a member name implies, and only then
        // the DCB's. With a member and a DCB saying PS the result is PO; PS would be refused by
        // the member test below.
        out.dsorg = !given.dsorg.empty()     ? given.dsorg
                    : !dd.member.empty()     ? "PO"
                    : !fromDcb.dsorg.empty() ? fromDcb.dsorg
                                             : "PS";
        out.recfm = given.recfm;
        out.lrecl = given.lrecl;
        out.blksize = given.blksize;
        out.keyLength = given.keyLength;
        out.keyOffset = given.keyOffset;
        out.volser = kRootVolser;
        out.type = typeOf(out.dsorg);
        // Noted before the DCB is applied, which may then supply the format.
        if (given.recfm.empty()) out.flags |= VEXA_FLAG_RECFM_FROM_DCB;
    } else {
        return VEXA_ERR_NOT_CATALOGED;
    }
    // Tested after `out` is filled, so a refused data set still carries its name and attributes,
    // though without the DCB's values.
    if (!dd.member.empty() && out.dsorg != "PO") return VEXA_ERR_BAD_REQUEST;
    return 0;
}

void resolveHost(const DdDataSet& dd, ResolvedDataSet& out) {
    out.type = VEXA_TYPE_HOST_FILE;
    out.dsorg = "PS";
    const DataSetAttributes& given = dd.attributes;
    const bool attributed = !given.recfm.empty() || given.lrecl != 0 || given.blksize != 0;
    // One attribute is enough to turn text lines into records: LRECL=100 alone gives FB with
    // length 100, none at all gives L with length 80. RECFM=V alone leaves the length 0, which is
    // flagged later.
    out.recfm = attributed ? (given.recfm.empty() ? "FB" : given.recfm) : "L";
    out.lrecl = attributed ? given.lrecl : hostLineLrecl;
    out.blksize = given.blksize;
    out.name = dd.kind == DdKind::HostPath ? dd.path : dd.kind == DdKind::Sysout ? "SYSOUT" : "NULLFILE";
    if (dd.kind == DdKind::HostPath) out.path = dd.path;
}

// The DCB's attributes win for this open; a line data set stays one.
void applyDcb(const DataSetAttributes& fromDcb, ResolvedDataSet& out) {
    if (!fromDcb.recfm.empty() && (out.recfm.empty() || out.recfm[0] != 'L')) out.recfm = fromDcb.recfm;
    if (fromDcb.lrecl > 0) out.lrecl = fromDcb.lrecl;
    if (fromDcb.blksize > 0) out.blksize = fromDcb.blksize;
    // Offset 0 is a valid key position, so the key length decides whether the DCB gave a key, and
    // both values are taken together.
    if (fromDcb.keyLength > 0) {
        out.keyLength = fromDcb.keyLength;
        out.keyOffset = fromDcb.keyOffset;
    }
}

} // namespace

int resolveDataSet(lorn_dcbs* dcbs, int position, ResolvedDataSet& out) {
    out = ResolvedDataSet();
    if (dcbs == nullptr || position < 0 || static_cast<std::size_t>(position) >= dcbs->dataSets.size())
        return VEXA_ERR_BAD_DESCRIPTOR;
    const DdDataSet& dd = dcbs->dataSets[position];
    const DataSetAttributes& fromDcb = dcbs->fromDcb[position];
    // Points into dcbs->dataSets, so `out` must not be used after that vector changes.
    out.dd = &dd;
    if (dd.kind == DdKind::Cataloged) {
        const int result = resolveCataloged(dcbs, position, out);
        if (result < 0) return result;
    } else {
        resolveHost(dd, out);
    }
    // The flags tell what the DD or catalog left open, so they come before applyDcb: a catalog
    // length of 0 with a DCB length of 80 gives 80 with VEXA_FLAG_NO_LRECL set.
    if (out.lrecl == 0) out.flags |= VEXA_FLAG_NO_LRECL;
    if (out.blksize == 0) out.flags |= VEXA_FLAG_NO_BLKSIZE;
    applyDcb(fromDcb, out);
    return 0;
}

void keepReading(lorn_dcbs* dcbs, int position, const CatalogEntry& entry) {
    CatalogReading& reading = readingOf(dcbs, position);
    reading.taken = true;
    reading.entry = entry;
}

void dropReadings(lorn_dcbs* dcbs) {
    if (dcbs != nullptr) dcbs->readings.clear();
}

// An Unknown opener passes both cluster tests. With a null dcbs resolveDataSet gives
// VEXA_ERR_BAD_DESCRIPTOR, which is returned before dcbs is needed for the message.
int checkOpener(const lorn_dcbs* dcbs, int resolved, const ResolvedDataSet& dataSet, Opener opener) {
    const std::string of = "data set " + dataSet.name;
    std::string refused;
    if (resolved == VEXA_ERR_NOT_CATALOGED)
        refused = of + " is not cataloged";
    else if (resolved < 0)
        return resolved;
    else if (opener == Opener::Dcb && dataSet.type == VEXA_TYPE_VSAM)
        refused = of + " is a VSAM cluster: a DCB cannot open it";
    else if (opener == Opener::Acb && dataSet.type != VEXA_TYPE_VSAM)
        refused = of + " is not a VSAM cluster: an ACB cannot open it";
    if (refused.empty()) return 0;
    runTimeMessage("TAVIX: DD " + dcbs->ddname + ": " + refused);
    return resolved < 0 ? resolved : VEXA_ERR_BAD_REQUEST;
}

std::string agreeWithCatalog(ResolvedDataSet& dataSet) {
    if (!dataSet.entry || dataSet.toCreate) return "";
    const CatalogEntry& entry = *dataSet.entry;
    const std::optional<RecordKind> cataloged = recordKindOf(entry.recfm);
    if (!cataloged || *cataloged == RecordKind::Line) return "";
    const std::string of = " of data set " + entry.dsname;
    // The kinds are compared, not the texts, and a format that has no kind disagrees as well.
    if (recordKindOf(dataSet.recfm) != cataloged)
        return "record format " + dataSet.recfm + " of the DCB disagrees with " + entry.recfm + of;
    if (*cataloged == RecordKind::Fixed && entry.lrecl > 0 && dataSet.lrecl != entry.lrecl)
        return "LRECL " + std::to_string(dataSet.lrecl) + " of the DCB disagrees with LRECL " +
               std::to_string(entry.lrecl) + of;
    // With 255 in the catalog, a DCB length of 300 is cut to 255 while 100 stays 100.
    if (*cataloged == RecordKind::Variable && entry.lrecl > 0) dataSet.lrecl = std::min(dataSet.lrecl, entry.lrecl);
    return "";
}

std::string newCatalogEntry(const ResolvedDataSet& dataSet, CatalogEntry& entry) {
    entry.dsname = dataSet.name;
    entry.dsorg = dataSet.dsorg;
    entry.recfm = dataSet.recfm.empty() ? "FB" : dataSet.recfm;
    entry.lrecl = dataSet.lrecl;
    entry.blksize = dataSet.blksize;
    if (dataSet.dsorg == "IS") {  // other organisations keep no key
        entry.keyLength = dataSet.keyLength;
        entry.keyOffset = dataSet.keyOffset;
    }
    return completeNewEntry(entry);
}

int dsorgCode(const std::string& dsorg) {
    if (dsorg == "PS") return 0x4000;
    if (dsorg == "PO") return 0x0200;
    if (dsorg == "DA") return 0x2000;
    if (dsorg == "IS") return 0x8000;
    return 0;
}

} // namespace tavix::host
