#pragma once
// The data-set handler of a DCB: sequential (PS), partitioned (PO), direct
// (DA) and indexed-sequential (IS) data sets. Open binds the DCB to its DD
// entry, reconciles the DCB with the catalog, opens the data set in the host
// and creates the record operation of the organisation, which serves PUT,
// GET, READ and WRITE.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vm/io_refactoring/IOHandler.h"
#include "vm/io_refactoring/VEXAWrapper.h"
#include "vm/io_refactoring/wrapper/DCBWrapper.h"

struct lorn_dcbs;

namespace tavix::vm {

class NVSAMOperation;
struct SequentialNames;

class NVSAMHandler : public IOHandler {
public:
    // `dcb`: host pointer of the DCB, range-checked for DCBWrapper::kLength bytes.
    NVSAMHandler(uint8_t* dcb, Memory* memory, DataArea* dataArea);
    ~NVSAMHandler() override;

    // 0 when the data set is open, -1 otherwise (the DD entry is then released).
    int Open(int option) override;
    // 0; 4 when not open or the host close or DD release failed; kRefused
    // when the locate-mode record pending does not fit (RequestRefusal).
    int Close() override;
    std::string GetDSORGString() override { return dcb_data.GetDSORGString(); }
    uint16_t GetDSORG() override { return dcb_data.GetDSORG(); }
    uint32_t GetEXLST() override { return dcb_data.GetEXLST(); }

    // Record requests, only after a successful Open. Put and Get take the VM
    // address of the record area, Write and Read that of the DECB. Results: 0;
    // -2004 end of data (Get, Read); -2019 (VEXA_ERR_RECORD_LENGTH) when a
    // record does not fit its area, LRECL or block (the caller takes SYNAD);
    // kRefused when the data set cannot serve the request (RequestRefusal).
    int Put(uint64_t address);
    int Get(uint64_t address);
    int Write(uint64_t decb);
    int Read(uint64_t decb);

    // Locate mode: OPEN adds one buffer of LRECL bytes; PUT keeps its record
    // pending there until the next PUT or CLOSE.
    void AddBuffer(uint64_t address) { buffer_pool.push_back(address); }
    uint64_t GetBuffer() const { return buffer_pool.empty() ? 0 : buffer_pool.front(); }
    bool IsBuffered() const { return write_buffer_flag; }
    void SetBuffered() { write_buffer_flag = true; }

    DCBWrapper& GetDCB() { return dcb_data; }
    VEXAWrapper& GetVEXA() { return vexa_data; }
    const char* GetDDNameText() const { return ddname; }
    int GetOpenOperation() const { return open_operation; }
    // Opened OUTIN by BSAM: output whose READs meet the end of data (a direct
    // data set's READs read its blocks).
    bool ReadsAfterOutput() const { return (open_operation & 0x0F) == 7 && !vexa_data.OpenForInput(); }
    void SetError(int result) { reason_code = result; }
    // After an Open that failed: what neither the DCB nor the data set gives,
    // or what the DCB cannot read of the data set, so that OPEN cannot serve
    // the DCB; empty for another failure.
    const std::string& OpenRefusal() const { return open_refusal; }
    // A request the program made that the data set cannot serve: its
    // completion code (S001, S002) and what was asked, for the access-method
    // routine to end the step with; kRefused.
    static constexpr int kRefused = -1;
    int Refuse(const char* code, std::string what) {
        refusal = {code, std::move(what)};
        return kRefused;
    }
    // The same for an exceptional condition, which the DCB's SYNAD routine
    // takes when it has one (a key an indexed data set refuses).
    int RefuseCondition(const char* code, std::string what) {
        refusal = {code, std::move(what), true};
        return kRefused;
    }
    struct Refusal {
        const char* code = "";
        std::string what;
        bool synad = false;
    };
    const Refusal& RequestRefusal() const { return refusal; }
    // What a record-length fault (-2019) of a read or a write means for this data set.
    std::string RecordLengthCause(bool reading);
    // The current request's area is shorter than LRECL (a READ's length).
    bool ShortArea() const { return buf_length < dcb_data.GetLRECL(); }
    // Creates the record operation of the DCB's organisation.
    void Init();

    // The current request, set by the record operations.
    const void* key = nullptr;
    int key_length = 0;
    uint8_t* buf = nullptr;
    int buf_length = 0;
    int RRN = 1;

private:
    using Step = int (NVSAMHandler::*)();
    int StepInit();
    int StepRecfm();
    int StepLrecl();
    int StepBlksize();
    int BlockRefusal();
    int StepKeylen();
    int StepAccessMode();
    int StepOpenMode();
    int StepOpen();
    std::string UndefinedRefusal();

    lorn_dcbs* Dcbs() const;
    void LogRecordCall(std::string_view call, std::string_view path) const;

    DCBWrapper dcb_data;
    VEXAWrapper vexa_data;
    std::unique_ptr<NVSAMOperation> io_operation;
    // PS, PO and DA: PUT and GET take the sequential record path directly,
    // logged under these names; null for IS.
    const SequentialNames* sequential_names = nullptr;
    std::vector<uint64_t> buffer_pool;
    bool write_buffer_flag = false;
    int open_operation = 0;
    std::string open_refusal;
    Refusal refusal;
};

} // namespace tavix::vm
