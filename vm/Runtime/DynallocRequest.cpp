/*
 * Decodes a dynamic allocation request from the machine's storage into the host's allocation
 * record. readDynallocRequest follows the pointer word to the request block, sets default
 * dispositions, then walks the text-unit pointer list and hands each unit to a Reader, which
 * writes through a reference into the one DynallocRequest being built. Unserved verbs, keys and
 * disposition codes end the process, while a value too long for its field only records a refusal
 * and reading goes on, so a caller must look at the refusal before using the record. The member
 * name joins the data-set name after the last unit.
 */
#include "vm/Runtime/DynallocRequest.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <utility>

#include "common/RunTimeMessage.h"
#include "common/files/StepEnd.h"
#include "vm/Memory.h"
#include "vm/Runtime/SVCRuntime.h"

namespace tavix::vm {

namespace {
// Must be set in the request's pointer word, and marks the last entry of the text-unit pointer
// list; it is masked off before the other 31 bits serve as an address.
constexpr uint32_t kHighBit = 0x80000000u;
constexpr uint8_t kVerbAllocate = 1;
constexpr uint8_t kVerbUnallocate = 2;
constexpr uint8_t kKey1Shared = 8;
constexpr std::size_t kNameRoom = 255;
constexpr std::size_t kUnitRoom = sizeof(fenn_request{}.volume.unit);
// One byte is held back so that the list, zero-filled at the start, stays terminated: volumeList
// finds its end with strlen.
constexpr std::size_t kVolumeListRoom = sizeof(fenn_request{}.volume.vlist) - 1;

// Value byte to host code, for the status and the two dispositions.
using CodeTable = std::pair<uint8_t, int>[4];
constexpr CodeTable kStatusCodes = {
    {0x04, DISP_STATUS_NEW}, {0x01, DISP_STATUS_OLD}, {0x02, DISP_STATUS_MOD}, {0x08, DISP_STATUS_SHR}};
constexpr CodeTable kDispositionCodes = {
    {0x01, DISP_TERM_UNCATLG}, {0x02, DISP_TERM_CATLG}, {0x04, DISP_TERM_DELETE}, {0x08, DISP_TERM_KEEP}};

void say(const char* line) {
    std::cout.flush();
    runTimeMessage(line);
}

// One text unit: its key bytes, and its values at +4 (halfword length, bytes).
struct TextUnit {
    const Memory& memory;
    uint64_t address;
    uint8_t key1;
    uint8_t key2;

    TextUnit(const Memory& storage, uint64_t at)
        : memory(storage), address(at), key1(storage.getUInt8Value(at)), key2(storage.getUInt8Value(at + 1)) {}

    uint8_t byte() const { return memory.getUInt8Value(address + 6); }
    uint16_t halfword() const { return memory.getUInt16Value(address + 6); }
    // The value fills the top three bytes of the word read at +6, and the shift drops the byte
    // behind it: 00 01 2C xx becomes 0x12C, which is 300.
    uint32_t threeBytes() const { return memory.getUInt32Value(address + 6) >> 8; }
    uint16_t length() const { return memory.getUInt16Value(address + 4); }
    // `at` is the address of a length halfword with the bytes right behind it; a length of 0 gives
    // an empty string.
    std::string text(uint64_t at) const {
        std::string value(memory.getUInt16Value(at), '\0');
        memory.copyTavixToVirtual(value.data(), at + 2, value.size());
        return value;
    }
    // The first value's bytes.
    std::string value() const { return text(address + 4); }
    [[noreturn]] void keyError(uint8_t verb, const char* which) const {
        SVCRuntime::endWithLine(std::string("DYNALLOC: not supported ") + which + " in text unit: verbCode(" + std::to_string(verb) +
                "), key field1(" + std::to_string(key1) + "), key field2(" + std::to_string(key2) + ")");
    }
};

// Without a blank, find returns npos and substr keeps the whole value; a leading blank gives an
// empty name.
std::string cutAtBlank(const std::string& value) { return value.substr(0, value.find(' ')); }

int code(const CodeTable& table, uint8_t byte, const char* what) {
    for (const auto& [value, hostCode] : table)
        if (value == byte) return hostCode;
    SVCRuntime::endWithLine(std::string("DYNALLOC: not supported ") + what);
}

// Fills the request from the text units of verb 1 and 2.
class Reader {
public:
    explicit Reader(DynallocRequest& request) : request_(request) {}

