#pragma once
// The codes of the vexa calls: results, data-set types, flags, open modes,
// VSAM record-call flags, stow codes and the bldl list record. Plain C, so the
// inner parts of the host layer take them without the call declarations.

// Results.
enum {
    VEXA_OK = 0,
    VEXA_ERR_KEY_SEQUENCE = -2001,   // key out of sequence / duplicate on write
    VEXA_ERR_DUPLICATE = -2002,      // record exists (write) / duplicate key
    VEXA_ERR_NOT_FOUND = -2003,      // no such record or member
    VEXA_ERR_END_OF_DATA = -2004,
    VEXA_ERR_NO_SPACE = -2011,
    VEXA_ERR_RECORD_LENGTH = -2019,  // record longer than the area / than LRECL
    VEXA_ERR_LOCKED = -2404,         // open: another process writes the data set
    VEXA_ERR_INVALID_NAME = -2100,   // data-set, member, DD name or volume serial refused
    VEXA_ERR_NOT_CATALOGED = -2101,
    VEXA_ERR_EXISTS = -2102,         // define/allocate NEW of a cataloged name
    VEXA_ERR_IO = -2103,             // the host file system refused (errno kept in errno)
    VEXA_ERR_BAD_DESCRIPTOR = -2104,
    VEXA_ERR_BAD_REQUEST = -2105,    // arguments the call does not accept
    VEXA_ERR_NO_MEMBER = -2106,      // open: a partitioned data set without its member, for a DCB not DSORG=PO
    VEXA_ERR_BUFFER_TOO_SMALL = -8004,
    VEXA_ERR_NO_DD = -8203
};

// vexa_dcb_get_type: the kind of the DD's data set.
enum {
    VEXA_TYPE_SEQUENTIAL = 1,  // cataloged PS, PO or DA data set
    VEXA_TYPE_INDEXED = 3,     // cataloged IS data set
    VEXA_TYPE_VSAM = 4,        // VSAM cluster
    VEXA_TYPE_HOST_FILE = 16   // host path, SYSOUT=* or DUMMY
};

// vexa_dcb_get_info / vexa_dcb_get_flag flag bits.
enum {
    VEXA_FLAG_NO_LRECL = 0x01,     // the DD gives no record length
    VEXA_FLAG_RECFM_FROM_DCB = 0x04, // the program's DCB record format wins
    VEXA_FLAG_NO_BLKSIZE = 0x08,   // the DD gives no block size
    VEXA_FLAG_KEY_FROM_DCB = 0x40  // the program's key length wins
};

// Open-mode word of vexa_batch_open.
enum {
    VEXA_OPEN_SEQUENTIAL = 0x00010000,
    VEXA_OPEN_DIRECT = 0x00020000,
    VEXA_OPEN_INPUT = 0x01000000,
    VEXA_OPEN_OUTPUT = 0x02000000,
    VEXA_OPEN_INOUT = 0x03000000,
    VEXA_OPEN_UPDATE = 0x0B000000, // input and output: each block read rewritten in place (UPDAT)
    VEXA_OPEN_EXTEND = 0x06000000,
    VEXA_OPEN_VARIABLE = 0x00000060
};

// Record-call flags.
enum {
    VEXA_FLAG_KEYED = 0x40,        // read: by the key given
    VEXA_FLAG_RELATIVE = 0x200,    // key is a 4-byte host int: the relative block number, 0 the first
    VEXA_FLAG_BLOCK = 0x10000,     // write: part of a block write; read: a further record of the block
    // Sequential read: a record longer than the capacity is left where it is, for the next read
    // (VEXA_ERR_BUFFER_TOO_SMALL); where the file cannot go back (a pipe), every record is.
    VEXA_FLAG_IF_FITS = 0x20000
};

// Record-call flags of VSAM clusters (x = -1). Without ESDS or RRDS the call
// is on a key-sequenced cluster. A cluster keeps one position per descriptor:
// before the first record after open; a start leaves it at the record found
// (not yet read); a read leaves it after the record read. (*) The host int
// is read by a direct call and receives the record's value after every
// successful call.
// Without FIRST, NEXT, PREVIOUS or KGE a read is direct: the record of the key
// (KSDS: a key shorter than the cluster's is generic, the first record it
// begins). KEQ/KGE finding no record: -2003, the position unchanged. Writes,
// rewrites and deletes leave the position, except a sequential RRDS write,
// which fills the slot after the position (1 at open) and moves after it. A
// KSDS write or rewrite takes the key from the record; an ESDS write returns 0
// (the address at *key); ESDS records keep their length and are not deleted.
enum {
    VEXA_VSAM_KEQ = 0x0002,          // start: the key given (shorter than the cluster's key: generic)
    VEXA_VSAM_KGE = 0x0004,          // start, read: the first record whose key is the key given or after it
    VEXA_VSAM_FIRST = 0x0010,        // sequential, from the beginning (ESDS read, RRDS write: slot 1 on)
    VEXA_VSAM_APPEND = 0x0020,       // ESDS write: add at the end; the record's RBA is stored at *key
    VEXA_VSAM_NEXT = 0x0040,         // sequential forward from the position
    VEXA_VSAM_PREVIOUS = 0x0080,     // sequential backward from the position
    VEXA_VSAM_ESDS = 0x0100,         // key: a 4-byte host int, the relative byte address (*)
    VEXA_VSAM_RRDS = 0x0200,         // key: a 4-byte host int, the record number, 1 the first (*)
    VEXA_VSAM_KEY_IN_RECORD = 0x0800, // KSDS: the key lies in the record area at the cluster's key offset
    VEXA_VSAM_PEEK = 0x1000,         // read: leave the position where it was
    VEXA_VSAM_UPDATE = 0x20000       // the record read is about to be rewritten
};

// vexa_batch_bldl: the list record; members points at `count` records of
// VEXA_BLDL_RECORD_SIZE bytes, each beginning with the NUL-ended member name,
// in ascending name order, and holding at VEXA_BLDL_TTR_OFFSET the member's
// relative address (a host int, from 1), the one vexa_batch_find takes in
// mode 2. The storage stays valid until the next bldl call on the descriptor
// or its close.
enum { VEXA_BLDL_RECORD_SIZE = 160, VEXA_BLDL_TTR_OFFSET = 12 };
typedef struct vexa_bldl_list {
    int count;
    char* members;
} vexa_bldl_list;

// vexa_batch_stow codes.
enum { VEXA_STOW_ADD = 1, VEXA_STOW_DELETE = 2, VEXA_STOW_CHANGE = 3, VEXA_STOW_REPLACE = 4, VEXA_STOW_INIT = 5 };
