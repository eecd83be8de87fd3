// The API's directory calls and its table of directory handles. A handle is a t_DIR record
// of a fixed table of 16; "TDIR" guards the table in the calls that take or give back a
// handle. Handles are handed out round robin, so a handle just closed is not at once reused
// under a task that may still hold its pointer.

#include <cstring>

#include "QNV5/API/qnv5_api_gate.h"
#include "QNV5/FAL/qnv5_fm.h"

using qnv5api::fail;
using qnv5api::fail_null;
using qnv5api::ready;
using qnv5api::result;

namespace {

t_uint32 gNextDir = 0;

bool handle_ok(const t_DIR* pDir) { return pDir != nullptr && pDir->fd >= 0 && pDir->fd < QNV5_FILE_OPEN_MAX; }

void free_handle(t_DIR* pDir) {
  std::memset(pDir, 0, sizeof *pDir);
  pDir->fd = -1;
}

}  // namespace

t_DIR* qnv5_opendir(const t_char* psPath) { return qnv5_opendir_ex(nullptr, psPath); }

t_DIR* qnv5_opendir_ex(t_DIR* pDir, const t_char* psPath) {
  if (!ready()) return fail_null<t_DIR>(QNV5_EINIT);
  if (qnv5_sm_lock_dir() != QNV5_OK) return fail_null<t_DIR>(QNV5_EPANIC);
  t_DIR* handle = nullptr;
  for (t_uint32 i = 0; i < qnv5_dir_open_max; ++i) {
    const t_uint32 index = (gNextDir + i) % qnv5_dir_open_max;
    if (stDIRs[index].fd < 0) {
      handle = &stDIRs[index];
      gNextDir = (index + 1) % qnv5_dir_open_max;
      break;
    }
  }
  if (handle == nullptr) {
    qnv5_sm_unlock_dir();
    return fail_null<t_DIR>(QNV5_ENFILE);
  }
  free_handle(handle);
  const t_int32 fd = qnv5_fm_opendir(pDir, psPath);
  if (fd < 0) {
    qnv5_sm_unlock_dir();
    return fail_null<t_DIR>(fd);
  }
  handle->fd = fd;
  if (qnv5_sm_unlock_dir() != QNV5_OK) {
    qnv5_fm_closedir(fd);
    free_handle(handle);
    return fail_null<t_DIR>(QNV5_EPANIC);
  }
  return handle;
}

t_int32 qnv5_closedir(t_DIR* pDir) {
  if (!ready()) return fail(QNV5_EINIT);
  if (!handle_ok(pDir)) return fail(QNV5_EBADF);
  if (qnv5_sm_lock_dir() != QNV5_OK) return fail(QNV5_EPANIC);
  const t_int32 r = qnv5_fm_closedir(pDir->fd);
  if (r == QNV5_OK) free_handle(pDir);
  if (qnv5_sm_unlock_dir() != QNV5_OK) return fail(QNV5_EPANIC);
  return result(r);
}

t_dirent* qnv5_readdir(t_DIR* pDir) {
  if (!ready()) return fail_null<t_dirent>(QNV5_EINIT);
  const t_int32 r = qnv5_fm_readdir(pDir);
  if (r < 0) return fail_null<t_dirent>(r);
  return &pDir->dent;
}

t_dirent* qnv5_readdir_stat(t_DIR* pDir, t_stat* pStat) {
  if (!ready()) return fail_null<t_dirent>(QNV5_EINIT);
  const t_int32 r = qnv5_fm_readdir_stat(pDir, pStat);
  if (r < 0) return fail_null<t_dirent>(r);
  return &pDir->dent;
}

t_dirent* qnv5_readdir_unlink(t_DIR* pDir, t_uint32 dwProtectMask, t_int32* pdwResult) {
  if (!ready()) return fail_null<t_dirent>(QNV5_EINIT);
  const t_int32 r = qnv5_fm_readdir_unlink(pDir, dwProtectMask);
  if (pdwResult != nullptr) *pdwResult = r;
  if (r == QNV5_OK) return &pDir->dent;
  // An entry that stays (open elsewhere, or protected) is still the caller's to see.
  if (r == QNV5_EBUSY || r == QNV5_EACCESS) {
    qnv5_err_set_errno(r);
    return &pDir->dent;
  }
  return fail_null<t_dirent>(r);
}

t_int32 qnv5_cleandir(t_DIR* pDir) {
  if (!ready()) return fail(QNV5_EINIT);
  return result(qnv5_fm_cleandir(pDir));
}

t_int32 qnv5_rewinddir(t_DIR* pDir) {
  if (!ready()) return fail(QNV5_EINIT);
  return result(qnv5_fm_rewinddir(pDir));
}

t_int32 qnv5_mkdir(const t_char* psPath, t_uint32) { return qnv5_mkdir_ex(nullptr, psPath, 0); }

t_int32 qnv5_mkdir_ex(t_DIR* pDir, const t_char* psPath, t_uint32) {
  if (!ready()) return fail(QNV5_EINIT);
  return result(qnv5_fm_mkdir(pDir, psPath, 0));
}

t_int32 qnv5_rmdir(const t_char* psPath) { return qnv5_rmdir_ex(nullptr, psPath); }

t_int32 qnv5_rmdir_ex(t_DIR* pDir, const t_char* psPath) {
  if (!ready()) return fail(QNV5_EINIT);
  return result(qnv5_fm_rmdir(pDir, psPath));
}

t_int32 qnv5_closeall(void) {
  if (!ready()) return fail(QNV5_EINIT);
  if (qnv5_sm_lock_dir() != QNV5_OK) return fail(QNV5_EPANIC);
  const t_int32 r = qnv5_fm_closeall();
  if (r == QNV5_OK) {
    for (t_uint32 i = 0; i < qnv5_dir_open_max; ++i) free_handle(&stDIRs[i]);
    gNextDir = 0;
  }
  qnv5_sm_unlock_dir();
  return result(r);
}
