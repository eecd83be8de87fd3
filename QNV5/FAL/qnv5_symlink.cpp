// Symbolic links: reading and checking a link's record, joining its components with the rest
// of a path, making a link, and the status of a link itself. The walk (qnv5_path.cpp) and the
// file and directory operations (qnv5_fm_op.cpp's follow_link) do the following.

#include "QNV5/FAL/qnv5_symlink.h"

#include <cstring>

#include "QNV5/FAL/qnv5_fm_op.h"
#include "QNV5/OAL/qnv5_oal.h"

using namespace qnv5fm;

namespace {

bool is_separator(t_char c) { return c == u'/' || c == u'\\'; }

// A record is a link's only when it holds exactly dwNameCount components (at most the 16 a
// path may have), each NUL-ended inside dwPathLen, none empty, longer than a name may be,
// holding a separator, "." or "..": a crafted record must not reach past the component list
// or name anything a path split by this file system could not.
bool valid_record(const t_sym_file_info& r) {
  if (r.dwPathLen < 2 || r.dwPathLen > QNV5_PATH_BUFFER_CHARS) return false;
  if (r.dwNameCount < 1 || r.dwNameCount > QNV5_PATH_COMPONENTS) return false;
  t_int32 names = 0;
  for (t_uint32 i = 0; i < r.dwPathLen;) {
    t_uint32 n = 0;
    while (i + n < r.dwPathLen && r.sOrigPath[i + n] != 0) {
      if (is_separator(r.sOrigPath[i + n])) return false;
      ++n;
    }
    if (i + n == r.dwPathLen) return false;  // no NUL before the end
    if (n == 0 || n > QNV5_PATH_COMPONENT_MAX) return false;
    const t_char* name = r.sOrigPath + i;
    if (name[0] == u'.' && (n == 1 || (n == 2 && name[1] == u'.'))) return false;
    ++names;
    i += n + 1;
  }
  return names == r.dwNameCount;
}

// The record's components into a component buffer and its list: the count.
t_int32 load_components(const t_sym_file_info& r, t_char* psBuffer, t_char** ppList) {
  std::memcpy(psBuffer, r.sOrigPath, r.dwPathLen * sizeof(t_char));
  t_int32 n = 0;
  for (t_uint32 i = 0; i < r.dwPathLen; i += qnv5_wcslen(psBuffer + i) + 1) ppList[n++] = psBuffer + i;
  return n;
}

// The components of a list into a record.
t_int32 store_components(t_sym_file_info* r, t_char* const* ppList, t_int32 dwFrom, t_int32 dwTo) {
  for (t_int32 k = dwFrom; k < dwTo; ++k) {
    const t_uint32 n = qnv5_wcslen(ppList[k]);
    if (r->dwNameCount >= QNV5_PATH_COMPONENTS) return QNV5_EINVALIDPATH;
    if (r->dwPathLen + n + 1 > QNV5_PATH_BUFFER_CHARS) return QNV5_ENAMETOOLONG;
    std::memcpy(r->sOrigPath + r->dwPathLen, ppList[k], (n + 1) * sizeof(t_char));
    r->dwPathLen += n + 1;
    ++r->dwNameCount;
  }
  return QNV5_OK;
}

// A link's record on the working-buffer stack for one operation.
class Record {
 public:
  Record() : r_(static_cast<t_sym_file_info*>(_ess_pstack_get(sizeof(t_sym_file_info), QNV5_TRUE))) {}
  ~Record() {
    if (r_ != nullptr) _ess_pstack_put(r_, sizeof(t_sym_file_info));
  }
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
  t_sym_file_info* get() const { return r_; }

