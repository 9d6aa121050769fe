/*
 * Writes selected fields of the system control blocks into the storage image. Each Load forms a
 * target address, usually the shared area base plus the block's offset, and hands it to putWord or
 * putText, which end in putBytes, or to putBytes itself. Pointer fields are computed from fixed
 * offsets and not read from other blocks, so the blocks can be loaded in any order. Bytes that no
 * Load names keep what the area held before.
 */
#include "vm/SystemDataArea/SystemData.h"

#include <cstdlib>
#include <cstring>

namespace tavix::vm {

// The caller keeps vmAddr + count within the image. With the area at VM address 0x20000 and host
// pointer p, address 16 lands at p - 0x20000 + 16.
void SystemData::putBytes(uint64_t vmAddr, const void* bytes, size_t count) {
    // The area's host pointer less its VM address is the start of the storage image,
    // which the PSA fields (absolute addresses) are written through as well.
    uint8_t* image = system_area_start_ptr_ - system_area_start_addr_;
    std::memcpy(image + vmAddr, bytes, count);
}

void SystemData::putWord(uint64_t vmAddr, uint32_t value) {
    // Shifting makes the byte order independent of the host: 536 (X'218') is stored as 00 00 02
    // 18.
    const uint8_t bytes[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                              static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    putBytes(vmAddr, bytes, 4);
}

// The bytes are copied in the host's character set and no NUL follows them; an empty text fills
// the field with blanks.
void SystemData::putText(uint64_t vmAddr, const std::string& text, size_t width) {
    std::string field = text.substr(0, width);
    field.resize(width, ' ');
    putBytes(vmAddr, field.data(), width);
}

std::string SystemData::env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The targets are absolute and only the values depend on the area: with the area at 0x20000, the
// word at 540 becomes 0x20000 + 1280 = 0x20500.
void Psa::Load() {
    putWord(16, static_cast<uint32_t>(area(SYSTEM_AREA::CVT)));
    putWord(540, static_cast<uint32_t>(area(SYSTEM_AREA::TCB)));
    putWord(548, static_cast<uint32_t>(area(SYSTEM_AREA::ASCB)));
}

void Cvt::Load() {
    const uint64_t cvt = area(SYSTEM_AREA::CVT);
    putWord(cvt + 0, 536); // the words at 536 and 540, the second the current TCB
    putWord(cvt + 256, static_cast<uint32_t>(area(SYSTEM_AREA::AMCBS)));
    putText(cvt + 340, env("SG_CVT_SYSTEM_NAME"), 8);
    putWord(cvt + 772, static_cast<uint32_t>(area(SYSTEM_AREA::CVTXSFT)));
}

void Tcb::Load() {
    const uint64_t tcb = area(SYSTEM_AREA::TCB);
    putWord(tcb + 124, 0);
    putWord(tcb + 164, static_cast<uint32_t>(area(SYSTEM_AREA::TCT)));
    putWord(tcb + 180, static_cast<uint32_t>(area(SYSTEM_AREA::JSCB)));
    putWord(tcb + 208, static_cast<uint32_t>(area(SYSTEM_AREA::TCBEXT2)));
}

void Jscb::Load() {
    const uint64_t jscb = area(SYSTEM_AREA::JSCB);
    putWord(jscb + 260, static_cast<uint32_t>(area(SYSTEM_AREA::JCT)));
    putWord(jscb + 316, static_cast<uint32_t>(area(SYSTEM_AREA::SSIB)));
}

// Offset 55 is not on a word boundary; that works because putBytes copies byte by byte and never
// stores through a word pointer.
void Jct::Load() {
    putWord(area(SYSTEM_AREA::JCT) + 55, static_cast<uint32_t>(area(SYSTEM_AREA::ACT)));
}

void Act::Load() {
    putText(area(SYSTEM_AREA::ACT) + 24, env("PROGRAMMERNAME"), 20);
}

void Tct::Load() {
    putWord(area(SYSTEM_AREA::TCT) + 28, static_cast<uint32_t>(area(SYSTEM_AREA::SMF20)));
}

uint32_t Smf20::secondsOfDay(const std::tm& local) {
    return static_cast<uint32_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
}

uint32_t Smf20::packedDate(const std::tm& local) {
    // tm_yday comes from the host calendar: 0 for 1 January, leap years as the
    // Gregorian calendar has them (2000 is one, 2100 is not).
    const uint32_t year = static_cast<uint32_t>((local.tm_year + 1900) % 100);
    // tm_yday counts from 0, so 31 December 2024 has 365 there and becomes day 366; with year 24
    // the result is X'0124366F'.
    const uint32_t day = static_cast<uint32_t>(local.tm_yday + 1);
    return 0x01000000u | ((year / 10) << 20) | ((year % 10) << 16) | ((day / 100) << 12) | (((day / 10) % 10) << 8) |
           ((day % 10) << 4) | 0xFu;
}

void Smf20::Load() {
    const uint64_t smf = area(SYSTEM_AREA::SMF20);
    // One clock reading serves both time and date, so the two cannot fall on different sides of
    // midnight.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    putText(smf + 0, env("JOBNAME"), 8);
    putWord(smf + 8, secondsOfDay(local));
    putWord(smf + 12, packedDate(local));
    // The count of 8 leaves out the literal's NUL, so the byte after the field stays untouched.
    putBytes(smf + 20, "IDR500AT", 8);
}

// SetAmcbsAddress only stores the address in the object; it reaches storage with the next Load.
// Before that the word is written as 0.
void Amcbs::Load() {
    putWord(area(SYSTEM_AREA::AMCBS) + 12, static_cast<uint32_t>(amcbs_addr_));
}

void Cvtxsft::Load() {
    const uint64_t xsft = area(SYSTEM_AREA::CVTXSFT);
    putWord(xsft + 244, 0x0316); // TIMEUSED
    putWord(xsft + 304, 0x0321); // TIME
}

// Goes with Tcbcauf: the pointer here and the tag it leads to are both written only when the CICS
// flag is on, so a block built with the flag off changes nothing.
void Tcbext2::Load() {
    if (is_cics_)
        putWord(area(SYSTEM_AREA::TCBEXT2) + 20, static_cast<uint32_t>(area(SYSTEM_AREA::TCBCAUF)));
}

void Tcbcauf::Load() {
    if (is_cics_)
        putBytes(area(SYSTEM_AREA::TCBCAUF), "AFCX", 5); // with its NUL byte
}

void Ascb::Load() {
    putWord(area(SYSTEM_AREA::ASCB) + 108, static_cast<uint32_t>(area(SYSTEM_AREA::ASXB)));
}

void Asxb::Load() {
    putText(area(SYSTEM_AREA::ASXB) + 192, env("EXEC_USERID"), 7);
}

void Ssib::Load() {
    putText(area(SYSTEM_AREA::SSIB) + 12, env("JOBID"), 8);
}

} // namespace tavix::vm
