// The API's file calls: thin gates over the file manager's file operations, in their absolute
// and their relative (_ex) forms.

#include <cstdarg>

#include "QNV5/API/qnv5_api_gate.h"
#include "QNV5/FAL/qnv5_fm.h"
#include "QNV5/FAL/qnv5_symlink.h"

using qnv5api::fail;
using qnv5api::ready;
using qnv5api::result;

namespace {

constexpr t_uint32 kOpenFlags = 0x04F03303;
constexpr t_uint32 kOpenExFlags = 0x00703303;  // no O_QNV5_NO_INIT_CLUSTER, no O_QNV5_NORMAL_UNLINK
constexpr t_uint32 kLargestCount = 0x7FFFFFFF;
constexpr t_uint32 kAccessModes = 8;

t_int32 open_gate(t_DIR* pDir, const t_char* psPath, t_uint32 dwFlags) {
  if (!ready()) return fail(QNV5_EINIT);
  return result(qnv5_fm_open(pDir, psPath, dwFlags, 0, QNV5_TRUE));
}

t_int32 access_gate(t_DIR* pDir, const t_char* psPath, t_uint32 dwMode) {
  if (!ready()) return fail(QNV5_EINIT);
  if (dwMode >= kAccessModes) return fail(QNV5_EINVAL);
  return result(qnv5_fm_access(pDir, psPath, dwMode));
}

t_int32 stat_gate(t_DIR* pDir, const t_char* psPath, t_stat* pStat, t_boolean bSet) {
  if (!ready()) return fail(QNV5_EINIT);
  return result(qnv5_fm_stat(pDir, psPath, pStat, bSet));
}

t_int32 transfer_gate(t_int32 dwFd, void* pBuff, t_uint32 dwCount, t_boolean bRead) {
  if (!ready()) return fail(QNV5_EINIT);
  if (dwCount > kLargestCount) return fail(QNV5_EFAULT);
  return result(qnv5_fm_read_write(dwFd, static_cast<t_uint8*>(pBuff), dwCount, bRead, QNV5_TRUE));
}

}  // namespace

// The optional mode argument of the open calls is read and ignored: files get no attributes
// from it.
t_int32 qnv5_open(const t_char* psPath, t_uint32 dwFlags, ...) { return open_gate(nullptr, psPath, dwFlags & kOpenFlags); }

t_int32 qnv5_open_ex(t_DIR* pDir, const t_char* psPath, t_uint32 dwFlags, ...) {
  return open_gate(pDir, psPath, dwFlags & kOpenExFlags);
}

t_int32 qnv5_creat(const t_char* psPath, t_uint32) { return qnv5_creat_ex(nullptr, psPath, 0); }

t_int32 qnv5_creat_ex(t_DIR* pDir, const t_char* psPath, t_uint32) {
  if (!ready()) return fail(QNV5_EINIT);
  return result(qnv5_fm_creat(pDir, psPath, 0, QNV5_TRUE));
}

t_int32 qnv5_read(t_int32 dwFd, void* pBuff, t_uint32 dwCount) { return transfer_gate(dwFd, pBuff, dwCount, QNV5_TRUE); }

t_int32 qnv5_write(t_int32 dwFd, const void* pBuff, t_uint32 dwCount) {
  return transfer_gate(dwFd, const_cast<void*>(pBuff), dwCount, QNV5_FALSE);
}

t_int32 qnv5_close(t_int32 dwFd) {
  if (!ready()) return fail(QNV5_EINIT);
  return result(qnv5_fm_close(dwFd, QNV5_TRUE));
}

off_t qnv5_lseek(t_int32 dwFd, off_t dwOffset, t_int32 dwOrigin) {
  if (!ready()) return fail(QNV5_EINIT);
  t_uint32 position = 0;
  const t_int32 r = qnv5_fm_lseek(dwFd, dwOffset, dwOrigin, &position, QNV5_TRUE);
  if (r < 0) return fail(r);
  return position;
}

t_int64 qnv5_ftell(t_int32 dwFd) {
  if (!ready()) return fail(QNV5_EINIT);
  const t_int64 r = qnv5_fm_ftell(dwFd);
  if (r < 0) return fail(static_cast<t_int32>(r));
  return r;
}

t_int32 qnv5_feof(t_int32 dwFd) {
  if (!ready()) return fail(QNV5_EINIT);
  return result(qnv5_fm_feof(dwFd));
}

