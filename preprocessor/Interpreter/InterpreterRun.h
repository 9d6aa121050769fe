#pragma once
// What the parts of the interpreter share over one preprocessor run: the
// flags that end expansions early, the COPY links and the error reports.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tavix::preprocessor {

class Block;
class Instruction;
class Node;

// The blocks a COPY statement linked into its macro's block chain.
struct CopyLink {
    Block* first = nullptr;
    Block* last = nullptr;
};

struct InterpreterRun {
    // Set when the macro nesting limit was hit: every active expansion ends,
    // the open code goes on.
    bool unwinding = false;
    // Set when a run has made too many error records: every expansion and the
    // open code end (a loop failing at every pass would print without end).
    bool gaveUp = false;
    // Set when the COPY nesting limit was hit: copies inside copied code are
    // no longer made (a member copying itself twice would grow without end).
    bool copyOverflow = false;
    // Set once the CICS-macro message has been given.
    bool cicsReported = false;
    // What each COPY statement linked the last time it ran, and how deep in
    // copied code each COPY statement sits.
    std::unordered_map<const Instruction*, CopyLink> copyLinks;
    std::unordered_map<const Instruction*, int32_t> copyDepths;
    // Statements without operation already warned about.
    std::unordered_set<const Instruction*> noOperationWarned;
    // The statement of each macro call being expanded, outermost first: an
    // MNOTE that fails the run names the source line of the outermost call.
    std::vector<const Node*> callSites;

    // The run going on (a process runs one at a time).
    static InterpreterRun& current();
    // Starts a new run (a process may run several).
    static void restart();
};

// The errors a run has recorded: error records, and copybooks and macros
// not found (those go to the error handler, not to the error pool).
size_t recordedErrors();

// The message on standard error and an error record without a location.
void reportError(const std::string& message);
// One line "file:line: message" on standard error, an error record with the
// statement's location, and the run's error flag.
void reportAt(const Node* where, const std::string& message);

} // namespace tavix::preprocessor
