/*
 * Keeps two tables per loaded program, entry name to address and address to label, and writes each
 * addition to the caller's global tables as well, so a name can be looked up within one program or
 * across programs.
 */
#include "vm/Program.h"

#include <cstdio>
#include <cstdlib>

#include "common/files/StepEnd.h"

namespace tavix::vm {

int64_t Program::addEntry(const std::string& entryName, int64_t lc, std::map<std::string, int64_t>& GlobalEntryMap) {
    if (LocalEntryMap.count(entryName) != 0) {
        std::printf("duplicated entry name found while loading\n");
        std::fflush(stdout);
        endStepByFailure();
    }
    LocalEntryMap.emplace(entryName, lc);
    // When another program already holds the name, emplace changes nothing here, yet this
    // program's own lc is still returned.
    GlobalEntryMap.emplace(entryName, lc);
    return lc;
}

void Program::addLabel(const std::string& labelName, int64_t lc, std::map<int64_t, std::string>& GlobalLabelMap) {
    LocalLabelMap.emplace(lc, labelName);
    GlobalLabelMap.emplace(lc, labelName);
}

int64_t Program::findLocalEntry(const std::string& entryName) const {
    auto it = LocalEntryMap.find(entryName);
    return it == LocalEntryMap.end() ? -1 : it->second;
}

int64_t Program::findGlobalEntry(const std::string& entryName, const std::map<std::string, int64_t>& GlobalEntryMap) {
    auto it = GlobalEntryMap.find(entryName);
    return it == GlobalEntryMap.end() ? -1 : it->second;
}

} // namespace tavix::vm
