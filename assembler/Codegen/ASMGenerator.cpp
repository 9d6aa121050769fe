/*
 * Runs code generation from layout to the closing records and holds the operations through which
 * object records are collected. Each add operation hands its record to a process-wide keeper for
 * that record type and then lists it in the generator, by way of a name map where only the first
 * record of a name counts. The lists only borrow the records; the keepers hold them for all
 * generators together.
 */
#include "assembler/Codegen/ASMGenerator.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <utility>
#include <vector>

#include "assembler/AST/Module.h"
#include "assembler/Codegen/Evaluator.h"
#include "common/CommDef.h"

namespace tavix::assembler {

namespace {

constexpr size_t pathPieceLength = 76;

// The records of one kind made so far.
template <class T>
std::vector<const T*>& kept() {
    // One list per record type, shared by all generators. It is allocated and never deleted, so no
    // destructor at exit touches it or its records.
    static auto* records = new std::vector<const T*>();
    return *records;
}

// Records live until the process ends (or releaseRecords), also those an add operation
// drops as duplicates.
template <class T>
void keepUntilExit(const T* record) {
    kept<T>().push_back(record);
}

template <class... T>
void releaseKept() {
    auto release = [](auto& records) {
        for (const auto* record : records) {
            delete record;
        }
        // Emptying the list lets a later release run without deleting the same records twice.
        records.clear();
    };
    (release(kept<T>()), ...);
}

} // namespace

ASMGenerator::ASMGenerator(Module& module, std::string outputFileName)
    : amode(AMODE_24),
      rmode(AMODE_24),
      module(module),
      moduleName(module.getModuleName()),
      evaluator(Evaluator::getEvaluator(module)),
      outputFileName(std::move(outputFileName)) {}

void ASMGenerator::releaseRecords() {
    releaseKept<TextRecord, LabelRecord, EntryRecord, InternalSymbolRecord, ExternalSymbolRecord,
                RelocateSymbolRecord, ProgramDebugRecord, ProgramOptionRecord, ProgramSizeRecord,
                ProgramPathRecord>();
}

// The order matters: translation reads the locations that the layout gave the statements, and the
// option record takes amode and rmode as they stand after translation.
void ASMGenerator::generateVMCode() {
    buildLocationCounter();
    buildVMCode();
    addOptionRecord(new ProgramOptionRecord("", amode, rmode));
    buildPathRecord();
    writePunchFile();
}

void ASMGenerator::buildPathRecord() {
    char cwd[1024];
    // On failure no path record is added, even for an absolute input path, and generateVMCode goes
    // on to the punch file.
    if (getcwd(cwd, sizeof(cwd)) == nullptr) {
        std::cerr << "getcwe() error, fail to insert debugging information" << std::endl;
        return;
    }
    // An absolute input path is recorded as it is.
    const std::string inputFileName = module.getInputFileName();
    const bool absolute = !inputFileName.empty() && inputFileName.front() == '/';
    const std::string path = absolute ? inputFileName : std::string(cwd) + "/" + inputFileName;
    // A path of 80 characters makes 80 / 76 + 1 = 2 pieces, of 76 and 4. One of exactly 76 also
    // makes 2, the second empty, since substr accepts a start equal to the size.
    const size_t count = path.size() / pathPieceLength + 1;
    for (size_t i = 0; i < count; ++i) {
        const std::string piece = path.substr(i * pathPieceLength, pathPieceLength);
        addPathRecord(new ProgramPathRecord(piece, static_cast<int8_t>(count), static_cast<int8_t>(i)));
    }
}

std::string ASMGenerator::outputDirectory() const {
    const size_t slash = outputFileName.find_last_of('/');
    return slash == std::string::npos ? std::string() : outputFileName.substr(0, slash + 1);
}

// With output file "out/a.asmo", module name MAIN and suffix ".punch" this gives "out/MAIN.punch";
// the object file's own name plays no part.
std::string ASMGenerator::getSideFileName(const std::string& suffix) const {
    return outputDirectory() + moduleName + suffix;
}

void ASMGenerator::printTextRecord(const TextRecord& record) const {
    std::string line = " => [0x";
    char hex[3];
    for (size_t i = 0; i < record.getLength(); ++i) {
        std::snprintf(hex, sizeof(hex), "%02x", record.getData()[i]);
        line += hex;
    }
    std::cout << line << "]" << std::endl;
}

// reserve takes a total, so the current size is added; the keepers may already hold other
// generators' records. For 100 statements the maps get room for 25 more labels and 50 more
// symbols.
void ASMGenerator::reserveStatementRecords(size_t statements) {
    if (module.getDebuggingInfoFlag()) {
        records.debugRecordVector.reserve(records.debugRecordVector.size() + statements);
        kept<ProgramDebugRecord>().reserve(kept<ProgramDebugRecord>().size() + statements);
    }
    records.textRecordVector.reserve(records.textRecordVector.size() + statements);
    kept<TextRecord>().reserve(kept<TextRecord>().size() + statements);
    labelRecordMap.reserve(labelRecordMap.size() + statements / 4);
    internalSymbolMap.reserve(internalSymbolMap.size() + statements / 2);
}

void ASMGenerator::addTextRecord(TextRecord* record) {
    keepUntilExit(record);
    if (module.getDebugFlag()) {
        printTextRecord(*record);
    }
    records.textRecordVector.push_back(record);
}

void ASMGenerator::addLabelRecord(LabelRecord* record) {
    keepUntilExit(record);
    // The key is a view of the record's own text, so a record must outlive the map. emplace
    // reports false for a name already present; the newcomer then stays with the keeper but is not
    // listed.
    if (labelRecordMap.emplace(record->getLabel(), record).second) {
        records.labelRecordVector.push_back(record);
    }
}

void ASMGenerator::addEntryRecord(EntryRecord* record) {
    keepUntilExit(record);
    if (entryRecordMap.emplace(record->getEntryName(), record).second) {
        records.entryRecordVector.push_back(record);
    }
}

void ASMGenerator::addInternalSymbolRecord(InternalSymbolRecord* record) {
    keepUntilExit(record);
    if (internalSymbolMap.emplace(record->getSymbolName(), record).second) {
        records.internalSymbolRecordVector.push_back(record);
    }
}

void ASMGenerator::addExternalSymbolRecord(ExternalSymbolRecord* record) {
    keepUntilExit(record);
    records.externalSymbolRecordVector.push_back(record);
}

void ASMGenerator::addRelocateSymbolRecord(RelocateSymbolRecord* record) {
    keepUntilExit(record);
    records.relocateSymbolRecordVector.push_back(record);
}

void ASMGenerator::addDebugRecord(ProgramDebugRecord* record) {
    keepUntilExit(record);
    records.debugRecordVector.push_back(record);
}

void ASMGenerator::addOptionRecord(ProgramOptionRecord* record) {
    keepUntilExit(record);
    records.programOptionRecordVector.push_back(record);
}

void ASMGenerator::addProgramSizeRecord(ProgramSizeRecord* record) {
    keepUntilExit(record);
    records.programSizeRecordVector.push_back(record);
}

void ASMGenerator::addPathRecord(ProgramPathRecord* record) {
    keepUntilExit(record);
    records.programPathRecordVector.push_back(record);
}

} // namespace tavix::assembler
