// Names are MTP strings in the kit (a counted text whose count includes the terminator); the
// paths built here are plain 0-terminated wide texts for the file system.

#include "usb/mtp_paths.h"

#include <cstdio>
#include <cstring>

#include "DBGUTL/debug.h"
#include "QNV5/API/qnv5.h"
#include "SysUtil/byte_stream.h"
#include "SysUtil/jpeg_markers.h"

NU_MTPF_DRVR* NU_USB_MTP_Driver = nullptr;

namespace {

constexpr UINT32 kMaxNameCount = 76;  // counted characters a new object's name keeps whole
constexpr UINT32 kMaxExt = 10;

UINT32 length_of(const UNICHAR* t) {
  UINT32 n = 0;
  while (t && t[n] != 0) ++n;
  return n;
}

UNICHAR lower(UNICHAR c) { return (c >= u'A' && c <= u'Z') ? static_cast<UNICHAR>(c + 32) : c; }

bool same_ignoring_case(const UNICHAR* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    if (lower(*a) != static_cast<UNICHAR>(*b)) return false;
  }
  return *a == 0 && *b == 0;
}

bool contains(const UNICHAR* text, const char* part) {
  const UINT32 n = static_cast<UINT32>(std::strlen(part));
  for (const UNICHAR* t = text; t && *t; ++t) {
    UINT32 i = 0;
    while (i < n && t[i] == static_cast<UNICHAR>(part[i])) ++i;
    if (i == n) return true;
  }
  return false;
}

// A name the PC may give an object: not empty, not "." or "..", no separator of either kind.
bool plain_name(const UNICHAR* name, UINT32 n) {
  if (n == 0) return false;
  if (name[0] == u'.' && (n == 1 || (n == 2 && name[1] == u'.'))) return false;
  for (UINT32 i = 0; i < n; ++i) {
    if (name[i] == u'/' || name[i] == u'\\' || name[i] == 0) return false;
  }
  return true;
}

// The object's name as the kit holds it (its ObjectFileName value first, copied into the
// object's file name). `*n` is its length in characters.
const UNICHAR* object_name(NU_MTPF_OBJ* o, UINT32* n) {
  NU_MTPF_PROP_VAL* v = NU_MTPF_Obj_Get_PropVal(o, MTP_PROP_OBJECT_FILE_NAME);
  if (v && v->set && v->value.str.num_chars && NU_USB_MTP_Driver) {
    NU_MTPF_Str_Set(NU_USB_MTP_Driver, &o->file_name, v->value.str.str);
  }
  const NU_MTPF_STR& s = (v && v->set && v->value.str.num_chars) ? v->value.str : o->file_name;
  *n = s.num_chars ? s.num_chars - 1u : 0u;
  return s.str;
}

// The shortened form of a long name, a file's keeping its extension; `out` holds
// kMaxNameCount - 1 characters.
UINT32 short_name(NU_MTPF_OBJ* o, const UNICHAR* s, UINT32 n, UNICHAR* out) {
  constexpr UINT32 kKept = kMaxNameCount - 1;
  if (o->assoc_type == 1 || o->format == MTP_FMT_ASSOCIATION) {
    std::memcpy(out, s, kKept * sizeof(UNICHAR));
    return kKept;
  }
  UNICHAR name[256] = {};
  std::memcpy(name, s, n * sizeof(UNICHAR));
  UNICHAR ext[kMaxExt + 1] = {};
  MTP_Get_Ext_From_FileName(name, ext);
  const UINT32 e = length_of(ext);
  std::memcpy(out, name, (kKept - 1 - e) * sizeof(UNICHAR));
  out[kKept - 1 - e] = u'.';
  std::memcpy(out + kKept - e, ext, e * sizeof(UNICHAR));
  return kKept;
}

bool on_drive(const UNICHAR* path) {
  t_stat st;
  return qnv5_stat(path, &st) == 0;
}

// Appends the object's name at `at`: a long name whole when the drive holds it so (a file
// copied in by mass storage), else shortened as the object's new file is named. The new
// length, or 0 when it would not fit.
UINT32 append_name(NU_MTPF_OBJ* o, UNICHAR* path, UINT32 at) {
  UINT32 n = 0;
  const UNICHAR* s = object_name(o, &n);
  if (!s || !plain_name(s, n)) return 0;
  UNICHAR cut[kMaxNameCount];
  if (n + 1 > kMaxNameCount) {
    if (at + n <= MTP_PATH_CHARS) {
      std::memcpy(path + at, s, n * sizeof(UNICHAR));
      path[at + n] = 0;
      if (on_drive(path)) return at + n;
    }
    n = short_name(o, s, n, cut);
    s = cut;
  }
  if (at + n > MTP_PATH_CHARS) return 0;
  std::memcpy(path + at, s, n * sizeof(UNICHAR));
  return at + n;
}

}  // namespace

