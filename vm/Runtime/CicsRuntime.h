#pragma once
// The CICS bridge: the CICS data areas that native callers hand over, their
// copies in simulated storage, and the copying of the areas around native
// calls. The EXEC CICS requests and the DFHEAI0 prologue come later.
#include <cstdint>

namespace tavix::vm {

class Interpreter;
class Loader;
class Memory;
class DataArea;
class PSW;
class Register;

// One data area: host buffer, length, VM address of its storage copy.
struct CicsBlock {
    char* ptr = nullptr;
    int32_t len = 0;
    uint64_t addr = 0;
};

class CicsRuntime {
public:
    // Area numbers of PushCicsDataArea and PopCicsDataArea.
    enum : int {
        CICS_COMMAREA = 1,
        CICS_ACEE = 2,
        CICS_CWA = 4,
        CICS_EIB = 8,
        CICS_TCTUA = 16,
        CICS_TWA = 32,
    };

    // The first call binds the bridge to `interpreter`; later calls ignore it.
    static CicsRuntime* getInstance(Interpreter* interpreter);

    // Every block empty, every HANDLE address 0.
    void clear();

    // System routines of the two CICS stub entries.
    void TAVIX_EXEC_CICS();
    void DFHEAI0();

    // Records an area that a native caller has copied into storage at `addr`.
    void PushCicsDataArea(int valFlag, char* ptr, uint32_t addr, int length);
    // Accepts the five area numbers and changes nothing.
    void PopCicsDataArea(int valFlag, uint32_t addr);

    // Storage copies to host buffers (EIB, CWA, TWA, COMMAREA, TCTUA) and back.
    void storeQRNParam();
    void loadQRNParam();
    // Around a native call: storeQRNParam, then each of the first `cnt`
    // pointers that lies in the storage copy of an area is turned into the
    // pointer to the same byte of the host buffer.
    void storeQRNParamELF(int cnt, char* (&p)[10]);
    void loadQRNParamELF();

    const CicsBlock& getBlock(int valFlag);

    CicsRuntime(const CicsRuntime&) = delete;
    CicsRuntime& operator=(const CicsRuntime&) = delete;

private:
    explicit CicsRuntime(Interpreter* interpreter);
    CicsBlock* blockOf(int valFlag);
    // The block whose storage copy holds `p`, in the order EIB, CWA, TWA,
    // COMMAREA, TCTUA; null when none does.
    CicsBlock* holder(const char* p);

    CicsBlock cwa, twa, acee, tctua, eib, eis, comm;
    uint64_t exitAddr[128];
    Interpreter* interpreter;
    Loader* loader;
    Memory* memory;
    DataArea* dataArea;
    PSW* psw;
    Register* gpr[16];
    static CicsRuntime* instance;
};

} // namespace tavix::vm
