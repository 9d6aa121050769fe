#pragma once
// View of a VSAM access-method control block (ACB) in storage; fields read in
// place, big-endian. The host pointer is range-checked for kLength bytes by
// whoever makes the view (IOHandlerFactory::GetBlockPtr).
#include <cstdint>
#include <string>

namespace tavix::vm {

class ACBWrapper {
public:
    // Bytes of the ACB the view reaches (0 to 63).
    static constexpr uint64_t kLength = 64;
    // First byte of every ACB.
    static constexpr uint8_t kBlockId = 0xA0;
    // The word OPEN stores the request routine's address into; 0 before.
    static constexpr uint64_t kRoutineOffset = 8;
    static constexpr uint16_t kDsorgACB = 0x0008;

    // MACRF options: ACB byte, mask, and whether the option holds when the
    // masked bits are set (true) or clear (false).
    struct MACRFlag {
        int offset;
        uint8_t mask;
        bool whenSet;
    };
    static constexpr MACRFlag TAVIX_VSAM_MACR_KEY{12, 0x80, true}, TAVIX_VSAM_MACR_ADR{12, 0x40, true},
        TAVIX_VSAM_MACR_CNV{12, 0x20, true}, TAVIX_VSAM_MACR_SEQ{12, 0x10, true}, TAVIX_VSAM_MACR_DIR{12, 0x08, true},
        TAVIX_VSAM_MACR_IN{12, 0x04, true}, TAVIX_VSAM_MACR_OUT{12, 0x02, true}, TAVIX_VSAM_MACR_UBF{12, 0x01, true},
        TAVIX_VSAM_MACR_NUB{12, 0x01, false}, TAVIX_VSAM_MACR_SKP{13, 0x10, true},
        TAVIX_VSAM_MACR_LOGON{13, 0x08, true}, TAVIX_VSAM_MACR_RST{13, 0x04, true},
        TAVIX_VSAM_MACR_NRS{13, 0x04, false}, TAVIX_VSAM_MACR_DSN{13, 0x02, true},
        TAVIX_VSAM_MACR_DDN{13, 0x02, false}, TAVIX_VSAM_MACR_AIX{13, 0x01, true},
        TAVIX_VSAM_MACR_NRM{13, 0x01, false}, TAVIX_VSAM_MACR_NLW{20, 0x80, true},
        TAVIX_VSAM_MACR_LEW{20, 0x80, false}, TAVIX_VSAM_MACR_LSR{20, 0x40, true},
        TAVIX_VSAM_MACR_GSR{20, 0x20, true}, TAVIX_VSAM_MACR_ICI{20, 0x10, true},
        TAVIX_VSAM_MACR_NCI{20, 0x10, false}, TAVIX_VSAM_MACR_DFR{20, 0x08, true},
        TAVIX_VSAM_MACR_NDF{20, 0x08, false}, TAVIX_VSAM_MACR_SIS{20, 0x04, true},
        TAVIX_VSAM_MACR_NIS{20, 0x04, false}, TAVIX_VSAM_MACR_CFX{20, 0x02, true},
        TAVIX_VSAM_MACR_NFX{20, 0x02, false}, TAVIX_VSAM_MACR_AM31{20, 0x01, true},
        TAVIX_VSAM_MACR_RLS{23, 0x80, true};

    explicit ACBWrapper(uint8_t* acb) : acb_ptr(acb) {}

    uint8_t* GetPtr() const { return acb_ptr; }

    uint16_t GetMACR() const;
    uint8_t GetMACR1() const;
    bool TestMACR(const MACRFlag& option) const;
    uint16_t GetDSORG() const;
    // "ACB" for DSORG X'0008'; any other value asserts VM_IO_DSORG_NOT_FOUND.
    std::string GetDSORGString() const;
    uint32_t GetEXLST() const;
    std::string GetDDNAME() const;
    uint16_t GetLRECL() const;
    // Stores `flag` as the open-flags byte (offset 48).
    void SetOFLGS(uint8_t flag);

private:
    uint8_t* acb_ptr;
};

} // namespace tavix::vm
