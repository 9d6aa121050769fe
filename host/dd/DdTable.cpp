/*
 * Turns the DD_ variables of the process environment into table entries and hands entries out by
 * index. initialize() gathers the variables, parses the values of valid names, puts a fresh entry
 * in place where the text changed, and then drops entries whose variable has gone. Removing an
 * entry empties its slot instead of erasing it, so the other handles keep their meaning, and put()
 * fills empty slots before it grows the vector. loadedDdTable() runs initialize() on first use,
 * while processDdTable() returns the same table without reading anything.
 */
#include "host/dd/DdTable.h"

#include <cstring>

#include "common/RunTimeMessage.h"
#include "host/DataSetName.h"

extern char** environ;

namespace tavix::host {
namespace {

constexpr std::string_view ddPrefix = "DD_";

// The DD_ variables of the environment: DD name (upper case) to value.
std::map<std::string, std::string> environmentDds() {
    std::map<std::string, std::string> dds;
    for (char** variable = environ; variable != nullptr && *variable != nullptr; ++variable) {
        const std::string_view text(*variable);
        if (text.substr(0, ddPrefix.size()) != ddPrefix) continue;
        // The first '=' splits, so a value may hold further ones: DD_OUT=A=B gives key DD_OUT and
        // value A=B. The key keeps its prefix for messages.
        const std::size_t equal = text.find('=');
        if (equal == std::string_view::npos) continue;
        dds[std::string(text.substr(0, equal))] = std::string(text.substr(equal + 1));
    }
    return dds;
}

} // namespace

std::unique_ptr<lorn_dcbs> makeDdEntry(const std::string& ddname, std::vector<DdDataSet> dataSets) {
    auto entry = std::make_unique<lorn_dcbs>();
    entry->ddname = ddname;
    // Both vectors run parallel to dataSets, and their size is taken before the move below empties
    // it.
    entry->fromDcb.resize(dataSets.size());
    entry->created.resize(dataSets.size());
    entry->dataSets = std::move(dataSets);
    return entry;
}

int DdTable::initialize() {
    // Set before parsing, so a refused value does not make loadedDdTable() read the environment
    // again on its next call.
    loaded_ = true;
    int result = 0;
    std::vector<std::string> seen;
    for (const auto& [variable, value] : environmentDds()) {
        const std::string name = variable.substr(ddPrefix.size());
        DdParse parse;
        if (!isValidDdName(name)) {
            parse.error = "'" + name + "' is not a valid DD name";
        } else {
            parse = parseDdValue(value);
        }
        if (!parse.error.empty()) {
            runTimeMessage("TAVIX: " + variable + ": " + parse.error);
            result = -1;
            // A refused variable is not noted in seen, so an older entry parsed for that name is
            // dropped by the sweep below.
            continue;
        }
        const std::string ddname = upperName(name);
        seen.push_back(ddname);
        const int index = find(ddname);
        // The same text keeps the old entry, and with it the created flags and DCB attributes
        // gathered since.
        if (index >= 0 && slots_[index]->value == value) continue;
        auto entry = makeDdEntry(ddname, std::move(parse.dataSets));
        entry->value = value;
        put(std::move(entry));
    }
    // Entries of DD_ variables that are gone leave the table.
    for (auto& slot : slots_) {
        if (slot == nullptr || slot->value.empty()) continue;
        bool present = false;
        for (const std::string& name : seen) present = present || name == slot->ddname;
        if (!present) slot.reset();
    }
    return result;
}

int DdTable::find(const std::string& ddname) const {
    const std::string upper = upperName(ddname);
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i] != nullptr && slots_[i]->ddname == upper) return static_cast<int>(i);
    return -1;
}

lorn_dcbs* DdTable::at(int handle) {
    if (handle < 0 || static_cast<std::size_t>(handle) >= slots_.size()) return nullptr;
    return slots_[handle].get();
}

int DdTable::put(std::unique_ptr<lorn_dcbs> entry) {
    const int existing = find(entry->ddname);
    if (existing >= 0) {
        // The former entry is destroyed here, so a pointer obtained from at() for this handle
        // dangles afterwards.
        slots_[existing] = std::move(entry);
        return existing;
    }
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i] == nullptr) {
            slots_[i] = std::move(entry);
            return static_cast<int>(i);
        }
    }
    slots_.push_back(std::move(entry));
    return static_cast<int>(slots_.size() - 1);
}

bool DdTable::remove(int handle) {
    if (at(handle) == nullptr) return false;
    slots_[handle].reset();
    return true;
}

std::vector<std::string> DdTable::names() const {
    std::vector<std::string> result;
    for (const auto& slot : slots_)
        if (slot != nullptr) result.push_back(slot->ddname);
    return result;
}

DdTable& processDdTable() {
    // Never destroyed: the exit hook may still use it.
    static auto* table = new DdTable();
    return *table;
}

DdTable& loadedDdTable() {
    DdTable& table = processDdTable();
    if (!table.loaded()) table.initialize();
    return table;
}

} // namespace tavix::host