BOOLEAN MTP_Get_FullFilePath(NU_MTPF_OBJ* ps_obj, UNICHAR* FilePath, UINT8 IsAddFileName) {
  if (!FilePath) return NU_FALSE;
  FilePath[0] = 0;
  if (!ps_obj) return NU_FALSE;
  const char* root = ps_obj->storage_id == NU_USB_Store1_ID   ? "/a/Media player/"
                     : ps_obj->storage_id == NU_USB_Store2_ID ? "/b/Media player/"
                                                               : nullptr;
  if (!root) return NU_FALSE;
  // The objects from the object up to the top level, the object's own first.
  constexpr UINT32 kMaxDepth = MTP_PATH_CHARS / 2;
  NU_MTPF_OBJ* chain[kMaxDepth];
  UINT32 depth = 0;
  for (NU_MTPF_OBJ* o = ps_obj; o && o->handle != 0; o = o->parent) {
    if (depth == kMaxDepth) return NU_FALSE;
    chain[depth++] = o;
  }
  UNICHAR path[MTP_PATH_CHARS + 2];
  UINT32 at = 0;
  for (const char* r = root; *r; ++r) path[at++] = static_cast<UNICHAR>(*r);
  path[at] = 0;
  // Every name is checked, the object's own too when only its folder path is asked for.
  for (UINT32 i = depth; i-- > 0;) {
    if (i == 0 && !IsAddFileName) {
      UINT32 n = 0;
      const UNICHAR* s = object_name(chain[0], &n);
      if (!s || !plain_name(s, n)) return NU_FALSE;
      break;
    }
    const UINT32 end = append_name(chain[i], path, at);
    if (end == 0) return NU_FALSE;
    if (i == 0) {
      at = end;
      break;
    }
    if (end + 1 > MTP_PATH_CHARS) return NU_FALSE;
    at = end;
    path[at++] = u'/';
    path[at] = 0;
  }
  path[at] = 0;
  std::memcpy(FilePath, path, (at + 1) * sizeof(UNICHAR));
  return NU_TRUE;
}

VOID MTP_Get_Ext_From_FileName(const UNICHAR* srcStr, UNICHAR* resStr) {
  const UINT32 n = length_of(srcStr);
  UINT32 dot = n;
  for (UINT32 i = 0; i < n; ++i) {
    if (srcStr[i] == u'.') dot = i;
  }
  if (dot == n || n - dot - 1 > kMaxExt) return;
  std::memcpy(resStr, srcStr + dot + 1, (n - dot - 1) * sizeof(UNICHAR));
}

BOOLEAN MTP_Get_Obj_FileName(NU_MTPF_OBJ* ps_obj, UNICHAR* TitleStr) {
  NU_MTPF_PROP_VAL* v = NU_MTPF_Obj_Get_PropVal(ps_obj, MTP_PROP_OBJECT_FILE_NAME);
  // No name yet is an answer, not a fault: the callers decide (a rename finds no old name).
  if (!v || !v->set || !v->value.str.num_chars) return NU_FALSE;
  std::memset(TitleStr, 0, MTP_PATH_BUFFER * sizeof(UNICHAR));
  const UINT32 n = v->value.str.num_chars - 1u;
  std::memcpy(TitleStr, v->value.str.str, (n < MTP_PATH_BUFFER - 1 ? n : MTP_PATH_BUFFER - 1) * sizeof(UNICHAR));
  return NU_TRUE;
}

VOID MTP_Get_Playlist_Name(const UNICHAR* file_name, UNICHAR* out) {
  UINT32 n = length_of(file_name);
  std::memmove(out, file_name, (n + 1) * sizeof(UNICHAR));  // out may be file_name itself
  if (n > 4 && out[n - 4] == u'.' && lower(out[n - 3]) == u'p' && lower(out[n - 2]) == u'l' &&
      lower(out[n - 1]) == u'a') {
    out[n - 4] = 0;
  }
}

VOID MTP_vHashWCStrToGUID(const UNICHAR* pString, UINT8* pGUID) {
  UINT64 low = 0, high = 0;
  const UINT32 n = length_of(pString);
  for (UINT32 at = 0; at < n; at += 8) {
    UINT8 piece[16] = {};
    for (UINT32 i = 0; i < 8 && at + i < n; ++i) bytes::PutLe16(piece + 2 * i, pString[at + i]);
    low += bytes::Le64(piece);
    high += bytes::Le64(piece + 8);
  }
  bytes::PutLe32(pGUID, static_cast<UINT32>(low));
  bytes::PutLe32(pGUID + 4, static_cast<UINT32>(low >> 32));
  bytes::PutLe32(pGUID + 8, static_cast<UINT32>(high));
  bytes::PutLe32(pGUID + 12, static_cast<UINT32>(high >> 32));
}

UINT8 MTP_Is_Inserted_InDB(UINT16 format) {
  switch (format) {
    case MTP_FMT_WAV: case MTP_FMT_MP3: case MTP_FMT_ASF:
    case MTP_FMT_EXIF_JPEG: case MTP_FMT_BMP: case MTP_FMT_GIF:
    case MTP_FMT_WMA: case MTP_FMT_WMV: case MTP_FMT_OGG: case MTP_FMT_M4A:
      return 1;
    default:
      return 0;
  }
}

