#pragma once
// vexa: data-set I/O of the host. Catalog queries on a DD's descriptor
// (lorn_get_dcbs), open and close, and record calls on a data-set descriptor.
// Every call returns a negative code on failure; the codes below are the ones
// callers act on.
#include "host/HostWeak.h"
#include "host/Lorn.h"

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
    VEXA_OPEN_EXTEND = 0x06000000,
    VEXA_OPEN_VARIABLE = 0x00000060
};

// Record-call flags.
enum {
    VEXA_FLAG_KEYED = 0x40,        // read: by the key given
    VEXA_FLAG_RELATIVE = 0x200,    // key is a 4-byte host int: the relative block number, 0 the first
    VEXA_FLAG_BLOCK = 0x10000      // write: part of a block write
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
// in ascending name order. The storage stays valid until the next bldl call on
// the descriptor or its close.
enum { VEXA_BLDL_RECORD_SIZE = 160 };
typedef struct vexa_bldl_list {
    int count;
    char* members;
} vexa_bldl_list;

// vexa_batch_stow codes.
enum { VEXA_STOW_ADD = 1, VEXA_STOW_DELETE = 2, VEXA_STOW_CHANGE = 3, VEXA_STOW_REPLACE = 4, VEXA_STOW_INIT = 5 };

extern "C" {

TAVIX_HOST_WEAK int vexa_batch_initialize(int mode);

// Opens the DD's data set with the open-mode word; a descriptor (0 or more),
// VEXA_ERR_LOCKED when another process has it open for output.
TAVIX_HOST_WEAK int vexa_batch_open(lorn_dcbs* dcbs, int openMode);
TAVIX_HOST_WEAK int vexa_batch_close(int fd, int flags);
TAVIX_HOST_WEAK int vexa_batch_default_naix(int fd, int aixIndex);

// x: 0 non-VSAM, -1 VSAM. key: null with keyLength 0, the key bytes, or a
// 4-byte host int (relative record number or byte address).
// read2: *length holds the capacity on entry, the record length on return.
TAVIX_HOST_WEAK int vexa_batch_read2(int fd, int x, const void* key, int keyLength, void* area, int* length,
                                     int flags);
TAVIX_HOST_WEAK int vexa_batch_write(int fd, int x, const void* key, int keyLength, const void* data, int length,
                                     int flags);
TAVIX_HOST_WEAK int vexa_batch_rewrite(int fd, int x, const void* key, int keyLength, const void* data, int length,
                                       int flags);
TAVIX_HOST_WEAK int vexa_batch_start(int fd, int x, const void* key, int keyLength, int flags);
TAVIX_HOST_WEAK int vexa_batch_delete(int fd, int x, const void* key, int keyLength, int flags);

// mode 1: member is an 8-byte name, NUL-padded; mode 2: member points at a
// 4-byte host int holding a TTR (the member of directory index TTR - 1).
// 0 when found (the data set is positioned at the member's first record).
TAVIX_HOST_WEAK int vexa_batch_find(int fd, const void* member, int mode);
// The number of members; fills *list (see vexa_bldl_list).
TAVIX_HOST_WEAK int vexa_batch_bldl(int fd, void* reserved, vexa_bldl_list* list);
// text: the member name (ADD, DELETE, REPLACE), "OLD/NEW" (CHANGE), null (INIT).
// Negative failure, positive refused (exists / not found), 0 done.
TAVIX_HOST_WEAK int vexa_batch_stow(int fd, const char* text, int code);

// Catalog queries; position selects the data set of a concatenation (0 first).
TAVIX_HOST_WEAK int vexa_dcb_get_type(lorn_dcbs* dcbs, int* type, int* subtype);
TAVIX_HOST_WEAK int vexa_dcb_get_info(lorn_dcbs* dcbs, int position, int* status, void* reserved, int* flags);
TAVIX_HOST_WEAK int vexa_dcb_get_flag(lorn_dcbs* dcbs, int position, int* flags);
// dsname: at least 65 bytes; the name, NUL-ended.
TAVIX_HOST_WEAK int vexa_dcb_dsname(lorn_dcbs* dcbs, int position, char* dsname);
// recfm: at least 8 bytes; the record-format text, NUL-ended ("L..." line data set).
// *dsorg receives the organisation code (0x4000 PS, 0x0200 PO, 0x2000 DA, 0x8000 IS).
TAVIX_HOST_WEAK int vexa_dcb_nvsm_info(lorn_dcbs* dcbs, int* dsorg, char* recfm);
TAVIX_HOST_WEAK int vexa_dcb_maxlrecl(lorn_dcbs* dcbs, int* maxLrecl, int* minLrecl);
// Block size (CI size for VSAM) first, record length second.
TAVIX_HOST_WEAK int vexa_dcb_cisize(lorn_dcbs* dcbs, int position, int* blockSize, int* recordLength);
TAVIX_HOST_WEAK int vexa_dcb_key_info(lorn_dcbs* dcbs, int position, int* keyOffset, int* keyLength);
// 1 entry-sequenced, 2 key-sequenced, 4 relative record; *attributes not interpreted.
TAVIX_HOST_WEAK int vexa_dcb_vsamtype(lorn_dcbs* dcbs, int aixIndex, int* vsamType, int* attributes);
// volsers: at least 31 bytes; the volume serials joined by ",", NUL-ended.
TAVIX_HOST_WEAK int vexa_dcb_volser(lorn_dcbs* dcbs, int position, char* volsers);

// Attributes the program's DCB gives, used by the next open of the DD (and for
// a new data set, stored in the catalog).
TAVIX_HOST_WEAK int vexa_dcb_set_dsorg(lorn_dcbs* dcbs, int position, const char* dsorg);
TAVIX_HOST_WEAK int vexa_dcb_set_recfm(lorn_dcbs* dcbs, int position, const char* recfm);
TAVIX_HOST_WEAK int vexa_dcb_set_lrecl(lorn_dcbs* dcbs, int position, int lrecl);
TAVIX_HOST_WEAK int vexa_dcb_set_blksize(lorn_dcbs* dcbs, int position, int blksize);
TAVIX_HOST_WEAK int vexa_dcb_set_keylen(lorn_dcbs* dcbs, int position, int keyLength, int keyOffset);
}
