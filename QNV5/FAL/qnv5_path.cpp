// Path names: splitting a wide path into its components, the hashed directories, and the walk
// from a starting directory down to the parent of the object a path names.
//
// A hashed directory spreads the files of one logical directory over up to 64 subdirectories
// named 0 to N - 1, so that no FAT directory grows long. It shows only in paths: the component
// "$name$N$" stands for the directory "name", and a file f inside it lives in the
// subdirectory checksum(f) mod N. Directory calls turn "$name$N$" into "name" and remember N;
// file calls turn ".../$name$N$/f" into ".../name/S/f".

#include <cstring>

#include "QNV5/BASE/UNICODE/qnv5_unicode.h"
#include "QNV5/FAL/qnv5_fm_op.h"
#include "QNV5/FAL/qnv5_symlink.h"

namespace {

bool is_separator(t_char c) { return c == u'/' || c == u'\\'; }
// Skipped between components; a leading space of a component is part of its name.
bool is_control_blank(t_char c) { return c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v'; }
bool is_blank(t_char c) { return c == u' ' || is_control_blank(c); }
bool is_digit(t_char c) { return c >= u'0' && c <= u'9'; }

using qnv5fm::is_dir;
using qnv5fm::lookup;

// The walk's scan of the parent starts afresh at the next lookup.
void reset_scan(FTE* p) {
  p->u.kfat.dwCacheCluster = 0;
  p->u.kfat.dwCacheOffset = 0;
  p->u.kfat.dwCurrentOffset = 0;
  p->u.kfat.dwCurrentEntryOffset = 0;
}

// Makes the found child the current directory, one level deeper.
void descend(FTE* pParent, const FTE* pChild) {
  const t_uint16 depth = static_cast<t_uint16>(pParent->wPathCmptCnt + 1);
  const t_uint16 length = static_cast<t_uint16>(pParent->wPathLength + pChild->sName.length_oem);
  qnv5_fm_copy_entry(pParent, pChild);
  pParent->wPathCmptCnt = depth;
  pParent->wPathLength = length;
}

// Where a walk starts: a copy of the volume's root for an absolute path, of the start for a
// relative one, or, relative to a hashed directory, of the subdirectory the last name lies in.
t_int32 start_walk(const FTE* pStart, const OFTE* pStartOFTE, t_volume_table_entry* pVol, t_char** ppList, t_int32 n,
                   FTE* pParent) {
  if (pStart == nullptr) {
    if (pVol->pstRoot == nullptr) return QNV5_ENOENT;
    qnv5_fm_copy_entry(pParent, pVol->pstRoot);
    return QNV5_OK;
  }
  if (pStart->wPathCmptCnt + n > QNV5_PATH_COMPONENTS) return QNV5_EINVALIDPATH;
  qnv5_fm_copy_entry(pParent, pStart);
  if (pStartOFTE == nullptr || pStartOFTE->dwHashDirCnt <= 0 || n < 1) return QNV5_OK;
  // Relative to a hashed directory: the object lies in its subdirectory for the name.
  FTE* hashed = qnv5_fm_get_probe();
  if (hashed == nullptr) return QNV5_ENOMEM;
  t_int32 r = qnv5_fm_hash_dir_of(pVol, pStart, pStartOFTE, hashed);
  if (r == QNV5_OK) {
    const t_int32 k = qnv5_vm_get_chksum(ppList[n - 1]) & (pStartOFTE->dwHashDirCnt - 1);
    r = qnv5_fm_hash_subdir(pVol, hashed, k, pParent, QNV5_TRUE);
  }
  if (r == QNV5_OK) {
    pParent->wPathCmptCnt = static_cast<t_uint16>(hashed->wPathCmptCnt + 1);
    pParent->wPathLength = static_cast<t_uint16>(hashed->wPathLength + pParent->sName.length_oem);
  }
  qnv5_fm_put_probe(hashed);
  return r < 0 ? QNV5_ENOENT : QNV5_OK;
}

// A link met on the way: its components, already joined with the rest of the path, are walked
// again from the root. A joined path that comes out hashed is refused (-6), and so is a walk
// that has followed more links than any path without a circle needs (-11).
t_int32 restart_after_link(t_volume_table_entry* pVol, t_char** ppList, t_int32* pdwCount, FTE* pParent,
                           t_int32* pdwFollowed) {
  if (++*pdwFollowed > QNV5_SYMBOLIC_LINK_FOLLOW_MAX) return QNV5_EINVALIDPATH;
  t_boolean hashed = QNV5_FALSE;
  qnv5_vm_trans_hashpath(ppList, pdwCount, &hashed, QNV5_TRUE);
  if (!hashed) qnv5_vm_trans_hashpath(ppList, pdwCount, &hashed, QNV5_FALSE);
  if (hashed) return QNV5_EINVALID;
  return start_walk(nullptr, nullptr, pVol, ppList, *pdwCount, pParent);
}

// Steps 1 to 5 of the walk: with bLinks the links met on the way are followed (the file
// manager's walk), else the walk is the plain directory walk with its own lookup flags.
t_int32 walk(const FTE* pStart, const OFTE* pStartOFTE, t_volume_table_entry* pVol, t_char* psBuffer, t_char** ppList,
             t_int32 n, FTE* pParent, t_boolean bCheckCluster, t_uint32 dwCluster, bool bLinks, t_uint32 dwLookFlags) {
  if (n > QNV5_PATH_COMPONENTS) return QNV5_EINVALIDPATH;
  t_int32 r = start_walk(pStart, pStartOFTE, pVol, ppList, n, pParent);
  if (r < 0) return r;
  if (n == 0) {
    reset_scan(pParent);
    return 0;
  }
  FTE* child = qnv5_fm_get_probe();
  if (child == nullptr) return QNV5_ENOMEM;
  t_int32 followed = 0;
  r = n;
  for (t_int32 i = 0; i < n - 1; ++i) {
    qnv5_fm_set_probe_name(child, pParent->wVolId, ppList[i]);
    const t_int32 found = lookup(pVol, pParent, child, dwLookFlags);
    if (found < 0) {
      pParent->wDummy = static_cast<t_uint16>(i);
      r = found;
      break;
    }
    if (bLinks && !is_dir(child)) {
      const t_int32 link = qnv5_symlink_expand(pVol, child, psBuffer, ppList, i + 1, &n);
      if (link > 0) {
        r = restart_after_link(pVol, ppList, &n, pParent, &followed);
        if (r < 0) break;
        r = n;
        i = -1;
        continue;
      }
      if (link < 0) {
        r = link;
        break;
      }
    }
    if (!is_dir(child)) {
      r = QNV5_EINVALID;
      break;
    }
    if (bCheckCluster && child->dwMe == dwCluster) {
      r = QNV5_EINVAL;
      break;
    }
    descend(pParent, child);
  }
  qnv5_fm_put_probe(child);
  if (r >= 0) reset_scan(pParent);
  return r;
}

}  // namespace

// ---- Splitting ----

t_int32 qnv5_vm_resolve_name(const FTE* pStart, const t_char* psPath, t_char* psBuffer, t_char** ppList) {
  const t_uint32 length = qnv5_wcslen(psPath);
  if (length > QNV5_PATH_MAX) return QNV5_ENAMETOOLONG;
  const t_char* p = psPath;
  t_uint32 depth = 0;
  if (pStart == nullptr) {
    if (length < 3) return QNV5_EFAULT;
    p += 3;  // the drive
  } else {
    if (length + pStart->wPathLength + pStart->wPathCmptCnt + 3 > QNV5_PATH_MAX) return QNV5_ENAMETOOLONG;
    depth = pStart->wPathCmptCnt;
  }
  t_int32 count = 0;
  t_char* out = psBuffer;
  for (;;) {
    while (*p != 0 && (is_separator(*p) || is_control_blank(*p))) ++p;
    if (*p == 0) return count;
    if (count >= QNV5_PATH_COMPONENTS || (pStart != nullptr && depth + count > QNV5_PATH_COMPONENTS - 1)) {
      return QNV5_EINVALIDPATH;
    }
    t_char* component = out;
    t_uint32 n = 0;
    while (*p != 0 && !is_separator(*p)) component[n++] = *p++;
    while (n > 0 && is_blank(component[n - 1])) --n;
    component[n] = 0;
    if (n == 0) continue;
    const t_char* s = component;
    t_uint32 m = n;
    if (is_blank(s[0])) {
      ++s;
      --m;
    }
    if (m == 1 && s[0] == u'.') continue;
    if (m == 2 && s[0] == u'.' && s[1] == u'.') {
      // A path cannot climb above its start.
      if (count > 0) out = ppList[--count];
      continue;
    }
    if (n > QNV5_PATH_COMPONENT_MAX) return QNV5_ETOOLONG;
    ppList[count++] = component;
    out = component + n + 1;
  }
}

// ---- Hashed directories ----

t_int32 qnv5_vm_get_chksum(const t_char* psName) {
  t_int32 sum = 0;
  for (t_int32 i = 0; psName[i] != 0; ++i) sum += i * (psName[i] & 0xFF);
  return sum;
}

t_boolean _vm_isHashPath(const t_char* psName, const t_char** ppName, const t_char** ppDigits,
                         t_uint32* pdwNameLength, t_uint32* pdwDigitCount) {
  if (psName[0] != u'$') return QNV5_FALSE;
  t_uint32 i = 1;
  while (psName[i] != 0 && psName[i] != u'$') ++i;
  const t_uint32 name_length = i - 1;
  if (name_length == 0 || psName[i] != u'$') return QNV5_FALSE;
  t_uint32 j = i + 1;
  while (is_digit(psName[j])) ++j;
  const t_uint32 digits = j - i - 1;
  if (digits == 0 || psName[j] != u'$' || psName[j + 1] != 0) return QNV5_FALSE;
  *ppName = psName + 1;
  *ppDigits = psName + i + 1;
  *pdwNameLength = name_length;
  *pdwDigitCount = digits;
  return QNV5_TRUE;
}

t_int32 qnv5_vm_hash_count(const t_char* psDigits, t_uint32 dwDigitCount) {
  t_uint32 n = 0;
  for (t_uint32 i = 0; i < dwDigitCount; ++i) {
    n = n * 10 + static_cast<t_uint32>(psDigits[i] - u'0');
    if (n > QNV5_HASH_DIR_MAX) return 0;
  }
  return qnv5_is_power2(n) ? static_cast<t_int32>(n) : 0;
}

t_int32 qnv5_vm_trans_hashpath(t_char** ppList, t_int32* pdwCount, t_boolean* pbHashed, t_boolean bDir) {
  *pbHashed = QNV5_FALSE;
  const t_int32 count = *pdwCount;
  if (count <= 0 || count >= QNV5_PATH_COMPONENTS) return -1;
  if (!bDir && count < 2) return 0;
  t_char* hashed = ppList[bDir ? count - 1 : count - 2];
  const t_char* name;
  const t_char* digits;
  t_uint32 name_length, digit_count;
  if (!_vm_isHashPath(hashed, &name, &digits, &name_length, &digit_count)) return 0;
  const t_int32 n = qnv5_vm_hash_count(digits, digit_count);
  if (n == 0) return -1;
  // The component's own characters hold both new ones: "$m$16$" becomes "m" and the digits,
  // or "m" and the subdirectory's number, which never has more characters than N.
  t_char* name_part = hashed + 1;
  t_char* number = hashed + 2 + name_length;
  name_part[name_length] = 0;
  if (bDir) {
    number[digit_count] = 0;
    ppList[count - 1] = name_part;
    ppList[count] = number;
  } else {
    const t_int32 sub = qnv5_vm_get_chksum(ppList[count - 1]) & (n - 1);
    qnv5_itow(sub, number);
    ppList[count] = ppList[count - 1];
    ppList[count - 1] = number;
    ppList[count - 2] = name_part;
  }
  *pdwCount = count + 1;
  *pbHashed = QNV5_TRUE;
  return 0;
}

t_int32 qnv5_fm_hash_subdir(t_volume_table_entry* pVol, FTE* pHashDir, t_int32 k, FTE* pSub, t_boolean bCreate) {
  t_char name[4];
  qnv5_itow(k, name);
  qnv5_fm_set_probe_name(pSub, pHashDir->wVolId, name);
  t_int32 r = lookup(pVol, pHashDir, pSub, enuLOOK_DIR_ONLY);
  if (r == QNV5_OK || !bCreate || r != QNV5_ENOENT) return r;
  // The probe still holds what the lookup prepared for a new entry; the type fills it.
  if (pVol->fsOp.dOp.pfMkdir == nullptr) return QNV5_ENOSUPPORT;
  return pVol->fsOp.dOp.pfMkdir(pHashDir, pSub, QNV5_HASH_SUBDIR_MODE);
}

t_int32 qnv5_fm_hash_dir_of(t_volume_table_entry* pVol, const FTE* pFTE, const OFTE* pOFTE, FTE* pOut) {
  if (pOFTE->dwHashIndex == 0) {
    qnv5_fm_copy_entry(pOut, pFTE);
    return QNV5_OK;
  }
  // Standing inside subdirectory k: the hashed directory is its parent.
  if (pVol->fsOp.vOp.pfFSCtl == nullptr) return QNV5_ENOSUPPORT;
  FTE* sub = qnv5_fm_get_probe();
  if (sub == nullptr) return QNV5_ENOMEM;
  qnv5_fm_copy_entry(sub, pFTE);
  t_fsctl_fill_parent fill = {pOut, sub};
  const t_int32 r = pVol->fsOp.vOp.pfFSCtl(pVol, QNV5_FSCTL_FILL_PARENT, &fill);
  pOut->wPathCmptCnt = pFTE->wPathCmptCnt > 0 ? static_cast<t_uint16>(pFTE->wPathCmptCnt - 1) : 0;
  pOut->wPathLength = pFTE->wPathLength >= sub->sName.length_oem
                          ? static_cast<t_uint16>(pFTE->wPathLength - sub->sName.length_oem) : 0;
  t_list_init(&pOut->stList);
  t_list_init(&pOut->stListBCE);
  qnv5_fm_put_probe(sub);
  return r;
}

// ---- The walk ----

t_int32 _symlink_path_resolve(const FTE* pStart, const OFTE* pStartOFTE, t_volume_table_entry* pVol,
                              t_char* psBuffer, t_char** ppList, t_int32 dwCount, FTE* pParent,
                              t_boolean bCheckCluster, t_uint32 dwCluster) {
  return walk(pStart, pStartOFTE, pVol, psBuffer, ppList, dwCount, pParent, bCheckCluster, dwCluster, true,
              enuLOOK_ALL);
}

t_int32 qnv5_vm_path_resolve(const FTE* pStart, t_volume_table_entry* pVol, t_char** ppList, t_int32 dwCount,
                             FTE* pParent) {
  const t_int32 r = walk(pStart, nullptr, pVol, nullptr, ppList, dwCount, pParent, QNV5_FALSE, 0, false,
                         enuLOOK_DIR_ONLY | enuLOOK_TRUNCATE);
  return r < 0 ? r : QNV5_OK;
}
