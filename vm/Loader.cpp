// Program search, native programs, registries and the loader's lifecycle.
#include "vm/Loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "common/files/StepEnd.h"
#include "error/TavixErrorHandler.h"
#include "vm/DataArea.h"

namespace tavix::vm {

namespace {

// "<variable> [<value>]", or "<variable> EMPTY" / "<variable> NOT SET".
std::string searchListText(const char* variable) {
    const char* value = std::getenv(variable);
    if (value == nullptr)
        return std::string(variable) + " NOT SET";
    // A set but empty variable still passes the null tests in loadProgram, yet splitPath then
    // yields no directory, so the warning tells this case from an unset one.
    if (*value == '\0')
        return std::string(variable) + " EMPTY";
    return std::string(variable) + " [" + value + "]";
}

// The host's reason for the last failed dlopen or dlsym.
std::string lastDlError() {
    // dlerror hands out the pending reason once and then forgets it, so this has to run right
    // after the failed call. A repeated call gives null and so the fallback text.
    const char* text = ::dlerror();
    return text != nullptr ? text : "no reason given";
}

} // namespace

Loader::Loader(DataArea* dataArea, Logger* logger, bool cicsFlag)
    : cicsFlag(cicsFlag), logger(logger), dataArea(dataArea) {
    loadAllSystemProgram();
    loadAllSystemData();
    // AMODE_ANY in both fields means the object modes are not fixed yet; loadAsmProgram tests for
    // exactly that pair.
    global_amode = AMODE_ANY;
    global_rmode = AMODE_ANY;
}

Loader::~Loader() {
    releaseLibraries();
    for (TavixDebugInfo* info : debug_info)
        delete info;
}

void Loader::plainFatal(const std::string& line) const {
    std::printf("EXECUTED INSTRUCTION COUNT = [%llu]\n", static_cast<unsigned long long>(logger->getInstCount()));
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    endStepByFailure();
}

std::vector<std::string> Loader::splitPath(const std::string& libPath) {
    std::vector<std::string> dirs;
    size_t start = 0;
    // Each round starts one past the last colon, and the loop ends when that exceeds the size.
    // "/a::/b" has size 6: it gives "/a" from 0 to 2, nothing at 3, where start and end are equal,
    // then "/b" from 4 to 6. No element is empty, so callers may use back() on each.
    while (start <= libPath.size()) {
        size_t end = libPath.find(':', start);
        if (end == std::string::npos)
            end = libPath.size();
        if (end > start)
            dirs.push_back(libPath.substr(start, end - start));
        start = end + 1;
    }
    return dirs;
}

std::vector<std::string> Loader::searchDirectories() {
    std::vector<std::string> dirs;
    for (const char* name : {"STEPLIB", "LD_LIBRARY_PATH"}) {
        if (const char* value = std::getenv(name)) {
            for (std::string& dir : splitPath(value))
                dirs.push_back(std::move(dir));
        }
    }
    return dirs;
}

int64_t Loader::loadProgram(const std::string& programName, const std::string& entryName) {
    logger->printLog("Loader::loadProgram()", Logger::LEVEL_ALL);
    int64_t addr = findGlobalEntry(entryName);
    if (addr < 0) {
        searchNotes.clear();
        if (isValidProgramName(programName) && isValidProgramName(entryName)) {
            const char* steplib = std::getenv("STEPLIB");
            const char* ldPath = std::getenv("LD_LIBRARY_PATH");
            // Object files are tried along both lists before native libraries, so an object file
            // in LD_LIBRARY_PATH wins over a native program in STEPLIB. Each step runs only while
            // addr is still negative.
            if (steplib != nullptr)
                addr = loadAsmProgram(programName, entryName, steplib);
            if (addr < 0 && ldPath != nullptr)
                addr = loadAsmProgram(programName, entryName, ldPath);
            if (addr < 0 && steplib != nullptr)
                addr = loadNonAsmProgram(programName, steplib);
            if (addr < 0 && ldPath != nullptr)
                addr = loadNonAsmProgram(programName, ldPath);
        }
        if (addr < 0) {
            printSearchFailure(programName, entryName);
            return -1;
        }
        // The new program may refer to others. Loading the first missing one runs this method
        // again: if P needs Q and Q needs R, the call for P loads Q, and the call for Q loads R.
        // The nested result is not tested, since a name that is still missing shows up in the next
        // resolveExternalSymbol.
        const std::string missing = resolveExternalSymbol();
        if (!missing.empty())
            loadProgram(missing, missing);
    }
    const std::string unresolved = resolveExternalSymbol();
    if (!unresolved.empty())
        TavixErrorHandler::getErrorHandler()->assertNow(VM_EXTERNAL_SYMBOL_NOT_FOUND, 255, "SYMBOL = " + unresolved,
                                                        logger->getInstCount());
    logger->printLog(programName, Logger::LEVEL_ALL);
    return addr;
}

void Loader::printSearchFailure(const std::string& programName, const std::string& entryName) const {
    std::printf("[WARNING] TAVIXE: CANNOT FIND LOADABLE PROGRAM. [%s.asmo] OR [%s_TAVIX_VM_EXIT.so]\n",
                programName.c_str(), programName.c_str());
    // This is the test loadProgram makes before it searches; when it fails, neither list was used,
    // so naming them would mislead.
    if (!isValidProgramName(programName) || !isValidProgramName(entryName)) {
        std::printf("TAVIX: NOTHING SEARCHED: [%s] AND [%s] MUST BE PROGRAM NAMES\n", programName.c_str(),
                    entryName.c_str());
    } else {
        std::printf("TAVIX: SEARCHED %s, %s\n", searchListText("STEPLIB").c_str(),
                    searchListText("LD_LIBRARY_PATH").c_str());
    }
    for (const std::string& note : searchNotes)
        std::printf("TAVIX: %s\n", note.c_str());
    std::fflush(stdout);
}

int64_t Loader::loadNonAsmProgram(const std::string& programName, const std::string& libPath) {
    logger->printLog("Loader::loadNonAsmProgram()", Logger::LEVEL_ALL);
    if (!isValidProgramName(programName))
        return -1;
    const std::string exitName = programName + "_TAVIX_VM_EXIT";
    const auto lookUp = [this](const std::string& dir, const std::string& name) -> void* {
        // For directory /x/ and name P the tries are /x/P.so, /x/libP.so and /x/P. A file that is
        // there but fails leaves a note for printSearchFailure, and the next spelling is still
        // tried.
        for (const std::string& file : {dir + name + ".so", dir + "lib" + name + ".so", dir + name}) {
            std::string failure;
            if (void* symbol = Dlsym(file, name, &failure))
                return symbol;
            if (!failure.empty())
                searchNotes.push_back("NATIVE LIBRARY [" + file + "] NOT USABLE: " + failure);
        }
        return nullptr;
    };
    void* own = nullptr;
    void* exitFunction = nullptr;
    std::string foundIn;
    // The two symbols may come from different directories, so the walk goes on until it has both
    // or runs out of directories.
    for (const std::string& entry : splitPath(libPath)) {
        const std::string dir = entry.back() == '/' ? entry : entry + "/";
        // The program's own library first, opened globally for the exit library.
        if (own == nullptr)
            own = lookUp(dir, programName);
        if (exitFunction == nullptr) {
            exitFunction = lookUp(dir, exitName);
            if (exitFunction != nullptr)
                foundIn = entry;
        }
        if (own != nullptr && exitFunction != nullptr)
            break;
    }
    // Only the exit function is required. The program's own symbol may be absent, for example when
    // the exit library does not need it.
    if (exitFunction == nullptr)
        return -1;
    // The cell's address stands for the native program: it is the entry address, the key in
    // VirtualAddrMap and the value stored in the cell. A cell at X'9000' holds 00009000, and
    // findProgramELF for X'9000' gives exitFunction.
    const int64_t cell = static_cast<int64_t>(dataArea->allocHeap(4, false, AMODE_24));
    Program& program = addProgramELF(programName, cell, exitFunction);
    program.addEntry(programName, cell, GlobalEntryMap);
    dataArea->getMemory()->setUInt32Value(static_cast<uint64_t>(cell), static_cast<uint32_t>(cell));
    if (!(dataArea->getStackPointer() > cell + 4))
        logger->printLog("TAVIX: memory corrupted", Logger::LEVEL_ERROR);
    logger->printLog(foundIn, Logger::LEVEL_ALL);
    return cell;
}

Program& Loader::addProgramTAVIX(const std::string& programName, int64_t lc, uint64_t programSize,
                                 AddressModeType amode, bool shared) {
    // The check has to come first, because emplace would silently keep the older program. The
    // returned reference stays good while other programs are added, as map nodes do not move.
    if (ProgramMap.count(programName) != 0)
        TavixErrorHandler::getErrorHandler()->assertNow(VM_LOAD_PROGRAM_TWICE, 255, programName,
                                                        logger->getInstCount());
    return ProgramMap.emplace(programName, ProgramTAVIX(programName, lc, programSize, amode, shared)).first->second;
}

Program& Loader::addProgramELF(const std::string& programName, int64_t lc, void* virtualAddr) {
    if (ProgramMap.count(programName) != 0)
        TavixErrorHandler::getErrorHandler()->assertNow(VM_INTERFACE_NOT_FOUND, 255, "TARGET PROGRAM = " + programName,
                                                        logger->getInstCount());
    // The address goes in before the floor is worked out: with a native program present the floor
    // becomes all ones, so no branch target counts as plain.
    VirtualAddrMap[lc] = virtualAddr;
    updatePlainBranchFloor();
    return ProgramMap.emplace(programName, ProgramELF(programName, lc, 0, AMODE_24)).first->second;
}

void* Loader::Dlsym(const std::string& dlopen_name, const std::string& dlsym_name, std::string* failure) {
    // This searches the process and the libraries already opened with RTLD_GLOBAL, so a hit here
    // opens nothing and adds no handle.
    if (void* symbol = ::dlsym(RTLD_DEFAULT, dlsym_name.c_str()))
        return symbol;
    void* handle = ::dlopen(dlopen_name.c_str(), RTLD_LAZY | RTLD_GLOBAL);
    if (handle == nullptr) {
        // A file that is not there is simply not found.
        if (failure != nullptr && ::access(dlopen_name.c_str(), F_OK) == 0)
            *failure = lastDlError();
        return nullptr;
    }
    if (void* symbol = ::dlsym(handle, dlsym_name.c_str())) {
        // The handle is kept because the returned address lies inside that library;
        // releaseLibraries closes it.
        dlopen_vector_.push_back(handle);
        return symbol;
    }
    // The reason is fetched before dlclose, which may replace it.
    if (failure != nullptr)
        *failure = lastDlError();
    ::dlclose(handle);
    return nullptr;
}

int Loader::deleteProgram(const std::string& programName) {
    auto it = ProgramMap.find(programName);
    if (it == ProgramMap.end())
        return 4;
    // This reference points into the map, so the steps that need the entries or labels run before
    // the erase at the end. programName may itself be the map's key, as in deleteAllProgram, and
    // is not read after that erase.
    const Program& program = it->second;
    for (auto entry = program.entryBegin(); entry != program.entryEnd(); ++entry) {
        dataArea->freeHeap(static_cast<uint64_t>(entry->second));
        GlobalEntryMap.erase(entry->first);
        if (program.getProgramType() == Program::PROGRAM_TYPE_ELF)
            VirtualAddrMap.erase(entry->second);
    }
    // Once the last native program is gone, the floor falls from all ones back to the end of the
    // stub area.
    updatePlainBranchFloor();
    if (program.getProgramType() == Program::PROGRAM_TYPE_TAVIX)
        eraseProgramLabel(program);
    ProgramMap.erase(it);
    return 0;
}

int Loader::deleteAllProgram() {
    int result = 0;
    // begin() is taken afresh each round because deleteProgram erases that element. The first
    // nonzero code is the one returned.
    while (!ProgramMap.empty()) {
        const int r = deleteProgram(ProgramMap.begin()->first);
        if (result == 0)
            result = r;
    }
    eraseAllLabel();
    return result;
}

void Loader::releaseLibraries() {
    for (void* handle : dlopen_vector_)
        ::dlclose(handle);
    dlopen_vector_.clear();
}

void Loader::clear(bool cicsFlag) {
    this->cicsFlag = cicsFlag;
    // Closing the libraries leaves the host addresses in VirtualAddrMap dangling, so that map is
    // emptied right after.
    releaseLibraries();
    VirtualAddrMap.clear();
    commonSectionTable.clear();
    commonSectionSizes.clear();
    externalSymbolVector.clear();
    GlobalEntryMap.clear();
    GlobalLabelMap.clear();
    ProgramMap.clear();
    internalSymbolMap.clear();
    internalSymbolLCMap.clear();
    code_path.clear();
    global_amode = AMODE_ANY;
    global_rmode = AMODE_ANY;
    // This also works out the plain branch floor again. VirtualAddrMap is empty by now, so the
    // floor becomes 8196 + 0 = 8196.
    setSystemProgramSize(0);
    // Low storage, below the exit address 8192, goes back to zeros (a new machine's
    // storage is all zeros from the start).
    dataArea->getMemory()->set(0, 0, 8192);
    loadAllSystemProgram();
    loadAllSystemData();
}

int64_t Loader::findGlobalEntry(const std::string& entryName) const {
    return Program::findGlobalEntry(entryName, GlobalEntryMap);
}

uint64_t Loader::getProgramSizeTAVIX(const std::string& programName) const {
    auto it = ProgramMap.find(programName);
    return it == ProgramMap.end() ? 0 : it->second.getProgramSize();
}

std::string Loader::describeLocation(uint64_t addr) const {
    char text[64];
    std::snprintf(text, sizeof text, "X'%08llX' ", static_cast<unsigned long long>(addr));
    for (const auto& [name, program] : ProgramMap) {
        const auto start = static_cast<uint64_t>(program.getLC());
        // The start test comes before the unsigned subtraction, which could otherwise wrap. A
        // program P at X'20000' of size X'100' holds X'20010', giving "X'00020010' (P+X'10')", but
        // not X'20100', which is just past its end.
        if (program.getProgramType() != Program::PROGRAM_TYPE_TAVIX || addr < start ||
            addr - start >= program.getProgramSize())
            continue;
        char offset[32];
        std::snprintf(offset, sizeof offset, "+X'%llX')", static_cast<unsigned long long>(addr - start));
        return std::string(text) + "(" + name + offset;
    }
    return std::string(text) + "(IN NO PROGRAM)";
}

AddressModeType Loader::getAddressMode(const std::string& programName) const {
    auto it = ProgramMap.find(programName);
    if (it != ProgramMap.end())
        return it->second.getAMODE();
    return global_amode == AMODE_ANY ? AMODE_24 : global_amode;
}

const InternalSymbol* Loader::getInternalSymbolByName(const std::string& programName, const std::string& name) const {
    // The key must be joined as in loadSymbol: symbol X of program P is "P_X".
    auto it = internalSymbolMap.find(programName + "_" + name);
    return it == internalSymbolMap.end() ? nullptr : &it->second;
}

const InternalSymbol* Loader::getInternalSymbolByLC(int64_t lc) const {
    auto it = internalSymbolLCMap.find(lc);
    return it == internalSymbolLCMap.end() ? nullptr : &it->second;
}

void Loader::printLabelLine(int64_t lc) const {
    auto it = GlobalLabelMap.find(lc);
    if (it != GlobalLabelMap.end())
        logger->printLabel(static_cast<uint64_t>(lc), it->second, Logger::LEVEL_LABEL);
}

void Loader::eraseProgramLabel(const Program& program) {
    for (auto label = program.labelBegin(); label != program.labelEnd(); ++label)
        GlobalLabelMap.erase(label->first);
}

} // namespace tavix::vm
