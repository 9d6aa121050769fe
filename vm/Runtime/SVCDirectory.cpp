// BLDL and FIND (SVC 18) on the member directory of an open partitioned data
// set. The signs of registers 1 and 0 choose the form: FIND (register 1
// negative; by name, or with register 0 negative by the TTR a BLDL entry
// holds), BLDL (both positive), a directory listing (register 0 negative),
// else a search for the loadable program named in the list's first entry.
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <string>

#include "common/RunTimeMessage.h"
#include "host/HostCall.h"
#include "host/Vexa.h"
#include "vm/Interpreter.h"
#include "vm/Runtime/HandlerLookup.h"
#include "vm/Runtime/SVCRuntime.h"
#include "vm/Runtime/StoredProgramName.h"
#include "common/CommUtils.h"
#include "vm/io_refactoring/IOHandlerFactory.h"
#include "vm/io_refactoring/NVSAMHandler.h"
#include "vm/io_refactoring/wrapper/BlockBytes.h"

namespace tavix::vm {

namespace {
constexpr std::size_t kNameLength = 8;
constexpr uint64_t kEntriesOffset = 4;
constexpr uint64_t kTtrOffset = 8;
constexpr int kFindByName = 1;
constexpr int kFindByTtr = 2;
// Registers 15 and 0 for a DCB that is not open: an invalid DEB on the mainframe.
constexpr uint64_t kInvalidDcb = 8;

// The member directory of an open data set, names blank-padded to 8 bytes.
class Directory {
public:
    explicit Directory(int fd) { count = TAVIX_HOST_CALL(vexa_batch_bldl)(fd, nullptr, &list); }
    int size() const { return count; }
    std::string name(int index) const {
        const char* at = record(index);
        std::string padded(at, strnlen(at, kNameLength));
        padded.resize(kNameLength, ' ');
        return padded;
    }
    // The member's relative address, the one FIND C and POINT take.
    uint32_t ttr(int index) const {
        int value = 0;
        std::memcpy(&value, record(index) + VEXA_BLDL_TTR_OFFSET, sizeof value);
        return static_cast<uint32_t>(value);
    }

private:
    const char* record(int index) const {
        return list.members + static_cast<std::size_t>(index) * VEXA_BLDL_RECORD_SIZE;
    }

