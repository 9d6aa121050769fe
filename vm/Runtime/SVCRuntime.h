#pragma once
// The supervisor-call service: one handler per served SVC number, reached
// through a table indexed by the number. Handlers read their operands from the
// registers and storage and leave their results there; a handler that does
// not transfer control leaves the PC at the SVC instruction.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/CommDef.h"

namespace tavix::vm {

class Interpreter;
class SystemRuntime;
class Memory;
class DataArea;
class PSW;
class Register;
class Loader;
class Logger;
class IOHandler;
class NVSAMHandler;

class SVCRuntime {
public:
    // The first call binds the service to the two objects; later calls ignore them.
    static SVCRuntime* getInstance(Interpreter* interpreter, SystemRuntime* systemRuntime);
    // Reset between runs: nothing to reset.
    void clear();
    // `line` on standard output, then status 255.
    [[noreturn]] static void endWithLine(const std::string& line);

    // Runs the handler of `number`; false when the number is not served.
    bool call(uint8_t number) {
        const Handler handler = handlers[number];
        if (handler == nullptr) return false;
        (this->*handler)();
        return true;
    }

    void SVC1();   // WAIT
    void SVC4();   // GETMAIN, list forms
    void SVC5();   // FREEMAIN, list forms
    void SVC6();   // LINK
    void SVC8();   // LOAD
    void SVC9();   // DELETE
    void SVC10();  // GETMAIN and FREEMAIN, register form
    void SVC11();  // TIME
    [[noreturn]] void SVC13(); // ABEND
    void SVC14();  // SPIE
    void SVC18();  // BLDL and FIND
    void SVC19();  // OPEN
    void SVC20();  // CLOSE
    void SVC21();  // STOW
    void SVC22();  // OPEN TYPE=J
    void SVC24();  // DEVTYPE
    void SVC26();  // CATALOG and LOCATE
    void SVC27();  // OBTAIN
    void SVC29();  // SCRATCH
    void SVC31();  // FEOV
    void SVC35();  // WTO and WTOR
    void SVC40();  // EXTRACT
    void SVC47();  // STIMER
    void SVC48();  // DEQ
    void SVC51();  // SNAP
    void SVC56();  // ENQ
    void SVC64();  // RDJFCB
    void SVC99();  // DYNALLOC
    void SVC120(); // GETMAIN and FREEMAIN, RU and RC forms

    SVCRuntime(const SVCRuntime&) = delete;
    SVCRuntime& operator=(const SVCRuntime&) = delete;

private:
    using Handler = void (SVCRuntime::*)();
    static const std::array<Handler, 256> handlers;

    SVCRuntime(Interpreter* interpreter, SystemRuntime* systemRuntime);

    // A GETMAIN area of `size` bytes; 0 (after the failure line) when the heap refuses.
    uint64_t getmain(uint64_t size, AddressModeType rmode);
    // Frees the GETMAIN area at `addr`; false (after the failure line) when it is none.
    bool freemain(uint64_t addr, uint64_t size);
    void setReturnCode(uint64_t rc);
    // ABEND with user completion code `code` (register 1 holds it, then SVC 13).
    [[noreturn]] void abend(uint32_t code);
    // ABEND with system completion code `code` (shown S and 3 hexadecimal digits).
    [[noreturn]] void systemAbend(uint32_t code);
    // ABEND D23 of a WTO list the console cannot show: "TAVIX: WTO <field> = [<length>]".
    [[noreturn]] void endByWtoLength(const char* field, uint32_t length);
    // Ends the step by an ABEND of `kind` ('U' user, 'S' system): the code to
    // the host, the IEF450I line showing `completion`, the code's low byte as status.
    [[noreturn]] void endByAbend(char kind, uint32_t code, const std::string& completion);

    // OPEN and CLOSE lists: entry `index` in the form register 1 selects now.
    struct ListEntry {
        uint8_t option;
        uint64_t block;
    };
    ListEntry listEntry(int index) const;
    // Calls visit(code, 24-bit address) for each exit-list entry of the
    // handler's block up to the end mark or until visit answers false; a
    // fourteenth entry without the end mark ends the step at the OPEN as the
    // program's abend S013.
    template <typename Visit>
    void walkExitList(const IOHandler& handler, uint64_t exlst, Visit visit);
    // Runs an open exit until it returns through register 14; false when the
    // program's run ended inside it.
    bool runExit(uint64_t exit);
    // What OPEN stores at DCB+49 and the option byte the data set is opened with.
    struct DcbRoutine {
        RuntimeType routine;
        bool locateBuffer;
        uint8_t option;
    };
    DcbRoutine chooseDcbRoutine(NVSAMHandler& handler, uint8_t option);
    // Ends the step at the OPEN as the program's abend S013: `what` of the DCB's DD.
    [[noreturn]] void refuseOpen(NVSAMHandler& handler, const std::string& what);
    // The block of OPEN list entry `index`; an entry that names no DCB or ACB
    // ends the step at the OPEN as the program's abend S013.
    uint8_t* openListBlock(int index, const ListEntry& entry);
    // Stores the access-method routine addresses into a block OPEN opened.
    void storeRoutines(IOHandler* handler, uint64_t blockAddr, const DcbRoutine& dcbRoutine);
    // CLOSE of a DCB: its routine field leads to the closed-DCB stub of its MACRF.
    void storeClosedRoutine(uint8_t* block);
    // OPEN of a DCB closed before: the MACRF its closed-DCB stub stands for, back in place.
    void restoreClosedMacrf(uint8_t* block);
    // The open DCB a FIND, BLDL or listing names; none: register 15 = 8 and
    // register 0 = 8 (an invalid DCB, as on the mainframe) with a line, and null.
    NVSAMHandler* directoryDcb(uint64_t dcbAddr, const char* request);
    // A STOW the directory cannot take: `what` on a line, register 15 = `rc`, register 0 = 0.
    void refuseStow(const std::string& what, uint64_t rc);
    // SVC 18 forms: FIND (D and C), BLDL, the directory listing and the program search.
    void find(uint64_t dcbAddr);
    void findByTtr(uint64_t dcbAddr, uint64_t ttrk);
    void bldl(uint64_t dcbAddr, uint64_t list);
    void listDirectory(uint64_t dcbAddr, uint64_t list);
    void searchProgram(uint64_t list);
    // Returns the handler's locate-mode buffer to the heap and erases it.
    void dropHandler(IOHandler* handler, uint8_t* block);

    Interpreter* interpreter;
    SystemRuntime* systemRuntime;
    Memory* memory;
    DataArea* dataArea;
    PSW* psw;
    Register* gpr[16];
    Loader* loader;
    Logger* logger;
    static SVCRuntime* instance;
};

// Appends to `tokens` every maximal run of characters of `text` that holds none
// of `delimiters`; delimiters alone yield no token.
void tokenize(const std::string& text, std::vector<std::string>& tokens, const std::string& delimiters);

} // namespace tavix::vm
