/*
 * Holds the command set as compile-time data and offers lookups over it. A row of kQuarnCommands
 * joins a command's words and function code to an option array from namespace table, and an option
 * says which argument slot or flag bit it fills. Callers find a row by code or by words, then an
 * option by name within that row; the pointers returned lead into constant arrays and stay valid
 * while the program runs. The static_assert at the end applies the slot rules to the rows, so two
 * arguments of one command on the same slot stop the build.
 */
#pragma once
// The EXEC CICS commands the translator knows: per command its words, its
// function code (EIBFN) and its options with their argument slots and kinds.
// Shared by the translator and the transaction host, so the slot a command's
// option is written to is the slot the host reads it from.
#include <cstdint>
#include <span>
#include <string_view>

#include "host/quarn/quarn.h"

namespace quarn {

// Whether an option is written with an argument.
enum class QuarnArg : uint8_t { None, Required, Optional };

// What an argument may be written as.
enum class QuarnUse : uint8_t {
    Flag,  // no argument
    Value, // a value: a self-defining term or a length reference is passed by value (move 1)
    Char,  // a name or character input: a quoted string or X'..' becomes a constant
    // Differs from Area in that a literal will do: FROM('ABC') is a form SEND takes, while
    // INTO('ABC') is none for RECEIVE.
    Data,  // an input data area: a quoted string becomes a constant, a register is allowed
    Area,  // a receiving data area or pointer: a symbol or a register only
    Label  // a label of the program
};

// One option of a command. Which of slot and flagBit counts depends on arg: None uses the bit
// alone, Required the slot alone, and Optional the slot when an argument is written and the bit
// when it is not.
struct QuarnOption {
    std::string_view name;
    uint8_t slot;            // argument slot, 0..95 (options with an argument)
    quarn_argvaltype_t kind; // argument kind
    QuarnArg arg;
    QuarnUse use;
    uint8_t flagBit;         // optflag bit when written without argument

