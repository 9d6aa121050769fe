#pragma once
// The CICS bridge: EXEC CICS requests (vm/Runtime/CicsRuntime.cpp), the
// commands served in the machine (CicsMachineCommands.cpp), and the CICS data
// areas with the DFHEAI0 prologue and epilogue (CicsDataAreas.cpp).
#include <cstdint>
#include <string>

#include "host/CicsHost.h"
#include "vm/Runtime/CicsArguments.h"
#include "vm/Runtime/CicsCommandRules.h"
#include "vm/Runtime/CicsContextHandler.h"

namespace tavix::vm {

class Interpreter;
class Loader;
class Memory;
class DataArea;
class PSW;
class Register;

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

    // Every block empty, every HANDLE address 0, the context stack empty.
    void clear();

    // System routines of the two CICS stub entries.
    void TAVIX_EXEC_CICS();
    void DFHEAI0();

    // An entry run at depth `depth` (1 the outermost) starts or ends. The
    // storage the prologue took for the COMMAREA, EIB and EXEC interface
    // storage in a run is given back when the run ends, however it ends: a
    // program left by RETURN or XCTL never reaches its epilogue. An outermost
    // run starts with nothing the runs before it left: no CWA, TWA or TCTUA
    // the host lent them, no HANDLE label, no LINK context.
    void enterRun(int depth);
    void leaveRun(int depth);

    // Commands served in the machine; operands are the slots of the request.
    void address(uint64_t argvalflag, CicsOperand commVal, CicsOperand aceeVal, CicsOperand cwaVal,
                 CicsOperand eibVal, CicsOperand tctuaVal, CicsOperand twaVal);
    void getmain(CicsOperand setAddr, CicsOperand flengthAddr, CicsOperand lengthAddr, CicsOperand initAddr);
    void freemain(CicsOperand dataAddr, CicsOperand datapointerAddr);
    void load(CicsOperand progNameAddr, CicsOperand setAddr, CicsOperand flenAddr, CicsOperand lenAddr,
              CicsOperand entryAddr, CicsOperand respAddr);
    void release(CicsOperand progNameAddr);

    // The response step: RESP and RESP2 targets (0 for none), else a HANDLE
    // CONDITION label.
    void handleException(uint64_t resp_addr, uint64_t resp2_addr);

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
    // Around an EXEC CICS host call: the same for the pointer arguments of
    // slots 0 to cnt - 1 (kinds 4 to 14 and 16 to 20).
    void storeQRNParamCICS(int cnt, const uint8_t* argType, _cics_ecpi_args_t& ecpiArgs);
    void loadQRNParamCICS();

    const CicsBlock& getBlock(int valFlag);
    uint64_t getExitAddr(int condition) const { return exitAddr[condition]; }
    std::size_t getContextDepth() const { return contextHandler.size(); }

    CicsRuntime(const CicsRuntime&) = delete;
    CicsRuntime& operator=(const CicsRuntime&) = delete;

private:
    explicit CicsRuntime(Interpreter* interpreter);
    CicsBlock* blockOf(int valFlag);
    // The block whose storage copy holds `p`, in the order EIB, CWA, TWA,
    // COMMAREA, TCTUA; null when none does.
    CicsBlock* holder(const char* p);
    // `p` moved into the host buffer of the area whose storage copy holds it.
    char* translate(char* p);

    // The request path (CicsRuntime.cpp).
    void serve(CicsArguments& args, CicsHandling handling);
    void callHost(CicsArguments& args);
    void handleCondition(CicsArguments& args);
    void link(CicsArguments& args);
    // The SET option through a cell of the bridge; copyReturnedData after the host.
    void prepareSet(CicsArguments& args, int setSlot);
    void copyReturnedData(CicsArguments& args, int setSlot, int lengthSlot);
    void defaultReadnextLength(CicsArguments& args);

    // EIBRESP and EIBRESP2 of the host EIB; 0 when no EIB is known.
    int32_t hostEibField(std::size_t offset) const;
    // The response of a command served in the machine: kept, and put into the host EIB.
    void setMachineResponse(int32_t resp);

    // Storing into an operand (CicsMachineCommands.cpp): a register takes
    // bits 32-63 (fullword), 48-63 (halfword) or all 64 (address).
    void storeFullword(CicsOperand target, uint32_t value);
    void storeHalfword(CicsOperand target, uint16_t value);
    void storeAddress(CicsOperand target, uint64_t value);
    uint64_t readAddress(CicsOperand source) const;
    std::string programName(CicsOperand nameAddr) const;

    // Prologue steps (CicsDataAreas.cpp).
    void fetchWorkArea(CicsBlock& block, int (*size)(), const char* sizeName, int area);
    // cics_address for one area: its host address into `*ptr`.
    void askAddress(int area, char** ptr);
    void fetchCommarea();
    void fetchEib();
    void copyIntoNewBlock(CicsBlock& block);
    // Gives the block's storage back and empties it; its address stays, to be
    // seen until the next prologue.
    void releaseBlock(CicsBlock& block);
    // Forgets what the runs before an outermost run left; areas a native
    // caller pushed stay.
    void startOutermostRun();

    CicsBlock cwa, twa, acee, tctua, eib, eis, comm;
    uint64_t exitAddr[kCicsConditions];
    CicsContextHandler contextHandler;
    int runDepth = 0; // the entry run under way
    Interpreter* interpreter;
    Loader* loader;
    Memory* memory;
    DataArea* dataArea;
    PSW* psw;
    Register* gpr[16];
    std::string exit_label_[kCicsConditions];

    // Per request: the SET cell the host writes its pointer into, the
    // READNEXT default length, and how the response step answers. LINK keeps
    // the state of its request across the linked program's requests.
    alignas(8) uint8_t setCell[8] = {};
    uint8_t readnextLength[2] = {};
    struct RequestState {
        bool servedInMachine = false; // the command's own response, not the host EIB
        int32_t machineResp = 0;
        bool noHandle = false;
        bool endsRun = false; // the host ended the program's run (RETURN, XCTL)
    } request;

    static CicsRuntime* instance;
};

} // namespace tavix::vm
