#pragma once
// View of a data control block (DCB) in storage. Fields are read and written
// in place, big-endian; the view does not own the block. The host pointer is
// range-checked by whoever makes the view (IOHandlerFactory::GetBlockPtr)
// for the kLength bytes the view can touch.
#include <cstdint>
#include <string>
#include <vector>

namespace tavix::vm {

class DCBWrapper {
public:
    // Bytes of the DCB the view and the routines stored by OPEN reach (0 to 87).
    static constexpr uint64_t kLength = 88;
    // Open bit of OFLGS.
    static constexpr uint8_t kOpenFlag = 0x10;
    // Bytes saved when the open bit is set.
    static constexpr int kSavedLength = 85;

    explicit DCBWrapper(uint8_t* dcb) : dcb_ptr(dcb) {}

    uint8_t* GetPtr() const { return dcb_ptr; }

    uint8_t GetKEYLEN() const;
    void SetKEYLEN(uint8_t value);
    uint8_t GetBUFNO() const;
    void SetBUFNO(uint8_t value);
    uint32_t GetBUFCB() const;
    void SetBUFCB(uint32_t value);
    uint16_t GetBUFL() const;
    void SetBUFL(uint16_t value);
    uint16_t GetDSORG() const;
    void SetDSORG(uint16_t value);
    uint32_t GetEODAD() const;
    void SetEODAD(uint32_t value);
    uint8_t GetRECFM() const;
    void SetRECFM(uint8_t value);
    uint32_t GetEXLST() const;
    void SetEXLST(uint32_t value);
    std::string GetDDNAME() const;
    uint16_t GetMACR() const;
    void SetMACR(uint16_t value);
    uint32_t GetSYNAD() const;
    void SetSYNAD(uint32_t value);
    uint16_t GetKEYOFF() const;
    void SetKEYOFF(uint16_t value);
    uint16_t GetBLKSIZE() const;
    void SetBLKSIZE(uint16_t value);
    uint16_t GetLRECL() const;
    void SetLRECL(uint16_t value);

    // Toggles `flag` in OFLGS; for the open bit, saves the first 85 bytes when
    // it becomes set and restores the saved MACRF when it becomes clear.
    void SetOFLGS(uint8_t flag);

    // RECFM byte to text ("F", "FB", "FBA", "V", "VB", "VBA", "U", "UA",
    // "L"; X'00' reads "FB"); any other byte asserts VM_IO_RECFM_NOT_FOUND.
    std::string GetRECFMString() const;
    // Text to RECFM byte by prefix (FBA, VBA, FB, VB, UA, then F, V, U, L);
    // no match asserts VM_IO_RECFM_STRING_NOT_FOUND.
    void SetRECFMString(const std::string& text);
    // DSORG halfword to text ("PO", "DA", "PS", "IS"); any other value
    // asserts VM_IO_DSORG_NOT_FOUND.
    std::string GetDSORGString() const;
    // The first two characters of `text` to the DSORG halfword; no match
    // asserts VM_IO_DSORG_STRING_NOT_FOUND.
    void SetDSORGString(const std::string& text);

    // Whether GetRECFMString and GetDSORGString have a text for the value.
    static bool HasRECFMString(uint8_t recfm);
    static bool HasDSORGString(uint16_t dsorg);

    // RECFM bytes the handlers test.
    static constexpr uint8_t kRecfmF = 0x80, kRecfmFB = 0x90, kRecfmFBA = 0x94, kRecfmV = 0x40, kRecfmVB = 0x50,
                             kRecfmVBA = 0x54, kRecfmU = 0xC0, kRecfmUA = 0xC4, kRecfmL = 0xFF;
    // DSORG halfwords.
    static constexpr uint16_t kDsorgPO = 0x0200, kDsorgDA = 0x2000, kDsorgPS = 0x4000, kDsorgIS = 0x8000;

    // RECFM X'40', X'50' or X'54'.
    static bool IsVariable(uint8_t recfm) { return recfm == kRecfmV || recfm == kRecfmVB || recfm == kRecfmVBA; }
    // RECFM X'C0' or X'C4': undefined-length blocks.
    static bool IsUndefined(uint8_t recfm) { return recfm == kRecfmU || recfm == kRecfmUA; }
    // RECFM X'00', X'80', X'90', X'94' or X'FF'.
    static bool IsFixed(uint8_t recfm) {
        return recfm == 0 || recfm == kRecfmF || recfm == kRecfmFB || recfm == kRecfmFBA || recfm == kRecfmL;
    }

private:
    uint8_t* dcb_ptr;
    std::vector<uint8_t> tmp_dcb_ptr; // first 85 bytes saved at open; empty before
};

} // namespace tavix::vm
