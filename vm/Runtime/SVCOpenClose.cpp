// OPEN (SVC 19), CLOSE (SVC 20), OPEN TYPE=J (SVC 22) and RDJFCB (SVC 64):
// the handlers of the DCBs in the program's list are created, opened, closed
// and forgotten; OPEN runs the open exits and stores the access-method routine
// addresses into the DCBs.
#include <cstdio>
#include <cstring>
#include <string>

#include "common/RunTimeMessage.h"
#include "host/HostCall.h"
#include "host/Lorn.h"
#include "host/Vexa.h"
#include "vm/Interpreter.h"
#include "vm/Loader.h"
#include "vm/Runtime/DcbFieldCheck.h"
#include "vm/Runtime/HexText.h"
#include "vm/Runtime/ProgramAbend.h"
#include "vm/Runtime/SVCRuntime.h"
#include "vm/Runtime/ServedMacrf.h"
#include "vm/io_refactoring/IOHandlerFactory.h"
#include "vm/io_refactoring/NVSAMHandler.h"
#include "vm/io_refactoring/wrapper/ACBWrapper.h"
#include "vm/io_refactoring/wrapper/BlockBytes.h"
#include "vm/io_refactoring/wrapper/DCBWrapper.h"

namespace tavix::vm {

namespace {
constexpr uint8_t kLastEntry = 0x80;
constexpr uint32_t kMask24 = 0xFFFFFF;
constexpr uint32_t kMask31 = 0x7FFFFFFF;
constexpr uint64_t kOpenFailed = 8;
constexpr uint64_t kSvcLength = 2;
// A DCB's request routine address: 3 bytes, overlapping the MACRF at 50.
constexpr std::size_t kRoutineField = 49;

// Exit-list entry codes.
constexpr uint8_t kExitCodeMask = 0x7F;
constexpr uint8_t kOpenExit = 5;
constexpr uint8_t kJfcbExit = 7;
// The fourteenth entry (offset 52) must carry the end mark.
constexpr uint64_t kLastExitOffset = 52;

// JFCB fields.
constexpr uint64_t kJfcbDsname = 0;
constexpr std::size_t kJfcbDsnameLength = 44;
constexpr uint64_t kJfcbDsorg = 98;
constexpr uint64_t kJfcbRecfm = 100;
constexpr uint64_t kJfcbBlksize = 102;
constexpr uint64_t kJfcbLrecl = 104;
constexpr uint64_t kJfcbVolsers = 118;
constexpr std::size_t kJfcbVolsersLength = 30;

constexpr RuntimeType kWriteRead = SYSTEM_RUNTIME_WRITE_READ, kGet = SYSTEM_RUNTIME_GET, kPut = SYSTEM_RUNTIME_PUT,
                      kNone = SYSTEM_RUNTIME_NOTFOUND;

const ServedMacrf* findServedMacrf(uint16_t macrf) {
    const std::size_t index = servedMacrfIndex(macrf);
    return index < kServedMacrfCount ? &kServedMacrfs[index] : nullptr;
}

// The directions of a MACRF's requests: a column of the table below.
enum Requests { kInputOnly, kOutputOnly, kBoth };
Requests requestsOf(uint16_t macrf) {
    const bool input = (macrf >> 8) != 0;
    const bool output = (macrf & 0xFF) != 0;
    return input && output ? kBoth : input ? kInputOnly : kOutputOnly;
}

// How OPEN takes each option (the low four bits of the option byte), by
// access method and by the directions of the MACRF's requests: the option the
// data set is opened with, or kRefused when the MACRF has no request for the
// direction OPEN starts in (ABEND S013, the data set untouched). A data set
// is opened for writing only for a DCB that may write under the option.
// RDBACK and OUTINX are not served (ABEND S013); the other codes name no option.
// QSAM takes OUTIN as OUTPUT, INOUT and UPDAT as INPUT (a PUT then reaches
// the GET routine). BSAM's OUTIN is output (DISP=MOD extends) whose READs,
// after the last block written, meet the end of data; its
// INOUT starts as input, a WRITE after READs ending the data set after the
// block written; its UPDAT starts as input, a WRITE rewriting in place the
// block last READ.
constexpr uint8_t kOptionMask = 0x0F;
constexpr uint8_t kRefused = 0xFF;
constexpr uint8_t X = kRefused;
struct OpenOption {
    uint8_t code;
    const char* name;
    bool served;
    bool input;        // the direction OPEN starts in
    uint8_t queued[3]; // by Requests
    uint8_t basic[3];
};
// Each row: code, name, served, input, then QSAM's and BSAM's options by
// Requests (input only, output only, both).
constexpr OpenOption kOpenOptions[] = {
    {0, "INPUT", true, true, {0, X, 0}, {0, X, 0}},         {1, "RDBACK", false, true, {X, X, X}, {X, X, X}},
    {3, "INOUT", true, true, {0, X, 0}, {0, X, 3}},         {4, "UPDAT", true, true, {0, X, 0}, {0, X, 4}},
    {6, "OUTINX", false, false, {X, X, X}, {X, X, X}},      {7, "OUTIN", true, false, {X, 15, 15}, {X, 15, 7}},
    {14, "EXTEND", true, false, {X, 14, 14}, {X, 14, 14}},  {15, "OUTPUT", true, false, {X, 15, 15}, {X, 15, 15}},
};

const OpenOption* findOpenOption(uint8_t option) {
    for (const OpenOption& entry : kOpenOptions)
        if (entry.code == (option & kOptionMask)) return &entry;
    return nullptr;
}

// MACRF=(GM,PM) as the DCB macro writes it, or MACRF=X'hhhh' when a byte
// holds a request set the macro does not name.
std::string macrfText(uint16_t macrf) {
    struct Named {
        uint8_t bits;
        const char* name;
    };
    static constexpr Named kInput[] = {{0x50, "GM"}, {0x48, "GL"}, {0x20, "R"}, {0x24, "RP"}};
    static constexpr Named kOutput[] = {{0x50, "PM"}, {0x48, "PL"}, {0x20, "W"}, {0x24, "WP"}};
    std::string names;
    auto add = [&names](uint8_t bits, const auto& table) {
        if (bits == 0) return true;
        for (const Named& entry : table)
            if (entry.bits == bits) {
                names += (names.empty() ? "" : ",") + std::string(entry.name);
                return true;
            }
        return false;
    };
    if (add(static_cast<uint8_t>(macrf >> 8), kInput) && add(static_cast<uint8_t>(macrf & 0xFF), kOutput) &&
        !names.empty())
        return "MACRF=(" + names + ")";
    char hex[16];
    std::snprintf(hex, sizeof hex, "MACRF=X'%04X'", macrf);
    return hex;
}


// `text` cut at `length` and blank-padded to it.
void putPadded(Memory* memory, uint64_t addr, const char* text, std::size_t length) {
    const std::size_t used = strnlen(text, length);
    memory->copyVirtualToTavix(addr, text, used);
    memory->set(addr + used, ' ', length - used);
}
} // namespace

SVCRuntime::ListEntry SVCRuntime::listEntry(int index) const {
    // Register 1 not zero: 4-byte entries, 24-bit addresses; else the list at
    // register 0 with 8-byte entries and 31-bit addresses.
    if (gpr[1]->getUInt64Value() != 0) {
        const uint64_t at = (gpr[1]->getUInt64Value() & kMask24) + 4 * static_cast<uint64_t>(index);
        return {memory->getUInt8Value(at), memory->getUInt32Value(at) & kMask24};
    }
    const uint64_t at = (gpr[0]->getUInt64Value() & kMask31) + 8 * static_cast<uint64_t>(index);
    return {memory->getUInt8Value(at), memory->getUInt32Value(at + 4) & kMask31};
}

template <typename Visit>
void SVCRuntime::walkExitList(const IOHandler& handler, uint64_t exlst, Visit visit) {
    for (uint64_t offset = 0;; offset += 4) {
        const uint32_t entry = memory->getUInt32Value(exlst + offset);
        if (!visit(static_cast<uint8_t>((entry >> 24) & kExitCodeMask), entry & kMask24)) return;
        if ((entry >> 24) & kLastEntry) return;
        if (offset >= kLastExitOffset)
            endByDataSetAbend(*interpreter, "S013", handler.GetDDNAME(),
                              "the exit list at " + hexText(exlst, 6) + " has no end mark X'80' in its " +
                                  std::to_string(offset / 4 + 1) + " entries",
                              static_cast<uint64_t>(psw->getPC()) + kSvcLength);
    }
}

// Runs the exit at `exit` as a subroutine of the SVC: register 14 holds the
// SVC's address and the run ends when the exit branches back to it, or when
// the program's run ends inside the exit (a branch to the exit address).
bool SVCRuntime::runExit(uint64_t exit) {
    const int64_t svcAddr = psw->getPC();
    gpr[14]->setUInt64Value(static_cast<uint64_t>(svcAddr));
    gpr[15]->setUInt64Value(exit);
    psw->setPC(static_cast<int64_t>(exit));
    while (psw->getPC() != svcAddr)
        if (interpreter->interpretInst()) return false;
    return true;
}

void SVCRuntime::dropHandler(IOHandler* handler, uint8_t* block) {
    if (handler->GetIOHandlerType() == IOHANDLER_NVSAM) {
        const uint64_t buffer = static_cast<NVSAMHandler*>(handler)->GetBuffer();
        if (buffer != 0) dataArea->releaseHeap(buffer);
    }
    IOHandlerFactory::EraseIOHandler(block);
}

// The record routine of a DCB and the option its data set is opened with,
// decided before anything is opened. A field the machine does not serve, a
// MACRF OPEN does not serve, one without a request for the direction OPEN
// starts in, or an option OPEN does not serve is the program's error: ABEND
// S013, as the mainframe's OPEN ends it, the data set untouched.
SVCRuntime::DcbRoutine SVCRuntime::chooseDcbRoutine(NVSAMHandler& handler, uint8_t option) {
    const DCBWrapper& dcb = handler.GetDCB();
    if (const std::string field = unservedDcbField(dcb); !field.empty()) refuseOpen(handler, field);
    const uint16_t macrf = dcb.GetMACR();
    const ServedMacrf* served = findServedMacrf(macrf);
    if (served == nullptr) refuseOpen(handler, "not supported " + macrfText(macrf));
    // An indexed data set serves GET and PUT only.
    if (!served->queued && dcb.GetDSORG() == DCBWrapper::kDsorgIS)
        refuseOpen(handler, "DSORG=IS is not served by " + macrfText(macrf) + " (GET and PUT only)");
    const OpenOption* named = findOpenOption(option);
    if (named == nullptr) refuseOpen(handler, "OPEN option " + hexText(option, 2) + " names no option");
    if (!named->served) refuseOpen(handler, std::string("OPEN ") + named->name + " is not served");
    const uint8_t openedAs = (served->queued ? named->queued : named->basic)[requestsOf(macrf)];
    if (openedAs == kRefused) refuseOpen(handler, macrfText(macrf) + " has no routine for OPEN " + named->name);
    const RuntimeType routine = !served->queued ? kWriteRead : named->input ? kGet : kPut;
    return {routine, served->locateBuffer, static_cast<uint8_t>((option & ~kOptionMask) | openedAs)};
}

void SVCRuntime::refuseOpen(NVSAMHandler& handler, const std::string& what) {
    // The OPEN returns after its SVC instruction, at the PC now.
    endByDataSetAbend(*interpreter, "S013", handler.GetDCB().GetDDNAME(), what,
                      static_cast<uint64_t>(psw->getPC()) + kSvcLength);
}

// A list entry whose block has no DD name is no DCB or ACB: OPEN cannot go
// on through it (after an entry without the end mark, the list reads on into
// whatever storage follows it).
uint8_t* SVCRuntime::openListBlock(int index, const ListEntry& entry) {
    uint8_t* block = IOHandlerFactory::GetBlockPtr(*memory, entry.block);
    if (entry.block != 0 && block::hasDdname(block)) return block;
    std::string what = "TAVIX: ABEND=S013 OPEN list entry " + std::to_string(index + 1) + " names no DCB: ";
    what += entry.block == 0 ? std::string("its address is 0")
                             : "the DDNAME field at " + hexText(entry.block + block::kDDNameOffset, 6) + " holds X'00'";
    if (index > 0) what += "; entry " + std::to_string(index) + " has no end mark X'80'";
    endByAbendAt(*interpreter, what, static_cast<uint64_t>(psw->getPC()) + kSvcLength);
}

// Stores the routine addresses into an opened block.
void SVCRuntime::storeRoutines(IOHandler* handler, uint64_t blockAddr, const DcbRoutine& dcbRoutine) {
    const int64_t block = static_cast<int64_t>(blockAddr);
    // An ACB, whatever its DSORG field holds.
    if (handler->GetIOHandlerType() != IOHANDLER_NVSAM) {
        loader->copySystemProgramAddress(block, SYSTEM_RUNTIME_VSAM_IO);
        return;
    }
    const uint16_t dsorg = handler->GetDSORG();
    if (dsorg == DCBWrapper::kDsorgPO) loader->copySystemProgramAddress(block, SYSTEM_RUNTIME_NOTE);
    auto* dcbHandler = static_cast<NVSAMHandler*>(handler);
    loader->copySystemProgramAddress(block, dcbRoutine.routine);
    if (dcbRoutine.locateBuffer)
        dcbHandler->AddBuffer(dataArea->allocHeap(dcbHandler->GetDCB().GetLRECL(), false, AMODE_24));
    loader->copySystemProgramAddress(block, SYSTEM_RUNTIME_CHECK);
    if (dsorg == DCBWrapper::kDsorgIS) loader->copySystemProgramAddress(block, SYSTEM_RUNTIME_SETL);
}

// After CLOSE a GET, PUT, READ or WRITE through the DCB branches to a system
// routine that ends the step naming the DD and the request, never into the
// storage the MACRF bytes would address. The stub stands for the MACRF.
void SVCRuntime::storeClosedRoutine(uint8_t* block) {
    const std::size_t index = servedMacrfIndex(DCBWrapper(block).GetMACR());
    if (index == kServedMacrfCount) return;
    const uint32_t stub = loader->closedDcbStub(index);
    block[kRoutineField] = static_cast<uint8_t>(stub >> 16);
    block[kRoutineField + 1] = static_cast<uint8_t>(stub >> 8);
    block[kRoutineField + 2] = static_cast<uint8_t>(stub);
}

void SVCRuntime::restoreClosedMacrf(uint8_t* block) {
    const uint32_t routine = (uint32_t{block[kRoutineField]} << 16) | (uint32_t{block[kRoutineField + 1]} << 8) |
                             block[kRoutineField + 2];
    const uint32_t first = loader->closedDcbStub(0);
    if (routine < first || (routine - first) % 4 != 0 || (routine - first) / 4 >= kServedMacrfCount) return;
    block[kRoutineField] = 0;
    DCBWrapper(block).SetMACR(kServedMacrfs[(routine - first) / 4].macrf);
}

// A failed entry ends the request with register 15 = 8 and leaves no handler
// behind, so that the program can open the DD again once the cause is gone.
void SVCRuntime::SVC19() {
    for (int index = 0;; ++index) {
        const ListEntry entry = listEntry(index);
        uint8_t* block = openListBlock(index, entry);
        if (block[0] != ACBWrapper::kBlockId) restoreClosedMacrf(block);
        IOHandler* handler = IOHandlerFactory::CreateIOHandler(block, memory, dataArea);
        if (handler == nullptr) return setReturnCode(kOpenFailed);

        // An ACB's exit list has the VSAM layout: only the VSAM handler reads it.
        const uint64_t exlst = handler->GetIOHandlerType() == IOHANDLER_NVSAM ? handler->GetEXLST() : 0;
        bool running = true;
        if (exlst != 0)
            walkExitList(*handler, exlst, [&](uint8_t code, uint64_t addr) {
                if (code == kOpenExit) running = runExit(addr);
                return running;
            });
        if (!running) return dropHandler(handler, block);
        DcbRoutine dcbRoutine{kNone, false, entry.option};
        if (handler->GetIOHandlerType() == IOHANDLER_NVSAM)
            dcbRoutine = chooseDcbRoutine(*static_cast<NVSAMHandler*>(handler), entry.option);
        if (handler->Open(dcbRoutine.option) < 0) {
            // A DCB OPEN cannot serve: the program's error, as a MACRF it does not serve.
            if (handler->GetIOHandlerType() == IOHANDLER_NVSAM) {
                auto* dcbHandler = static_cast<NVSAMHandler*>(handler);
                if (!dcbHandler->OpenRefusal().empty()) refuseOpen(*dcbHandler, dcbHandler->OpenRefusal());
            }
            dropHandler(handler, block);
            return setReturnCode(kOpenFailed);
        }
        setReturnCode(0);
        storeRoutines(handler, entry.block, dcbRoutine);
        if (entry.option & kLastEntry) return;
    }
}

// An entry whose address is 0 ends the list, with one warning: the list
// reads no further into the storage after an entry without its end mark. A
// block that is not open (closed before, or never opened) is passed over
// with one warning and register 15 = 0.
void SVCRuntime::SVC20() {
    for (int index = 0;; ++index) {
        const ListEntry entry = listEntry(index);
        if (entry.block == 0) {
            std::string what = "TAVIX: WARNING, CLOSE list entry " + std::to_string(index + 1) + " names no DCB";
            if (index > 0) what += "; entry " + std::to_string(index) + " has no end mark X'80'";
            runTimeMessage(what);
            return;
        }
        uint8_t* block = IOHandlerFactory::GetBlockPtr(*memory, entry.block);
        IOHandler* handler = IOHandlerFactory::FindRegistered(block);
        if (handler != nullptr) {
            const bool dcb = handler->GetIOHandlerType() == IOHANDLER_NVSAM;
            const int rc = handler->Close();
            if (rc == NVSAMHandler::kRefused && handler->GetIOHandlerType() == IOHANDLER_NVSAM) {
                const NVSAMHandler::Refusal& refusal = static_cast<NVSAMHandler*>(handler)->RequestRefusal();
                endByDataSetAbend(*interpreter, refusal.code, handler->GetDDNAME(), refusal.what,
                                  static_cast<uint64_t>(psw->getPC()) + kSvcLength);
            }
            dropHandler(handler, block);
            if (dcb) storeClosedRoutine(block);
            gpr[15]->setInt64Value(rc);
        } else {
            char ddname[9] = {};
            std::memcpy(ddname, block + block::kDDNameOffset, block::kDDNameLength);
            runTimeMessage(std::string("TAVIX: WARNING, TRYING TO CLOSE UNOPEND DATASET = [") + ddname + "]");
            setReturnCode(0);
        }
        if (entry.option & kLastEntry) return;
    }
}

// The record attributes of the program's JFCB go into the DCB, then OPEN.
void SVCRuntime::SVC22() {
    setReturnCode(0);
    const uint64_t blockAddr = memory->getUInt32Value(gpr[1]->getUInt64Value()) & kMask24;
    uint8_t* block = openListBlock(0, {0, blockAddr});
    IOHandler* handler = IOHandlerFactory::CreateIOHandler(block, memory, dataArea);
    if (handler == nullptr) return setReturnCode(kOpenFailed);
    // An ACB has no JFCB to take.
    if (handler->GetIOHandlerType() != IOHANDLER_NVSAM)
        endByDataSetAbend(*interpreter, "S013", handler->GetDDNAME(), "OPEN TYPE=J of an ACB is not served",
                          static_cast<uint64_t>(psw->getPC()) + kSvcLength);

    // Inactive entries (code 0) and the exits OPEN takes without effect are
    // passed over.
    uint64_t jfcb = 0;
    const uint64_t exlst = handler->GetEXLST();
    if (exlst != 0)
        walkExitList(*handler, exlst, [&](uint8_t code, uint64_t addr) {
            if (code == kJfcbExit) {
                jfcb = addr;
            } else if (code != 0 && code != 1 && code != kOpenExit && code != 6 && code != 17) {
                endByDataSetAbend(*interpreter, "S013", handler->GetDDNAME(),
                                  "OPEN TYPE=J does not serve EXLST entry code " + std::to_string(code) +
                                      " (EXLST TYPE =[" + std::to_string(code) + "])",
                                  static_cast<uint64_t>(psw->getPC()) + kSvcLength);
            }
            return true;
        });
    // Without a JFCB in the exit list the DCB keeps its attributes.
    if (jfcb != 0) {
        DCBWrapper& dcb = static_cast<NVSAMHandler*>(handler)->GetDCB();
        dcb.SetRECFM(memory->getUInt8Value(jfcb + kJfcbRecfm));
        dcb.SetBLKSIZE(memory->getUInt16Value(jfcb + kJfcbBlksize));
        dcb.SetLRECL(memory->getUInt16Value(jfcb + kJfcbLrecl));
    }
    dropHandler(handler, block);
    SVC19();
}

// Fills the program's JFCB from the DD table and the catalog.
void SVCRuntime::SVC64() {
    const uint64_t blockAddr = memory->getUInt32Value(gpr[1]->getUInt64Value()) & kMask24;
    uint8_t* block = IOHandlerFactory::GetBlockPtr(*memory, blockAddr);
    if (!block::hasDdname(block)) {
        // No DD name: no DD to tell of, as for a name the DD table lacks.
        runTimeMessage("RDJFCB: NO EXIST DD");
        return setReturnCode(4);
    }
    IOHandler* handler = IOHandlerFactory::CreateIOHandler(block, memory, dataArea);
    if (handler == nullptr) return setReturnCode(kOpenFailed);
    const std::string ddname = handler->GetDDNAME();
    const int index = TAVIX_HOST_CALL(lorn_get)(ddname.c_str());
    if (index < 0) {
        // No DD: the JFCB stays as it was.
        runTimeMessage("RDJFCB: NO EXIST DD");
        dropHandler(handler, block);
        return setReturnCode(4);
    }
    lorn_dcbs* dcbs = TAVIX_HOST_CALL(lorn_get_dcbs)(index);
    int flags = 0;
    TAVIX_HOST_CALL(vexa_dcb_get_flag)(dcbs, 0, &flags);
    bool nameFailed = false;
    const uint64_t exlst = handler->GetEXLST();
    if (exlst != 0)
        walkExitList(*handler, exlst, [&](uint8_t code, uint64_t jfcb) {
            if (code != kJfcbExit) return true;
            char dsname[65] = {};
            const int rc = TAVIX_HOST_CALL(vexa_dcb_dsname)(dcbs, 0, dsname);
            if (rc < 0) {
                std::fprintf(stderr, "RDJFCB: vexa_dcb_dsname() error. ddname(%s), errcode(%d)\n", ddname.c_str(),
                             rc);
                nameFailed = true;
                return false;
            }
            putPadded(memory, jfcb + kJfcbDsname, dsname, kJfcbDsnameLength);
            memory->setUInt16Value(jfcb + kJfcbDsorg, handler->GetDSORG());
            const bool dcb = handler->GetIOHandlerType() == IOHANDLER_NVSAM;
            memory->setUInt8Value(jfcb + kJfcbRecfm, dcb ? static_cast<NVSAMHandler*>(handler)->GetDCB().GetRECFM() : 0);
            int blockSize = 0;
            int recordLength = 0;
            TAVIX_HOST_CALL(vexa_dcb_cisize)(dcbs, 0, &blockSize, &recordLength);
            memory->setUInt16Value(jfcb + kJfcbBlksize,
                                   static_cast<uint16_t>((flags & VEXA_FLAG_NO_BLKSIZE) ? 0 : blockSize));
            memory->setUInt16Value(jfcb + kJfcbLrecl,
                                   static_cast<uint16_t>((flags & VEXA_FLAG_NO_LRECL) ? 0 : recordLength));
            char volsers[64] = {};
            TAVIX_HOST_CALL(vexa_dcb_volser)(dcbs, 0, volsers);
            putPadded(memory, jfcb + kJfcbVolsers, volsers, kJfcbVolsersLength);
            return true;
        });
    if (!nameFailed) setReturnCode(0);
    dropHandler(handler, block);
    const int rc = TAVIX_HOST_CALL(lorn_discard)(index);
    if (rc < 0) std::fprintf(stderr, "RDJFCB: lorn_discard() error. ddname(%s), errcode(%d)\n", ddname.c_str(), rc);
}

} // namespace tavix::vm
