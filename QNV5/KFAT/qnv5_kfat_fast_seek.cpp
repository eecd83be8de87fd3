// The fast-seek table of a FAT file: the cluster that starts at every multiple of a fixed
// interval of the file, so that a seek into a large file walks at most one interval of its
// chain instead of all of it from the first cluster.
//
// The table lives in memory the caller of qnv5_fast_seek provides and keeps alive; the file
// system only points at it from the file's table entry. It fills itself: every cluster a walk
// moves to is recorded when it starts at a multiple of the interval. Whatever takes clusters
// away from a file (a shrink, a failed write, emptying it) forgets the entries behind the new
// end, so a table never names a cluster the file no longer holds.

#include <cstdint>
#include <cstring>

#include "QNV5/FAL/qnv5_fm.h"
#include "QNV5/KFAT/qnv5_kfat.h"

namespace {

constexpr t_uint32 kHeader = sizeof(t_kfat_fast_seek);
constexpr t_uint32 kSmallestBuffer = kHeader + 4;  // the header and at least one entry
constexpr t_uint32 kSetFlags = QNV5_FAST_SEEK_SET | QNV5_FAST_SEEK_SET_INTERVAL;

t_kfat_fast_seek* table_of(const FTE* pFTE) { return static_cast<t_kfat_fast_seek*>(pFTE->u.kfat.pFastSeek); }


t_uint32 entry_width(const t_vol* pVol) { return kbr_of(pVol).enuFAT_Type == enuKFAT32 ? 4 : 2; }

t_uint32 entry(const t_vol* pVol, const t_kfat_fast_seek* t, t_uint32 i) {
  if (entry_width(pVol) == 4) return U32_TO_PTR(const t_uint32*, t->u.pFAT32)[i];
  return U32_TO_PTR(const t_uint16*, t->u.pFAT16)[i];
}

void set_entry(const t_vol* pVol, t_kfat_fast_seek* t, t_uint32 i, t_uint32 dwCluster) {
  if (entry_width(pVol) == 4) {
    U32_TO_PTR(t_uint32*, t->u.pFAT32)[i] = dwCluster;
  } else {
    U32_TO_PTR(t_uint16*, t->u.pFAT16)[i] = static_cast<t_uint16>(dwCluster);
  }
}

bool knows_nothing(const t_kfat_fast_seek* t) { return t->dwEntryBottom > t->dwEntryTop; }

void make_empty(t_kfat_fast_seek* t) {
  t->dwEntryBottom = t->dwEntryCount;
  t->dwEntryTop = 0;
}

t_uint64 offset_of(const t_kfat_fast_seek* t, t_uint32 i) { return t_uint64{i} << t->wIntervalBits; }

// The smallest power of two at or above the value (0 gives 1), at most 2^31.
t_uint32 power_of_two_above(t_uint64 v) {
  if (v >= 0x80000000u) return 0x80000000u;
  t_uint32 p = 1;
  while (p < v) p <<= 1;
  return p;
}

// The interval a request asks for: the default, the caller's, or one that spreads the entries
// a buffer of `dwBufSize` bytes holds over the whole file; always a power of two of whole
// clusters.
t_uint32 interval_for(const t_vol* pVol, const FTE* pFTE, t_uint32 dwFlag, const t_fast_seek_config* pConfig,
                      t_uint32 dwBufSize) {
  const t_kfat_boot_record& k = kbr_of(pVol);
  t_uint64 interval = QNV5_FAST_SEEK_INTERVAL_DEFAULT;
  if (dwFlag & QNV5_FAST_SEEK_SET_INTERVAL) {
    interval = pConfig->dwInterval;
    if (interval == 0) {
      const t_uint32 entries = (dwBufSize - kHeader) / entry_width(pVol);
      const t_uint32 units = pFTE->dwSize >> k.dwClusterSizeBits;
      interval = units == 0 ? t_uint64{k.dwClusterSizeByte} : t_uint64{units / entries} << k.dwClusterSizeBits;
    }
  }
  const t_uint32 p = power_of_two_above(interval);
  return p < k.dwClusterSizeByte ? k.dwClusterSizeByte : p;
}

t_int32 attach(t_vol* pVol, FTE* pFTE, t_uint32 dwFlag, const t_fast_seek_config* pConfig) {
  // The header's words want a multiple of 4; a buffer that starts elsewhere loses its first
  // bytes to that.
  const auto at = reinterpret_cast<std::uintptr_t>(pConfig->pBuff);
  const t_uint32 shift = static_cast<t_uint32>((4 - at % 4) % 4);
  if (pConfig->dwBufSize < kSmallestBuffer + shift) return QNV5_EINVALID;
  const t_uint32 usable = pConfig->dwBufSize - shift;
  auto* t = reinterpret_cast<t_kfat_fast_seek*>(at + shift);
  const t_uint32 interval = interval_for(pVol, pFTE, dwFlag, pConfig, usable);
  std::memset(t, 0, kHeader);
  t->dwInterval = interval;
  t->wIntervalBits = static_cast<t_uint16>(qnv5_log2(interval));
  t->bUsrBuffOffset = static_cast<t_int8>(-static_cast<t_int32>(shift));
  t->dwEntryCount = (usable - kHeader) / entry_width(pVol);
  t->u.pFAT32 = PTR_TO_U32(reinterpret_cast<t_uint8*>(t) + kHeader);
  std::memset(reinterpret_cast<t_uint8*>(t) + kHeader, 0, t->dwEntryCount * entry_width(pVol));
  make_empty(t);
  pFTE->u.kfat.pFastSeek = t;
  return QNV5_OK;
}

t_int32 memory_size(const t_vol* pVol, const FTE* pFTE, t_uint32 dwFlag, t_fast_seek_config* pConfig) {
  if (pConfig == nullptr) return QNV5_EINVALID;
  if (dwFlag & (QNV5_FAST_SEEK_SET | QNV5_FAST_SEEK_RELEASE | QNV5_FAST_SEEK_GET_INFO)) return QNV5_EINVAL;
  const t_uint32 interval = interval_for(pVol, pFTE, dwFlag, pConfig, pConfig->dwBufSize);
  t_uint32 entries = pFTE->dwSize / interval;
  if (entries == 0) entries = 1;
  const t_uint32 bytes = kHeader + entries * entry_width(pVol);
  pConfig->dwBufSize = (bytes + 3) & ~3u;
  return QNV5_OK;
}

t_int32 information(const t_vol* pVol, const FTE* pFTE, t_uint32 dwFlag, t_fast_seek_config* pConfig) {
  if (pConfig == nullptr || dwFlag != QNV5_FAST_SEEK_GET_INFO) return QNV5_EINVAL;
  const t_kfat_fast_seek* t = table_of(pFTE);
  if (t == nullptr) {
    pConfig->pBuff = nullptr;
    pConfig->dwBufSize = 0;
    pConfig->dwInterval = 0;
    return QNV5_OK;
  }
  pConfig->dwBufSize = kHeader + t->dwEntryCount * entry_width(pVol);
  pConfig->dwInterval = t->dwInterval;
  const auto header = reinterpret_cast<std::uintptr_t>(t);
  pConfig->pBuff = reinterpret_cast<t_uint32*>(header + static_cast<std::intptr_t>(t->bUsrBuffOffset));
  return QNV5_OK;
}

// Nearness of a walk cache to a position: how far it has to walk, or the whole way when the
// cache lies beyond the position (the walk then starts over).
t_uint32 distance(t_uint32 dwCacheOffset, t_uint32 dwPosition) {
  return dwCacheOffset <= dwPosition ? dwPosition - dwCacheOffset : dwPosition;
}

}  // namespace

