// Translator result records: fault check, kind names, debug dump.
#include "preprocessor/ExecHandler/QuarnRecord.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace tavix::preprocessor {

namespace {

// Checks, names and prints what the translator left in a result record. The kind table serves all
// three functions: its position is the kind number, so kind 12 is "CVDA", and its size is the
// upper limit for a valid kind. A record must pass quarnRecordFault before dumpQuarnRecord sees
// it, because the dump trusts argnum as its loop bound and prints each name up to its NUL.
constexpr std::array<const char*, 21> kindNames = {
    "NOTHING", "DV_INT16", "DV_INT32", "DV_ALPHANUM", "DV_CHAR", "DV_VOID", "DA_INT16",
    "DA_INT32", "DA_PK4", "DA_PK8", "DA_CHAR", "DA_VOID", "CVDA", "PTRVAL",
    "PTRREF", "NAME", "HHMMSS", "LABEL", "NAME_CHAR", "NAME_VOID", "EIB"};

} // namespace

std::string quarnRecordFault(const quarn_result_t& record)
{
    // Tested first, since the loop below uses argnum to index args.
    if (record.argnum < 0 || record.argnum > QUARN_MAX_ARGS) {
        return "argnum " + std::to_string(record.argnum) + " is outside 0.." + std::to_string(QUARN_MAX_ARGS);
    }
    for (int i = 0; i < record.argnum; ++i) {
        const quarn_argval_t& arg = record.args[i];
        // The search stays inside the array, so a name that fills it completely without a NUL is
        // found without reading past it.
        if (std::memchr(arg.name, '\0', sizeof arg.name) == nullptr) {
            return "argument " + std::to_string(i) + " has a name without its end";
        }
        // Read as a number: the translator may have stored any value.
        int32_t kind = 0;
        std::memcpy(&kind, &arg.argvaltype, sizeof kind);
        if (kind < 0 || kind >= static_cast<int>(kindNames.size())) {
            return "argument " + std::to_string(i) + " has the unknown kind " + std::to_string(kind);
        }
    }
    return "";
}

const char* quarnKindName(int kind)
{
    return kind >= 0 && kind < static_cast<int>(kindNames.size()) ? kindNames[kind] : "?";
}

void dumpQuarnRecord(std::ostream& out, const std::string& cicsstmt, const quarn_result_t& record)
{
    out << "------------- cics pp debug -------------\n"
        << "cics_stmt : " << cicsstmt << "\n"
        << "fn : " << record.fn << "\n"
        << "fn_sup : " << record.fn_sup << "\n"
        << "optargflag : " << record.optargflag << "\n"
        << "optflag : " << record.optflag << "\n"
        << "argnum : " << record.argnum << "\n"
        << "toomany : " << record.toomany << "\n";
    for (int i = 0; i < record.argnum; ++i) {
        const quarn_argval_t& arg = record.args[i];
        const int kind = static_cast<int>(arg.argvaltype);
        // Number and name are printed with nothing between them: kind 12 shows as "12CVDA".
        out << "args.move[" << i << "] : " << arg.move << "\n"
            << "args.type[" << i << "] : " << kind << quarnKindName(kind) << "\n"
            << "args.name[" << i << "] : " << arg.name << "\n";
    }
    out.flush();
}

} // namespace tavix::preprocessor
