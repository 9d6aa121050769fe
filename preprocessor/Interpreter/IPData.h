#pragma once
// IPData: frames and values of SET symbols, macro parameters and system
// variables. No state of its own: every operation acts on a DataDecl.

namespace tavix::preprocessor {

class DataDecl;

class IPData {
public:
    // Opens a new frame and gives it its value: a system variable's value,
    // otherwise allocateStorage.
    static void interpret(DataDecl* decl);
    // No new frame: allocates when there is no storage yet and refreshes
    // &SYSDATC, &SYSDATE and &SYSSPLV.
    static void interpretGlobal(DataDecl* decl);
    // Binds a parameter's value, or attaches (or resets) the elements of a
    // SET symbol.
    static void allocateStorage(DataDecl* decl);
    // Closes the current frame: the previous storage and value come back.
    static void unload(DataDecl* decl);
};

} // namespace tavix::preprocessor
