#include "bench/AsmSource.h"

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

} // namespace

bool writeMixedSource(std::FILE* out, std::size_t statements) {
    std::string buffer;
    std::size_t written = 0;
    const std::size_t body = statements < 2 ? 1 : statements - 1; // END comes last
    auto flush = [&]() {
        const bool ok = std::fwrite(buffer.data(), 1, buffer.size(), out) == buffer.size();
        buffer.clear();
        return ok;
    };
    for (const Line& line : kHeader) {
        if (written == body) {
            break;
        }
        appendLine(buffer, line, Numbers{});
        ++written;
    }
    for (std::size_t chunk = 0; written < body; ++chunk) {
        const Numbers number{std::to_string(chunk), std::to_string(chunk % kSections)};
        for (const Line& line : kChunk) {
            if (written == body) {
                break;
            }
            appendLine(buffer, line, number);
            ++written;
        }
        if (buffer.size() > (1u << 16) && !flush()) {
            return false;
        }
    }
    appendLine(buffer, Line{"", "END", "PGM"}, Numbers{});
    return flush() && std::fflush(out) == 0;
}

} // namespace tavix::bench
