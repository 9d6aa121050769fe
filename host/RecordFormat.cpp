#include "host/RecordFormat.h"

#include <array>
#include <utility>

namespace tavix::host {

namespace {

constexpr std::array<std::pair<std::string_view, RecordKind>, 12> kKnownFormats = {{
    {"F", RecordKind::Fixed},       {"FA", RecordKind::Fixed},     {"FB", RecordKind::Fixed},
    {"FBA", RecordKind::Fixed},     {"V", RecordKind::Variable},   {"VA", RecordKind::Variable},
    {"VB", RecordKind::Variable},   {"VBA", RecordKind::Variable}, {"U", RecordKind::Undefined},
    {"UA", RecordKind::Undefined},  {"L", RecordKind::Line},       {"LA", RecordKind::Line},
}};

} // namespace

std::optional<RecordKind> recordKindOf(std::string_view recfm) {
    for (const auto& [text, kind] : kKnownFormats)
        if (recfm == text) return kind;
    return std::nullopt;
}

bool isBlocked(std::string_view recfm) { return recfm.size() > 1 && recfm[1] == 'B'; }

std::string_view lineRecord(std::string_view line) {
    return !line.empty() && line.back() == kCarriageReturn ? line.substr(0, line.size() - 1) : line;
}

int rdwRecordLength(const unsigned char* rdw) { return (rdw[0] << 8) | rdw[1]; }

void setRdw(unsigned char* rdw, int recordLength) {
    rdw[0] = static_cast<unsigned char>(recordLength >> 8);
    rdw[1] = static_cast<unsigned char>(recordLength);
    rdw[2] = 0;
    rdw[3] = 0;
}

} // namespace tavix::host