 private:
  t_sym_file_info* r_;
};

// Whether a found object is a link: 1, 0, or the code of a failed read.
t_int32 is_link(t_volume_table_entry* v, FTE* pFTE) {
  if (!qnv5_symlink_is_marked(pFTE)) return 0;
  Record rec;
  if (rec.get() == nullptr) return QNV5_ENOMEM;
  const t_int32 r = _symlink_file_read(v, pFTE, rec.get());
  return r > 0 ? 1 : r;
}

// Walks from the root to the parent of the list's last name and looks that name up into
// ps->child: the lookup's result, or -15 when a folder on the way is missing (*pbWalked false).
t_int32 find(t_volume_table_entry* v, PathScratch* ps, bool* pbWalked = nullptr) {
  const t_int32 n = _symlink_path_resolve(nullptr, nullptr, v, ps->buffer, ps->list, ps->count, ps->parent, QNV5_FALSE, 0);
  if (pbWalked != nullptr) *pbWalked = n > 0;
  if (n <= 0) return QNV5_ENOENT;
  ps->count = n;
  qnv5_fm_set_probe_name(ps->child, ps->parent->wVolId, ps->list[n - 1]);
  return lookup(v, ps->parent, ps->child, enuLOOK_ALL);
}

// Finds the target a new link is to name, whose components (as written) are in `rec`. A target
// that is a link gives way to its own target, so that no link ever names another.
t_int32 resolve_target(t_volume_table_entry* v, PathScratch* ps, t_sym_file_info* rec) {
  // A target is named as a query names it: a hashed directory by itself, else a file in one.
  translate_for_query(ps);
  t_int32 r = find(v, ps) < 0 ? QNV5_ENOENT : QNV5_OK;
  Record inner;
  if (inner.get() == nullptr) return QNV5_ENOMEM;
  for (t_int32 hops = 0; r == QNV5_OK && qnv5_symlink_is_marked(ps->child); ++hops) {
    const t_int32 read = _symlink_file_read(v, ps->child, inner.get());
    if (read < 0) return QNV5_EIO;
    if (read == 0) return QNV5_OK;  // a plain file after all
    if (hops == QNV5_SYMBOLIC_LINK_FOLLOW_MAX) return QNV5_EINVALIDPATH;
    *rec = *inner.get();
    ps->count = load_components(*rec, ps->buffer, ps->list);
    translate_for_query(ps);
    if (ps->hashed) return QNV5_EINVALID;
    r = find(v, ps) < 0 ? QNV5_ENOENT : QNV5_OK;
  }
  return r;
}

// Where the new link goes: its parent found and its name free.
t_int32 place_link(t_volume_table_entry* v, PathScratch* ps) {
  translate_for_file(ps);
  bool walked = false;
  const t_int32 r = find(v, ps, &walked);
  if (!walked) return QNV5_ENOENT;
  if (r == QNV5_OK) return QNV5_EEXIST;
  if (r == QNV5_ETOOLONG) return QNV5_ENAMETOOLONG;
  if (r == QNV5_EINVALID) return r;
  return r == QNV5_ENOENT ? QNV5_OK : QNV5_EIO;
}

// Takes back a link file that could not be completed.
t_int32 discard(t_volume_table_entry* v, PathScratch* ps, bool bOpened, t_int32 dwResult) {
  if (bOpened) type_close(v, ps->child);
  if (v->fsOp.fOp.pfUnlink != nullptr) v->fsOp.fOp.pfUnlink(ps->parent, ps->child);
  return dwResult;
}

// The new file: created, its record written, its creation word made the marker.
t_int32 make_link_file(t_volume_table_entry* v, PathScratch* ps, t_sym_file_info* rec) {
  t_int32 r = _qnv5_fm_creat(v, ps->parent, ps->child, 0);
  if (r < 0) return r;
  r = type_open(v, ps->child, enuOPEN_FILE, O_RDWR | O_QNV5_DIRECTIO);
  if (r < 0) return discard(v, ps, false, r);
  r = _symlink_file_write(v, ps->child, rec);
  if (r != static_cast<t_int32>(QNV5_SYMBOLIC_LINK_SIZE)) return discard(v, ps, true, r == QNV5_ENOSPC ? r : QNV5_EIO);
  const auto pfStat = v->fsOp.fOp.pfStat;
  t_stat st = {};
  r = pfStat != nullptr ? pfStat(ps->child, &st, QNV5_FALSE) : QNV5_ENOSUPPORT;
  st.st_ctime = QNV5_SYMBOLIC_LINK_ID;
  if (r >= 0) r = pfStat(ps->child, &st, QNV5_TRUE);
  if (r >= 0) r = type_sync(v, ps->child);
  if (r < 0) return discard(v, ps, true, QNV5_EIO);
  type_close(v, ps->child);
  return QNV5_OK;
}

// Both paths of a new link must name something: -17 for a bare drive, -18 for a component
// longer than a name can be.
t_int32 split_named(t_volume_table_entry* v, const t_char* psPath, PathScratch* ps) {
  Start s;
  s.vol = v;
  const t_int32 r = split(s, psPath, ps);
  if (r == QNV5_ETOOLONG) return QNV5_ENAMETOOLONG;
  if (r < 0) return r;
  return r == 0 ? QNV5_EINVAL : QNV5_OK;
}

t_int32 symlink_locked(t_volume_table_entry* v, const t_char* psTarget, const t_char* psLink) {
  if (!is_mounted(v)) return QNV5_ENOENT;
  if (is_read_only(v)) return QNV5_EROFS;
  PathScratch target;
  PathScratch link;
  Record rec;
  if (!target.ok() || !link.ok() || rec.get() == nullptr) return QNV5_ENOMEM;
  t_int32 r = split_named(v, psTarget, &target);
  if (r == QNV5_OK) r = split_named(v, psLink, &link);
  // The components as written: a target in a hashed directory is stored by its hashed name.
  if (r == QNV5_OK) r = store_components(rec.get(), target.list, 0, target.count);
  if (r == QNV5_OK) r = resolve_target(v, &target, rec.get());
  if (r == QNV5_OK) r = place_link(v, &link);
  if (r == QNV5_OK) r = make_link_file(v, &link, rec.get());
  return r;
}

}  // namespace

