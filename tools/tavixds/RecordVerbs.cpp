// The verbs that move records between a data set and a host file, or show
// them: load, unload, print.
#include <cerrno>
#include <sys/stat.h>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <system_error>

#include "DataSetInput.h"
#include "DataSetTarget.h"
#include "OutputLock.h"
#include "StoreRecords.h"
#include "ToolError.h"
#include "Verbs.h"
#include "common/files/CommittedFile.h"
#include "common/LineLimit.h"
#include "common/StandardDescriptors.h"
#include "host/FieldText.h"
#include "host/RecordFormat.h"

namespace tavix::ds {

using host::RecordKind;

namespace {

std::ifstream openInput(const std::string& path, const std::string& label) {
    // A standard input the tool was started without would load nothing in place of the records.
    if (const std::string closed = closedAtStartCause(path); !closed.empty())
        throw ToolError("cannot read " + label + ": " + closed);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ToolError("cannot read " + label + ": " + std::strerror(errno));
    // A directory opens, but its first read fails.
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored))
        throw ToolError("cannot read " + label + ": " + std::strerror(EISDIR));
    return in;
}

void checkRead(const std::ifstream& in, const std::string& label) {
    if (in.bad()) throw ToolError("cannot read " + label);
}

// An indexed data set or a VSAM cluster.
bool inStore(const DataSetTarget& target) { return target.cluster || target.entry.dsorg == "IS"; }

// Calls onRecord with each record's data (see forEachRecord) and number, a
// stored data set's in store order (see forEachStoreRecord), as a reading step
// reads them: no lock taken, the committed records only; a member that is
// missing is named.
void forEachTargetRecord(const DataSetTarget& target,
                         const std::function<void(std::string_view, long)>& onRecord) {
    // A member whose data set's folder is no folder (a FIFO at its name) is named by the open below.
    struct stat there {};
    if (::stat(target.path.c_str(), &there) != 0 && (errno != ENOTDIR || target.member.empty()))
        throw ToolError(target.label + (target.member.empty() ? ": its data are missing" : ": no such member"));
    if (inStore(target)) return forEachStoreRecord(target, onRecord);
    DataSetInput in(target.path, target.member.empty() ? target.entry.dsname : "", target.label);
    long number = 0;
    forEachRecord(in.stream(), target.layout, target.label,
                  [&](std::string_view data) { onRecord(data, ++number); });
    if (in.failed()) throw ToolError("cannot read " + target.label);
}

// A record's data as the data set stores it (a cluster's as they are).
std::string storedForm(const DataSetTarget& target, std::string_view data) {
    return target.cluster ? std::string(data) : encodeRecord(target.layout.kind, data);
}

void openOutput(CommittedFile& out) {
    if (!out.open()) throw ToolError(out.failure());
}

void commitOutput(CommittedFile& out) {
    if (!out.commit()) throw ToolError(out.failure());
}

// Calls onRecord with each record of a load file as stored, and where it is
// in the file ("<file> line <n>", or "record <n>" with --binary).
void forEachLoadRecord(std::ifstream& in, const std::string& file, const DataSetTarget& target, bool binary,
                       const std::function<void(std::string_view, const std::string&)>& onRecord) {
    long number = 0;
    if (binary) {
        forEachRecord(in, target.layout, file, [&](std::string_view data) {
            onRecord(storedForm(target, data), file + " record " + std::to_string(++number));
        });
        return;
    }
    const std::size_t longest = static_cast<std::size_t>(maxLineData(target.layout));
    std::string line;
    LimitedLine read;
    // One byte more than a record holds: the CR of a CR LF.
    while ((read = readLimitedLine(in, line, longest + 1)) != LimitedLine::End) {
        line.resize(host::lineRecord(line).size());
        const std::string where = file + " line " + std::to_string(++number);
        if (read == LimitedLine::TooLong || line.size() > longest)
            throw ToolError(where + ": longer than the " + std::to_string(longest) + " bytes a record of " +
                            target.label + " holds");
        if (target.layout.kind == RecordKind::Fixed) line.resize(longest, ' ');
        onRecord(storedForm(target, line), where);
    }
}

} // namespace

void loadVerb(const Invocation& call, std::ostream&) {
    const DataSetTarget target = recordTarget(call.operands[0]);
    const std::string& file = call.operands[1];
    std::ifstream in = openInput(file, file);
    const OutputLock lock(target.label, target.path);
    if (inStore(target)) {
        StoreLoad load(target);
        forEachLoadRecord(in, file, target, call.has("binary"),
                          [&](std::string_view record, const std::string& where) { load.add(record, where); });
        checkRead(in, file);
        load.commit();
        return;
    }
    CommittedFile out(target.path, CommittedFile::Writer::DataSetLayer);
    openOutput(out);
    forEachLoadRecord(in, file, target, call.has("binary"),
                      [&](std::string_view record, const std::string&) { out.write(record); });
    checkRead(in, file);
    commitOutput(out);
}

void unloadVerb(const Invocation& call, std::ostream&) {
    const DataSetTarget target = recordTarget(call.operands[0]);
    const std::string& file = call.operands[1];
    CommittedFile out(file);
    openOutput(out);
    const bool binary = call.has("binary");
    forEachTargetRecord(target, [&](std::string_view data, long) {
        out.write(binary ? encodeRecord(target.layout.kind, data) : std::string(data) + '\n');
    });
    commitOutput(out);
}

void printVerb(const Invocation& call, std::ostream& out) {
    const DataSetTarget target = recordTarget(call.operands[0]);
    forEachTargetRecord(target, [&](std::string_view data, long number) {
        char prefix[24];
        std::snprintf(prefix, sizeof prefix, "%8ld |", number);
        out << prefix << host::printableText(data) << '|' << (data.empty() ? "" : " " + host::hexText(data)) << '\n';
    });
}

} // namespace tavix::ds
