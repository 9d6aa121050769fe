#pragma once
// vexa: data-set I/O of the host. Catalog queries on a DD's descriptor
// (lorn_get_dcbs), open and close, and record calls on a data-set descriptor.
// Every call returns a negative code on failure; the codes callers act on are
// in host/VexaCodes.h.
#include "host/HostWeak.h"
#include "host/Lorn.h"
#include "host/VexaCodes.h"

extern "C" {

TAVIX_HOST_WEAK int vexa_batch_initialize(int mode);

// Opens the DD's data set with the open-mode word; a descriptor (0 or more),
// VEXA_ERR_LOCKED when another process has it open for output.
TAVIX_HOST_WEAK int vexa_batch_open(lorn_dcbs* dcbs, int openMode);
TAVIX_HOST_WEAK int vexa_batch_close(int fd, int flags);
TAVIX_HOST_WEAK int vexa_batch_default_naix(int fd, int aixIndex);

// x: 0 non-VSAM, -1 VSAM. key: null with keyLength 0, the key bytes, or a
// 4-byte host int (relative record number or byte address).
// read2: *length holds the capacity on entry, the record length on return
// (for a cluster's record longer than the capacity too, with
// VEXA_ERR_RECORD_LENGTH; that record stays the next one).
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