t_boolean qnv5_symlink_is_marked(const FTE* pFTE) {
  return pFTE->dwCtime == QNV5_SYMBOLIC_LINK_ID && pFTE->dwSize == QNV5_SYMBOLIC_LINK_SIZE && !is_dir(pFTE);
}

t_int32 _symlink_file_read(t_volume_table_entry* pVol, FTE* pLink, t_sym_file_info* pInfo) {
  if (!qnv5_symlink_is_marked(pLink)) return 0;
  if (pVol->fsOp.fOp.pfRead == nullptr) return QNV5_ENOSUPPORT;
  const t_int32 r = pVol->fsOp.fOp.pfRead(pLink, 0, reinterpret_cast<t_uint8*>(pInfo), QNV5_SYMBOLIC_LINK_SIZE);
  if (r < 0) return r;
  if (r != static_cast<t_int32>(QNV5_SYMBOLIC_LINK_SIZE)) return QNV5_EIO;
  return valid_record(*pInfo) ? r : 0;
}

t_int32 _symlink_file_write(t_volume_table_entry* pVol, FTE* pLink, t_sym_file_info* pInfo) {
  if (pVol->fsOp.fOp.pfWrite == nullptr) return QNV5_ENOSUPPORT;
  pLink->dwFlags |= enuFILE_DIRECTIO;
  return pVol->fsOp.fOp.pfWrite(pLink, 0, reinterpret_cast<const t_uint8*>(pInfo), QNV5_SYMBOLIC_LINK_SIZE);
}

t_int32 qnv5_symlink_expand(t_volume_table_entry* pVol, FTE* pLink, t_char* psBuffer, t_char** ppList,
                            t_int32 dwRest, t_int32* pdwCount) {
  if (!qnv5_symlink_is_marked(pLink)) return 0;
  Record rec;
  if (rec.get() == nullptr) return QNV5_ENOMEM;
  t_int32 r = _symlink_file_read(pVol, pLink, rec.get());
  if (r <= 0) return r;
  // The rest of the path still lies in psBuffer; it is joined in the record first.
  r = store_components(rec.get(), ppList, dwRest, *pdwCount);
  if (r < 0) return r;
  *pdwCount = load_components(*rec.get(), psBuffer, ppList);
  return 1;
}

t_int32 qnv5_fm_symlink(const t_char* psTarget, const t_char* psLink) {
  if (psTarget == nullptr || psLink == nullptr) return QNV5_EINVALID;
  const t_int32 target = qnv5_vm_get_volume_id(psTarget);
  const t_int32 link = qnv5_vm_get_volume_id(psLink);
  if (target < 0 || link < 0) return QNV5_ENOENT;
  if (target != link) return QNV5_EINVAL;
  return qnv5_with_lock(QNV5_TRUE, [&] {
    return symlink_locked(qnv5_vm_get_volume_entry(static_cast<t_uint32>(link)), psTarget, psLink);
  });
}

t_int32 qnv5_fm_lstat(const t_char* psPath, t_stat* pStat) {
  if (psPath == nullptr || pStat == nullptr) return QNV5_EINVALID;
  Start s;
  t_int32 r = begin(nullptr, psPath, QNV5_EACCESS, QNV5_EINVALIDPATH, true, &s);
  if (r < 0) return r;
  {  // the scratch ends before the lock goes (see PathScratch)
    PathScratch ps;
    if (!is_mounted(s.vol)) {
      r = QNV5_EACCESS;
    } else if (!ps.ok()) {
      r = QNV5_ENOMEM;
    } else {
      r = split(s, psPath, &ps);
      if (r < 0) r = QNV5_ENOENT;
      if (r == 0) r = QNV5_EINVALID;
    }
    if (r > 0) {
      const t_int32 n =
          _symlink_path_resolve(nullptr, nullptr, s.vol, ps.buffer, ps.list, ps.count, ps.parent, QNV5_FALSE, 0);
      r = n < 0 ? QNV5_ENOENT : n;
    }
    if (r > 0) {
      ps.count = r;
      qnv5_fm_set_probe_name(ps.child, ps.parent->wVolId, ps.list[r - 1]);
      r = lookup(s.vol, ps.parent, ps.child, enuLOOK_ALL);
    }
    if (r >= 0) {
      const auto pfStat = s.vol->fsOp.fOp.pfStat;
      r = pfStat != nullptr ? pfStat(ps.child, pStat, QNV5_FALSE) : QNV5_ENOSUPPORT;
    }
    if (r >= 0) {
      r = is_link(s.vol, ps.child);
      if (r == 0) r = QNV5_EINVALID;
      if (r > 0) r = QNV5_OK;
    }
  }
  return finish(&s, r);
}