t_int32 qnv5_fsync(t_int32 dwFd) {
  if (!ready()) return fail(QNV5_EINIT);
  return result(qnv5_fm_fsync(dwFd, QNV5_TRUE));
}

t_int32 qnv5_truncate(const t_char* psPath, off_t dwSize) { return qnv5_truncate_ex(nullptr, psPath, dwSize); }

t_int32 qnv5_truncate_ex(t_DIR* pDir, const t_char* psPath, off_t dwSize) {
  if (!ready()) return fail(QNV5_EINIT);
  return result(qnv5_fm_truncate(pDir, psPath, dwSize));
}

t_int32 qnv5_ftruncate(t_int32 dwFd, off_t dwSize) {
  if (!ready()) return fail(QNV5_EINIT);
  return result(qnv5_fm_ftruncate(dwFd, dwSize));
}

t_int32 qnv5_unlink(const t_char* psPath) { return qnv5_unlink_ex(nullptr, psPath); }

t_int32 qnv5_unlink_ex(t_DIR* pDir, const t_char* psPath) {
  if (!ready()) return fail(QNV5_EINIT);
  return result(qnv5_fm_unlink(pDir, psPath));
}

t_int32 qnv5_rename(const t_char* psOld, const t_char* psNew) { return qnv5_rename_ex(nullptr, psOld, nullptr, psNew); }

t_int32 qnv5_rename_ex(t_DIR* pOldDir, const t_char* psOld, t_DIR* pNewDir, const t_char* psNew) {
  if (!ready()) return fail(QNV5_EINIT);
  return result(qnv5_fm_rename(pOldDir, psOld, pNewDir, psNew));
}

t_int32 qnv5_stat(const t_char* psPath, t_stat* pStat) { return stat_gate(nullptr, psPath, pStat, QNV5_FALSE); }
t_int32 qnv5_stat_set(const t_char* psPath, t_stat* pStat) { return stat_gate(nullptr, psPath, pStat, QNV5_TRUE); }
t_int32 qnv5_stat_ex(t_DIR* pDir, const t_char* psPath, t_stat* pStat) {
  return stat_gate(pDir, psPath, pStat, QNV5_FALSE);
}
t_int32 qnv5_stat_set_ex(t_DIR* pDir, const t_char* psPath, t_stat* pStat) {
  return stat_gate(pDir, psPath, pStat, QNV5_TRUE);
}

t_int32 qnv5_fstat(t_int32 dwFd, t_stat* pStat) {
  if (!ready()) return fail(QNV5_EINIT);
  return result(qnv5_fm_fstat(dwFd, pStat, QNV5_FALSE));
}

t_int32 qnv5_fstat_set(t_int32 dwFd, t_stat* pStat) {
  if (!ready()) return fail(QNV5_EINIT);
  return result(qnv5_fm_fstat(dwFd, pStat, QNV5_TRUE));
}

t_int32 qnv5_access(const t_char* psPath, t_uint32 dwMode) { return access_gate(nullptr, psPath, dwMode); }
t_int32 qnv5_access_ex(t_DIR* pDir, const t_char* psPath, t_uint32 dwMode) { return access_gate(pDir, psPath, dwMode); }

t_int32 qnv5_fcntl(t_int32 dwFd, t_int32 dwCommand, struct flock* pLock) {
  if (!ready()) return fail(QNV5_EINIT);
  if (dwCommand != F_SETLK && dwCommand != F_GETLK) return fail(QNV5_EINVALID);
  return result(qnv5_fm_fcntl_flock(dwFd, dwCommand, pLock));
}

t_int32 qnv5_fast_seek(t_int32 dwFd, t_uint32 dwFlag, t_fast_seek_config* pConfig) {
  if (!ready()) return fail(QNV5_EINIT);
  if (dwFd < 0 || dwFd >= QNV5_FILE_OPEN_MAX) return fail(QNV5_EBADF);
  return result(qnv5_fm_fast_seek(dwFd, dwFlag & QNV5_FAST_SEEK_MASK, pConfig));
}

t_int32 qnv5_symlink(const t_char* psTarget, const t_char* psLink) {
  if (!ready()) return fail(QNV5_EINIT);
  return result(qnv5_fm_symlink(psTarget, psLink));
}

t_int32 qnv5_lstat(const t_char* psPath, t_stat* pStat) {
  if (!ready()) return fail(QNV5_EINIT);
  return result(qnv5_fm_lstat(psPath, pStat));
}