    void allocation(const TextUnit& unit) {
        fenn_request& record = request_.record;
        // This first key byte decides alone: the second one is not looked at and no value is read.
        if (unit.key1 == kKey1Shared) {
            record.disp.status = DISP_STATUS_SHR;
            return;
        }
        if (unit.key1 != 0) unit.keyError(kVerbAllocate, "key1");
        switch (unit.key2) {
        case 1: name(request_.ddname, unit, "DD name"); break;
        case 2: name(request_.dsname, unit, "data-set name"); break;
        case 3:
            name(member_, unit, "member name");
            hasMember_ = true;
            break;
        case 4: record.disp.status = code(kStatusCodes, unit.byte(), "status disposition"); break;
        case 5: record.disp.normal = code(kDispositionCodes, unit.byte(), "normal disposition"); break;
        case 6: record.disp.abnormal = code(kDispositionCodes, unit.byte(), "abnormal disposition"); break;
        // The key's presence is enough here, as for 13 and 15. Keys 8 and 9 both set avgval, so
        // the later unit in the list wins.
        case 8: record.space.avgval = -1; break;
        case 9: record.space.avgval = static_cast<int>(unit.threeBytes()); break;
        case 10: record.space.primary = static_cast<int>(unit.threeBytes()); break;
        case 11: record.space.secondary = static_cast<int>(unit.threeBytes()); break;
        case 13: record.space.flags |= 0x01; break;
        case 15: record.space.flags |= 0x10; break;
        case 16: volumeList(unit); break;
        case 19: record.volume.volcnt = unit.byte(); break;
        case 21: field(record.volume.unit, kUnitRoom, unit.value(), "unit"); break;
        // Keys 24, 25 and 28 cost a message line and the request goes on, whereas a key without a
        // case ends the process.
        case 24: say("DYNALLOC: not supported SYSOUT class"); break;
        case 25: say("DYNALLOC: not supported SYSOUT name"); break;
        case 28: say("DYNALLOC: not supported DALCLOSE"); break;
        case 48: blockSize(unit); break;
        case 60: organisation(unit); break;
        case 66: record.dsattr.lrecl = unit.halfword(); break;
        case 73: recordFormat(unit.byte()); break;
        default: unit.keyError(kVerbAllocate, "key2");
        }
    }

    void unallocation(const TextUnit& unit) {
        if (unit.key1 != 0) unit.keyError(kVerbUnallocate, "key1");
        if (unit.key2 == 1) {
            name(request_.ddname, unit, "DD name");
        } else if (unit.key2 == 5) {
            const uint8_t byte = unit.byte();
            if (byte != 0x02 && byte != 0x04 && byte != 0x08) SVCRuntime::endWithLine("DYNALLOC: not supported normal disposition");
        } else {
            unit.keyError(kVerbUnallocate, "key2");
        }
    }

