#pragma once
// The data-set handler of an ACB: an entry-sequenced, key-sequenced or
// relative-record cluster. Open binds the ACB to its DD entry, asks the
// catalog for the cluster's type and key and opens it in the host; the record
// operation of the cluster's type then serves GET, PUT, POINT and ERASE, each
// described by an RPL.
#include <cstdint>
#include <memory>
#include <string>

#include "vm/io_refactoring/IOHandler.h"
#include "vm/io_refactoring/VEXAWrapper.h"
#include "vm/io_refactoring/wrapper/ACBWrapper.h"
#include "vm/io_refactoring/wrapper/RPLWrapper.h"

namespace tavix::vm {

class VSAMOperation;

class VSAMHandler : public IOHandler {
public:
    enum IOOperationType { PUT = 0, GET = 1, POINT = 2, DELETE = 3, OPEN = 4 };
    // vsam_type values.
    enum { VSAM_ESDS = 1, VSAM_KSDS = 2, VSAM_RRDS = 4 };
    // PUT or ERASE through an ACB opened without OUT: a logical error of the
    // request, feedback code 68 (X'44'), the cluster untouched.
    static constexpr int kNotOpenForOutput = -8206;
    // PUT of a length the cluster refuses (none at all, past its longest
    // record, short of the key's end, not the fixed length of a relative-record
    // cluster): a logical error, feedback code 108 (X'6C'), nothing stored.
    static constexpr int kLengthRefused = -8209;
    // GET into an area shorter than the record (or than the key's end): a
    // logical error, feedback code 44 (X'2C'), the RPL's RECLEN the record's
    // length, nothing written.
    static constexpr int kAreaTooShort = -8210;
    // Entry-sequenced update PUT of another length than the record's: a
    // logical error, feedback code 100 (X'64'), nothing stored.
    static constexpr int kLengthChanged = -8211;
    // Feedback code of a request through an ACB that is not open: no type of
    // processing was opened, 68 (X'44') as for a write through an input ACB.
    static constexpr int kNotOpenFeedback = 68;

    // `acb`: host pointer of the ACB, range-checked for ACBWrapper::kLength bytes.
    VSAMHandler(uint8_t* acb, Memory* memory, DataArea* dataArea);
    ~VSAMHandler() override;

    // 0 when the cluster is open, -1 otherwise (the DD entry is then released).
    int Open(int option) override;
    // 0; 4 when not open or the host close or DD release failed.
    int Close() override;
    std::string GetDSORGString() override { return acb_data.GetDSORGString(); }
    uint16_t GetDSORG() override { return acb_data.GetDSORG(); }
    uint32_t GetEXLST() override { return acb_data.GetEXLST(); }

    // Requests described by the RPL at that VM address, only after a
    // successful Open. Put: 0, -2002 / -2001 (duplicate key, occupied
    // slot), kLengthRefused or kLengthChanged. Get: 0, -2004, -2003 or kAreaTooShort. Point, Delete: the record operation's
    // result. Put and Delete without OUT: kNotOpenForOutput.
    int Put(uint64_t rpl);
    int Get(uint64_t rpl);
    int Point(uint64_t rpl);
    int Delete(uint64_t rpl);

    // Exit address of entry k of the ACB's exit list (0 end of data, 2 error);
    // 0 when the list is too short.
    uint32_t GetExitAddr(int k);

    ACBWrapper& GetACB() { return acb_data; }
    RPLWrapper* GetRPL() { return rpl_data.get(); }
    int GetVSAMType() const { return vsam_type; }
    VEXAWrapper& GetVEXA() { return vexa_data; }
    const char* GetDDNameText() const { return ddname; }
    void SetRPLAddr(uint64_t rpl);
    // Stores the feedback code of `result` as the handler's last error.
    void SetError(int result, IOOperationType operation);
    // Creates the record operation of vsam_type.
    void Init();
    // A logical error of the request: `what` told on a line naming the DD and
    // the cluster, with register 15 and the feedback code of `result`; `result`.
    int LogicalError(const std::string& what, int result, IOOperationType operation);
    // The text a logical error's line ends with: register 15 and the feedback code.
    static std::string FeedbackText(int code);
    // The longest record of the cluster (its LRECL).
    int LongestRecord() const;

    // The current request, set by the record operations.
    const void* key = nullptr;
    int key_length = 0;
    uint8_t* buf = nullptr;
    int buf_length = 0;
    // The length of the record the last read found, also when longer than the area.
    int record_length = 0;
    int RRN = 1;
    int RBA = 0;
    bool is_read = false;
    bool first_read = true;

private:
    int OpenSteps();
    // Logs the request and points the RPL view and the operation at `rpl`.
    void Prepare(const char* name, uint64_t rpl);
    // A write request through an ACB opened for input only: kNotOpenForOutput.
    int RefuseOutput(IOOperationType operation);
    // A PUT the host refused for its length: the logical error and its cause.
    int RefusePutLength();
    std::string GetLengthCause() const;

    ACBWrapper acb_data;
    std::unique_ptr<RPLWrapper> rpl_data;
    VEXAWrapper vexa_data;
    std::unique_ptr<VSAMOperation> io_operation;
    int vsam_type = 0;
    int rgattr = 0;
};

} // namespace tavix::vm
