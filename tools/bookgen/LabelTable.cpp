/*
 * Stores labels by linear probing: a search starts at the hash slot and steps forward, wrapping at
 * the end, until it meets the label, an empty slot or its starting point. Elements are released
 * only all together, so no gap can cut a probe path short.
 */
#include "LabelTable.h"

#include "BookgenError.h"

#include <cstdlib>

int getSymtabHash(std::string_view label)
{
    long long sum = 0;
    // The cast gives the same slot whether plain char is signed or not. Order does not count: "AB"
    // and "BA" both give 131 * 7 = 917 in ASCII.
    for (char character : label)
        sum += static_cast<signed char>(character);
    return static_cast<int>((std::llabs(sum) * 7) % ASM_SYMTAB_SLOTS);
}

void initSymtab(asmSymtab& table)
{
    table.buckets.fill(nullptr);
}

void destroySymtab(asmSymtab& table)
{
    for (asmSymtabElement*& element : table.buckets) {
        delete element;
        element = nullptr;
    }
}

void reinitSymtab(asmSymtab& table)
{
    destroySymtab(table);
    initSymtab(table);
}

int adSymtab(asmSymtab& table, std::string_view label, asmInstruction* statement)
{
    const int home = getSymtabHash(label);
    int slot = home;
    while (asmSymtabElement* element = table.buckets[slot]) {
        if (element->key == label)
            return bookgenError("Symbol was duplicated\n");
        slot = (slot + 1) % ASM_SYMTAB_SLOTS;
        // Back at the start, every slot has been compared and none is free.
        if (slot == home)
            return bookgenError("Symbol table was full\n");
    }
    table.buckets[slot] = new asmSymtabElement{std::string(label), statement};
    return 0;
}

asmInstruction* lookupSymtab(const asmSymtab& table, std::string_view label)
{
    const int home = getSymtabHash(label);
    int slot = home;
    while (const asmSymtabElement* element = table.buckets[slot]) {
        if (element->key == label)
            return element->ptr;
        slot = (slot + 1) % ASM_SYMTAB_SLOTS;
        if (slot == home)
            return nullptr;
    }
    return nullptr;
}
