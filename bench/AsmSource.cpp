#include "bench/AsmSource.h"

#include <span>
#include <string>

namespace tavix::bench {

namespace {

struct Line {
    const char* name;     // '#' stands for the chunk number, '%' for the section number
    const char* op;
    const char* operands; // the same
};

// Dummy sections are named after the chunk number modulo this, so a long source
// resumes a realistic number of sections instead of making one per chunk.
constexpr std::size_t kSections = 64;

// Opening statements: the control section, its base and register equates.
constexpr Line kHeader[] = {
    {"PGM", "CSECT", ""},
    {"", "USING", "PGM,R12"},
    {"R0", "EQU", "0"},   {"R1", "EQU", "1"},   {"R2", "EQU", "2"},   {"R3", "EQU", "3"},
    {"R4", "EQU", "4"},   {"R5", "EQU", "5"},   {"R6", "EQU", "6"},   {"R7", "EQU", "7"},
    {"R8", "EQU", "8"},   {"R9", "EQU", "9"},   {"R10", "EQU", "10"}, {"R11", "EQU", "11"},
    {"R12", "EQU", "12"}, {"R13", "EQU", "13"}, {"R14", "EQU", "14"}, {"R15", "EQU", "15"},
};

// One chunk of code, constants, storage, a literal pool, a dummy section and a
// location counter; repeated with a new number until the source is long enough.
constexpr Line kChunk[] = {
    // machine instructions: every operand form
    {"", "LR", "R1,R2                    COPY POINTER"},
    {"LP#", "LA", "R3,0(R1)"},
    {"", "L", "R2,FD#(R3,R12)"},
    {"", "ST", "R2,12(,R13)"},
    {"", "MVC", "0(8,R6),16(R7)"},
    {"", "MVC", "WA#.OUT(8),IN#"},
    {"", "L", "R4,WA#.FLD(R5)"},
    {"", "CLC", "0(2,R1),=C'AB'"},
    {"", "L", "R15,=A(SUB#)"},
    {"", "A", "R2,=F'1'"},
    {"", "ZAP", "PK#(8),=P'0'"},
    {"", "AHI", "R3,-1"},
    {"", "LHI", "R0,4*2+1"},
    {"", "CLI", "0(R1),C'A'"},
    {"", "MVI", "FLAG#,X'FF'"},
    {"", "TM", "FLAG#,B'10000000'"},
    {"", "JNZ", "LP#"},
    {"", "BRC", "8,*+8"},
    {"", "J", "NX#"},
    {"", "BRAS", "R14,SUB#"},
    {"", "LARL", "R1,TAB#"},
    {"", "STM", "R14,R12,12(R13)"},
    {"", "LM", "R14,R12,12(R13)"},
    {"", "LA", "R1,L'MSG#(R1)"},
    {"", "SLL", "R1,2"},
    {"", "LG", "R1,0(R2,R3)"},
    {"", "EX", "R1,MV#"},
    {"", "BALR", "R14,R15"},
    {"", "BC", "15,NX#                   LEAVE"},
    {"", "SVC", "13"},
    {"MV#", "MVC", "0(0,R1),0(R2)"},
    {"NX#", "BR", "R14"},
    {"SUB#", "DS", "0H"},
    {"", "BASR", "R14,R15"},
    // constants: types, duplication, length modifiers, nominal lists
    {"FD#", "DC", "F'1'"},
    {"", "DC", "3F'0'"},
    {"MSG#", "DC", "CL8'HELLO'"},
    {"", "DC", "XL4'00FF00FF'"},
    {"", "DC", "H'-5'"},
    {"TAB#", "DC", "A(PGM,SUB#+4)"},
    {"", "DC", "AL3(TAB#)"},
    {"", "DC", "V(EXT#)"},
    {"PK#", "DC", "PL8'0'"},
    {"", "DC", "Y(L'MSG#)"},
    {"", "DC", "C'IT''S'"},
    {"", "DC", "FL4'100',H'2',C'X'"},
    {"", "DC", "2CL3'AB'"},
    {"", "DC", "BL.12'101'"},
    {"", "DC", "E'1.5'"},
    {"", "DC", "D'0'"},
    {"", "DC", "S(FD#(12))"},
    // storage
    {"FLAG#", "DS", "X"},
    {"", "DS", "0D"},
    {"", "DS", "CL80"},
    {"", "DS", "18F"},
    {"", "DS", "XL(LN#)"},
    // equates
    {"LN#", "EQU", "*-FD#"},
    {"AL#", "EQU", "L'MSG#"},
    {"FV#", "EQU", "X'80',1"},
    {"", "LTORG", ""},
    // a dummy section, then back to the control section
    {"WK%", "DSECT", ""},
    {"OUT", "DS", "CL8"},
    {"FLD", "DS", "F"},
    {"IN#", "DS", "CL8"},
    {"", "DS", "XL(4)"},
    {"PGM", "CSECT", ""},
    {"WA#", "USING", "WK%,R9"},
    {"", "USING", "(TAB#,LN#),R10"},
    {"", "DROP", "R10"},
    // a second location counter and back
    {"DATA", "LOCTR", ""},
    {"", "DC", "F'2'"},
    {"PGM", "LOCTR", ""},
};

// A program that the whole assembler translates: each chunk is a piece of code with its
// own base registers, operands of every instruction format, constants, storage, equates,
// a literal pool and two dummy-section maps. Every address of a chunk lies within the
// 8 KiB its two base registers cover. Literals hold the chunk number: a literal written
// again after an LTORG resolves to the copy in the first pool, out of the chunk's range.
constexpr Line kAssemblableHeader[] = {
    {"PGM", "CSECT", ""},
    {"R0", "EQU", "0"},   {"R1", "EQU", "1"},   {"R2", "EQU", "2"},   {"R3", "EQU", "3"},
    {"R4", "EQU", "4"},   {"R5", "EQU", "5"},   {"R6", "EQU", "6"},   {"R7", "EQU", "7"},
    {"R8", "EQU", "8"},   {"R9", "EQU", "9"},   {"R10", "EQU", "10"}, {"R11", "EQU", "11"},
    {"R12", "EQU", "12"}, {"R13", "EQU", "13"}, {"R14", "EQU", "14"}, {"R15", "EQU", "15"},
};

constexpr Line kAssemblableChunk[] = {
    {"C#", "DS", "0H"},
    {"", "USING", "C#,R12,R11"},
    {"", "USING", "WK%,R9"},
    {"Q#", "USING", "WQ%,R8"},
    // machine instructions: RR, RRE, RX, RXY, RS, RSY, RSI, RI, RIL, S, SI, SIY, SIL, SS, I, E
    {"", "LR", "R1,R2                    COPY POINTER"},
    {"", "LTR", "R1,R1"},
    {"", "AGR", "R1,R2"},
    {"LP#", "LA", "R3,0(R1)"},
    {"", "L", "R2,FD#"},
    {"", "L", "R2,FD#(R3)"},
    {"", "ST", "R2,12(,R13)"},
    {"", "LG", "R1,0(R2,R3)"},
    {"", "LAY", "R1,-8(R1)"},
    {"", "STM", "R14,R12,12(R13)"},
    {"", "LM", "R14,R12,12(R13)"},
    {"", "SLL", "R1,2"},
    {"", "STMG", "R14,R12,8(R13)"},
    {"", "BRXH", "R1,R2,LP#"},
    {"", "AHI", "R3,-1"},
    {"", "LHI", "R0,4*2+1"},
    {"", "BRAS", "R14,SUB#"},
    {"", "BRC", "8,*+8"},
    {"", "IILF", "R1,65536"},
    {"", "LARL", "R1,TAB#"},
    {"", "STCK", "TIM#"},
    {"", "IPK", ""},
    {"", "STCM", "R1,B'0111',FD#"},
    {"", "CLI", "0(R1),C'A'"},
    {"", "MVI", "FLAG#,X'FF'"},
    {"", "TM", "FLAG#,B'10000000'"},
    {"", "MVIY", "FLAG#,X'00'"},
    {"", "CLHHSI", "HW#,5"},
    {"", "MVC", "0(8,R6),16(R7)"},
    {"", "MVC", "O#(8),MSG#"},
    {"", "MVC", "Q#.P#,O#"},
    {"", "L", "R4,Q#.G#(R5)"},
    {"", "CLC", "0(4,R1),=CL4'#'"},
    {"", "L", "R15,=A(SUB#)"},
    {"", "A", "R2,=F'#'"},
    {"", "ZAP", "PK#(8),=P'#'"},
    {"", "AP", "PK#,=P'-#'"},
    {"", "SRP", "PK#,1,0"},
    {"", "TP", "PK#"},
    {"", "TPROT", "0(R1),0(R2)"},
    {"", "LA", "R1,L'MSG#(R1)"},
    {"", "EX", "R1,MV#"},
    {"", "SVC", "13"},
    {"", "SAM31", ""},
    {"", "PUSH", "USING"},
    {"", "DROP", "R11"},
    {"", "POP", "USING"},
    // extended branches
    {"", "B", "NX#"},
    {"", "BE", "NX#"},
    {"", "BNZR", "R14"},
    {"", "JNZ", "LP#"},
    {"", "JLH", "SUB#"},
    {"", "J", "NX#"},
    {"MV#", "MVC", "0(0,R1),0(R2)"},
    {"", "BCT", "R4,LP#"},
    {"NX#", "BR", "R14"},
    {"SUB#", "DS", "0H"},
    {"", "BASR", "R14,R15"},
    {"", "BALR", "R14,R15"},
    // constants: types, duplication, length modifiers, nominal lists
    {"FD#", "DC", "F'1'"},
    {"", "DC", "3F'0'"},
    {"MSG#", "DC", "CL8'HELLO'"},
    {"", "DC", "XL4'00FF00FF'"},
    {"", "DC", "H'-5'"},
    {"TAB#", "DC", "A(PGM,SUB#+4)"},
    {"", "DC", "AL3(TAB#)"},
    {"", "DC", "V(EXT#)"},
    {"PK#", "DC", "PL8'0'"},
    {"", "DC", "Y(L'MSG#)"},
    {"", "DC", "C'IT''S'"},
    {"", "DC", "FL4'100',H'2',C'X'"},
    {"", "DC", "2CL3'AB'"},
    {"", "DC", "B'101'"},
    {"", "DC", "D'7'"},
    {"", "DC", "Z'123'"},
    {"", "DC", "S(FD#)"},
    {"HW#", "DC", "H'0'"},
    // storage and equates
    {"TIM#", "DS", "D"},
    {"FLAG#", "DS", "X"},
    {"", "DS", "0D"},
    {"", "DS", "CL80"},
    {"", "DS", "18F"},
    {"LN#", "EQU", "*-FD#"},
    {"AL#", "EQU", "L'MSG#"},
    {"FV#", "EQU", "X'80',1"},
    {"", "DS", "XL(LN#)"},
    {"", "LTORG", ""},
    // dummy-section maps, then back to the control section
    {"WK%", "DSECT", ""},
    {"O#", "DS", "CL8"},
    {"", "DS", "F"},
    {"WQ%", "DSECT", ""},
    {"P#", "DS", "CL8"},
    {"G#", "DS", "F"},
    {"PGM", "CSECT", ""},
    {"", "DROP", "R8,R9"},
};

struct Numbers {
    std::string chunk;
    std::string section;
};

void expand(std::string& out, const char* text, const Numbers& numbers) {
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '#') {
            out += numbers.chunk;
        } else if (*p == '%') {
            out += numbers.section;
        } else {
            out += *p;
        }
    }
}

