#pragma once
// The program loader: object files and native programs, their entries, labels and
// symbols, the system stubs and the low-storage control blocks.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/CommDef.h"
#include "vm/ExternalSymbol.h"
#include "vm/InternalSymbol.h"
#include "vm/Logger.h"
#include "vm/LoaderObjectCache.h"
#include "vm/ObjectFile.h"
#include "vm/Program.h"
#include "vm/ProgramName.h"
#include "vm/TavixDebugInfo.h"

// entry parameters: the record of the exported entry functions (global, see vm/TavixVM.h)
struct tavix_param;

namespace tavix::vm {

class DataArea;

class Loader {
public:
    // First stub address (the exit address 8192 lies below it).
    static constexpr int64_t systemProgramStart = 8196;
    // Size of the area of the low-storage control blocks.
    static constexpr uint64_t systemDataSize = 4566;
    // Smallest area of a named common section.
    static constexpr uint64_t commonSectionSize = 4096;

    // Builds the stub area and the control blocks.
    Loader(DataArea* dataArea, Logger* logger, bool cicsFlag);
    ~Loader();
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    // ---- program search and lifecycle
    // The VM address of an entry, loading its program and what that refers to; -1 when
    // not found (a warning line is printed).
    int64_t loadProgram(const std::string& programName, const std::string& entryName);
    // Loads one object file found along libPath (colon-separated); the entry's VM
    // address, or -1 when no object file is found or the entry is not defined.
    int64_t loadAsmProgram(const std::string& programName, const std::string& entryName, const std::string& libPath);
    // Registers the native program <programName>_TAVIX_VM_EXIT found along libPath; its
    // cell address, or -1.
    int64_t loadNonAsmProgram(const std::string& programName, const std::string& libPath);
    Program& addProgramTAVIX(const std::string& programName, int64_t lc, uint64_t programSize,
                             AddressModeType amode, bool shared);
    Program& addProgramELF(const std::string& programName, int64_t lc, void* virtualAddr);
    // A symbol of the process, else of the library dlopen_name (kept open until clear).
    // With `failure` given: when the library file is there but cannot be opened or
    // lacks the symbol, the host's reason.
    void* Dlsym(const std::string& dlopen_name, const std::string& dlsym_name, std::string* failure = nullptr);
    // 0, or 4 when no program of that name is loaded.
    int deleteProgram(const std::string& programName);
    int deleteAllProgram();
    void clear(bool cicsFlag);

    // entry parameters (vm/LoaderParameters.cpp)
    // Copies the buffers onto the entry stack; appends each copy's VM address.
    void loadParameters(::tavix_param* param, int paramCnt, std::vector<int64_t>& paramAddrList, int depth);
    // The 4-byte address list (last word with the high bit) and register 1; R1 = 0 without parameters.
    void buildParameterAddressList(const std::vector<int64_t>& paramAddrList);
    // An 80-byte zeroed save area below the list; its VM address.
    int64_t buildSaveArea();
    int freeSaveArea(int64_t saveArea);
    void freeParameterAddressList(const std::vector<int64_t>& paramAddrList);
    // Copies changed bytes back to the buffers and releases their stack space.
    int storeParameters(::tavix_param* param, int paramCnt, int depth);

    // True for a name of letters, digits, @ # $ _ and - of at most 18 characters: the
    // only names the loader looks for.
    static bool isValidProgramName(std::string_view name) { return tavix::vm::isValidProgramName(name); }

    // The directories of a colon-separated list; empty elements are skipped.
    static std::vector<std::string> splitPath(const std::string& libPath);

    // ---- object files
    // Fills external references from the entry registry; the name of the first one
    // that cannot be filled, or "".
    std::string resolveExternalSymbol();
    // Object files by path, as a mode walk found them.
    using WalkedObjects = std::map<std::string, std::shared_ptr<const ObjectFile>>;
    // The modes of a program and the programs it refers to; `walked` gets the object
    // files read for them, for the load that follows.
    void getGlobalAddressMode(const std::string& fileName, AddressModeType& amode, AddressModeType& rmode,
                              WalkedObjects& walked);
    int64_t findLocationByCommonSectionName(const std::string& sectionName) const;
    int64_t allocateCommonSection(const std::string& sectionName, uint64_t size);
    // Size of the area of a named common section, 0 when there is none.
    uint64_t getCommonSectionSize(const std::string& sectionName) const;
    AddressModeType getGlobalAMODE() const { return global_amode; }
    AddressModeType getGlobalRMODE() const { return global_rmode; }

