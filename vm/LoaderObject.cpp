// Loading object files into storage; external references; modes of object programs.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

#include "error/TavixErrorHandler.h"
#include "vm/DataArea.h"
#include "vm/HeapManager.h"
#include "vm/Loader.h"
#include "vm/ObjectFile.h"

namespace tavix::vm {

namespace {

// Unsigned VM address of a location in a program loaded at `base` (wraps like storage
// arithmetic; only checked locations reach storage).
int64_t at(int64_t base, uint64_t location) {
    // The sum is made in unsigned arithmetic because signed overflow is undefined. Base X'20000'
    // and location X'10' give X'20010'.
    return static_cast<int64_t>(static_cast<uint64_t>(base) + location);
}

} // namespace

std::string Loader::findObjectFile(const std::vector<std::string>& dirs, const std::string& programName,
                                   const WalkedObjects& walked, std::shared_ptr<const ObjectFile>& kept) const {
    kept.reset();
    for (const std::string& dir : dirs) {
        const std::string path = (dir.back() == '/' ? dir : dir + "/") + programName + ".asmo";
        // An object the mode walk has read is taken as it is, so the load works on the same
        // contents whose modes were counted, without going back to the file.
        const auto found = walked.find(path);
        if (found != walked.end()) {
            kept = found->second;
            return path;
        }
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        kept = objectCache.kept(path, st);
        if (kept != nullptr)
            return path;
        // The open only proves that the file can be read. The descriptor is closed at once and
        // `kept` stays null, which tells the caller to read the path itself. An unreadable file is
        // passed over for the next directory.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
    }
    return {};
}

void Loader::objectFileError(const std::string& path, const std::string& reason) const {
    TavixErrorHandler::getErrorHandler()->assertNow(VM_PROGRAM_NOT_FOUND, 255,
                                                    "INVALID OBJECT FILE [" + path + "]: " + reason,
                                                    logger->getInstCount());
}

int64_t Loader::loadAsmProgram(const std::string& programName, const std::string& entryName,
                               const std::string& libPath) {
    logger->printLog("Loader::loadAsmProgram()", Logger::LEVEL_ALL);
    if (!isValidProgramName(programName))
        return -1;
    // A loaded program is not loaded a second time, since addProgramTAVIX refuses a known name. An
    // entry it lacks is therefore an error here, not a -1 that would send loadProgram on to its
    // next step.
    if (ProgramMap.count(programName) != 0) {
        const int64_t addr = findGlobalEntry(entryName);
        if (addr < 0)
            TavixErrorHandler::getErrorHandler()->assertNow(
                VM_ENTRY_NOT_FOUND, 255, "PROGRAM=[" + programName + "],ENTRY=[" + entryName + "]",
                logger->getInstCount());
        return addr;
    }

    WalkedObjects walked;
    // The modes are fixed once, and before the allocation below, which needs global_rmode. The
    // walk follows both search lists rather than libPath, and a mode it leaves at AMODE_ANY
    // becomes AMODE_24. This happens even when no object file is found afterwards.
    if (global_amode == AMODE_ANY && global_rmode == AMODE_ANY) {
        AddressModeType amode = AMODE_ANY;
        AddressModeType rmode = AMODE_ANY;
        getGlobalAddressMode(programName, amode, rmode, walked);
        if (amode == AMODE_ANY)
            amode = AMODE_24;
        if (rmode == AMODE_ANY)
            rmode = AMODE_24;
        // A program must not lie where its addressing mode cannot reach: with amode at AMODE_24
        // and a larger rmode, rmode drops to AMODE_24 too.
        if (amode < rmode)
            rmode = amode;
        global_amode = amode;
        global_rmode = rmode;
    }

    const std::vector<std::string> dirs = splitPath(libPath);
    if (dirs.empty())
        return -1;
    std::shared_ptr<const ObjectFile> object;
    const std::string path = findObjectFile(dirs, programName, walked, object);
    if (path.empty())
        return -1;
    // A null object means that neither the walk nor the cache had this file, so it is read now.
    if (object == nullptr)
        object = objectCache.read(path);
    if (!object->error().empty()) {
        if (object->isSizeRecordMissing())
            plainFatal("TAVIX: PROGRAM SIZE NOT FOUND IN ASMO BINARY");
        objectFileError(path, object->error());
    }
    for (const std::string& piece : object->getCodePaths())
        code_path.push_back(piece);

    const int64_t base = static_cast<int64_t>(dataArea->allocHeap(object->getProgramSize(), false, global_rmode));
    // The program is registered before its records are gone through, because loadEntry and
    // loadLabel add to it.
    Program& program = addProgramTAVIX(programName, base, object->getProgramSize(), global_amode, false);
    loadObjectRecords(*object, program, path);

    const int64_t addr = findGlobalEntry(entryName);
    // The program stays registered although -1 is returned; the note lets printSearchFailure say
    // that the file was found.
    if (addr < 0)
        searchNotes.push_back("[" + path + "] IS LOADED BUT DEFINES NO ENTRY [" + entryName + "]");
    logger->printLog(path, Logger::LEVEL_ALL);
    return addr;
}

void Loader::loadObjectRecords(const ObjectFile& object, Program& program, const std::string& path) {
    const int64_t base = program.getLC();
    const uint64_t size = object.getProgramSize();
    // The block is checked once; every write below lies inside it (ObjectFile checked
    // each text, relocation and external field against the program size).
    uint8_t* image = size == 0 ? nullptr : dataArea->getMemory()->getCheckedPtr(static_cast<uint64_t>(base), size);
    if (image != nullptr) {
        // The order matters: the common section extents are taken from the copied text, and the
        // relocations further down change that text and need the common areas to exist.
        object.copyText(image); // loadText of every text record
        for (const auto& [name, extent] : object.commonSectionExtents(image))
            ensureCommonSection(name, extent, path);
    }
    for (const ObjectFile::Item& item : object.getItems()) {
        if (const auto* symbol = std::get_if<ObjectFile::Symbol>(&item))
            loadSymbol(*symbol, base);
        else if (const auto* external = std::get_if<ObjectFile::External>(&item))
            loadExternalSymbol(*external, base);
        else if (const auto* entry = std::get_if<ObjectFile::Entry>(&item))
            loadEntry(*entry, base, program);
        else if (const auto* label = std::get_if<ObjectFile::Label>(&item))
            loadLabel(*label, base, program);
        else if (const auto* relocation = std::get_if<ObjectFile::Relocation>(&item))
            loadRelocate(*relocation, base, image);
        else if (const auto* debug = std::get_if<ObjectFile::Debug>(&item))
            loadDebugInfo(*debug, base, program);
    }
}

void Loader::loadSymbol(const ObjectFile::Symbol& symbol, int64_t heapPointer) {
    const InternalSymbol record(symbol.program, symbol.name, at(heapPointer, symbol.location),
                                static_cast<int64_t>(symbol.length));
    // emplace keeps the first record when a key comes twice, so of two symbols at one address the
    // map by address knows only the one loaded first.
    internalSymbolMap.emplace(symbol.program + "_" + symbol.name, record);
    internalSymbolLCMap.emplace(record.getLocationCounter(), record);
}

void Loader::loadExternalSymbol(const ObjectFile::External& external, int64_t heapPointer) {
    // The reference is only queued here, since the program that defines the name may not be loaded
    // yet; resolveExternalSymbol fills in the address.
    externalSymbolVector.emplace_back(external.name, at(heapPointer, external.location),
                                      static_cast<int64_t>(external.size));
}

void Loader::loadEntry(const ObjectFile::Entry& entry, int64_t heapPointer, Program& program) {
    program.addEntry(entry.name, at(heapPointer, entry.location), GlobalEntryMap);
}

void Loader::loadLabel(const ObjectFile::Label& label, int64_t heapPointer, Program& program) {
    program.addLabel(label.text, at(heapPointer, label.location), GlobalLabelMap);
}

void Loader::loadRelocate(const ObjectFile::Relocation& relocation, int64_t heapPointer, uint8_t* image) {
    // A leading '!' marks a common section, whose base is its own area: a section !C placed at
    // X'30000' gives base X'30000', while other relocations use the program's load address.
    // loadObjectRecords makes the areas beforehand, because a name without one would give base 0
    // here.
    const bool common = !relocation.section.empty() && relocation.section[0] == '!';
    const int64_t base = common ? findLocationByCommonSectionName(relocation.section) : heapPointer;
    ObjectFile::relocate(image, relocation, static_cast<uint64_t>(base));
}

void Loader::loadDebugInfo(const ObjectFile::Debug& debug, int64_t heapPointer, const Program& program) {
    // The debug_info table owns this record and the Loader destructor deletes it, so users of
    // getDebugLCTable must not.
    debug_info.push_back(new TavixDebugInfo(debug.opcode, debug.name, program.getName(),
                                            static_cast<int32_t>(debug.line), at(heapPointer, debug.location)));
}

int64_t Loader::ensureCommonSection(const std::string& sectionName, uint64_t extent, const std::string& path) {
    // Room for the field at the highest offset, rounded to whole pages.
    constexpr uint64_t page = commonSectionSize;
    constexpr uint64_t limit = HeapManager::kMaxAllocSize - page;
    // A huge extent is refused before the rounding below adds to it, so that the sum does not
    // wrap.
    if (extent > limit)
        objectFileError(path, "COMMON SECTION [" + sectionName + "] TOO LARGE");
    // The sum adds 255 bytes to the extent and rounds up to a multiple of 4096. An extent of 3841
    // gives 4096, as 3841 + 255 just fills one page; 3842 gives 8192.
    const uint64_t needed = std::max(commonSectionSize, (extent + 255 + page - 1) / page * page);
    const int64_t addr = findLocationByCommonSectionName(sectionName);
    if (addr == 0)
        return allocateCommonSection(sectionName, needed);
    // An area is neither enlarged nor moved once made, because programs loaded earlier may already
    // hold its address. An area of 4096 bytes accepts a later extent of 4096 and refuses 4097.
    const uint64_t have = getCommonSectionSize(sectionName);
    if (extent > have)
        objectFileError(path, "COMMON SECTION [" + sectionName + "] NEEDS " + std::to_string(extent) +
                                  " BYTES, ITS AREA HAS " + std::to_string(have));
    return addr;
}

int64_t Loader::findLocationByCommonSectionName(const std::string& sectionName) const {
    auto it = commonSectionTable.find(sectionName);
    // Here 0, not -1, means that there is no such area; ensureCommonSection relies on it to decide
    // whether to allocate.
    return it == commonSectionTable.end() ? 0 : it->second;
}

uint64_t Loader::getCommonSectionSize(const std::string& sectionName) const {
    auto it = commonSectionSizes.find(sectionName);
    return it == commonSectionSizes.end() ? 0 : it->second;
}

int64_t Loader::allocateCommonSection(const std::string& sectionName, uint64_t size) {
    if (commonSectionTable.count(sectionName) != 0)
        plainFatal("CSECT allocation error");
    // The area is taken with AMODE_24 whatever global_rmode is. Address and size are stored
    // together under the same name, so a section found in one map is also in the other.
    const int64_t addr = static_cast<int64_t>(dataArea->allocHeap(size, false, AMODE_24));
    commonSectionTable.emplace(sectionName, addr);
    commonSectionSizes.emplace(sectionName, size);
    return addr;
}

std::string Loader::resolveExternalSymbol() {
    // This works from the back and removes a reference only once it is dealt with. A missing name
    // therefore stays queued, and the next call, after loadProgram has loaded that program, tries
    // it again along with the references the load has added.
    while (!externalSymbolVector.empty()) {
        const ExternalSymbol& reference = externalSymbolVector.back();
        const int64_t addr = findGlobalEntry(reference.getName());
        if (addr < 0)
            return reference.getName();
        // A plain EXTRN (size 0) only asks for the program to be loaded.
        if (reference.getAllocSize() != 0)
            dataArea->getMemory()->setUInt32Value(static_cast<uint64_t>(reference.getLocationCounter()),
                                                  static_cast<uint32_t>(addr));
        externalSymbolVector.pop_back();
    }
    return {};
}

void Loader::getGlobalAddressMode(const std::string& fileName, AddressModeType& amode, AddressModeType& rmode,
                                  WalkedObjects& walked) {
    std::vector<std::string> visited;
    walkAddressMode(fileName, amode, rmode, visited, walked);
}

void Loader::walkAddressMode(const std::string& fileName, AddressModeType& amode, AddressModeType& rmode,
                             std::vector<std::string>& visited, WalkedObjects& walked) {
    // The name is recorded before the tests, so one that leads to no file is not searched for
    // again by a later reference in this walk.
    visited.push_back(fileName);
    // A name the machine holds already (a system program) is never loaded from a file.
    if (!isValidProgramName(fileName) || findGlobalEntry(fileName) >= 0)
        return;
    std::shared_ptr<const ObjectFile> parsed;
    const std::string path = findObjectFile(searchDirectories(), fileName, walked, parsed);
    // A file that cannot be read counts as absent here; loading it reads it again and
    // reports why. A sound one is kept for the load.
    if (path.empty())
        return;
    if (parsed == nullptr)
        parsed = objectCache.read(path);
    if (!parsed->error().empty())
        return;
    walked.emplace(path, parsed);
    // `parsed` keeps the object alive during the recursion below, which may add more objects to
    // `walked`.
    const ObjectFile& object = *parsed;
    bool loweredA = false;
    bool loweredR = false;
    if (object.getAMODE() < amode) {
        amode = object.getAMODE();
        loweredA = true;
    }
    if (object.getRMODE() < rmode) {
        rmode = object.getRMODE();
        loweredR = true;
    }
    for (const ObjectFile::Item& item : object.getItems()) {
        const auto* external = std::get_if<ObjectFile::External>(&item);
        // The visited list ends cycles: if P refers to Q and Q back to P, the walk of Q finds P in
        // the list and does not enter it again. The modes are passed by reference, so each program
        // entered compares its own with what the walk has reached so far.
        if (external != nullptr && std::find(visited.begin(), visited.end(), external->name) == visited.end())
            walkAddressMode(external->name, amode, rmode, visited, walked);
    }
    if (!loweredA)
        amode = AMODE_24;
    if (!loweredR)
        rmode = AMODE_24;
}

} // namespace tavix::vm
