// The verbs that move records between a data set and a host file, or show
// them: load, unload, print.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "DataSetTarget.h"
#include "ToolError.h"
#include "Verbs.h"
#include "WholeFile.h"
#include "host/DataSetRoot.h"

namespace tavix::ds {

using host::RecordKind;

namespace {

std::ifstream openInput(const std::string& path, const std::string& label) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ToolError("cannot read " + label + ": " + std::strerror(errno));
    return in;
}

void checkRead(const std::ifstream& in, const std::string& label) {
    if (in.bad()) throw ToolError("cannot read " + label);
}

// The records of a target's data; a member that is missing is named.
std::ifstream openRecords(const DataSetTarget& target) {
    if (!std::filesystem::exists(target.path))
        throw ToolError(target.label + (target.member.empty() ? ": its data are missing" : ": no such member"));
    return openInput(target.path, target.label);
}

std::string folderOf(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? "." : parent.string();
}

void loadLines(std::ifstream& in, const std::string& file, const DataSetTarget& target, WholeFile& out) {
    const std::size_t longest = static_cast<std::size_t>(maxLineData(target.layout));
    std::string line;
    for (long number = 1; std::getline(in, line); ++number) {
        if (line.size() > longest)
            throw ToolError(file + " line " + std::to_string(number) + ": " + std::to_string(line.size()) +
                            " bytes, more than the " + std::to_string(longest) + " a record of " + target.label +
                            " holds");
        if (target.layout.kind == RecordKind::Fixed) line.resize(longest, ' ');
        out.write(encodeRecord(target.layout.kind, line));
    }
}

std::string printable(std::string_view data) {
    std::string text(data);
    for (char& c : text)
        if (c < 0x20 || c > 0x7E) c = '.';
    return text;
}

std::string hex(std::string_view data) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(data.size() * 2);
    for (unsigned char c : data) {
        text += digits[c >> 4];
        text += digits[c & 0x0F];
    }
    return text;
}

} // namespace

void loadVerb(const Invocation& call, std::ostream&) {
    const DataSetTarget target = recordTarget(call.operands[0], "load");
    const std::string& file = call.operands[1];
    std::ifstream in = openInput(file, file);
    WholeFile out(target.path, folderOf(host::dataSetPath(target.entry)));
    if (call.has("binary"))
        forEachRecord(in, target.layout, file,
                      [&](std::string_view data) { out.write(encodeRecord(target.layout.kind, data)); });
    else
        loadLines(in, file, target, out);
    checkRead(in, file);
    out.commit();
}

void unloadVerb(const Invocation& call, std::ostream&) {
    const DataSetTarget target = recordTarget(call.operands[0], "unload");
    const std::string& file = call.operands[1];
    std::ifstream in = openRecords(target);
    WholeFile out(file, folderOf(file));
    const bool binary = call.has("binary");
    forEachRecord(in, target.layout, target.label, [&](std::string_view data) {
        out.write(binary ? encodeRecord(target.layout.kind, data) : std::string(data) + '\n');
    });
    checkRead(in, target.label);
    out.commit();
}

void printVerb(const Invocation& call, std::ostream& out) {
    const DataSetTarget target = recordTarget(call.operands[0], "print");
    std::ifstream in = openRecords(target);
    long number = 0;
    forEachRecord(in, target.layout, target.label, [&](std::string_view data) {
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "%8ld |", ++number);
        out << prefix << printable(data) << '|' << (data.empty() ? "" : " " + hex(data)) << '\n';
    });
    checkRead(in, target.label);
}

} // namespace tavix::ds
