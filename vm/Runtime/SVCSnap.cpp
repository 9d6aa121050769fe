// SNAP (SVC 51): titled hexadecimal dumps of storage ranges, written as
// records of the DCB's data set through the WRITE routine. A record too short
// for a header or a dump line gets the part of it that fits. On a line data set
// each line is the record's text after its 4-byte descriptor, as a V record's.
#include <algorithm>
#include <string>
#include <string_view>

#include "host/FieldText.h"

#include "vm/DataArea.h"
#include "vm/Memory.h"
#include "vm/PSW.h"
#include "vm/Register.h"
#include "vm/Runtime/HandlerLookup.h"
#include "vm/Runtime/SVCRuntime.h"
#include "vm/Runtime/SystemRuntime.h"
#include "vm/io_refactoring/NVSAMHandler.h"

namespace tavix::vm {

namespace {
constexpr uint64_t kListDcb = 8, kListRanges = 16, kListHeaders = 20;
constexpr uint64_t kHeaderEntrySize = 4, kRangeEntrySize = 8;
constexpr uint8_t kLastEntry = 0x80;

constexpr uint64_t kDecbSize = 20, kDecbLength = 6, kDecbDcb = 8, kDecbArea = 12;

// Record layouts: the length halfword at 0, line control at 4, text from 5.
constexpr std::size_t kLineControl = 4, kHeaderText = 5, kRdwLength = 4;
constexpr std::size_t kLineAddress = 5, kFirstHalf = 14, kSecondHalf = 52;
constexpr std::size_t kLeftStar = 90, kCharacters = 91, kRightStar = 123, kLineWidth = 124;
constexpr uint64_t kLineBytes = 32;

void put(std::string& line, std::size_t at, const std::string& text) { line.replace(at, text.size(), text); }

// The address as 8 hexadecimal digits.
std::string addressText(uint64_t address) {
    const char word[] = {static_cast<char>(address >> 24), static_cast<char>(address >> 16),
                         static_cast<char>(address >> 8), static_cast<char>(address)};
    return host::hexText(std::string_view(word, sizeof word));
}

// Where the two digits of byte `column` (0 to 31) of a dump line go: groups of
// 4 bytes, 9 positions apart, the second half of the line from 52.
std::size_t hexPosition(uint64_t column) {
    const uint64_t group = column / 4;
    const std::size_t base = group < 4 ? kFirstHalf + 9 * group : kSecondHalf + 9 * (group - 4);
    return base + 2 * (column % 4);
}

// Builds the records of one request and writes each through WRITE, with
// register 1 addressing its DECB; the DECB and record area are returned to
// the heap after each write.
class SnapWriter {
public:
    SnapWriter(Memory& memory, DataArea& dataArea, SystemRuntime& system, Register& r1, uint64_t dcb,
               NVSAMHandler& handler)
        : memory(memory), dataArea(dataArea), system(system), r1(r1), dcb(dcb), lrecl(handler.GetDCB().GetLRECL()),
          variable(DCBWrapper::IsVariable(handler.GetDCB().GetRECFM())),
          textOnly(handler.GetVEXA().IsLineDataSet() && !variable) {}

    // A header: a length byte, then that many text bytes. A V record's descriptor
    // word covers its line control and text.
    void header(uint64_t addr) {
        const std::size_t length = memory.getUInt8Value(addr);
        std::string record(kHeaderText + length, ' ');
        record[kLineControl] = '0';
        memory.copyTavixToVirtual(record.data() + kHeaderText, addr + 1, length);
        const std::size_t recordLength = variable ? record.size() : length + kRdwLength;
        write(record, static_cast<int>(std::min<std::size_t>(recordLength, lrecl)), lrecl);
    }

