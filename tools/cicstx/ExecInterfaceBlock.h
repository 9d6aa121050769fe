#pragma once
// The EXEC interface block of a task, laid out as programs map it (DFHEIBLK,
// 85 bytes): time and date, transaction and task, COMMAREA length, the last
// command's function code, resource and response.
#include <array>
#include <cstdint>
#include <string_view>

#include "host/CicsHost.h"

namespace tavix::cicstx {

class ExecInterfaceBlock {
public:
    // Offsets of the fields the host keeps.
    static constexpr std::size_t kTime = 0, kDate = 4, kTransid = 8, kTaskNumber = 12, kTermid = 16,
                                 kCommareaLength = 24, kAid = 26, kFn = 27, kRcode = 29, kDataSet = 35,
                                 kResource = 51, kResp = cics::kEibRespOffset,
                                 kResp2 = cics::kEibResp2Offset;
    static constexpr unsigned char kAidEnter = 0x7D;

    ExecInterfaceBlock(std::string_view transid, uint32_t taskNumber);

    char* bytes() { return bytes_.data(); }
    const char* bytes() const { return bytes_.data(); }

    // A command starts: its function code, no resource, response NORMAL.
    void startCommand(uint16_t fn);
    // EIBTIME and EIBDATE become the local time and date of now (at task start
    // and ASKTIME).
    void stampTime();
    // The file, queue or program the command names (EIBRSRCE; EIBDS as well
    // for a file).
    void setResource(std::string_view name, bool file);
    void setResponse(int32_t resp, int32_t resp2);
    void setCommareaLength(int32_t length);

    int32_t resp() const;

private:
    void putText(std::size_t offset, std::size_t width, std::string_view text);

    std::array<char, cics::kEibLength> bytes_{};
};

} // namespace tavix::cicstx
