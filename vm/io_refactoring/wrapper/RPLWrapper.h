#pragma once
// View of a VSAM request parameter list (RPL). Every field is read through
// the storage's accessors, so the storage limit test applies to each access;
// the RPL address can be changed so one view serves successive RPLs.
#include <cstdint>

namespace tavix::vm {

class Memory;

class RPLWrapper {
public:
    // Option codes: the bit number in the OPTCD word (bit 0 least significant);
    // values from 224 name the opposite option, bit (255 - value) clear.
    enum RPLOPTCD : int {
        TAVIX_OPTCD_LOC = 31,
        TAVIX_OPTCD_DIR = 30,
        TAVIX_OPTCD_SEQ = 29,
        TAVIX_OPTCD_SKP = 28,
        TAVIX_OPTCD_ASY = 27,
        TAVIX_OPTCD_KGE = 26,
        TAVIX_OPTCD_GEN = 25,
        TAVIX_OPTCD_EECB = 24,
        TAVIX_OPTCD_KEY = 23,
        TAVIX_OPTCD_ADR = 22,
        TAVIX_OPTCD_CNV = 21,
        TAVIX_OPTCD_BWD = 20,
        TAVIX_OPTCD_LRD = 19,
        TAVIX_OPTCD_WAITX = 18,
        TAVIX_OPTCD_UPD = 17,
        TAVIX_OPTCD_NSP = 16,
        TAVIX_OPTCD_KLUPD = 15,
        TAVIX_OPTCD_NRI = 14,
        TAVIX_OPTCD_CR = 13,
        TAVIX_OPTCD_CRE = 12,
        TAVIX_OPTCD_MVE = 224,
        TAVIX_OPTCD_SYN = 228,
        TAVIX_OPTCD_KEQ = 229,
        TAVIX_OPTCD_FKS = 230,
        TAVIX_OPTCD_FWD = 235,
        TAVIX_OPTCD_ARD = 236,
    };

    // The ACB address word; the feedback word's return code and reason code.
    static constexpr uint64_t kAcbOffset = 24, kReturnCodeOffset = 13, kReasonCodeOffset = 15;

    RPLWrapper(uint64_t address, Memory* memory) : memory(memory), rpl_addr(address) {}

    void UpdateRPLAddr(uint64_t address) { rpl_addr = address; }
    uint64_t GetRPLAddr() const { return rpl_addr; }

    uint8_t GetRplLen() const;
    uint32_t GetECB() const;
    uint16_t GetKeyLen() const;
    uint32_t GetACB() const;
    uint32_t GetBuf() const;
    uint32_t GetKey() const;
    uint32_t GetOPTCD() const;
    bool TestOPTCD(RPLOPTCD option) const;
    uint32_t GetNextRPL() const;
    uint32_t GetRecLen() const;
    uint32_t GetBufLen() const;
    // The last request's feedback (RPLRTNCD, RPLERRCD), read back by SHOWCB FDBK.
    void SetFeedback(uint8_t returnCode, uint8_t reasonCode);
    uint8_t GetReasonCode() const;

private:
    uint32_t addr24(int offset) const;

    Memory* memory;
    uint64_t rpl_addr;
};

} // namespace tavix::vm