    // Looks at the declared use, not at the written form, so it is true for LENGTH of WRITE
    // whether a number or a symbol is given.
    constexpr bool passesByValue() const { return use == QuarnUse::Value; }
};

// How the words after the command are read.
enum class QuarnList : uint8_t {
    Options,          // options of the table
    // Pairs count from n = 0, so the third one, n = 2, fills slots 4 and 5.
    HandleConditions, // CONDITION(label) pairs: condition number in slot 2n, label in 2n+1
    IgnoreConditions  // conditions: the n-th condition number in slot n
};

// One command with all that is needed to recognise it and place its arguments. The words are
// separated by single blanks, because the matcher splits at each blank and would take a second one
// as an empty word. The span does not own its options; they must be an array of static lifetime.
struct QuarnCommand {
    std::string_view words; // "READQ TS"
    int16_t fn;             // EIBFN
    // Zero in every row of kQuarnCommands.
    int16_t fnSup;
    std::span<const QuarnOption> options;
    // The response slots differ from command to command and lie above the slots of its options.
    // The consistency check demands that respSlot is the lower of the two.
    uint8_t respSlot;
    uint8_t resp2Slot;
    // Rows may leave this out; just HANDLE CONDITION and IGNORE CONDITION set another value.
    QuarnList list = QuarnList::Options;
};

// Names are the key here, not values: FILENOTFOUND and DSIDERR both have 12, so a RESP value does
// not lead back to a single name. The values also have gaps, for instance between 51 and 53, so
// they cannot serve as an array index.
struct QuarnCondition {
    std::string_view name;
    int32_t resp; // the condition's RESP value
};

// The highest bit of a 64-bit flag word. The options' own bits count up from 0 and reach 33 at
// most, in HANDLE AID, so NOHANDLE can join any command without a clash.
inline constexpr uint8_t kNoHandleFlagBit = 63;
// Pair n = 45 is the last and ends at slot 91. One pair more would take slots 92 and 93 and so
// overwrite RESP.
inline constexpr int kMaxHandlePairs = 46;     // slots 0..91; RESP 93, RESP2 95 stay odd
// The 93rd condition sits in slot 92. Two more would reach slot 94, which belongs to RESP of
// IGNORE CONDITION.
inline constexpr int kMaxIgnoredConditions = 93; // slots 0..92; RESP 94, RESP2 95

namespace table {

// Short names for the argument kinds keep the option rows readable. In these arrays DV_INT16 and
// DV_INT32 go with the use Value, DV_CHAR with Char, and the DA_ kinds with Data or Area; a new
// row should keep to these pairings.
constexpr auto NOTHING = QUARN_ARGVALTYPE_NOTHING;
constexpr auto DV_INT16 = QUARN_ARGVALTYPE_DV_INT16;
constexpr auto DV_INT32 = QUARN_ARGVALTYPE_DV_INT32;
constexpr auto DV_CHAR = QUARN_ARGVALTYPE_DV_CHAR;
constexpr auto DA_INT16 = QUARN_ARGVALTYPE_DA_INT16;
constexpr auto DA_INT32 = QUARN_ARGVALTYPE_DA_INT32;
constexpr auto DA_PK8 = QUARN_ARGVALTYPE_DA_PK8;
constexpr auto DA_CHAR = QUARN_ARGVALTYPE_DA_CHAR;
constexpr auto DA_VOID = QUARN_ARGVALTYPE_DA_VOID;
constexpr auto PTRVAL = QUARN_ARGVALTYPE_PTRVAL;
constexpr auto PTRREF = QUARN_ARGVALTYPE_PTRREF;
constexpr auto LABEL = QUARN_ARGVALTYPE_LABEL;

// The trailing 0 only fills flagBit and is no claim on bit 0, which another option of the same
// command may own.
constexpr QuarnOption arg(std::string_view name, uint8_t slot, quarn_argvaltype_t kind, QuarnUse use) {
    return {name, slot, kind, QuarnArg::Required, use, 0};
}
// Slot 0 is likewise a filler. The consistency check leaves such options out when it compares
// slots, so ERASE of SEND does not clash with FROM, which really is in slot 0.
constexpr QuarnOption flag(std::string_view name, uint8_t bit) {
    return {name, 0, NOTHING, QuarnArg::None, QuarnUse::Flag, bit};
}
// Needs both a free slot and a free bit, since either may be used depending on how the statement
// is written.
constexpr QuarnOption optional(std::string_view name, uint8_t slot, quarn_argvaltype_t kind, QuarnUse use,
                               uint8_t bit) {
    return {name, slot, kind, QuarnArg::Optional, use, bit};
}

using enum QuarnUse;

// Each option hands an address back to the program, hence PTRREF with the use Area, which admits a
// symbol or a register but no literal.
inline constexpr QuarnOption kAddress[] = {
    arg("COMMAREA", 0, PTRREF, Area), arg("ACEE", 1, PTRREF, Area), arg("CWA", 2, PTRREF, Area),
    arg("EIB", 3, PTRREF, Area),      arg("TCTUA", 4, PTRREF, Area), arg("TWA", 5, PTRREF, Area)};

// Slot and flag bit are the same number in each entry, and PFn sits at n + 8: PF1 at 9, PF24 at
// 32. PF3(label) fills slot 11, while PF3 alone sets bit 11. RESP follows directly at 34, so an
// added key means moving both response slots in the command's row.
inline constexpr QuarnOption kHandleAid[] = {
    optional("ANYKEY", 0, LABEL, Label, 0), optional("CLEAR", 1, LABEL, Label, 1),
    optional("CLRPARTN", 2, LABEL, Label, 2), optional("ENTER", 3, LABEL, Label, 3),
    optional("LIGHTPEN", 4, LABEL, Label, 4), optional("OPERID", 5, LABEL, Label, 5),
    optional("PA1", 6, LABEL, Label, 6), optional("PA2", 7, LABEL, Label, 7), optional("PA3", 8, LABEL, Label, 8),
    optional("PF1", 9, LABEL, Label, 9), optional("PF2", 10, LABEL, Label, 10),
    optional("PF3", 11, LABEL, Label, 11), optional("PF4", 12, LABEL, Label, 12),
    optional("PF5", 13, LABEL, Label, 13), optional("PF6", 14, LABEL, Label, 14),
    optional("PF7", 15, LABEL, Label, 15), optional("PF8", 16, LABEL, Label, 16),
    optional("PF9", 17, LABEL, Label, 17), optional("PF10", 18, LABEL, Label, 18),
    optional("PF11", 19, LABEL, Label, 19), optional("PF12", 20, LABEL, Label, 20),
    optional("PF13", 21, LABEL, Label, 21), optional("PF14", 22, LABEL, Label, 22),
    optional("PF15", 23, LABEL, Label, 23), optional("PF16", 24, LABEL, Label, 24),
    optional("PF17", 25, LABEL, Label, 25), optional("PF18", 26, LABEL, Label, 26),
    optional("PF19", 27, LABEL, Label, 27), optional("PF20", 28, LABEL, Label, 28),
    optional("PF21", 29, LABEL, Label, 29), optional("PF22", 30, LABEL, Label, 30),
    optional("PF23", 31, LABEL, Label, 31), optional("PF24", 32, LABEL, Label, 32),
    optional("TRIGGER", 33, LABEL, Label, 33)};

// One option is itself called LABEL: the name string, the kind LABEL and the use Label are three
// separate things in that entry.
inline constexpr QuarnOption kHandleAbend[] = {arg("PROGRAM", 0, DV_CHAR, Char), arg("LABEL", 1, LABEL, Label),
                                               flag("CANCEL", 0), flag("RESET", 1)};

// ASSIGN only returns values, so PROGRAM is a receiving DA_CHAR field here, while LINK and XCTL
// take an option of the same name as DV_CHAR input. Lengths and screen sizes come back as
// DA_INT16.
inline constexpr QuarnOption kAssign[] = {
    arg("ABCODE", 0, DA_CHAR, Area),     arg("APPLID", 1, DA_CHAR, Area),    arg("CWALENG", 2, DA_INT16, Area),
    arg("FACILITY", 3, DA_CHAR, Area),   arg("NETNAME", 4, DA_CHAR, Area),   arg("OPID", 5, DA_CHAR, Area),
    arg("PROGRAM", 6, DA_CHAR, Area),    arg("SCRNHT", 7, DA_INT16, Area),   arg("SCRNWD", 8, DA_INT16, Area),
    arg("STARTCODE", 9, DA_CHAR, Area),  arg("SYSID", 10, DA_CHAR, Area),    arg("TCTUALENG", 11, DA_INT16, Area),
    arg("TERMCODE", 12, DA_CHAR, Area),  arg("TWALENG", 13, DA_INT16, Area), arg("USERID", 14, DA_CHAR, Area),
    arg("INVOKINGPROG", 15, DA_CHAR, Area), arg("RETURNPROG", 16, DA_CHAR, Area),
    arg("USERNAME", 17, DA_CHAR, Area)};

// LENGTH and FLENGTH are areas, MAXLENGTH and MAXFLENGTH are values. The two integer widths have
// separate slots, so the slot filled shows which form was written. Option slots need not be
// contiguous: 1 and 2 are left free.
inline constexpr QuarnOption kReceive[] = {
    arg("INTO", 0, DA_VOID, Area),        arg("SET", 3, PTRREF, Area),           arg("LENGTH", 4, DA_INT16, Area),
    arg("FLENGTH", 5, DA_INT32, Area),    arg("MAXLENGTH", 6, DV_INT16, Value),
    arg("MAXFLENGTH", 7, DV_INT32, Value), flag("NOTRUNCATE", 0), flag("ASIS", 1), flag("BUFFER", 2)};

// The program states how much it sends, so LENGTH is a value in slot 1, where RECEIVE has an area
// in slot 4.
inline constexpr QuarnOption kSend[] = {arg("FROM", 0, DA_VOID, Data),     arg("LENGTH", 1, DV_INT16, Value),
                                        arg("FLENGTH", 2, DV_INT32, Value), flag("ERASE", 0),
                                        flag("FREEKB", 1),                  flag("ALARM", 2),
                                        flag("WAIT", 3)};

// RIDFLD is Data, so the key may be a literal. LENGTH is an area instead, and a plain number such
// as 80 is not a form it takes.
inline constexpr QuarnOption kRead[] = {
    arg("FILE", 0, DV_CHAR, Char),   arg("INTO", 1, DA_VOID, Area),         arg("RIDFLD", 2, DA_VOID, Data),
    arg("SET", 3, PTRREF, Area),     arg("LENGTH", 4, DA_INT16, Area),      arg("KEYLENGTH", 5, DV_INT16, Value),
    arg("SYSID", 6, DV_CHAR, Char),  flag("GENERIC", 0), flag("RBA", 1), flag("RRN", 2), flag("GTEQ", 3),
    flag("EQUAL", 4),                flag("UPDATE", 5)};

// Shared by READNEXT and READPREV. RIDFLD is an Area, unlike in READ, because a browse gives back
// the key of the record it reached and needs a field to put it in.
inline constexpr QuarnOption kBrowse[] = {
    arg("FILE", 0, DV_CHAR, Char),   arg("INTO", 1, DA_VOID, Area),    arg("RIDFLD", 2, DA_VOID, Area),
    arg("SET", 3, PTRREF, Area),     arg("LENGTH", 4, DA_INT16, Area), arg("KEYLENGTH", 5, DV_INT16, Value),
    arg("REQID", 6, DV_INT16, Value), arg("SYSID", 7, DV_CHAR, Char),  flag("RBA", 0), flag("RRN", 1)};

// Shared by STARTBR and RESETBR, so an edit changes both. RIDFLD is in slot 1 here and in slot 2
// of kBrowse: slot numbers hold for one command and cannot be carried over to the next.
inline constexpr QuarnOption kStartbr[] = {
    arg("FILE", 0, DV_CHAR, Char),    arg("RIDFLD", 1, DA_VOID, Data), arg("KEYLENGTH", 2, DV_INT16, Value),
    arg("REQID", 3, DV_INT16, Value), arg("SYSID", 4, DV_CHAR, Char),  flag("GENERIC", 0), flag("RBA", 1),
    flag("RRN", 2),                   flag("GTEQ", 3),                 flag("EQUAL", 4)};

// REQID is DV_INT16 as in kStartbr and kBrowse, so the commands of one browse identify it by the
// same kind of value.
inline constexpr QuarnOption kEndbr[] = {arg("FILE", 0, DV_CHAR, Char), arg("REQID", 1, DV_INT16, Value),
                                         arg("SYSID", 2, DV_CHAR, Char)};

inline constexpr QuarnOption kWrite[] = {
    arg("FILE", 0, DV_CHAR, Char),  arg("FROM", 1, DA_VOID, Data),           arg("RIDFLD", 2, DA_VOID, Data),
    arg("LENGTH", 3, DV_INT16, Value), arg("KEYLENGTH", 4, DV_INT16, Value), arg("SYSID", 5, DV_CHAR, Char),
    flag("RBA", 0),                 flag("RRN", 1),                          flag("MASSINSERT", 2)};

inline constexpr QuarnOption kRewrite[] = {arg("FILE", 0, DV_CHAR, Char), arg("FROM", 1, DA_VOID, Data),
                                           arg("LENGTH", 2, DV_INT16, Value), arg("SYSID", 3, DV_CHAR, Char)};

// NUMREC is the only option that receives anything. It goes with GENERIC, where one partial key
// can delete several records and the program wants their count.
inline constexpr QuarnOption kDelete[] = {
    arg("FILE", 0, DV_CHAR, Char),    arg("RIDFLD", 1, DA_VOID, Data), arg("KEYLENGTH", 2, DV_INT16, Value),
    arg("REQID", 3, DV_INT16, Value), arg("SYSID", 4, DV_CHAR, Char),  arg("NUMREC", 5, DA_INT16, Area),
    flag("GENERIC", 0),               flag("RBA", 1),                  flag("RRN", 2)};

inline constexpr QuarnOption kWriteqTd[] = {arg("QUEUE", 0, DV_CHAR, Char), arg("FROM", 1, DA_VOID, Data),
                                            arg("LENGTH", 2, DV_INT16, Value), arg("SYSID", 3, DV_CHAR, Char)};

inline constexpr QuarnOption kReadqTd[] = {arg("QUEUE", 0, DV_CHAR, Char), arg("INTO", 1, DA_VOID, Area),
                                           arg("SET", 2, PTRREF, Area),    arg("LENGTH", 3, DA_INT16, Area),
                                           arg("SYSID", 4, DV_CHAR, Char), flag("NOSUSPEND", 0)};

// Shared by DELETEQ TD and DELETEQ TS, whose rows differ only in words and function code.
inline constexpr QuarnOption kDeleteq[] = {arg("QUEUE", 0, DV_CHAR, Char), arg("SYSID", 1, DV_CHAR, Char)};

// ITEM is an area here, since the number of the item written can come back in it. In kReadqTs it
// is a value, as the program states which item it wants, so ITEM(1) is a form for READQ TS but not
// for WRITEQ TS.
inline constexpr QuarnOption kWriteqTs[] = {
    arg("QUEUE", 0, DV_CHAR, Char), arg("FROM", 1, DA_VOID, Data),       arg("LENGTH", 2, DV_INT16, Value),
    arg("ITEM", 3, DA_INT16, Area), arg("NUMITEMS", 4, DA_INT16, Area), arg("SYSID", 5, DV_CHAR, Char),
    flag("REWRITE", 0),             flag("MAIN", 1),                     flag("AUXILIARY", 2),
    flag("NOSUSPEND", 3)};

inline constexpr QuarnOption kReadqTs[] = {
    arg("QUEUE", 0, DV_CHAR, Char),   arg("INTO", 1, DA_VOID, Area),      arg("ITEM", 2, DV_INT16, Value),
    arg("SET", 3, PTRREF, Area),      arg("LENGTH", 4, DA_INT16, Area),   arg("NUMITEMS", 5, DA_INT16, Area),
    arg("SYSID", 6, DV_CHAR, Char),   flag("NEXT", 0)};

// SET receives the address of the storage. The size goes in as FLENGTH or LENGTH, which differ in
// integer width and therefore have a slot each.
inline constexpr QuarnOption kGetmain[] = {
    arg("SET", 0, PTRREF, Area), arg("FLENGTH", 1, DV_INT32, Value), arg("LENGTH", 2, DV_INT16, Value),
    arg("INITIMG", 3, DV_CHAR, Char), flag("SHARED", 0), flag("NOSUSPEND", 1), flag("BELOW", 2),
    flag("USERDATAKEY", 3), flag("CICSDATAKEY", 4)};

// DATA passes the storage itself and DATAPOINTER the pointer that addresses it, which is why this
// is the one entry with the kind PTRVAL.
inline constexpr QuarnOption kFreemain[] = {arg("DATA", 0, DA_VOID, Area), arg("DATAPOINTER", 1, PTRVAL, Area)};

inline constexpr QuarnOption kLink[] = {
    arg("PROGRAM", 0, DV_CHAR, Char),     arg("COMMAREA", 1, DA_VOID, Area), arg("LENGTH", 2, DV_INT16, Value),
    arg("DATALENGTH", 3, DV_INT16, Value), arg("SYSID", 4, DV_CHAR, Char),   flag("SYNCONRETURN", 0)};

inline constexpr QuarnOption kXctl[] = {
    arg("PROGRAM", 0, DV_CHAR, Char),   arg("COMMAREA", 1, DA_VOID, Area),       arg("LENGTH", 2, DV_INT16, Value),
    arg("INPUTMSG", 3, DA_VOID, Data),  arg("INPUTMSGLEN", 4, DV_INT16, Value)};

// The lengths are areas because LOAD reports the size of what it loaded; for LINK and RETURN the
// same word LENGTH is a value. The options end at slot 4 while the row has RESP at 7.
inline constexpr QuarnOption kLoad[] = {arg("PROGRAM", 0, DV_CHAR, Char), arg("SET", 1, PTRREF, Area),
                                        arg("FLENGTH", 2, DA_INT32, Area), arg("LENGTH", 3, DA_INT16, Area),
                                        arg("ENTRY", 4, PTRREF, Area),     flag("HOLD", 0)};

inline constexpr QuarnOption kReturn[] = {arg("TRANSID", 0, DV_CHAR, Char), arg("COMMAREA", 1, DA_VOID, Area),
                                          arg("LENGTH", 2, DV_INT16, Value), flag("IMMEDIATE", 0)};

inline constexpr QuarnOption kRelease[] = {arg("PROGRAM", 0, DV_CHAR, Char)};

inline constexpr QuarnOption kAbend[] = {arg("ABCODE", 0, DV_CHAR, Char), flag("CANCEL", 0), flag("NODUMP", 1)};

// ABSTIME has the same kind in kFormattime, so the field filled by ASKTIME can be given to
// FORMATTIME unchanged.
inline constexpr QuarnOption kAsktime[] = {arg("ABSTIME", 0, DA_PK8, Area)};

// REQID is DV_CHAR here, not the DV_INT16 of the browse commands. The kind must therefore be taken
// from the command's own array and not from the option's name.
inline constexpr QuarnOption kStart[] = {
    arg("TRANSID", 0, DV_CHAR, Char),   arg("INTERVAL", 1, DV_INT32, Value), arg("TIME", 2, DV_INT32, Value),
    arg("FROM", 3, DA_VOID, Data),      arg("LENGTH", 4, DV_INT16, Value),   arg("TERMID", 5, DV_CHAR, Char),
    arg("REQID", 6, DV_CHAR, Char),     arg("SYSID", 7, DV_CHAR, Char),      arg("QUEUE", 8, DV_CHAR, Char),
    arg("RTRANSID", 9, DV_CHAR, Char),  arg("RTERMID", 10, DV_CHAR, Char),   arg("USERID", 11, DV_CHAR, Char),
    flag("NOCHECK", 0),                 flag("PROTECT", 1)};

// Counterpart of START: RTRANSID, RTERMID and QUEUE come back in DA_CHAR areas, where START sends
// them as DV_CHAR.
inline constexpr QuarnOption kRetrieve[] = {
    arg("INTO", 0, DA_VOID, Area),     arg("SET", 1, PTRREF, Area),        arg("LENGTH", 2, DA_INT16, Area),
    arg("RTRANSID", 3, DA_CHAR, Area), arg("RTERMID", 4, DA_CHAR, Area),   arg("QUEUE", 5, DA_CHAR, Area),
    flag("WAIT", 0)};

// No option takes an argument, which leaves slots 0 and 1 to RESP and RESP2.
inline constexpr QuarnOption kSyncpoint[] = {flag("ROLLBACK", 0)};

inline constexpr QuarnOption kReceiveMap[] = {
    arg("MAP", 0, DV_CHAR, Char),  arg("MAPSET", 1, DV_CHAR, Char), arg("INTO", 2, DA_VOID, Area),
    arg("SET", 3, PTRREF, Area),   arg("LENGTH", 4, DA_INT16, Area), arg("FROM", 5, DA_VOID, Data),
    flag("TERMINAL", 0),           flag("ASIS", 1)};

// CURSOR(5) puts its value in slot 4, and CURSOR alone sets bit 0, so the plain flags start at bit
// 1. The same word can have another bit elsewhere: ERASE is bit 3 here and bit 0 in kSend.
inline constexpr QuarnOption kSendMap[] = {
    arg("MAP", 0, DV_CHAR, Char),      arg("MAPSET", 1, DV_CHAR, Char),            arg("FROM", 2, DA_VOID, Data),
    arg("LENGTH", 3, DV_INT16, Value), optional("CURSOR", 4, DV_INT16, Value, 0), flag("DATAONLY", 1),
    flag("MAPONLY", 2),                flag("ERASE", 3),                           flag("ERASEAUP", 4),
    flag("FREEKB", 5),                 flag("ALARM", 6),                           flag("FRSET", 7),
    flag("PRINT", 8)};

// CURSOR requires its argument here, unlike in SEND MAP, so it holds no bit and ERASE takes bit 0.
inline constexpr QuarnOption kSendText[] = {arg("FROM", 0, DA_VOID, Data), arg("LENGTH", 1, DV_INT16, Value),
                                            arg("CURSOR", 2, DV_INT16, Value), flag("ERASE", 0),
                                            flag("FREEKB", 1), flag("ALARM", 2), flag("PRINT", 3)};

// DATESEP and TIMESEP are the optional inputs, with bits 0 and 1 for use without a separator
// character. Apart from them and ABSTIME, the options are receiving fields, so one statement can
// ask for several formats at once.
inline constexpr QuarnOption kFormattime[] = {
    arg("ABSTIME", 0, DA_PK8, Area),       arg("DATE", 1, DA_CHAR, Area),         arg("FULLDATE", 2, DA_CHAR, Area),
    arg("DATEFORM", 3, DA_CHAR, Area),     optional("DATESEP", 4, DV_CHAR, Char, 0),
    arg("DAYCOUNT", 5, DA_INT32, Area),    arg("DAYOFMONTH", 6, DA_INT32, Area),
    arg("DAYOFWEEK", 7, DA_INT32, Area),   arg("DDMMYY", 8, DA_CHAR, Area),       arg("DDMMYYYY", 9, DA_CHAR, Area),
    arg("MMDDYY", 10, DA_CHAR, Area),      arg("MMDDYYYY", 11, DA_CHAR, Area),
    arg("MONTHOFYEAR", 12, DA_INT32, Area), arg("TIME", 13, DA_CHAR, Area),
    optional("TIMESEP", 14, DV_CHAR, Char, 1), arg("YEAR", 15, DA_INT32, Area),  arg("YYDDD", 16, DA_CHAR, Area),
    arg("YYDDMM", 17, DA_CHAR, Area),      arg("YYMMDD", 18, DA_CHAR, Area),      arg("YYYYDDD", 19, DA_CHAR, Area),
    arg("YYYYDDMM", 20, DA_CHAR, Area),    arg("YYYYMMDD", 21, DA_CHAR, Area)};

} // namespace table

// Options every command takes: RESP and RESP2 go to the command's own slots.
inline constexpr QuarnOption kRespOption = table::arg("RESP", 0, QUARN_ARGVALTYPE_EIB, QuarnUse::Area);
// The 0 is no position, here or for RESP: the slot comes from resp2Slot or respSlot of the matched
// command. These options are in no command's array, so findQuarnOption() does not return them and
// they have to be tested for separately.
inline constexpr QuarnOption kResp2Option = table::arg("RESP2", 0, QUARN_ARGVALTYPE_EIB, QuarnUse::Area);
inline constexpr QuarnOption kNoHandleOption = table::flag("NOHANDLE", kNoHandleFlagBit);

// A row gives words, function code, fnSup, options, RESP slot, RESP2 slot and, where needed, the
// list form. Row order does not affect matching, since the command with more words wins. The two
// CONDITION rows have an empty span because their words are looked up in kQuarnConditions.
inline constexpr QuarnCommand kQuarnCommands[] = {
    {"ADDRESS", 0x0202, 0, table::kAddress, 6, 7},
    {"HANDLE CONDITION", 0x0204, 0, std::span<const QuarnOption>{}, 93, 95, QuarnList::HandleConditions},
    {"HANDLE AID", 0x0206, 0, table::kHandleAid, 34, 35},
    {"ASSIGN", 0x0208, 0, table::kAssign, 18, 19},
    {"IGNORE CONDITION", 0x020A, 0, std::span<const QuarnOption>{}, 94, 95, QuarnList::IgnoreConditions},
    {"RECEIVE", 0x0402, 0, table::kReceive, 8, 9},
    {"SEND", 0x0404, 0, table::kSend, 3, 4},
    {"READ", 0x0602, 0, table::kRead, 7, 8},
    {"WRITE", 0x0604, 0, table::kWrite, 6, 7},
    {"REWRITE", 0x0606, 0, table::kRewrite, 4, 5},
    {"DELETE", 0x0608, 0, table::kDelete, 6, 7},
    {"STARTBR", 0x060C, 0, table::kStartbr, 5, 6},
    {"READNEXT", 0x060E, 0, table::kBrowse, 8, 9},
    {"READPREV", 0x0610, 0, table::kBrowse, 8, 9},
    {"ENDBR", 0x0612, 0, table::kEndbr, 3, 4},
    {"RESETBR", 0x0614, 0, table::kStartbr, 5, 6},
    {"WRITEQ TD", 0x0802, 0, table::kWriteqTd, 4, 5},
    {"READQ TD", 0x0804, 0, table::kReadqTd, 5, 6},
    {"DELETEQ TD", 0x0806, 0, table::kDeleteq, 2, 3},
    {"WRITEQ TS", 0x0A02, 0, table::kWriteqTs, 6, 7},
    {"READQ TS", 0x0A04, 0, table::kReadqTs, 7, 8},
    {"DELETEQ TS", 0x0A06, 0, table::kDeleteq, 2, 3},
    {"GETMAIN", 0x0C02, 0, table::kGetmain, 4, 5},
    {"FREEMAIN", 0x0C04, 0, table::kFreemain, 2, 3},
    {"LINK", 0x0E02, 0, table::kLink, 5, 6},
    {"XCTL", 0x0E04, 0, table::kXctl, 5, 6},
    {"LOAD", 0x0E06, 0, table::kLoad, 7, 8},
    {"RETURN", 0x0E08, 0, table::kReturn, 3, 4},
    {"RELEASE", 0x0E0A, 0, table::kRelease, 1, 2},
    {"ABEND", 0x0E0C, 0, table::kAbend, 1, 2},
    {"HANDLE ABEND", 0x0E0E, 0, table::kHandleAbend, 2, 3},
    {"ASKTIME", 0x1002, 0, table::kAsktime, 1, 2},
    {"START", 0x1008, 0, table::kStart, 12, 13},
    {"RETRIEVE", 0x100A, 0, table::kRetrieve, 6, 7},
    {"SYNCPOINT", 0x1602, 0, table::kSyncpoint, 0, 1},
    {"RECEIVE MAP", 0x1802, 0, table::kReceiveMap, 6, 7},
    {"SEND MAP", 0x1804, 0, table::kSendMap, 5, 6},
    {"SEND TEXT", 0x1806, 0, table::kSendText, 3, 4},
    {"FORMATTIME", 0x4A02, 0, table::kFormattime, 22, 23},
};

// Conditions of HANDLE CONDITION and IGNORE CONDITION with their RESP values.
inline constexpr QuarnCondition kQuarnConditions[] = {
    {"NORMAL", 0},      {"ERROR", 1},       {"RDATT", 2},      {"WRBRK", 3},       {"EOF", 4},
    {"EODS", 5},        {"EOC", 6},         {"INBFMH", 7},     {"ENDINPT", 8},     {"NONVAL", 9},
    {"NOSTART", 10},    {"TERMIDERR", 11},  {"FILENOTFOUND", 12}, {"DSIDERR", 12}, {"NOTFND", 13},
    {"DUPREC", 14},     {"DUPKEY", 15},     {"INVREQ", 16},    {"IOERR", 17},      {"NOSPACE", 18},
    {"NOTOPEN", 19},    {"ENDFILE", 20},    {"ILLOGIC", 21},   {"LENGERR", 22},    {"QZERO", 23},
    {"SIGNAL", 24},     {"QBUSY", 25},      {"ITEMERR", 26},   {"PGMIDERR", 27},   {"TRANSIDERR", 28},
    {"ENDDATA", 29},    {"INVTSREQ", 30},   {"EXPIRED", 31},   {"RETPAGE", 32},    {"RTEFAIL", 33},
    {"RTESOME", 34},    {"TSIOERR", 35},    {"MAPFAIL", 36},   {"INVERRTERM", 37}, {"INVMPSZ", 38},
    {"IGREQID", 39},    {"OVERFLOW", 40},   {"INVLDC", 41},    {"NOSTG", 42},      {"JIDERR", 43},
    {"QIDERR", 44},     {"NOJBUFSP", 45},   {"DSSTAT", 46},    {"SELNERR", 47},    {"FUNCERR", 48},
    {"UNEXPIN", 49},    {"NOPASSBKRD", 50}, {"NOPASSBKWR", 51}, {"SYSIDERR", 53},  {"ISCINVREQ", 54},
    {"ENQBUSY", 55},    {"ENVDEFERR", 56},  {"IGREQCD", 57},   {"SESSIONERR", 58}, {"SYSBUSY", 59},
    {"SESSBUSY", 60},   {"NOTALLOC", 61},   {"CBIDERR", 62},   {"INVEXITREQ", 63}, {"INVPARTNSET", 64},
    {"INVPARTN", 65},   {"PARTNFAIL", 66},  {"USERIDERR", 69}, {"NOTAUTH", 70},    {"VOLIDERR", 71},
    {"SUPPRESSED", 72}, {"RESIDERR", 75},   {"NOSPOOL", 80},   {"TERMERR", 81},    {"ROLLEDBACK", 82},
    {"END", 83},        {"DISABLED", 84},   {"ALLOCERR", 85},  {"STRELERR", 86},   {"OPENERR", 87},
    {"SPOLBUSY", 88},   {"SPOLERR", 89},    {"NODEIDERR", 90}, {"TASKIDERR", 91},  {"TCIDERR", 92},
    {"DSNNOTFOUND", 93}, {"LOADING", 94},   {"MODELIDERR", 95}, {"OUTDESCRERR", 96}, {"PARTNERIDERR", 97},
    {"PROFILEIDERR", 98}, {"NETNAMEIDERR", 99}, {"LOCKED", 100}, {"RECORDBUSY", 101}};

// The command of function code `fn` (EIBFN); null when none has it.
constexpr const QuarnCommand* findQuarnCommand(uint16_t fn) {
    // The stored code is signed and the argument is not, so the cast keeps the comparison between
    // equal types. The first hit is returned, which means a new row needs a code of its own.
    for (const QuarnCommand& command : kQuarnCommands)
        if (static_cast<uint16_t>(command.fn) == fn)
            return &command;
    return nullptr;
}

// The command written `words` ("READQ TS"); null when none is.
constexpr const QuarnCommand* findQuarnCommandNamed(std::string_view words) {
    // The whole text must agree, including case and blanks: READQ alone finds nothing, as the
    // table has only READQ TD and READQ TS.
    for (const QuarnCommand& command : kQuarnCommands)
        if (command.words == words)
            return &command;
    return nullptr;
}

// The function code of the command written `words`; a name the table lacks
// does not compile.
consteval uint16_t quarnFunctionCode(std::string_view words) {
    for (const QuarnCommand& command : kQuarnCommands)
        if (command.words == words)
            return static_cast<uint16_t>(command.fn);
    // Reaching a throw ends constant evaluation, so the call is rejected by the compiler and
    // nothing is thrown at run time.
    throw "no EXEC CICS command of that name";
}

// The option `name` of `command`; null when it has none.
constexpr const QuarnOption* findQuarnOption(const QuarnCommand& command, std::string_view name) {
    // Only the command's own options are searched, by exact name; for the two CONDITION commands
    // the span is empty and the result is null.
    for (const QuarnOption& option : command.options)
        if (option.name == name)
            return &option;
    return nullptr;
}

// Table rules the virtual machine relies on.
consteval bool quarnCommandIsConsistent(const QuarnCommand& command) {
    // Since respSlot must be below resp2Slot, testing the upper one against the limit covers both.
    if (command.respSlot >= command.resp2Slot || command.resp2Slot >= QUARN_MAX_ARGS)
        return false;
    for (const QuarnOption& option : command.options) {
        // Checked for flags too, before they are skipped below. Bits are tested for range only, so
        // whoever adds a flag must pick one that is still free within the command.
        if (option.kind == QUARN_ARGVALTYPE_DV_VOID || option.slot >= QUARN_MAX_ARGS || option.flagBit >= 64)
            return false;
        // An option without an argument carries slot 0 as a filler, and comparing it would report
        // a clash with the real argument in slot 0.
        if (option.arg == QuarnArg::None)
            continue;
        if (option.slot == command.respSlot || option.slot == command.resp2Slot)
            return false;
        // Compares addresses to leave out the option itself, so two entries with the same slot are
        // caught even when their names are equal.
        for (const QuarnOption& other : command.options)
            if (&other != &option && other.arg != QuarnArg::None && other.slot == option.slot)
                return false;
    }
    return true;
}

consteval bool quarnTableIsConsistent() {
    // Run over the rows during compilation; an array shared by two commands is checked once with
    // each row's response slots.
    for (const QuarnCommand& command : kQuarnCommands)
        if (!quarnCommandIsConsistent(command))
            return false;
    return true;
}
// Evaluated wherever the header is included, so a slot clash shows up as a compile error before a
// program can run with it.
static_assert(quarnTableIsConsistent());

} // namespace quarn
