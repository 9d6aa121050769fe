#pragma once
// Programs placed in simulated storage: object programs and native programs.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include "common/CommDef.h"

namespace tavix::vm {

class Program {
public:
    enum ProgramType : int32_t {
        PROGRAM_TYPE_TAVIX = 0, // read from an object file, or the built-in CICS program
        PROGRAM_TYPE_ELF = 1,   // a host function in a shared library
    };

    Program(ProgramType type, std::string programName, int64_t entryPoint, uint64_t programSize,
            AddressModeType amode, bool shared)
        : Type(type), Name(std::move(programName)), LC(entryPoint), ProgramSize(programSize), amode(amode),
          shared(shared) {}

    const std::string& getName() const { return Name; }
    int64_t getLC() const { return LC; }
    ProgramType getProgramType() const { return Type; }
    AddressModeType getAMODE() const { return amode; }
    uint64_t getProgramSize() const { return ProgramSize; }
    bool isShared() const { return shared; }

    // Registers an entry of this program; the first program that defines a name keeps it
    // in the global map. A second entry of one name in this program ends the process.
    int64_t addEntry(const std::string& entryName, int64_t lc, std::map<std::string, int64_t>& GlobalEntryMap);
    // Registers a label; the first label of an address stays in each map.
    void addLabel(const std::string& labelName, int64_t lc, std::map<int64_t, std::string>& GlobalLabelMap);
    // The address of an entry of this program, or -1.
    int64_t findLocalEntry(const std::string& entryName) const;
    // The address of an entry of any program, or -1.
    static int64_t findGlobalEntry(const std::string& entryName, const std::map<std::string, int64_t>& GlobalEntryMap);

    using EntryMap = std::unordered_map<std::string, int64_t>;
    using LabelMap = std::unordered_map<int64_t, std::string>;
    EntryMap::const_iterator entryBegin() const { return LocalEntryMap.begin(); }
    EntryMap::const_iterator entryEnd() const { return LocalEntryMap.end(); }
    LabelMap::const_iterator labelBegin() const { return LocalLabelMap.begin(); }
    LabelMap::const_iterator labelEnd() const { return LocalLabelMap.end(); }

private:
    ProgramType Type;
    std::string Name;
    int64_t LC;
    EntryMap LocalEntryMap;
    LabelMap LocalLabelMap;
    uint64_t ProgramSize;
    AddressModeType amode;
    bool shared;
};

class ProgramTAVIX : public Program {
public:
    ProgramTAVIX(std::string programName, int64_t entryPoint, uint64_t programSize, AddressModeType amode,
                 bool shared)
        : Program(PROGRAM_TYPE_TAVIX, std::move(programName), entryPoint, programSize, amode, shared) {}
};

class ProgramELF : public Program {
public:
    ProgramELF(std::string programName, int64_t entryPoint, uint64_t programSize, AddressModeType amode)
        : Program(PROGRAM_TYPE_ELF, std::move(programName), entryPoint, programSize, amode, false) {}
};

} // namespace tavix::vm
