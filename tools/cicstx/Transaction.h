#pragma once
// Running one CICS transaction in the virtual machine: its first program
// found along STEPLIB, started with a COMMAREA, served by this library until it
// returns or abends.
#include <optional>
#include <string>

namespace tavix::cicstx {

// Refused: a setting of the environment (TAVIX_TS_LIMIT) is not valid.
enum class TransactionStatus { Ok, Abend, ProgramNotFound, Refused };

struct TransactionResult {
    TransactionStatus status = TransactionStatus::Ok;
    std::string abendCode;                // after an ABEND
    std::string message;                  // what went wrong, one line; empty when ok
    std::optional<std::string> commarea;  // the COMMAREA of the top-level RETURN
    std::string nextTransid;              // the TRANSID of that RETURN
};

// Runs `program` as transaction `transid` with `commarea` (empty: none), one
// task: what its ENQs still hold at its end, normal or by abend, is released.
// A run leaves nothing behind for the next one, with or without a reset of
// the machine (TAVIX_VM_CLEAR) between two, which also gives back the storage
// the runs left.
TransactionResult runTransaction(const std::string& program, std::string commarea, std::string transid);

} // namespace tavix::cicstx