    vexa_bldl_list list{};
    int count = 0;
};

std::string readName(const Memory& memory, uint64_t addr) {
    std::string name(kNameLength, ' ');
    memory.copyTavixToVirtual(name.data(), addr, kNameLength);
    return name;
}

bool isBlankName(const std::string& name) { return name[0] == '\0' || name[0] == ' '; }

// The entry's name and the member's TTR (3 bytes).
void fillEntry(Memory& memory, uint64_t entry, const Directory& directory, int index) {
    memory.copyVirtualToTavix(entry, directory.name(index).data(), kNameLength);
    const uint32_t ttr = directory.ttr(index);
    memory.setUInt8Value(entry + kTtrOffset, static_cast<uint8_t>(ttr >> 16));
    memory.setUInt16Value(entry + kTtrOffset + 1, static_cast<uint16_t>(ttr));
}
} // namespace

void SVCRuntime::SVC18() {
    const int32_t r1 = gpr[1]->getInt32Value();
    const int32_t r0 = gpr[0]->getInt32Value();
    const auto negated = [](int32_t value) { return static_cast<uint64_t>(-static_cast<int64_t>(value)); };
    if (r1 < 0 && r0 < 0) return findByTtr(negated(r1), negated(r0));
    if (r1 < 0) return find(negated(r1));
    if (r1 > 0 && r0 > 0) return bldl(static_cast<uint64_t>(r1), static_cast<uint64_t>(r0));
    if (r1 > 0 && r0 < 0) return listDirectory(static_cast<uint64_t>(r1), negated(r0));
    searchProgram(gpr[0]->getUInt32Value());
}

NVSAMHandler* SVCRuntime::directoryDcb(uint64_t dcbAddr, const char* request) {
    NVSAMHandler* handler = findOpenDcbHandler(*memory, dcbAddr);
    if (handler != nullptr) return handler;
    runTimeMessage(std::string("TAVIX: ") + request + " DD " +
                   block::ddnameOf(IOHandlerFactory::GetBlockPtr(*memory, dcbAddr)) +
                   ": the DCB is not open (register 15 = 8, reason code 8)");
    gpr[0]->setUInt64Value(kInvalidDcb);
    setReturnCode(kInvalidDcb);
    return nullptr;
}

// FIND: positions the data set at the member named at register 0.
void SVCRuntime::find(uint64_t dcbAddr) {
    NVSAMHandler* handler = directoryDcb(dcbAddr, "FIND");
    if (handler == nullptr) return;
    std::string name = readName(*memory, gpr[0]->getUInt32Value());
    for (char& c : name)
        if (c == ' ') c = '\0';
    const int rc = TAVIX_HOST_CALL(vexa_batch_find)(handler->GetFD(), name.data(), kFindByName);
    gpr[0]->setUInt64Value(0);
    setReturnCode(rc == 0 ? 0 : 4);
}

// FIND C: positions the data set at the member whose TTR (3 bytes, then the
// concatenation number K) a BLDL entry holds at `ttrk`; register 15 = 4 when
// no member has it (one deleted since, say).
void SVCRuntime::findByTtr(uint64_t dcbAddr, uint64_t ttrk) {
    NVSAMHandler* handler = directoryDcb(dcbAddr, "FIND");
    if (handler == nullptr) return;
    const int ttr = static_cast<int>(memory->getUInt32Value(ttrk) >> 8);
    const int rc = TAVIX_HOST_CALL(vexa_batch_find)(handler->GetFD(), &ttr, kFindByTtr);
    gpr[0]->setUInt64Value(0);
    setReturnCode(rc == 0 ? 0 : 4);
}

// BLDL: each list entry, in name order, gets its member's TTR. Entries are
// served up to FF or the first blank name; names match in full; an entry
// without its member ends the process.
void SVCRuntime::bldl(uint64_t dcbAddr, uint64_t list) {
    NVSAMHandler* handler = directoryDcb(dcbAddr, "BLDL");
    if (handler == nullptr) return;
    const uint16_t entries = memory->getUInt16Value(list);
    const uint16_t entryLength = memory->getUInt16Value(list + 2);
    const Directory directory(handler->GetFD());
    int member = 0;
    for (uint16_t served = 0; served < entries;) {
        const uint64_t entry = list + kEntriesOffset + static_cast<uint64_t>(served) * entryLength;
        const std::string wanted = readName(*memory, entry);
        if (member > directory.size() || directory.size() < 0)
            endWithLine("BLDL: CAN NOT FIND MBR TO BUILD FROM (PSB/DBD LIB)");
        if (isBlankName(wanted)) break;
        if (member == directory.size()) endWithLine("BLDL: CAN NOT FIND MBR TO BUILD FROM (PSB/DBD LIB)");
        const std::string name = directory.name(member);
        const int order = wanted.compare(name);
        if (order < 0) endWithLine("BLDL: U929 - BLDL-FAILED -CAN NOT FIND MBR TO BUILD FROM (PSB/DBD LIB)");
        if (order == 0) {
            fillEntry(*memory, entry, directory, member);
            ++served;
        }
        ++member;
    }
    gpr[0]->setUInt64Value(0);
    setReturnCode(directory.size() < 0 ? 4 : 0);
}

// Directory listing: up to FF members after the start name (from the first
// member when it is blank); unfilled entries end with an X'FF' name.
void SVCRuntime::listDirectory(uint64_t dcbAddr, uint64_t list) {
    NVSAMHandler* handler = directoryDcb(dcbAddr, "BLDL");
    if (handler == nullptr) return;
    const uint16_t entries = memory->getUInt16Value(list);
    const uint16_t entryLength = memory->getUInt16Value(list + 2);
    const std::string start = readName(*memory, list + kEntriesOffset);
    const Directory directory(handler->GetFD());
    int member = 0;
    if (!isBlankName(start)) {
        while (member < directory.size() && directory.name(member) != start) ++member;
        ++member;
    }
    uint16_t filled = 0;
    for (; filled < entries && member < directory.size(); ++filled, ++member)
        fillEntry(*memory, list + kEntriesOffset + static_cast<uint64_t>(filled) * entryLength, directory, member);
    if (filled < entries)
        memory->set(list + kEntriesOffset + static_cast<uint64_t>(filled) * entryLength, 0xFF, kNameLength);
    gpr[0]->setUInt64Value(0);
    setReturnCode(directory.size() < 0 ? 4 : 0);
}

// Program search: register 15 = 0 when a file of the program named in the
// first entry is readable in a STEPLIB or LD_LIBRARY_PATH directory.
void SVCRuntime::searchProgram(uint64_t list) {
    const std::string name = storedProgramName(*memory, list + kEntriesOffset, true);
    if (name.empty()) {
        gpr[0]->setUInt64Value(0);
        return setReturnCode(4);
    }
    const std::vector<std::string> dirs = CommUtils::ParseEnvPath({{"STEPLIB", true}, {"LD_LIBRARY_PATH", true}});
    if (dirs.empty()) return setReturnCode(4);
    for (const std::string& dir : dirs)
        for (const std::string& file : {name, "lib" + name + ".so", name + ".so", name + ".asmo"})
            if (access((dir + "/" + file).c_str(), R_OK) == 0) {
                gpr[0]->setUInt64Value(0);
                return setReturnCode(0);
            }
    gpr[0]->setUInt64Value(0);
    setReturnCode(4);
}

} // namespace tavix::vm
