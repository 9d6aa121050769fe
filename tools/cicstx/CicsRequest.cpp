/*
 * Finds the options of one EXEC CICS request by name. The constructor turns the function code and
 * both flag words from big-endian to host order once and looks up the command; each query then
 * goes from the option's table entry to its flag bit or slot, and the entry's kind tells how to
 * read the slot. With an unknown function code options count as not written. The argument record
 * is held by reference and must outlive the request.
 */
#include "tools/cicstx/CicsRequest.h"

#include <endian.h>


#include "tools/cicstx/BigEndian.h"

namespace tavix::cicstx {

namespace {

// Relies on the order of the enumeration: a kind added inside these ranges is read as an address.
bool isPointerKind(quarn_argvaltype_t kind) {
    return (kind >= QUARN_ARGVALTYPE_DV_CHAR && kind <= QUARN_ARGVALTYPE_PTRREF && kind != QUARN_ARGVALTYPE_DV_VOID) ||
           kind >= QUARN_ARGVALTYPE_HHMMSS;
}

} // namespace

CicsRequest::CicsRequest(_cics_ecpi_args_t& record)
    : record_(record), fn_(be16toh(record.fn)), argvalflag_(be64toh(record.argvalflag)),
      argflag_(be64toh(record.argflag)), command_(quarn::findQuarnCommand(fn_)) {}

bool CicsRequest::slotFilled(int k) const {
    // The flag word has 64 bits, and a shift by 64 or more is undefined. From slot 64 on, an
    // argument of zero therefore reads as not written.
    if (k < 64) return (argvalflag_ >> k & 1) != 0;
    return record_.arg[k].dv_int64 != 0;
}

int32_t CicsRequest::slotFullword(int k) const { return getFullword(&record_.arg[k].dv_int32); }

const quarn::QuarnOption* CicsRequest::option(std::string_view name) const {
    return command_ == nullptr ? nullptr : quarn::findQuarnOption(*command_, name);
}

bool CicsRequest::has(std::string_view name) const {
    const quarn::QuarnOption* found = option(name);
    if (found == nullptr) return false;
    // An option whose argument is required is judged by its slot alone; one whose argument is
    // optional counts with either the flag bit or the slot.
    if (found->arg != quarn::QuarnArg::Required && (argflag_ >> found->flagBit & 1) != 0) return true;
    return found->arg != quarn::QuarnArg::None && slotFilled(found->slot);
}

std::optional<int32_t> CicsRequest::number(std::string_view name) const {
    const quarn::QuarnOption* found = option(name);
    if (found == nullptr || found->arg == quarn::QuarnArg::None || !slotFilled(found->slot)) return std::nullopt;
    const _cics_ecpi_arg_t& arg = record_.arg[found->slot];
    // DV kinds hold the number in the slot itself, DA kinds the address of it, which may be null.
    switch (found->kind) {
    case QUARN_ARGVALTYPE_DV_INT16: return getHalfword(&arg.dv_int16);
    case QUARN_ARGVALTYPE_DV_INT32: return getFullword(&arg.dv_int32);
    case QUARN_ARGVALTYPE_DA_INT16: return arg.dv_char == nullptr ? std::nullopt : std::optional(getHalfword(arg.dv_char));
    case QUARN_ARGVALTYPE_DA_INT32: return arg.dv_char == nullptr ? std::nullopt : std::optional(getFullword(arg.dv_char));
    default: return std::nullopt;
    }
}

std::optional<std::string> CicsRequest::name(std::string_view option, std::size_t width) const {
    const char* at = area(option);
    if (at == nullptr) return std::nullopt;
    // Copies exactly `width` bytes with no stop at a NUL, so the program's area must be that long.
    // With width 8, "PAY1" and four blanks give "PAY1"; all blanks give an empty string, not
    // nullopt.
    std::string text(at, width);
    const std::size_t end = text.find_last_not_of(std::string_view(" \0", 2));
    text.resize(end == std::string::npos ? 0 : end + 1);
    return text;
}

char* CicsRequest::area(std::string_view name) const {
    const quarn::QuarnOption* found = option(name);
    if (found == nullptr || found->arg == quarn::QuarnArg::None || !isPointerKind(found->kind) ||
        !slotFilled(found->slot))
        return nullptr;
    return record_.arg[found->slot].dv_char;
}

bool CicsRequest::hasResp() const {
    if (command_ == nullptr) return false;
    for (const int k : {int{command_->respSlot}, int{command_->resp2Slot}})
        if (slotFilled(k) && record_.arg[k].dv_char != nullptr) return true;
    return false;
}

bool CicsRequest::noHandle() const { return (argflag_ >> quarn::kNoHandleFlagBit & 1) != 0; }

} // namespace tavix::cicstx