    // Has to wait for the end of the list, since the units may give member and data set in either
    // order: A.B and PAY make A.B(PAY).
    void finish() {
        if (hasMember_) request_.dsname += "(" + member_ + ")";
    }

private:
    void refuse(const char* what, std::size_t room) {
        // Keeps the first reason when several values are too long.
        if (request_.refusal.empty())
            request_.refusal = std::string("DYNALLOC: ") + what + " longer than " + std::to_string(room) +
                               " characters, request refused";
    }
    void name(std::string& target, const TextUnit& unit, const char* what) {
        const std::string text = cutAtBlank(unit.value());
        // Checked after the cut, so trailing blanks do not count; a refused name leaves the target
        // as it was.
        if (text.size() > kNameRoom) return refuse(what, kNameRoom);
        target = text;
    }
    void field(char* target, std::size_t room, const std::string& text, const char* what) {
        // Text that exactly fills the room is accepted, and unlike in name() it is not cut at a
        // blank.
        if (text.size() > room) return refuse(what, room);
        std::memcpy(target, text.data(), text.size());
    }
    // Appends each serial and a comma; stops at the first that does not fit.
    void volumeList(const TextUnit& unit) {
        char* list = request_.record.volume.vlist;
        // Starting at the present end lets a second volume unit add to the first one's serials.
        std::size_t used = std::strlen(list);
        uint64_t at = unit.address + 4;
        for (uint16_t n = unit.memory.getUInt16Value(unit.address + 2); n > 0; --n) {
            const std::string serial = unit.text(at) + ",";
            if (used + serial.size() > kVolumeListRoom) return refuse("volume list", kVolumeListRoom);
            std::memcpy(list + used, serial.data(), serial.size());
            used += serial.size();
            // The size already counts the comma, so one more makes up the two length bytes: a
            // 6-character serial has size 7 and moves `at` by 8.
            at += serial.size() + 1;
        }
    }
    void blockSize(const TextUnit& unit) {
        if (unit.length() == 2) request_.record.dsattr.blksize = unit.halfword();
        // The value starts at +6, so the word at +10 is the low half of the 8 bytes. Lengths other
        // than 2 and 8 leave the block size unchanged.
        if (unit.length() == 8)
            request_.record.dsattr.blksize = static_cast<int>(unit.memory.getUInt32Value(unit.address + 10));
    }
    void organisation(const TextUnit& unit) {
        const uint16_t value = unit.halfword();
        // The first match wins when several bits are set, in the order PO, DA, PS. With none of
        // them the value is reported and the record keeps its organisation.
        const char* dsorg = (value & 0x0200) != 0 ? "PO" : (value & 0x2000) != 0 ? "DA" : (value & 0x4000) != 0 ? "PS" : nullptr;
        if (dsorg == nullptr) return say(("DYNALLOC: not supported DSORG value: " + std::to_string(value)).c_str());
        std::strcpy(request_.record.dsattr.dsorg, dsorg);
    }
    // Each unit's letters replace the earlier ones.
    void recordFormat(uint8_t byte) {
        std::string letters;
        if ((byte & 0x80) != 0) letters += 'F';
        if ((byte & 0x40) != 0) letters += 'V';
        if ((byte & 0x10) != 0) letters += 'B';
        if ((byte & 0xC0) == 0xC0) letters += 'U';
        // Clearing the field first keeps old letters from surviving a shorter format: 0x90 stores
        // FB, and 0x80 after it leaves just F.
        std::memset(request_.record.dsattr.recfm, 0, sizeof request_.record.dsattr.recfm);
        std::memcpy(request_.record.dsattr.recfm, letters.data(), letters.size());
    }

    DynallocRequest& request_;
    std::string member_;
    bool hasMember_ = false;
};
} // namespace

DynallocRequest readDynallocRequest(const Memory& memory, uint64_t pointerWord) {
    const uint32_t word = memory.getUInt32Value(pointerWord);
    if ((word & kHighBit) == 0) SVCRuntime::endWithLine("DYNALLOC: invalid DYNALLOC PARAM");
    const uint64_t block = word & ~kHighBit;
    DynallocRequest request;
    request.verb = memory.getUInt8Value(block + 1);
    if (request.verb != kVerbAllocate && request.verb != kVerbUnallocate) {
        // Both output buffers are emptied so that earlier output comes before this line on stderr.
        std::cout.flush();
        std::fflush(stdout);
        std::fprintf(stderr, "DYNALLOC: verbe code = %x not implemented\n", request.verb);
        endStepByFailure();
    }
    // These defaults must be set before the units are read, because a unit that gives a status or
    // disposition overwrites them.
    request.record.disp.status = DISP_STATUS_SHR;
    request.record.disp.normal = DISP_TERM_KEEP;
    request.record.disp.abnormal = DISP_TERM_KEEP;
    Reader reader(request);
    // The end mark is tested after the unit is handled, as the marked entry carries a unit too;
    // the list therefore needs at least one entry.
    for (uint64_t entry = memory.getUInt32Value(block + 8) & ~kHighBit;; entry += 4) {
        const uint32_t pointer = memory.getUInt32Value(entry);
        const TextUnit unit(memory, pointer & ~kHighBit);
        if (request.verb == kVerbAllocate)
            reader.allocation(unit);
        else
            reader.unallocation(unit);
        if ((pointer & kHighBit) != 0) break;
    }
    reader.finish();
    return request;
}

} // namespace tavix::vm
