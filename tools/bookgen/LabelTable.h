#pragma once
// The label table of one input: maps the label of each DS or ORG statement to
// the statement, for the resolution of ORG targets. Open addressing over 4096
// slots; the table owns its elements and their keys, not the statements.
#include <array>
#include <string>
#include <string_view>

struct asmInstruction;

struct asmSymtabElement {
    std::string key;
    asmInstruction* ptr = nullptr;
};

inline constexpr int ASM_SYMTAB_SLOTS = 4096;

struct asmSymtab {
    std::array<asmSymtabElement*, ASM_SYMTAB_SLOTS> buckets{};
};

void initSymtab(asmSymtab& table);     // empties every slot (without releasing)
void destroySymtab(asmSymtab& table);  // releases every element and its key
void reinitSymtab(asmSymtab& table);   // destroySymtab, then initSymtab

// Adds label -> statement. Returns 0, or prints "Symbol was duplicated" or
// "Symbol table was full" and returns BOOKGEN_FAILURE.
int adSymtab(asmSymtab& table, std::string_view label, asmInstruction* statement);

// The labelled statement, or null.
asmInstruction* lookupSymtab(const asmSymtab& table, std::string_view label);

// Sum of the label's bytes taken as signed, made positive, times 7, modulo 4096.
int getSymtabHash(std::string_view label);