    // ---- lookups
    int64_t findGlobalEntry(const std::string& entryName) const;
    // Size of the program of that name, 0 when not loaded (or native).
    uint64_t getProgramSizeTAVIX(const std::string& programName) const;
    // Whether any native program is loaded.
    bool hasProgramELF() const { return !VirtualAddrMap.empty(); }
    // The host function of a native program at exactly that VM address, or null.
    void* findProgramELF(int64_t lc) const {
        if (VirtualAddrMap.empty())
            return nullptr;
        auto it = VirtualAddrMap.find(lc);
        return it == VirtualAddrMap.end() ? nullptr : it->second;
    }
    // An address for messages: "X'<8 hex digits>' (<program>+X'<offset>')", or
    // "(IN NO PROGRAM)" when no loaded object program holds it.
    std::string describeLocation(uint64_t addr) const;
    // The addressing mode of the loaded program; the process's object mode (24-bit when
    // not yet fixed) for a name that is not loaded.
    AddressModeType getAddressMode(const std::string& programName) const;
    const InternalSymbol* getInternalSymbolByName(const std::string& programName, const std::string& name) const;
    const InternalSymbol* getInternalSymbolByLC(int64_t lc) const;
    std::map<int64_t, std::string> getLabelMap() const { return GlobalLabelMap; }
    std::map<std::string, int64_t> getEntryMap() const { return GlobalEntryMap; }
    std::map<std::string, Program> getProgramMap() const { return ProgramMap; }
    std::vector<std::string> getAsmiPath() const { return code_path; }
    std::vector<TavixDebugInfo*> getDebugLCTable() const { return debug_info; }
    DataArea* getDataArea() const { return dataArea; }
    // Label trace at level 2, called before every instruction.
    void printLabel(int64_t lc) const {
        if (logger->checkLogCondition(Logger::LEVEL_LABEL))
            printLabelLine(lc);
    }
    void eraseProgramLabel(const Program& program);
    void eraseAllLabel() { GlobalLabelMap.clear(); }

