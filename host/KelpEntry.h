#pragma once
// The entry record that kelp_info and vtoc_get_element fill; volser at bytes
// 56 to 61. Plain C, so the catalog answers fill it without the call
// declarations.
typedef struct kelp_entry {
    char dsname[44];   // blank-padded
    char dsorg[4];     // "PS", "PO", "DA", "IS", "VS", NUL-padded
    char recfm[8];     // record-format text, NUL-padded
    char volser[6];    // blank-padded
    char reserved[2];
    int lrecl;
    int blksize;
    int keyLength;
    int keyOffset;
} kelp_entry;
