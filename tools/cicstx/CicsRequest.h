#pragma once
// One EXEC CICS request as the virtual machine hands it over: the record of
// host/CicsHost.h read through the translator's command table, so an option
// is found by its name in the slot the translator wrote it to.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/CicsHost.h"
#include "host/quarn/QuarnCommandTable.h"

namespace tavix::cicstx {

class CicsRequest {
public:
    explicit CicsRequest(_cics_ecpi_args_t& record);

    uint16_t fn() const { return fn_; }
    // The command of the function code; null for a code the table lacks.
    const quarn::QuarnCommand* command() const { return command_; }

    // Whether the option was written: an option with an argument has its slot
    // filled, one without has its flag bit set.
    bool has(std::string_view option) const;
    // The number an option gives: a value option's bytes, or the halfword or
    // fullword an area option points to.
    std::optional<int32_t> number(std::string_view option) const;
    // A name option (FILE, PROGRAM, QUEUE ...): `width` characters, trailing
    // blanks and NULs removed.
    std::optional<std::string> name(std::string_view option, std::size_t width) const;
    // Where an area option's argument lies; null when it was not written.
    char* area(std::string_view option) const;

    // Whether RESP or RESP2 was written, and whether NOHANDLE was.
    bool hasResp() const;
    bool noHandle() const;

    // Whether slot k holds an argument (argument-value flag below 64, a non-zero
    // entry above, where the flags do not reach).
    bool slotFilled(int k) const;
    // A value slot's fullword (DV_INT32).
    int32_t slotFullword(int k) const;

private:
    const quarn::QuarnOption* option(std::string_view name) const;

    _cics_ecpi_args_t& record_;
    uint16_t fn_;
    uint64_t argvalflag_;
    uint64_t argflag_;
    const quarn::QuarnCommand* command_;
};

} // namespace tavix::cicstx
