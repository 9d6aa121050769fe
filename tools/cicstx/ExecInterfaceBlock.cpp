/*
 * Keeps the block as raw bytes and writes each field at its fixed offset, as blank-padded text,
 * packed decimal or a binary number. The constructor sets what identifies the task; after that
 * startCommand comes first for a command, because it wipes the resource and response that
 * setResource and setResponse then fill in.
 */
#include "tools/cicstx/ExecInterfaceBlock.h"

#include <algorithm>
#include <ctime>

#include "tools/cicstx/BigEndian.h"

namespace tavix::cicstx {

ExecInterfaceBlock::ExecInterfaceBlock(std::string_view transid, uint32_t taskNumber) {
    putText(kTransid, 4, transid);
    putPacked(bytes() + kTaskNumber, taskNumber, 4, 0xF);
    putText(kTermid, 4, "");
    bytes_[kAid] = static_cast<char>(kAidEnter);
    stampTime();
}

void ExecInterfaceBlock::putText(std::size_t offset, std::size_t width, std::string_view text) {
    // Longer text is cut and shorter text padded: "ABC" in a width of 4 is stored with one
    // trailing blank.
    const std::size_t length = std::min(width, text.size());
    std::copy_n(text.data(), length, bytes() + offset);
    std::fill_n(bytes() + offset + length, width - length, ' ');
}

// EIBTIME 0HHMMSS+ and EIBDATE 0CYYDDD+ (C: the century since 1900), local time.
void ExecInterfaceBlock::stampTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // 14:05:09 gives 140509, stored as 0140509+.
    putPacked(bytes() + kTime, static_cast<uint64_t>(local.tm_hour * 10000 + local.tm_min * 100 + local.tm_sec), 4, 0xF);
    // tm_yday counts from 0, hence the 1 added: 1 February 2024 gives 124 * 1000 + 31 + 1 =
    // 124032.
    putPacked(bytes() + kDate, static_cast<uint64_t>(local.tm_year * 1000 + local.tm_yday + 1), 4, 0xF);
}

void ExecInterfaceBlock::startCommand(uint16_t fn) {
    putHalfword(bytes() + kFn, fn);
    std::fill_n(bytes() + kRcode, 6, '\0');
    putText(kResource, 8, "");
    setResponse(0, 0);
}

void ExecInterfaceBlock::setResource(std::string_view name, bool file) {
    putText(kResource, 8, name);
    // Other resources leave the last file's name in place here, and startCommand does not blank it
    // either.
    if (file) putText(kDataSet, 8, name);
}

void ExecInterfaceBlock::setResponse(int32_t resp, int32_t resp2) {
    putFullword(bytes() + kResp, resp);
    putFullword(bytes() + kResp2, resp2);
}

void ExecInterfaceBlock::setCommareaLength(int32_t length) { putHalfword(bytes() + kCommareaLength, length); }

int32_t ExecInterfaceBlock::resp() const { return getFullword(bytes() + kResp); }

} // namespace tavix::cicstx
