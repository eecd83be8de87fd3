// What the file and the directory operations share: the working memory of a path, the common
// start of an operation (its volume, the directory handle of a relative path, the lock), the
// split of its path, and the calls into the type's tables that tolerate an empty slot.

#pragma once

#include "QNV5/BASE/UNICODE/qnv5_unicode.h"
#include "QNV5/FAL/qnv5_device.h"
#include "QNV5/FAL/qnv5_fm.h"

namespace qnv5fm {

// The component buffer and list of one path, and the two entries its walk needs: the parent
// the walk ends in and the child looked up there. Taken from the working-buffer stack and
// given back, newest first, when it goes out of scope. That stack is shared by every task, so
// a scratch must go out of scope while the operation still holds "TFIL": given back after the
// release, it may no longer be the newest block (another task has taken the lock and the stack
// meanwhile), its blocks stay taken for good, and later operations run out of stack.
class PathScratch {
 public:
  PathScratch();
  ~PathScratch();
  PathScratch(const PathScratch&) = delete;
  PathScratch& operator=(const PathScratch&) = delete;
  bool ok() const { return child != nullptr; }

  t_char* buffer = nullptr;
  t_char** list = nullptr;
  FTE* parent = nullptr;
  FTE* child = nullptr;
  t_int32 count = 0;
  t_boolean hashed = QNV5_FALSE;
};

// Where an operation starts.
struct Start {
  t_volume_table_entry* vol = nullptr;
  FTE* dir = nullptr;  // the handle's directory for a relative path, else null
  OFTE* dir_ofte = nullptr;
  bool locked = false;
  bool hashed() const { return dir_ofte != nullptr && dir_ofte->dwHashDirCnt > 0; }
};

// The common start of a path operation. With a handle the lock comes first (unless bLock is
// false) and the handle must hold a valid directory descriptor (-12) that is not ejected
// (-21). Without one the volume is the path's drive: dwNotMounted when nothing is mounted
// there, dwMalformed for a malformed drive (0 keeps the lookup's own code), then the lock.
// On failure nothing stays locked.
t_int32 begin(t_DIR* pDir, const t_char* psPath, t_int32 dwNotMounted, t_int32 dwMalformed, bool bLock,
              Start* pStart);
// Releases the lock if begin took it; a failed release turns a result of 0 or more into -8.
t_int32 finish(Start* pStart, t_int32 dwResult);

// Splits the path from the start into the scratch: the count, or a code. A path relative to
// a hashed directory must have exactly dwHashedCount components (-6): one, a file name, for
// the file calls; none for the directory calls.
t_int32 split(const Start& s, const t_char* psPath, PathScratch* ps, t_int32 dwHashedCount = 1);

// The hash translations of a split path (ps->hashed tells whether one applied). Status and
// access queries name a hashed directory by its own name, else a file in one; the other file
// calls name a file, which may lie in a hashed directory. Both give 0 (no N to remember).
t_int32 translate_for_query(PathScratch* ps);
t_int32 translate_for_file(PathScratch* ps);

// Follows a symbolic link found as the last component, once: its components are put into the
// operation's form by `translate` (which gives a hashed directory's N, or 0), walked from the
// root, and the target looked up with dwLookFlags into ps->child, its parent in ps->parent.
// 0 when ps->child is no link (nothing changes), 1 when the target was found, -5 when the
// link cannot be read, -15 when a folder on the way is missing, else the lookup's code.
t_int32 follow_link(t_volume_table_entry* v, PathScratch* ps, t_uint32 dwLookFlags,
                    t_int32 (*translate)(PathScratch*), t_int32* pdwHashCount = nullptr);

bool is_mounted(const t_volume_table_entry* v);
bool is_read_only(const t_volume_table_entry* v);
bool is_ioctl(const t_volume_table_entry* v);
bool is_dir(const FTE* p);

t_int32 lookup(t_volume_table_entry* v, FTE* pParent, FTE* pChild, t_uint32 dwFlags);
// The type's hooks: an empty slot has nothing to do.
t_int32 type_open(t_volume_table_entry* v, FTE* p, t_uint32 dwKind, t_uint32 dwFlags);
t_int32 type_close(t_volume_table_entry* v, FTE* p);
t_int32 type_sync(t_volume_table_entry* v, FTE* p);
void type_log_ok(t_volume_table_entry* v);

// Opens what a probe found into a descriptor: the type prepares the object, a descriptor is
// taken (or the type lets the object go again) and the volume counts it. The descriptor gets
// the open mode and dwDescriptorBits, the file entry dwFileBits and the probe's depth. The
// descriptor, or a code (-23 when none is left).
t_int32 open_descriptor(t_volume_table_entry* v, FTE* pProbe, t_uint32 dwKind, t_uint32 dwTypeFlags,
                        t_uint32 dwOpenMode, t_uint32 dwDescriptorBits, t_uint32 dwFileBits);
// Closes a descriptor open_descriptor gave: the type lets go, the descriptor is freed, the
// volume's count drops.
void close_descriptor(t_volume_table_entry* v, t_int32 dwFd);

// The end of a close once the descriptor's kind was checked: an ejected descriptor is only
// freed; otherwise, on a mounted volume (-13), a file is synced first (unless its volume is
// read-only; a failed sync keeps it open so the close can be tried again) and gives its locks
// back, then the type lets go, the volume's count drops and the descriptor is freed.
t_int32 close_checked(t_int32 dwFd, bool bFile);

// After a status was written: the table entry takes the new times and attributes (and, from a
// copy of itself, all its state bits), and the path cache its copy of a directory.
void take_status(FTE* pEntry, const FTE* pFrom, bool bStateBits);

// The volume a file entry lies on.
t_volume_table_entry* volume_of(const FTE* p);
// Whether a descriptor index lies inside the open-file table.
bool fd_in_range(t_int32 dwFd);

}  // namespace qnv5fm