UINT8* MTP_DEMO_To_Unicode_String(UINT8* p_str) {
  if (!p_str) return p_str;
  UINT8* c = p_str + 1;
  for (UINT32 i = 0; i < p_str[0] && c[0] != 0; ++i, c += 2) {
    if (c[0] == 0x20) c[0] = 0;
    if (i + 1 < p_str[0] && c[2] == 0 && c[1] == 0x20) {
      c[1] = 0;
      break;
    }
  }
  return p_str;
}

// Every file of the media folders is the PC's to see: a name of no format the phone knows is
// an Undefined object, so what the PC sent in one session is still listed in the next.
UINT16 MTP_DEMO_INIT_Get_FRMTC_For_FileName(const UNICHAR* name, const UNICHAR* folder_path) {
  UNICHAR ext[kMaxExt + 1] = {};
  MTP_Get_Ext_From_FileName(name, ext);
  if (ext[0] == 0) return MTP_FMT_UNDEFINED;
  struct Entry {
    const char* ext;
    UINT16 format;
  };
  static const Entry kFormats[] = {
      {"wma", MTP_FMT_WMA},        {"ogg", MTP_FMT_OGG},
      {"m4a", MTP_FMT_M4A},        {"pla", MTP_FMT_ABSTRACT_AV_PLAYLIST},
      {"mp3", MTP_FMT_MP3},        {"wav", MTP_FMT_WAV},
      {"wmv", MTP_FMT_WMV},        {"asf", MTP_FMT_ASF},
      {"jpg", MTP_FMT_EXIF_JPEG},  {"jpeg", MTP_FMT_EXIF_JPEG},
      {"gif", MTP_FMT_GIF},        {"bmp", MTP_FMT_BMP},
      {"html", MTP_FMT_HTML},      {"htm", MTP_FMT_HTML},
      {"txt", MTP_FMT_TEXT},       {"xml", MTP_FMT_UNDEFINED},
  };
  if (same_ignoring_case(ext, "alb")) {
    if (contains(folder_path, "Media player/Video")) return MTP_FMT_ABSTRACT_VIDEO_ALBUM;
    if (contains(folder_path, "Media player/Music") || contains(folder_path, "Media player/Album")) {
      return MTP_FMT_ABSTRACT_AUDIO_ALBUM;
    }
    return MTP_FMT_UNDEFINED;
  }
  for (const Entry& e : kFormats) {
    if (same_ignoring_case(ext, e.ext)) return e.format;
  }
  return MTP_FMT_UNDEFINED;
}

// The drive's packed FAT time with the tenths and the zone the phone always gives: ".0+0900".
VOID MTP_DEMO_INIT_Date2String(UINT32 t, UNICHAR* out) {
  char text[32];
  std::snprintf(text, sizeof text, "%04u%02u%02uT%02u%02u%02u.0+0900", (t >> 25) + 1980u, (t >> 21) & 15u,
                (t >> 16) & 31u, (t >> 11) & 31u, (t >> 5) & 63u, (t & 31u) * 2u);
  std::memset(out, 0, 25 * sizeof(UNICHAR));
  for (UINT32 i = 0; text[i] && i < 24; ++i) out[i] = static_cast<UNICHAR>(text[i]);
}

// The PC shows a picture's size from its object: it is read from the file's own header, the
// first 64 KB of it (a JPEG's frame header follows its Exif block and tables).
BOOLEAN MTP_Get_Picture_Size(const UNICHAR* path, UINT16 format, UINT32* width, UINT32* height) {
  constexpr UINT32 kHead = 0x10000;
  static UINT8 head[kHead];
  const t_int32 fd = qnv5_open(path, O_RDONLY);
  if (fd < 0) return NU_FALSE;
  const t_int32 got = qnv5_read(fd, head, kHead);
  qnv5_close(fd);
  if (got <= 0) return NU_FALSE;
  const UINT32 n = static_cast<UINT32>(got);
  auto le16 = [&](UINT32 at) { return UINT32{bytes::Le16(head + at)}; };
  auto le32 = [&](UINT32 at) { return bytes::Le32(head + at); };
  if (format == MTP_FMT_GIF) {  // GIF: the logical screen after the signature
    if (n < 10 || std::memcmp(head, "GIF", 3) != 0) return NU_FALSE;
    *width = le16(6), *height = le16(8);
    return *width && *height ? NU_TRUE : NU_FALSE;
  }
  if (format == MTP_FMT_BMP) {  // BMP: the info header's width and (possibly negative) height
    if (n < 26 || head[0] != 'B' || head[1] != 'M') return NU_FALSE;
    const INT32 h = static_cast<INT32>(le32(22));
    *width = le32(18), *height = static_cast<UINT32>(h < 0 ? -h : h);
    return *width && *height ? NU_TRUE : NU_FALSE;
  }
  if (format != MTP_FMT_EXIF_JPEG || n < 4 || head[0] != 0xFF || head[1] != 0xD8) return NU_FALSE;
  // JPEG: segment by segment to the first frame header.
  UINT32 at = 0;
  UINT16 w = 0, h = 0;
  if (!FindJpegFrame(head, n, &at, &w, &h)) return NU_FALSE;
  *width = w, *height = h;
  return *width && *height ? NU_TRUE : NU_FALSE;
}