    // ---- system stubs and low storage
    void loadAllSystemProgram();
    int64_t loadSystemProgram(RuntimeType type, int64_t addr, int64_t size);
    int64_t findSystemProgramAddr(RuntimeType systemProgram) const;
    // The type of the stub at exactly `lc`; any other address ends the process,
    // the message naming the branch at `branchAt` when it is given (not negative).
    RuntimeType findSystemProgramEnum(int64_t lc, int64_t branchAt = -1) const {
        const uint64_t offset = static_cast<uint64_t>(lc) - static_cast<uint64_t>(systemProgramStart);
        if (offset < stubTypeAt.size() && stubTypeAt[offset] != kNoStubType)
            return static_cast<RuntimeType>(stubTypeAt[offset]);
        noSystemProgramAt(lc, branchAt);
    }
    void copySystemProgramAddress(int64_t dcbAddr, RuntimeType systemProgram);
    // The closed-DCB stub of row `macrfIndex` of the MACRFs OPEN serves.
    uint32_t closedDcbStub(std::size_t macrfIndex) const {
        return static_cast<uint32_t>(findSystemProgramAddr(SYSTEM_RUNTIME_CLOSED_DCB)) + 4 * static_cast<uint32_t>(macrfIndex);
    }
    void setSystemProgramSize(uint64_t size) {
        systemProgramSize = size;
        updatePlainBranchFloor();
    }
    uint64_t getSystemProgramSize() const { return systemProgramSize; }
    // Every branch target above this address is a plain branch: above the stub
    // area while no native program is loaded; all ones while one is.
    uint64_t getPlainBranchFloor() const { return plainBranchFloor; }
    void loadAllSystemData();
    // VM address of the control-block area of the last build.
    int64_t getSystemDataAddress() const { return systemDataAddr; }

private:
    void printLabelLine(int64_t lc) const;
    void updatePlainBranchFloor() {
        plainBranchFloor = !hasProgramELF() ? static_cast<uint64_t>(systemProgramStart) + systemProgramSize
                                                  : ~uint64_t{0};
    }
    // The message of a branch to an address that holds no stub, then status 255 as
    // a program check ends (the outputs kept).
    [[noreturn]] void noSystemProgramAt(int64_t lc, int64_t branchAt) const;
    // The first "<dir>/<name>.asmo" of the directories that is a readable regular file;
    // `kept` gets its parsed object when the walk before the load found it, or when the
    // file is unchanged since it was read (then it is not opened again), else null.
    std::string findObjectFile(const std::vector<std::string>& dirs, const std::string& programName,
                               const WalkedObjects& walked, std::shared_ptr<const ObjectFile>& kept) const;
    // The records of one object file in file order, then the readers of each kind
    // (heapPointer: the program's load address).
    void loadObjectRecords(const ObjectFile& object, Program& program, const std::string& path);
    void loadSymbol(const ObjectFile::Symbol& symbol, int64_t heapPointer);
    void loadExternalSymbol(const ObjectFile::External& external, int64_t heapPointer);
    void loadEntry(const ObjectFile::Entry& entry, int64_t heapPointer, Program& program);
    void loadLabel(const ObjectFile::Label& label, int64_t heapPointer, Program& program);
    void loadRelocate(const ObjectFile::Relocation& relocation, int64_t heapPointer, uint8_t* image);
    void loadDebugInfo(const ObjectFile::Debug& debug, int64_t heapPointer, const Program& program);
    // Makes or checks the area of a common section that needs `extent` bytes.
    int64_t ensureCommonSection(const std::string& sectionName, uint64_t extent, const std::string& path);
    [[noreturn]] void objectFileError(const std::string& path, const std::string& reason) const;
    [[noreturn]] void plainFatal(const std::string& line) const;
    void walkAddressMode(const std::string& fileName, AddressModeType& amode, AddressModeType& rmode,
                         std::vector<std::string>& visited, WalkedObjects& walked);
    // Directories of STEPLIB then LD_LIBRARY_PATH, empty elements skipped.
    static std::vector<std::string> searchDirectories();
    void releaseLibraries();
    // The warning of a program search that found nothing usable, with the lists
    // searched and what the search found without success (searchNotes).
    void printSearchFailure(const std::string& programName, const std::string& entryName) const;

    bool cicsFlag;
    Logger* logger;
    DataArea* dataArea;
    std::vector<void*> dlopen_vector_;
    // Files the current program search found but could not use, one line each.
    std::vector<std::string> searchNotes;
    std::map<std::string, Program> ProgramMap;
    std::unordered_map<int64_t, void*> VirtualAddrMap;
    std::map<std::string, int64_t> GlobalEntryMap;
    std::map<std::string, int64_t> commonSectionTable;
    std::map<std::string, uint64_t> commonSectionSizes; // area size of each common section
    std::vector<ExternalSymbol> externalSymbolVector;
    std::map<std::string, InternalSymbol> internalSymbolMap;
    std::map<int64_t, InternalSymbol> internalSymbolLCMap;
    std::map<int64_t, std::string> GlobalLabelMap;
    // The stub address of each system routine type, kNoStub for none.
    static constexpr int64_t kNoStub = -1;
    std::array<int64_t, SYSTEM_RUNTIME_CLOSED_DCB + 1> systemProgramAddr{};
    // The type of the stub at each address of the stub area (offset from
    // systemProgramStart), kNoStubType between stubs.
    static constexpr int8_t kNoStubType = -1;
    std::vector<int8_t> stubTypeAt;
    uint64_t systemProgramSize = 0;
    uint64_t plainBranchFloor = static_cast<uint64_t>(systemProgramStart);
    AddressModeType global_amode = AMODE_ANY;
    AddressModeType global_rmode = AMODE_ANY;
    std::vector<TavixDebugInfo*> debug_info;
    std::vector<std::string> code_path;
    int64_t systemDataAddr = 0;
    // Parsed object files, kept across clear while their files are unchanged.
    ObjectCache objectCache;
};

} // namespace tavix::vm
