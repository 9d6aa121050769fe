/*
 * Reads and writes DCB fields in place, and converts RECFM and DSORG between their stored codes
 * and text through small tables. Most accessors go straight to the block; the exception is
 * SetOFLGS, which keeps a private copy of the block from open to close. The same view object
 * therefore has to see both calls for MACRF to be restored.
 */
#include "vm/io_refactoring/wrapper/DCBWrapper.h"

#include <array>
#include <string_view>

#include "vm/io_refactoring/IOFault.h"
#include "vm/io_refactoring/wrapper/BlockBytes.h"

namespace tavix::vm {

using namespace block;

namespace {

// Offsets repeat where a one-byte field shares a word with a three-byte address: BUFNO is byte 20
// and BUFCB bytes 21 to 23, RECFM is byte 36 and EXLST bytes 37 to 39.
constexpr int kKeyLen = 16, kBufNo = 20, kBufCB = 20, kBufL = 24, kDsorg = 26, kEodad = 32, kRecfm = 36,
              kExlst = 36, kOflgs = 48, kMacrf = 50, kSynad = 56, kKeyOff = 60, kBlkSize = 62, kLrecl = 82;

struct RecfmName {
    uint8_t code;
    std::string_view text;
};
// Byte to text (X'00' reads as FB).
constexpr std::array<RecfmName, 10> kRecfmNames{{{0x80, "F"},
                                                 {0x90, "FB"},
                                                 {0x94, "FBA"},
                                                 {0x00, "FB"},
                                                 {0x40, "V"},
                                                 {0x50, "VB"},
                                                 {0x54, "VBA"},
                                                 {0xC0, "U"},
                                                 {0xC4, "UA"},
                                                 {0xFF, "L"}}};
// Text to byte: prefixes tested in this order.
constexpr std::array<RecfmName, 9> kRecfmPrefixes{{{0x94, "FBA"},
                                                   {0x54, "VBA"},
                                                   {0x90, "FB"},
                                                   {0x50, "VB"},
                                                   {0xC4, "UA"},
                                                   {0x80, "F"},
                                                   {0x40, "V"},
                                                   {0xC0, "U"},
                                                   {0xFF, "L"}}};

struct DsorgName {
    uint16_t code;
    std::string_view text;
};
// Codes are compared as whole halfwords, so X'4000' is "PS" but X'4001' has no text.
constexpr std::array<DsorgName, 4> kDsorgNames{{{0x0200, "PO"}, {0x2000, "DA"}, {0x4000, "PS"}, {0x8000, "IS"}}};

} // namespace

uint8_t DCBWrapper::GetKEYLEN() const { return byteAt(dcb_ptr, kKeyLen); }
void DCBWrapper::SetKEYLEN(uint8_t value) { setByte(dcb_ptr, kKeyLen, value); }
uint8_t DCBWrapper::GetBUFNO() const { return byteAt(dcb_ptr, kBufNo); }
void DCBWrapper::SetBUFNO(uint8_t value) { setByte(dcb_ptr, kBufNo, value); }
uint32_t DCBWrapper::GetBUFCB() const { return addr24At(dcb_ptr, kBufCB); }
// Writing from byte 21 keeps BUFNO intact: X'123456' is stored as 12 34 56 in bytes 21 to 23.
void DCBWrapper::SetBUFCB(uint32_t value) { setAddr24(dcb_ptr, kBufCB + 1, value); }
uint16_t DCBWrapper::GetBUFL() const { return halfAt(dcb_ptr, kBufL); }
void DCBWrapper::SetBUFL(uint16_t value) { setHalf(dcb_ptr, kBufL, value); }
uint16_t DCBWrapper::GetDSORG() const { return halfAt(dcb_ptr, kDsorg); }
void DCBWrapper::SetDSORG(uint16_t value) { setHalf(dcb_ptr, kDsorg, value); }
uint32_t DCBWrapper::GetEODAD() const { return addr24At(dcb_ptr, kEodad); }
// The first byte of the word, at offset 32, keeps its value.
void DCBWrapper::SetEODAD(uint32_t value) { setAddr24(dcb_ptr, kEodad + 1, value); }
uint8_t DCBWrapper::GetRECFM() const { return byteAt(dcb_ptr, kRecfm); }
void DCBWrapper::SetRECFM(uint8_t value) { setByte(dcb_ptr, kRecfm, value); }
uint32_t DCBWrapper::GetEXLST() const { return addr24At(dcb_ptr, kExlst); }
// Starting one byte in keeps RECFM, the first byte of the same word.
void DCBWrapper::SetEXLST(uint32_t value) { setAddr24(dcb_ptr, kExlst + 1, value); }
std::string DCBWrapper::GetDDNAME() const { return ddnameOf(dcb_ptr); }
uint16_t DCBWrapper::GetMACR() const { return halfAt(dcb_ptr, kMacrf); }
void DCBWrapper::SetMACR(uint16_t value) { setHalf(dcb_ptr, kMacrf, value); }
// Unlike EODAD and EXLST, this is a full word, first byte included.
uint32_t DCBWrapper::GetSYNAD() const { return wordAt(dcb_ptr, kSynad); }
void DCBWrapper::SetSYNAD(uint32_t value) { setWord(dcb_ptr, kSynad, value); }
uint16_t DCBWrapper::GetKEYOFF() const { return halfAt(dcb_ptr, kKeyOff); }
void DCBWrapper::SetKEYOFF(uint16_t value) { setHalf(dcb_ptr, kKeyOff, value); }
uint16_t DCBWrapper::GetBLKSIZE() const { return halfAt(dcb_ptr, kBlkSize); }
void DCBWrapper::SetBLKSIZE(uint16_t value) { setHalf(dcb_ptr, kBlkSize, value); }
uint16_t DCBWrapper::GetLRECL() const { return halfAt(dcb_ptr, kLrecl); }
void DCBWrapper::SetLRECL(uint16_t value) { setHalf(dcb_ptr, kLrecl, value); }

void DCBWrapper::SetOFLGS(uint8_t flag) {
    // Exclusive or, so the same call both opens and closes: X'00' becomes X'10', and a second call
    // brings X'00' back. Callers must pair the calls, as a repeated open would clear the bit.
    dcb_ptr[kOflgs] ^= flag;
    if (flag != kOpenFlag) return;
    // Tested after the toggle, so a set bit means the block has just been opened.
    if ((dcb_ptr[kOflgs] & kOpenFlag) != 0) {
        // Covers bytes 0 to 84, which includes MACRF at 50 and LRECL at 82, and replaces the copy
        // from an earlier open.
        tmp_dcb_ptr.assign(dcb_ptr, dcb_ptr + kSavedLength);
    } else if (!tmp_dcb_ptr.empty()) {
        // MACRF alone is put back; other fields changed while open keep their new values. A view
        // made over a block that was already open has no copy and leaves MACRF as it stands.
        setHalf(dcb_ptr, kMacrf, halfAt(tmp_dcb_ptr.data(), kMacrf));
    }
}

// Lets a caller test a byte first, since GetRECFMString ends in ioAssert for one that is not in
// the table.
bool DCBWrapper::HasRECFMString(uint8_t recfm) {
    for (const auto& r : kRecfmNames)
        if (r.code == recfm) return true;
    return false;
}

bool DCBWrapper::HasDSORGString(uint16_t dsorg) {
    for (const auto& d : kDsorgNames)
        if (d.code == dsorg) return true;
    return false;
}

std::string DCBWrapper::GetRECFMString() const {
    const uint8_t code = GetRECFM();
    // X'00' and X'90' both give "FB", so passing the text back through SetRECFMString turns X'00'
    // into X'90'.
    for (const auto& r : kRecfmNames)
        if (r.code == code) return std::string(r.text);
    ioAssert(VM_IO_RECFM_NOT_FOUND);
}

void DCBWrapper::SetRECFMString(const std::string& text) {
    // Longer names have to come before their own prefixes: were "F" tested first, "FBA" would be
    // stored as X'80' instead of X'94'. Trailing characters are ignored, so "VBS" matches "VB" and
    // stores X'50'.
    for (const auto& r : kRecfmPrefixes) {
        if (std::string_view(text).substr(0, r.text.size()) == r.text) {
            SetRECFM(r.code);
            return;
        }
    }
    ioAssert(VM_IO_RECFM_STRING_NOT_FOUND);
}

std::string DCBWrapper::GetDSORGString() const {
    const uint16_t code = GetDSORG();
    for (const auto& d : kDsorgNames)
        if (d.code == code) return std::string(d.text);
    ioAssert(VM_IO_DSORG_NOT_FOUND);
}

void DCBWrapper::SetDSORGString(const std::string& text) {
    // A text shorter than two characters is taken whole and matches nothing, while "PSU" is cut to
    // "PS" and stores X'4000'.
    const std::string_view first = std::string_view(text).substr(0, 2);
    for (const auto& d : kDsorgNames) {
        if (first == d.text) {
            SetDSORG(d.code);
            return;
        }
    }
    ioAssert(VM_IO_DSORG_STRING_NOT_FOUND);
}

} // namespace tavix::vm
