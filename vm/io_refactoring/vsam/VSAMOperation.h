#pragma once
// Record operations of a VSAM cluster, one subclass per cluster type
// (VSAMESDS, VSAMKSDS, VSAMRRDS). Each request reads the RPL the handler
// points it at, builds the option word of the host call in the handler's
// vexa_optcd_flag, calls the host and writes the outputs back into the RPL and
// the program's fields. A request a type does not serve is a logical error of
// the request (kRequestNotServed), the cluster untouched.
//
// Record areas, search arguments and the program's fields are range-checked
// once when a request is prepared; a request outside the storage ends the run
// with the protection message.
#include <cstdint>
#include <string>

namespace tavix::vm {

class VSAMHandler;
class ACBWrapper;
class RPLWrapper;
class DataArea;
class Memory;
class Logger;

class VSAMOperation {
public:
    VSAMOperation(VSAMHandler* handler, Memory* memory, DataArea* dataArea);
    virtual ~VSAMOperation() = default;
    VSAMOperation(const VSAMOperation&) = delete;
    VSAMOperation& operator=(const VSAMOperation&) = delete;

    // The host call's result: 0 or more on success, negative host codes.
    virtual int Put(uint64_t rpl);
    virtual int Get(uint64_t rpl);
    virtual int Point(uint64_t rpl);
    virtual int Delete(uint64_t rpl);
    virtual int SetPutArgs(uint64_t rpl);
    virtual int SetGetArgs(uint64_t rpl);
    virtual int SetPointArgs(uint64_t rpl);
    virtual int SetDeleteArgs(uint64_t rpl);

    void SetRPLData(RPLWrapper* view) { rpl_data = view; }
    // Returns the locate-mode buffer to the heap (at CLOSE).
    void ReleaseBuffer();

    // Bytes of the locate-mode buffer.
    static constexpr int kLocateBufferLength = 32760;
    // PUT for update or ERASE with no record held for update (no GET for
    // update, no key before it): a logical error of the request, feedback
    // code 92 (X'5C').
    static constexpr int kNoRecordForUpdate = -8205;
    // A request the cluster's type does not serve (POINT and ERASE of
    // entry-sequenced and relative-record clusters): a logical error,
    // feedback code 104 (X'68'); an ERASE of an entry-sequenced cluster,
    // whose records are never erased, feedback code 80 (X'50').
    static constexpr int kRequestNotServed = -8207;
    static constexpr int kEraseOfEntrySequenced = -8208;
    // POINT with an RPL key length longer than the cluster's key: a logical
    // error, feedback code 112 (X'70').
    static constexpr int kKeyLengthRefused = -8212;

protected:
    // A logical error of the request: `what` told on a line naming the DD
    // and the cluster; `result`.
    int RefuseRequest(const std::string& what, int result) const;
    // `request` not served for this cluster's type: kRequestNotServed.
    int Unserved(const char* request) const;
    // `length` bytes at the VM address, range-checked.
    uint8_t* HostPtr(uint64_t address, uint64_t length) const;
    // The program's word at the search-argument address (ESDS RBA, RRDS number).
    int ArgumentWord() const;
    // Stores `value` into the program's word at the search-argument address,
    // unless the RPL has none.
    void SetArgumentWord(int value);
    void SetRecordLength(int length);
    // Entry-sequenced and relative-record requests: `type` and, for a direct
    // request, `number` (RBA, RRN) from the search-argument word; for a
    // sequential one the flag `sequential`.
    void SetNumber(int& number, int type, int sequential);
    void AddOption(int bits);
    int Options() const;
    int FD() const;
    void Log(const char* name) const;
    // The read into the handler's area; a record read, or one longer than
    // the area, sets the RPL's RECLEN and the handler's record_length.
    int ReadRecord(const void* key, int keyLength);

    ACBWrapper& acb_data;
    RPLWrapper* rpl_data = nullptr;
    VSAMHandler& vsam_handler;
    Memory* memory;
    Logger* logger;
    DataArea* data_area_;
    uint64_t system_buffer_addr_ = 0;
};

} // namespace tavix::vm