t_int32 qnv5_fs_kfat_fast_seek(FTE* pFTE, t_uint32 dwFlag, t_fast_seek_config* pConfig) {
  t_vol* v = qnv5_vm_get_volume_entry(pFTE->wVolId);
  if (v == nullptr) return QNV5_EBADF;
  // The file manager's own request when a file is emptied under its descriptors.
  if (dwFlag & QNV5_FAST_SEEK_RESET) return _kfat_fast_seek_reset_cache(v, pFTE, 0);
  if (dwFlag & kSetFlags) {
    if (pConfig == nullptr || pConfig->pBuff == nullptr || pConfig->dwBufSize < kSmallestBuffer) {
      return QNV5_EINVALID;
    }
    if (table_of(pFTE) != nullptr) return QNV5_EACCESS;
  }
  if (dwFlag & QNV5_FAST_SEEK_GET_MEM_SIZE) return memory_size(v, pFTE, dwFlag, pConfig);
  if (dwFlag & QNV5_FAST_SEEK_GET_INFO) return information(v, pFTE, dwFlag, pConfig);
  if (dwFlag & QNV5_FAST_SEEK_RELEASE) {
    pFTE->u.kfat.pFastSeek = nullptr;
    return QNV5_OK;
  }
  if (dwFlag & kSetFlags) return attach(v, pFTE, dwFlag, pConfig);
  return QNV5_EINVALID;
}

