#pragma once
// Base of the data-set handlers: one handler serves the data set of one DCB
// (NVSAMHandler) or ACB, from OPEN to CLOSE.
#include <cstdint>
#include <string>

struct lorn_dcbs;

namespace tavix::vm {

class DataArea;
class Memory;
class Logger;

enum IOHandlerType { IOHANDLER_NVSAM = 0, IOHANDLER_VSAM = 1 };

class IOHandler {
public:
    IOHandler();
    // `block`: host pointer of the DCB or ACB, range-checked by its maker.
    explicit IOHandler(uint8_t* block);
    // The registry destroys handlers through this base.
    virtual ~IOHandler() = default;
    IOHandler(const IOHandler&) = delete;
    IOHandler& operator=(const IOHandler&) = delete;

    // `option`: the OPEN option byte; 0 when open, negative otherwise.
    virtual int Open(int option) = 0;
    // 0, or 4 when not open or the host refused.
    virtual int Close() = 0;
    virtual std::string GetDSORGString() = 0;
    virtual uint16_t GetDSORG() = 0;
    virtual uint32_t GetEXLST() = 0;

    IOHandlerType GetIOHandlerType() const { return io_handler_type; }
    bool IsOpen() const { return open_flag; }
    int GetFD() const { return fd; }
    int GetHandle() const { return handle; }
    int GetLastError() const { return reason_code; }
    const char* GetDSNAME() const { return dsname; }
    // Host pointer of the handler's DCB or ACB.
    const uint8_t* GetBlock() const { return cb_ptr; }
    // The block's DD name up to the first blank (a NUL before it is fatal, 4000).
    std::string GetDDNAME() const;
    // Before a fatal message about the open data set: a line naming the DD, the
    // data set and `cause`, what is wrong with it.
    void TellCause(const std::string& cause) const;

protected:
    // vexa_batch_open of the DD's data set with `openMode` (its descriptor in
    // fd), then its default alternate index: 0, or -1 after the message of
    // SVC 19 (4006 naming the call, 4007 when another process holds it), or
    // VEXA_ERR_NO_MEMBER without a message (a library without its member).
    int OpenInHost(lorn_dcbs* dcbs, int openMode);
    // vexa_batch_close and the release of the DD entry: 0, or 4 after the
    // message of SVC 20.
    int CloseInHost();
    // VM_IO_VEXA_ERROR_FMT1 (FMT2: with the data-set name) for a failed call
    // of SVC 19; -1.
    int HostError(const char* call, int result) const;
    int HostErrorWithName(const char* call, int result) const;

    bool open_flag = false;
    int fd = -1;
    int handle = -1; // DD-table index; negative while none is held
    int reason_code = 0;
    uint8_t* cb_ptr = nullptr;
    char dsname[65] = {};
    char ddname[9] = {};
    IOHandlerType io_handler_type = IOHANDLER_NVSAM;
    DataArea* data_area_ = nullptr;
    Memory* memory = nullptr;
    Logger* logger;
};

} // namespace tavix::vm