    // The dump lines of the inclusive range from `start` to `end`.
    void range(uint64_t start, uint64_t end) {
        uint64_t column = start % kLineBytes;
        for (uint64_t addr = start; addr <= end;) {
            std::string line(kLineWidth, ' ');
            if (addr == start) line[kLineControl] = '0';
            line[kLeftStar] = '*';
            line[kRightStar] = '*';
            put(line, kLineAddress, addressText(addr - column));
            for (; column < kLineBytes && addr <= end; ++column, ++addr) {
                const auto byte = static_cast<char>(memory.getUInt8Value(addr));
                put(line, hexPosition(column), host::hexText(std::string_view(&byte, 1)));
                line[kCharacters + column] = host::printableByte(byte);
            }
            if (column == kLineBytes) column = 0;
            write(line, lrecl, lrecl + static_cast<int>(kRdwLength));
        }
    }

private:
    // `text` cut to an area of `areaLength` bytes (blank-filled after it),
    // `length` in its leading halfword, the DECB length `areaLength` (one record
    // of fixed records); for a line of fixed records, the text after the
    // descriptor alone; a V record after its block's descriptor word.
    void write(std::string text, int length, int areaLength) {
        if (textOnly) text.erase(0, kRdwLength);
        // A V record is written as a block of its own, after the block's descriptor word.
        const uint64_t record = variable ? kRdwLength : 0;
        const auto size = static_cast<uint64_t>(std::max(areaLength, 1)) + record;
        const uint64_t area = dataArea.allocHeap(size, false, AMODE_24);
        memory.set(area, ' ', size);
        memory.copyVirtualToTavix(area + record, text.data(), std::min<uint64_t>(text.size(), size - record));
        if (size >= 2 && !textOnly) memory.setUInt16Value(area + record, static_cast<uint16_t>(length));
        if (variable) memory.setUInt32Value(area, static_cast<uint32_t>(length + kRdwLength) << 16);
        const uint64_t decb = dataArea.allocHeap(kDecbSize, false, AMODE_24);
        // A WRITE of fixed records writes whole records: one, of LRECL bytes.
        const int blockLength = variable ? areaLength : std::min(areaLength, lrecl);
        memory.setUInt16Value(decb + kDecbLength, static_cast<uint16_t>(blockLength));
        memory.setUInt32Value(decb + kDecbDcb, static_cast<uint32_t>(dcb));
        memory.setUInt32Value(decb + kDecbArea, static_cast<uint32_t>(area));
        r1.setUInt64Value(decb);
        system.WRITE();
        dataArea.releaseHeap(decb);
        dataArea.releaseHeap(area);
    }

    Memory& memory;
    DataArea& dataArea;
    SystemRuntime& system;
    Register& r1;
    uint64_t dcb;
    int lrecl;
    bool variable; // the descriptor is a record descriptor word
    bool textOnly; // a line data set of fixed records: no descriptor
};
} // namespace

void SVCRuntime::SVC51() {
    const AddressModeType amode = psw->getAMODE();
    const uint64_t list = gpr[1]->getAddressValue(amode);
    const uint64_t dcb = memory->getAddressValue(list + kListDcb, amode);
    NVSAMHandler* handler = requireDcbHandler(*memory, *logger, dcb);
    if (!handler->IsOpen()) {
        gpr[1]->setUInt64Value(4);
        setReturnCode(4);
        return;
    }
    SnapWriter writer(*memory, *dataArea, *systemRuntime, *gpr[1], dcb, *handler);
    // A list address of 0 means no headers or no ranges.
    const uint64_t headers = memory->getAddressValue(list + kListHeaders, amode);
    for (uint64_t entry = headers; entry != 0; entry += kHeaderEntrySize) {
        writer.header(memory->getAddressValue(entry, amode));
        if ((memory->getUInt8Value(entry) & kLastEntry) != 0) break;
    }
    const uint64_t ranges = memory->getAddressValue(list + kListRanges, amode);
    for (uint64_t entry = ranges; entry != 0; entry += kRangeEntrySize) {
        writer.range(memory->getAddressValue(entry, amode), memory->getAddressValue(entry + 4, amode));
        if ((memory->getUInt8Value(entry + 4) & kLastEntry) != 0) break;
    }
    gpr[1]->setUInt64Value(0);
    setReturnCode(0);
}

} // namespace tavix::vm