void appendLine(std::string& out, const Line& line, const Numbers& number) {
    const std::size_t start = out.size();
    expand(out, line.name, number);
    out.append(start + 12 > out.size() ? start + 12 - out.size() : 1, ' ');
    const std::size_t opStart = out.size();
    out += line.op;
    if (*line.operands != '\0') {
        out.append(opStart + 10 > out.size() ? opStart + 10 - out.size() : 1, ' ');
        expand(out, line.operands, number);
    }
    out += '\n';
}


// Header, then chunks numbered from 0 until `statements` - 1 statements are written,
// then END. With wholeChunks a chunk that no longer fits is replaced by filler
// statements, so that every chunk is complete; otherwise the last chunk is cut.
bool writeSource(std::FILE* out, std::size_t statements, std::span<const Line> header,
                 std::span<const Line> chunk, bool wholeChunks) {
    std::string buffer;
    std::size_t written = 0;
    const std::size_t body = statements < 2 ? 1 : statements - 1; // END comes last
    auto flush = [&]() {
        const bool ok = std::fwrite(buffer.data(), 1, buffer.size(), out) == buffer.size();
        buffer.clear();
        return ok;
    };
    for (const Line& line : header) {
        if (written == body) {
            break;
        }
        appendLine(buffer, line, Numbers{});
        ++written;
    }
    for (std::size_t number = 0; written < body; ++number) {
        if (wholeChunks && body - written < chunk.size()) {
            for (; written < body; ++written) {
                appendLine(buffer, Line{"", "LR", "R1,R2"}, Numbers{});
            }
            break;
        }
        const Numbers numbers{std::to_string(number), std::to_string(number % kSections)};
        for (const Line& line : chunk) {
            if (written == body) {
                break;
            }
            appendLine(buffer, line, numbers);
            ++written;
        }
        if (buffer.size() > (1u << 16) && !flush()) {
            return false;
        }
    }
    appendLine(buffer, Line{"", "END", "PGM"}, Numbers{});
    return flush() && std::fflush(out) == 0;
}

} // namespace

bool writeMixedSource(std::FILE* out, std::size_t statements) {
    return writeSource(out, statements, kHeader, kChunk, false);
}

bool writeAssemblableSource(std::FILE* out, std::size_t statements) {
    return writeSource(out, statements, kAssemblableHeader, kAssemblableChunk, true);
}

} // namespace tavix::bench
