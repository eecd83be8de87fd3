// Symbolic links on FAT volumes, with nothing added to the on-disk format: a link is a plain
// file of exactly 2064 bytes holding its target's path components, whose creation date-time
// word carries the marker 0x0053004C (the letters L and S). The target lies on the link's own
// volume and is never itself a link when the link is made.
//
// Other systems can write such files, and any file can happen to have that size and that
// creation word; a file is taken for a link only when its whole record reads as a path this
// file system could walk. Anything else stays the plain file it is.

#pragma once

#include "QNV5/FAL/qnv5_fm.h"

#define QNV5_SYMBOLIC_LINK_ID 0x0053004Cu
#define QNV5_SYMBOLIC_LINK_SIZE 2064u
// Links one path may pass through; a path that needs more goes round in a circle.
#define QNV5_SYMBOLIC_LINK_FOLLOW_MAX 8

// The content of a link file.
typedef struct {
  t_char sOrigPath[QNV5_PATH_BUFFER_CHARS];  // the components, each followed by a NUL
  t_uint32 dwPathLen;                        // characters used, the NULs included
  t_int32 dwNameCount;                       // components
} t_sym_file_info;
static_assert(sizeof(t_sym_file_info) == QNV5_SYMBOLIC_LINK_SIZE);

// Whether an entry carries the link marker (creation word and size); its record decides.
t_boolean qnv5_symlink_is_marked(const FTE* pFTE);
// Reads a marked file's record: its size (2064) when the record is a link's, 0 when the file
// is no link after all, or the read's code.
t_int32 _symlink_file_read(t_volume_table_entry* pVol, FTE* pLink, t_sym_file_info* pInfo);
// Writes the record into a new link file, directly to the medium: 2064, or the write's code.
t_int32 _symlink_file_write(t_volume_table_entry* pVol, FTE* pLink, t_sym_file_info* pInfo);
// When pLink is a link: replaces the component list by the link's components followed by
// ppList[dwRest] to ppList[*pdwCount - 1], in psBuffer, and gives 1. 0 when pLink is no link,
// -11 when the joined path has too many components, -18 when too many characters, or the
// code of a failed read.
t_int32 qnv5_symlink_expand(t_volume_table_entry* pVol, FTE* pLink, t_char* psBuffer, t_char** ppList,
                            t_int32 dwRest, t_int32* pdwCount);

t_int32 qnv5_fm_symlink(const t_char* psTarget, const t_char* psLink);
t_int32 qnv5_fm_lstat(const t_char* psPath, t_stat* pStat);
