#pragma once
// The task input/output table: its entries (Tioe), their relative-location
// field (Tioerloc) and the table's byte image as programs read it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavix::vm {

class Tioerloc {
public:
    enum TIOELINK : uint8_t {
        LINKINIT = 0,
        TIOSYOUT = 128,
        TIOTRV01 = 64,
        TIOTTERM = 32,
        TIOEDYNM = 16,
        TIOEQNAM = 8,
        TIOESYIN = 4,
        TIOESYOT = 2,
        TIOESSDS = 2,
        TIOTREM = 1,
    };

    Tioerloc();
    Tioerloc(uint8_t wtct, TIOELINK link);
    Tioerloc(const Tioerloc& other);
    Tioerloc& operator=(const Tioerloc& other);
    ~Tioerloc();

    uint8_t GetWTCT() const;
    TIOELINK GetLINK() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class Tioe {
public:
    enum TIOESTTA : uint8_t {
        STTAINIT = 0,
        TIOSLTYP = 128,
        TIOSPLTP = 64,
        TIOSPLTS = 32,
        TIOSJBLB = 16,
        TIOSDADS = 8,
        TIOSLABL = 4,
        TIOSDSP1 = 2,
        TIOSDSP2 = 1,
    };
    enum TIOESTTC : uint8_t {
        STTCINIT = 0,
        TIOSDKCR = 128,
        TIOSDEFR = 64,
        TIOSAFFP = 32,
        TIOSAFFS = 16,
        TIOSVOLP = 8,
        TIOSVOLS = 4,
        TIOSBALP = 2,
        TIOSBALS = 1,
    };
    enum TIOESTTB : uint8_t {
        STTBINIT = 0,
        TIOSUSED = 128,
        TIOSREQD = 64,
        TIOSPVIO = 32,
        TIOSVLSR = 16,
        TIOSSETU = 8,
        TIOSMNTD = 4,
        TIOSUNLD = 2,
        TIOSVERF = 1,
    };
    enum TIOE_ERROR_CODE {
        TIOE_ERROR_SUCCESS = 0,
        TIOE_ERROR_INVALID_PARM = 1,
        TIOE_ERROR_NOT_ENOUGH_BUFFER = 2,
    };

    Tioe();
    Tioe(uint8_t status_a, const Tioerloc& rloc, const std::string& ddname, uint32_t jfcb, uint8_t status_c,
         uint8_t status_b, uint32_t fsrt);
    Tioe(const Tioe& other);
    Tioe& operator=(const Tioe& other);
    ~Tioe();

    uint8_t GetSTTA() const;
    Tioerloc GetRLOC() const;
    uint8_t GetWTCT() const;
    Tioerloc::TIOELINK GetLINK() const;
    std::string GetDDNAME() const;
    uint32_t GetJFCB() const;
    uint8_t GetSTTC() const;
    uint8_t GetSTTB() const;
    uint32_t GetFSRT() const;
    static int GetLength() { return 20; }

    // The 20-byte entry image into `buffer` (*size bytes). No size: 1; no
    // buffer: *size becomes 20 and 0; *size below 20: 2, nothing written.
    int Extract(uint8_t* buffer, int* size) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class Tiot {
public:
    enum TIOT_ERROR_CODE {
        TIOT_ERROR_SUCCESS = 0,
        TIOT_ERROR_INVALID_PARM = 1,
        TIOT_ERROR_NOT_ENOUGH_BUFFER = 2,
        TIOT_ERROR_EXTRACT_TIOE = 3,
    };

    Tiot();
    Tiot(const std::string& job_name, const std::string& step_name, const std::string& job_step_name);
    Tiot(const Tiot& other);
    Tiot& operator=(const Tiot& other);
    ~Tiot();

    std::string GetJobName() const;
    std::string GetStepName() const;
    std::string GetJobStepName() const;
    int GetCountofTioe() const;
    // Entry i, or entry 0 when i is out of range.
    Tioe GetAt(int i) const;
    int AddTioe(const Tioe& entry);
    uint64_t GetByteSize() const;

    // The table image into `buffer` (*size bytes). No size: 1; no buffer:
    // *size becomes GetByteSize() and 0; too small: 2; an entry failing: 3.
    int Extract(uint8_t* buffer, uint64_t* size) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tavix::vm
