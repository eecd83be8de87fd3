// Long and short names. Names reach the FAT core in UCS-2; a name is stored either as a
// single short (8.3) entry, when it is its own short name in one case per part (the case
// flags reproduce it), or as long-name entries in front of a short entry whose name is derived
// from it, with a numeric tail (~1, ~2 ...) when that short name is taken. Short names live in
// the active code page (ISO 8859-1 in this firmware, a single-byte page; the double-byte rules
// are kept for the others).

#include <cstdio>
#include <cstring>

#include "QNV5/BASE/UNICODE/qnv5_unicode.h"
#include "QNV5/KFAT/qnv5_kfat.h"
#include "QNV5/KFAT/qnv5_kfat_work.h"

namespace {

constexpr char kReplaced[] = "[];,+=";
constexpr char kRefused[] = "\"*/:<>?\\|";
constexpr t_uint32 kTailBits = 2048;
constexpr t_uint32 kTailLimit = 999998;

const char* const kReservedNames[] = {
    "CON     ", "PRN     ", "NUL     ", "AUX     ", "COM1    ", "COM2    ", "COM3    ",
    "COM4    ", "COM5    ", "COM6    ", "COM7    ", "COM8    ", "COM9    ", "LPT1    ",
    "LPT2    ", "LPT3    ", "LPT4    ", "LPT5    ", "LPT6    ", "LPT7    ", "LPT8    ", "LPT9    ",
};

bool white(t_char c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v'; }
bool lead(t_uint8 b) { return qnv5_isleadbyte(b, nullptr); }

// Bytes a character takes in the code page; an unconvertible one counts 1.
t_uint32 cp_bytes(t_char c, bool* pbUnconvertible, t_uint8* pbFirst) {
  char out[4] = {};
  const t_int32 n = qnv5_wctomb(out, c);
  if (pbFirst != nullptr) *pbFirst = static_cast<t_uint8>(out[0]);
  *pbUnconvertible = n < 0;
  return n < 0 ? 1 : static_cast<t_uint32>(n);
}

// The wide characters of a short name in the code page, NUL-terminated.
t_uint32 to_bytes(const t_char* psWide, char* pOut, t_uint32 dwRoom) {
  const t_int32 n = qnv5_wcstombs(pOut, psWide, dwRoom);
  const t_uint32 len = n < 0 ? 0 : static_cast<t_uint32>(n);
  pOut[len < dwRoom ? len : dwRoom - 1] = '\0';
  return len;
}

t_uint32 wide_length(const t_char* s, t_uint32 max) {
  t_uint32 n = 0;
  while (n < max && s[n] != 0) ++n;
  return n;
}

// Letters of a part of an 8.3 name: 0 none, 1 upper, 2 lower, 3 both.
int part_case(const t_uint8* p, t_uint32 n) {
  int seen = 0;
  for (t_uint32 i = 0; i < n; ++i) {
    if (lead(p[i])) {
      ++i;  // a double-byte character is no letter of this test
      continue;
    }
    if (p[i] >= 'A' && p[i] <= 'Z') seen |= 1;
    if (p[i] >= 'a' && p[i] <= 'z') seen |= 2;
  }
  return seen;
}

void put_name_chars(t_dir_entry_long* e, const t_char* c13) {
  for (int i = 0; i < 5; ++i) std::memcpy(e->sName1 + 2 * i, &c13[i], 2);
  for (int i = 0; i < 6; ++i) std::memcpy(e->sName2 + 2 * i, &c13[5 + i], 2);
  for (int i = 0; i < 2; ++i) std::memcpy(e->sName3 + 2 * i, &c13[11 + i], 2);
}

void get_name_chars(const t_dir_entry_long* e, t_char* c13) {
  for (int i = 0; i < 5; ++i) std::memcpy(&c13[i], e->sName1 + 2 * i, 2);
  for (int i = 0; i < 6; ++i) std::memcpy(&c13[5 + i], e->sName2 + 2 * i, 2);
  for (int i = 0; i < 2; ++i) std::memcpy(&c13[11 + i], e->sName3 + 2 * i, 2);
}

}  // namespace

// ---- Checks ----

void qnv5_fs_kfat_remove_dot(t_kfat_string* pName) {
  while (pName->dwLength > 0) {
    const t_char c = pName->sName[pName->dwLength - 1];
    if (c != u'.' && !white(c)) break;
    --pName->dwLength;
  }
  pName->sName[pName->dwLength] = 0;
}

t_int32 qnv5_valid_long_name(t_kfat_string* pName) {
  for (t_uint32 i = 0; i < pName->dwLength; ++i) {
    const t_char c = pName->sName[i];
    if (c < 0x20) return QNV5_EINVALID;
    if (c < 0x80 && std::strchr(kRefused, static_cast<char>(c)) != nullptr) return QNV5_EINVALID;
  }
  pName->dwHash = pName->dwLength;
  return QNV5_OK;
}

t_int32 qnv5_fs_kfat_lfn_is_replaced_char(t_char c) {
  return c != 0 && c < 0x80 && std::strchr(kReplaced, static_cast<char>(c)) != nullptr ? 1 : 0;
}

t_int32 qnv5_fs_kfat_check_preserved_name(const t_uint8* pDosName) {
  for (const char* r : kReservedNames) {
    if (std::memcmp(pDosName, r, 8) == 0) return QNV5_EINVAL;
  }
  return QNV5_OK;
}

t_int32 qnv5_fs_kfat_check_multibyte(const t_uint8* pBytes, t_uint32 dwLength) {
  t_uint32 i = 0;
  while (i < dwLength) {
    if (lead(pBytes[i])) {
      if (i + 1 == dwLength) return 1;
      i += 2;
    } else {
      ++i;
    }
  }
  return 0;
}

// ---- The basis short name ----

t_int32 qnv5_fs_kfat_gen_shortname(t_char* psShort, const t_kfat_string* pName, t_int32* pbExact) {
  const t_uint32 length = pName->dwLength;
  *pbExact = length > 12 ? 0 : 1;
  t_int32 last_dot = -1;
  for (t_uint32 i = 0; i < length; ++i) {
    if (pName->sName[i] == u'.') last_dot = static_cast<t_int32>(i);
  }

  // The characters taken, and where the extension starts among them.
  t_char taken[QNV5_FAT_FILE_NAME_MAX_LENGTH + 1];
  t_uint32 count = 0;
  t_int32 ext_at = -1;
  bool lossy = false;
  for (t_uint32 i = 0; i < length; ++i) {
    const t_char c = pName->sName[i];
    if (white(c)) {
      *pbExact = 0;
      lossy = true;
      continue;
    }
    bool unconvertible = false;
    t_uint8 first = 0;
    cp_bytes(c, &unconvertible, &first);
    if (unconvertible) {
      lossy = true;
    } else if (!lossy && (lead(first) || c > 0x7F || qnv5_fs_kfat_lfn_is_replaced_char(c))) {
      lossy = true;
    }
    if (c == u'.') {
      if (count == 0) {
        *pbExact = 0;
        if (static_cast<t_int32>(i) == last_dot) last_dot = -1;
        continue;
      }
      if (static_cast<t_int32>(i) != last_dot) {
        *pbExact = 0;
        continue;
      }
      ext_at = static_cast<t_int32>(count);
      continue;
    }
    if (count < QNV5_FAT_FILE_NAME_MAX_LENGTH) taken[count++] = c;
  }
  if (count == 0) return QNV5_EINVALID;

  const t_uint32 base_end = ext_at >= 0 ? static_cast<t_uint32>(ext_at) : count;
  t_uint32 out = 0, bytes = 0, i = 0;
  for (; i < base_end; ++i) {
    bool unconvertible;
    const t_uint32 b = cp_bytes(taken[i], &unconvertible, nullptr);
    if (bytes + b > 8) break;
    psShort[out++] = taken[i];
    bytes += b;
  }
  if (i < base_end) *pbExact = 0;  // the base was cut at 8 bytes
  if (ext_at >= 0 && static_cast<t_uint32>(ext_at) < count) {
    psShort[out++] = u'.';
    bytes = 0;
    for (i = static_cast<t_uint32>(ext_at); i < count; ++i) {
      bool unconvertible;
      const t_uint32 b = cp_bytes(taken[i], &unconvertible, nullptr);
      if (bytes + b > 3) {
        if (b == 2) lossy = true;  // a double-byte character that would split at the end
        break;
      }
      psShort[out++] = taken[i];
      bytes += b;
    }
    if (i < count) *pbExact = 0;
  }
  psShort[out] = 0;
  qnv5_towupper_str(psShort, out);

  if (lossy || length > 12) return KFAT_LFN_SEMI_SHORT;
  // Different other than in case: long-name entries are needed to keep the name.
  t_char name[QNV5_FAT_FILE_NAME_MAX_LENGTH + 1];
  std::memcpy(name, pName->sName, length * sizeof(t_char));
  name[length] = 0;
  return qnv5_wcsicmp(name, psShort) == 0 ? KFAT_LFN_SHORT : KFAT_LFN_SEMI_SHORT;
}

// ---- Short names in 8.3 form and on display ----

void qnv5_fs_kfat_2dos_name(const t_char* psShort, t_uint8* pDosName) {
  char bytes[40];
  const t_uint32 n = to_bytes(psShort, bytes, sizeof bytes);
  std::memset(pDosName, ' ', 11);
  t_uint32 i = 0, o = 0;
  for (; i < n && bytes[i] != '.' && o < 8; ++i) pDosName[o++] = static_cast<t_uint8>(bytes[i]);
  if (i < n && bytes[i] == '.') {
    ++i;
    for (o = 8; i < n && o < 11; ++i) pDosName[o++] = static_cast<t_uint8>(bytes[i]);
  }
}

t_int32 qnv5_fs_kfat_same_case(const t_uint8* pDosName, t_uint8* pbFlags) {
  const int base = part_case(pDosName, 8);
  const int ext = part_case(pDosName + 8, 3);
  *pbFlags = 0;
  if (base == 3 || ext == 3) return 0;
  if (base != 0 && ext != 0) {
    if (base == 2 && ext == 2) *pbFlags = KFAT_NTRES_BASE_LOWER | KFAT_NTRES_EXT_LOWER;
    else if (base == 1 && ext == 2) *pbFlags = KFAT_NTRES_EXT_LOWER;
    else if (base == 2 && ext == 1) *pbFlags = KFAT_NTRES_BASE_LOWER;
  } else if (base == 2 || ext == 2) {
    *pbFlags = KFAT_NTRES_BASE_LOWER | KFAT_NTRES_EXT_LOWER;
  }
  return 1;
}

void qnv5_fs_kfat_adjust_case(t_dir_entry* pEntry) {
  if (pEntry->sDir_Name[0] == KFAT_E5_STORED) pEntry->sDir_Name[0] = KFAT_FREE_ENT;
  char* name = reinterpret_cast<char*>(pEntry->sDir_Name);
  switch (pEntry->cDir_NTRes) {
    case KFAT_NTRES_BASE_LOWER: qnv5_tolower_str(name, 8); break;
    case KFAT_NTRES_EXT_LOWER: qnv5_tolower_str(name + 8, 3); break;
    case KFAT_NTRES_BASE_LOWER | KFAT_NTRES_EXT_LOWER: qnv5_tolower_str(name, 11); break;
    default: break;
  }
}

void qnv5_fs_kfat_2oem_name(const t_dir_entry* pEntry, t_char* psName) {
  char shown[13];
  t_uint32 n = 0;
  for (t_uint32 i = 0; i < 8 && pEntry->sDir_Name[i] != ' '; ++i) shown[n++] = static_cast<char>(pEntry->sDir_Name[i]);
  if (pEntry->sDir_Name[8] != ' ') {
    shown[n++] = '.';
    for (t_uint32 i = 8; i < 11 && pEntry->sDir_Name[i] != ' '; ++i) shown[n++] = static_cast<char>(pEntry->sDir_Name[i]);
  }
  shown[n] = '\0';
  const t_int32 w = qnv5_mbstowcs(psName, shown, 13);
  psName[w < 0 ? 0 : w] = 0;
}

// ---- Numeric tails ----

t_uint32 qnv5_fs_kfat_get_short_index(const t_uint8* pDosName, const t_uint8* pDosBasis) {
  t_int32 tilde = -1;
  for (t_int32 i = 0; i < 7; ++i) {
    if (pDosName[i] == '~') {
      tilde = i;
      break;
    }
  }
  if (tilde < 0) return 0;
  for (t_int32 i = 0; i < tilde; ++i) {
    if (pDosName[i] != pDosBasis[i]) return 0;
  }
  t_uint32 number = 0, digits = 0;
  t_int32 i = tilde + 1;
  for (; i < 8 && pDosName[i] >= '0' && pDosName[i] <= '9'; ++i, ++digits) number = number * 10 + (pDosName[i] - '0');
  if (digits == 0 || number == 0) return 0;
  if (i == 8) return number;
  for (t_int32 j = i; j < 8; ++j) {
    if (pDosName[j] != ' ') return 0;
  }
  // Spaces follow: the tail was put after a basis shorter than the name, or moved one byte
  // forward so as not to split a double-byte character.
  if (pDosBasis[tilde] == ' ') return number;
  const t_int32 d = static_cast<t_int32>(digits);
  if (lead(pDosBasis[tilde]) && pDosBasis[7 - d] != ' ' && (tilde == 7 - d || tilde == 6 - d)) return number;
  return 0;
}

void qnv5_fs_kfat_insert_n(t_char* psOut, const t_char* psBasis, t_uint32 dwNumber) {
  char tail[12];
  const int tail_length = std::snprintf(tail, sizeof tail, "~%u", static_cast<unsigned>(dwNumber));
  char bytes[40];
  const t_uint32 n = to_bytes(psBasis, bytes, sizeof bytes);
  t_uint32 dot = 0;
  while (dot < n && bytes[dot] != '.') ++dot;
  t_uint32 base = dot;
  const t_uint32 room = 8 - static_cast<t_uint32>(tail_length);
  if (base > room) {
    base = room;
    if (qnv5_fs_kfat_check_multibyte(reinterpret_cast<t_uint8*>(bytes), base)) --base;
  }
  char out[24];
  t_uint32 o = 0;
  for (t_uint32 i = 0; i < base; ++i) out[o++] = bytes[i];
  for (int i = 0; i < tail_length; ++i) out[o++] = tail[i];
  for (t_uint32 i = dot; i < n && o < 12; ++i) out[o++] = bytes[i];
  out[o] = '\0';
  const t_int32 w = qnv5_mbstowcs(psOut, out, 13);
  psOut[w < 0 ? 0 : w] = 0;
}

t_int32 qnv5_fs_kfat_find_short(FTE* pParent, FTE* pChild) {
  t_vol* vol = qnv5_vm_get_volume_entry(pParent->wVolId);
  if (vol == nullptr) return QNV5_EBADF;
  t_kfat_file_table_entry& c = pChild->u.kfat;
  t_uint8 basis[11];
  std::memcpy(basis, c.sShortNameDos, 11);
  if (basis[0] == KFAT_E5_STORED) basis[0] = KFAT_FREE_ENT;

  KfatWork used_work(kTailBits / 8, false);
  KfatWork set_work(KFAT_LFN_FETCH_SLOT_COUNT * KFAT_DIR_ENTRY_SIZE, false);
  if (!used_work.ok() || !set_work.ok()) return QNV5_ENOMEM;
  t_uint8* used = used_work.as<t_uint8>();
  t_dir_entry* set = set_work.as<t_dir_entry>();
  t_int32 result = QNV5_EERROR;
  t_uint32 window = 1;
  for (;;) {
    std::memset(used, 0, kTailBits / 8);
    t_uint32 upper = kTailBits;
    pParent->u.kfat.dwCurrentOffset = 0;
    pParent->u.kfat.dwCurrentEntryOffset = 0;
    std::memset(&c.stEODI, 0, sizeof c.stEODI);
    t_int32 r;
    for (;;) {
      t_uint32 n = 0, longs = 0;
      r = qnv5_fs_kfat_get_directory_entry(vol, pParent, pChild, set, &n, &longs);
      if (r < 0) break;
      const t_dir_entry& s = set[n - 1];
      if (s.cDir_Attr & enuFAT_ATTR_VOLUME) continue;
      t_uint8 name[11];
      std::memcpy(name, s.sDir_Name, 11);
      if (name[0] == KFAT_E5_STORED) name[0] = KFAT_FREE_ENT;
      if (std::memcmp(name + 8, basis + 8, 3) != 0 || name[0] != basis[0]) continue;
      const t_uint32 t = qnv5_fs_kfat_get_short_index(name, basis);
      if (t < window) continue;
      if (t < window + kTailBits) {
        used[(t - window) / 8] |= static_cast<t_uint8>(1u << ((t - window) % 8));
      } else if (t - window + 1 > upper) {
        upper = t - window + 1;
      }
    }
    if (r != QNV5_EEOC) {
      result = r;
      break;
    }
    t_uint32 bit = 0;
    while (bit < kTailBits && (used[bit / 8] & (1u << (bit % 8)))) ++bit;
    if (bit < kTailBits) {
      t_char tailed[16];
      qnv5_fs_kfat_insert_n(tailed, c.sShortName, window + bit);
      std::memset(c.sShortName, 0, 15 * sizeof(t_char));
      std::memcpy(c.sShortName, tailed, wide_length(tailed, 12) * sizeof(t_char));
      qnv5_fs_kfat_2dos_name(c.sShortName, c.sShortNameDos);
      if (c.sShortNameDos[0] == KFAT_FREE_ENT) c.sShortNameDos[0] = KFAT_E5_STORED;
      result = QNV5_OK;
      break;
    }
    window += kTailBits;
    if (window + upper - kTailBits > kTailLimit) break;
  }
  return result;
}

void qnv5_fs_kfat_replace_short_chars(FTE* pChild) {
  t_kfat_file_table_entry& c = pChild->u.kfat;
  for (t_uint32 i = 0; i < 12; ++i) {
    if (qnv5_fs_kfat_lfn_is_replaced_char(c.sShortName[i])) c.sShortName[i] = u'_';
    if (i < 11 && c.sShortNameDos[i] < 0x80 && qnv5_fs_kfat_lfn_is_replaced_char(c.sShortNameDos[i])) {
      c.sShortNameDos[i] = '_';
    }
  }
}

// ---- Long-name entries ----

t_uint32 qnv5_fs_kfat_lfn_entry_count(t_uint32 dwLength) {
  return (dwLength + QNV5_LDIR_NAME_CCHAR - 1) / QNV5_LDIR_NAME_CCHAR;
}

t_uint8 qnv5_fs_kfat_lfn_checksum(const t_dir_entry* pEntry) {
  t_uint8 sum = 0;
  for (int i = 0; i < 11; ++i) sum = static_cast<t_uint8>(((sum & 1) << 7) + (sum >> 1) + pEntry->sDir_Name[i]);
  return sum;
}

void qnv5_fs_kfat_make_dir_entries(t_dir_entry* pEntries, t_uint32 dwLongCount, const t_kfat_string* pName) {
  const t_uint8 sum = qnv5_fs_kfat_lfn_checksum(&pEntries[dwLongCount]);
  for (t_uint32 k = 1; k <= dwLongCount; ++k) {
    auto* e = reinterpret_cast<t_dir_entry_long*>(&pEntries[dwLongCount - k]);
    std::memset(e, 0, sizeof *e);
    t_char piece[QNV5_LDIR_NAME_CCHAR];
    for (t_uint32 j = 0; j < QNV5_LDIR_NAME_CCHAR; ++j) {
      const t_uint32 at = QNV5_LDIR_NAME_CCHAR * (k - 1) + j;
      piece[j] = at < pName->dwLength ? pName->sName[at] : at == pName->dwLength ? 0x0000 : 0xFFFF;
    }
    put_name_chars(e, piece);
    e->cDir_Ord = static_cast<t_uint8>(k | (k == dwLongCount ? KFAT_LFN_LAST : 0));
    e->cDir_Attr = enuFAT_ATTR_LONG_NAME;
    e->cDir_LongType = 0;
    e->cDir_Checksum = sum;
    e->wFstClusLo = 0;
  }
}

void qnv5_fs_kfat_set_dir_entries_checksum(t_dir_entry* pEntries, t_uint32 dwLongCount) {
  const t_uint8 sum = qnv5_fs_kfat_lfn_checksum(&pEntries[dwLongCount]);
  for (t_uint32 i = 0; i < dwLongCount; ++i) {
    auto* e = reinterpret_cast<t_dir_entry_long*>(&pEntries[i]);
    e->cDir_Checksum = sum;
    e->wFstClusLo = 0;
  }
}

t_int32 qnv5_fs_kfat_get_long_name(const t_dir_entry* pEntries, t_uint32 dwShortIndex, t_uint32 dwLongCount,
                                   t_kfat_string* pName) {
  const t_uint8 sum = qnv5_fs_kfat_lfn_checksum(&pEntries[dwShortIndex]);
  t_uint32 length = 0;
  for (t_uint32 i = 1; i <= dwLongCount && i <= dwShortIndex; ++i) {
    const auto* e = reinterpret_cast<const t_dir_entry_long*>(&pEntries[dwShortIndex - i]);
    if (e->cDir_Checksum != sum) return QNV5_EINVAL;
    t_char piece[QNV5_LDIR_NAME_CCHAR];
    get_name_chars(e, piece);
    for (t_uint32 j = 0; j < QNV5_LDIR_NAME_CCHAR && length < QNV5_FAT_FILE_NAME_MAX_LENGTH; ++j) {
      pName->sName[length++] = piece[j];
    }
  }
  while (length > 0 && pName->sName[length - 1] == 0xFFFF) --length;
  while (length > 0 && pName->sName[length - 1] == 0x0000) --length;
  pName->sName[length] = 0;
  pName->dwLength = length;
  pName->dwHash = length;
  return QNV5_OK;
}

// ---- Preparing a name for lookup or creation ----

t_int32 qnv5_fs_kfat_prepare_name(FTE* pChild, t_uint32 dwMaxLength, t_int32* pbExact) {
  t_kfat_string name;
  name.dwLength = pChild->sName.length < QNV5_MAX_NAME_LENGTH - 1 ? pChild->sName.length : QNV5_MAX_NAME_LENGTH - 1;
  std::memcpy(name.sName, pChild->sName.str, name.dwLength * sizeof(t_char));
  name.sName[name.dwLength] = 0;
  qnv5_fs_kfat_remove_dot(&name);
  if (name.dwLength == 0) return QNV5_EINVALID;
  if (qnv5_valid_long_name(&name) < 0) return QNV5_EINVALID;
  if (name.dwLength > dwMaxLength) return QNV5_ETOOLONG;

  t_kfat_file_table_entry& c = pChild->u.kfat;
  t_char basis[16] = {};
  const t_int32 type = qnv5_fs_kfat_gen_shortname(basis, &name, pbExact);
  if (type < 0) return type;
  t_uint8 dos[11];
  c.stDir.cDir_NTRes = 0;
  if (type == KFAT_LFN_SHORT) {
    qnv5_fs_kfat_2dos_name(name.sName, dos);
    t_uint8 flags = 0;
    if (qnv5_fs_kfat_same_case(dos, &flags)) {
      c.dwNameType = KFAT_LFN_SHORT;
      c.stDir.cDir_NTRes = flags;
    } else {
      c.dwNameType = KFAT_LFN_SEMI_SHORT;  // mixed case in one part: the flags cannot keep it
    }
    qnv5_toupper_str(reinterpret_cast<char*>(dos), 11);
  } else {
    qnv5_fs_kfat_2dos_name(basis, dos);
    c.dwNameType = KFAT_LFN_SEMI_SHORT;
  }
  if (dos[0] == KFAT_FREE_ENT) dos[0] = KFAT_E5_STORED;
  std::memcpy(c.sShortNameDos, dos, 11);
  c.sShortNameDos[11] = 0;
  const t_char mark = c.sShortName[KFAT_TRIM_MARK_INDEX];
  std::memset(c.sShortName, 0, sizeof c.sShortName);
  std::memcpy(c.sShortName, basis, wide_length(basis, 12) * sizeof(t_char));
  c.sShortName[KFAT_TRIM_MARK_INDEX] = mark;

  std::memcpy(pChild->sName.str, name.sName, (name.dwLength + 1) * sizeof(t_char));
  pChild->sName.length = name.dwLength;
  pChild->sName.length_oem = name.dwHash;
  return QNV5_OK;
}