t_int32 qnv5_fs_kfat_fast_seek_get_cache(t_vol* pVol, FTE* pFTE, t_uint32 dwOffset, t_uint32* pdwCluster,
                                         t_uint32* pdwClusterOffset) {
  *pdwCluster = pFTE->dwMe;
  *pdwClusterOffset = 0;
  const t_kfat_fast_seek* t = table_of(pFTE);
  if (t == nullptr || knows_nothing(t)) return QNV5_OK;
  t_uint32 i = dwOffset >> t->wIntervalBits;
  if (i > t->dwEntryTop) i = t->dwEntryTop;
  for (; i >= t->dwEntryBottom; --i) {
    const t_uint32 cluster = entry(pVol, t, i);
    if (cluster != 0) {
      *pdwCluster = cluster;
      *pdwClusterOffset = static_cast<t_uint32>(offset_of(t, i));
      return QNV5_OK;
    }
    if (i == 0) break;
  }
  return QNV5_OK;
}

t_int32 qnv5_fs_kfat_fast_seek_update(t_vol* pVol, FTE* pFTE, t_uint32 dwCluster, t_uint32 dwOffset) {
  t_kfat_fast_seek* t = table_of(pFTE);
  if (t == nullptr) return QNV5_OK;
  const t_uint32 start = dwOffset & ~kbr_of(pVol).dwClusterSizeMask;
  if ((start & (t->dwInterval - 1)) != 0) return QNV5_OK;
  const t_uint32 i = start >> t->wIntervalBits;
  if (i >= t->dwEntryCount) return QNV5_OK;
  set_entry(pVol, t, i, dwCluster);
  if (i < t->dwEntryBottom) t->dwEntryBottom = i;
  if (i > t->dwEntryTop) t->dwEntryTop = i;
  return QNV5_OK;
}

t_int32 _kfat_fast_seek_reset_cache(t_vol* pVol, FTE* pFTE, t_uint32 dwStart) {
  t_kfat_fast_seek* t = table_of(pFTE);
  if (t == nullptr || knows_nothing(t) || offset_of(t, t->dwEntryTop) < dwStart) return QNV5_OK;
  const t_uint32 first = dwStart < offset_of(t, t->dwEntryBottom) ? 0 : dwStart >> t->wIntervalBits;
  if (first >= t->dwEntryCount) return QNV5_EPROG;
  for (t_uint32 i = first; i <= t->dwEntryTop; ++i) set_entry(pVol, t, i, 0);
  if (first <= t->dwEntryBottom) {
    make_empty(t);
  } else {
    t->dwEntryTop = first - 1;
  }
  return QNV5_OK;
}

t_int32 qnv5_fs_kfat_lseek(FTE* pFTE, struct t_open_file_table_entry_s* pOFTE) {
  if (table_of(pFTE) == nullptr) return QNV5_OK;
  t_vol* v = qnv5_vm_get_volume_entry(pFTE->wVolId);
  if (v == nullptr) return QNV5_EBADF;
  const t_uint32 position = pOFTE->dwRwOffset;
  t_uint32 cluster = 0, at = 0;
  qnv5_fs_kfat_fast_seek_get_cache(v, pFTE, position, &cluster, &at);
  t_kfat_file_table_entry& f = pFTE->u.kfat;
  if (f.dwCacheCluster != 0 && f.dwCacheOffset <= position && f.dwCacheOffset >= at) {
    // The file's own walk is at least as near: it stays, and the table learns from it.
    qnv5_fs_kfat_fast_seek_update(v, pFTE, f.dwCacheCluster, f.dwCacheOffset);
  } else {
    f.dwCacheCluster = cluster;
    f.dwCacheOffset = at;
    f.dwCluster = cluster;
  }
  if (distance(f.dwCacheOffset, position) < distance(pOFTE->dwCacheOffset, position)) {
    pOFTE->dwCacheCluster = f.dwCacheCluster;
    pOFTE->dwCacheOffset = f.dwCacheOffset;
  }
  return QNV5_OK;
}
