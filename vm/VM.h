#pragma once
// The one virtual machine of the process: machine state, loader and
// interpreter, created on first use and kept until the process ends.
#include <string>

// One caller buffer of an entry call (exported, vm/TavixVM.h).
struct tavix_param;

namespace tavix::vm {

class DataArea;
class Interpreter;
class Loader;
class Logger;

class VM {
public:
    // The machine, created with `cicsFlag` on the first call; later arguments are ignored.
    static VM* getVMInstance(bool cicsFlag);
    // The machine when it exists, else null (nothing is created).
    static VM* peekVMInstance() { return instance; }

    explicit VM(bool cicsFlag);
    ~VM();
    VM(const VM&) = delete;
    VM& operator=(const VM&) = delete;

    // Entry runs nested through native programs, at most. Each level holds
    // the host frames of an entry run and of the native program that started
    // it: about 3 KiB under the address sanitizer (under 1 KiB without), so
    // 256 levels take under 1 MiB of the default 8 MiB stack and leave the
    // rest to the native programs, while real programs nest a few levels deep.
    static constexpr int kMaxEntryDepth = 256;

    // Whether one more entry run can nest within the runs going on.
    bool canNestEntry() const { return entryDepth < kMaxEntryDepth; }
    // The line of an entry run refused for nesting deeper than kMaxEntryDepth.
    static std::string tooDeepText(const std::string& programName, const std::string& entryName);

    // One entry run; returns the low 32 bits of register 15. A run nested
    // deeper than kMaxEntryDepth ends the process.
    int vmEntry(const std::string& programName, const std::string& entryName, ::tavix_param* param, int paramCnt);
    // Reset between transactions; always 0.
    int clear(bool cicsFlag);
    // "R<n> = [0x<hex>]\n" for the sixteen general registers; valid until the next call.
    const char* dumpReg();

    Loader* getLoader() { return loader; }
    DataArea* getDataArea() { return dataArea; }
    Interpreter* getInterpreter() { return interpreter; }

private:
    Interpreter* interpreter = nullptr;
    Loader* loader = nullptr;
    DataArea* dataArea = nullptr;
    Logger* logger = nullptr;
    bool initFlag = true;
    int entryDepth = 0; // entry runs under way
    std::string regText;
    static VM* instance;
};

} // namespace tavix::vm
