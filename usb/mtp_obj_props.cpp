// A library file's identifier names its row: the table (1 music, 2 video and pictures) in its
// first two bytes and the row's file ID in its last four; every other object's is the hash of
// its path, the same on every start while the path stays.

#include "usb/mtp_obj_props.h"

#include <cstring>

#include "DBGUTL/debug.h"
#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "usb/mtp_config.h"
#include "usb/mtp_db_bridge.h"
#include "usb/mtp_paths.h"
#include "SysUtil/byte_stream.h"

namespace {

VOID check(STATUS st, const char* line) {
  if (st != NU_SUCCESS) DBG_LINE(KERROR, "%s Status = %d", line, static_cast<int>(st));
}

VOID set_int(NU_MTPF_DRVR* d, NU_MTPF_OBJ* o, UINT16 code, UINT64 v) {
  check(NU_MTPF_Obj_Set_PropVal_Int(d, o->storage_id, o->handle, code, &v), "[MTP] NU_MTPF_Obj_Set_PropVal_Int failed.");
}
VOID set_small(NU_MTPF_DRVR* d, NU_MTPF_OBJ* o, UINT16 code, UINT32 v) {
  // The kit reads a value in its description's width: give each its own.
  NU_MTPF_PROP_VAL* p = NU_MTPF_Obj_Get_PropVal(o, code);
  if (!p) return;
  const UINT8 b = static_cast<UINT8>(v);
  const UINT16 w = static_cast<UINT16>(v);
  const VOID* value = p->data_type == MTP_TYPE_UINT8 ? static_cast<const VOID*>(&b)
                      : p->data_type == MTP_TYPE_UINT16 ? static_cast<const VOID*>(&w)
                                                        : static_cast<const VOID*>(&v);
  check(NU_MTPF_Obj_Set_PropVal_Int(d, o->storage_id, o->handle, code, value), "[MTP] NU_MTPF_Obj_Set_PropVal_Int failed.");
}
VOID set_str(NU_MTPF_DRVR* d, NU_MTPF_OBJ* o, UINT16 code, const UNICHAR* text) {
  check(NU_MTPF_Obj_Set_PropVal_Str(d, o->storage_id, o->handle, code, text), "[MTP] NU_MTPF_Obj_Set_PropVal_Str failed");
}

VOID set_identifier(NU_MTPF_DRVR* d, NU_MTPF_OBJ* o, UINT16 table, UINT32 file_id) {
  UINT8 guid[16] = {};
  bytes::PutLe16(guid, table);
  bytes::PutLe32(guid + 12, file_id);
  NU_MTPF_Obj_Set_PropVal_Int(d, o->storage_id, o->handle, MTP_PROP_PERSISTENT_UID, guid);
}

VOID set_hash(NU_MTPF_DRVR* d, NU_MTPF_OBJ* o, const UNICHAR* full) {
  UINT8 guid[16];
  MTP_vHashWCStrToGUID(full, guid);
  NU_MTPF_Obj_Set_PropVal_Int(d, o->storage_id, o->handle, MTP_PROP_PERSISTENT_UID, guid);
}

// The values every file shares: its name, format and size.
VOID set_file(NU_MTPF_DRVR* d, NU_MTPF_OBJ* o, const UNICHAR* name) {
  set_str(d, o, MTP_PROP_OBJECT_FILE_NAME, name);
  set_small(d, o, MTP_PROP_OBJECT_FORMAT, o->format);
  set_int(d, o, MTP_PROP_OBJECT_SIZE, o->size);
}

// A library row's file ID and details; no row leaves both empty.
VOID library(const UNICHAR* name, const UNICHAR* folder, bool music, UINT32* id, _TagDetail* detail) {
  *id = 0;
  const INT32 found = music ? GetFileIDByName_InMusic(name, folder, id) : GetFileIDByName_InVideo(name, folder, id);
  if (found != 0) DBG_LINE(KMTP, "[MTP] GetFileIDByName Err");
  const INT32 rc = music ? GetFileDetail_InMusic(name, folder, detail) : GetFileDetail_InVideo(name, folder, detail);
  if (rc != 0) {
    DBG_LINE(KERROR, "[MTP] GetFileDetail_InMusic DB search error! status = %d", static_cast<int>(rc));
    std::memset(detail, 0, sizeof *detail);
  }
}

VOID set_protection(NU_MTPF_DRVR* d, NU_MTPF_OBJ* o, const _TagDetail& detail) {
  const UINT16 protection = static_cast<UINT8>(detail.ProtectionStatus);
  set_small(d, o, MTP_PROP_NON_CONSUMABLE, 0);
  set_small(d, o, MTP_PROP_PROTECTION_STATUS, protection);
  check(NU_MTPF_Obj_Set_Protection(d, o->storage_id, o->handle, protection), "[MTP] NU_MTPF_Set_Obj_Protection failed.");
}

// Every object says where it lies, its store and its parent (0 at the top), as every MTP
// object must: a PC that reads the whole tree as one property list (libmtp's folder list)
// places folders and files by these two values alone.
VOID set_place(NU_MTPF_DRVR* d, NU_MTPF_OBJ* o) {
  set_small(d, o, MTP_PROP_STORAGE_ID, o->storage_id);
  set_small(d, o, MTP_PROP_PARENT_OBJECT, o->parent_handle);
}

}  // namespace

VOID MTP_FUN_Obj_Build_Prop_RealTime(NU_MTPF_DRVR* d, UINT32 handle) {
  NU_MTPF_OBJ* o = d && handle ? NU_MTPF_Obj_Find_Global(d, handle) : nullptr;
  if (!o || o->built) return;
  o->built = NU_TRUE;
  UNICHAR full[MTP_PATH_BUFFER + 1], folder[MTP_PATH_BUFFER + 1], name[256] = {};
  const bool have_path = MTP_Get_FullFilePath(o, full, 1) && MTP_Get_FullFilePath(o, folder, 0);
  if (o->file_name.str) std::memcpy(name, o->file_name.str, (o->file_name.num_chars - 1u) * sizeof(UNICHAR));
  const UINT16 f = o->format;
  const bool picture = f == MTP_FMT_GIF || f == MTP_FMT_BMP || f == MTP_FMT_EXIF_JPEG;
  const bool music = MTP_Is_Song_Format(f);
  const bool video = f == MTP_FMT_WMV || f == MTP_FMT_ASF;
  const bool abstract = f == MTP_FMT_ABSTRACT_AUDIO_ALBUM || f == MTP_FMT_ABSTRACT_VIDEO_ALBUM ||
                        f == MTP_FMT_ABSTRACT_AV_PLAYLIST;
  if (f != MTP_FMT_ASSOCIATION && !picture && !music && !video && !abstract) {
    set_place(d, o);
    return;
  }
  check(NU_MTPF_Obj_Build_Supp_Prop(d, o->storage_id, handle), "[MTP] NU_MTPF_Obj_Build_Supp_Prop failed.");
  set_place(d, o);
  if (f == MTP_FMT_ASSOCIATION) {
    MTP_DEMO_INIT_Set_Root_Desc_Prop(d, o->storage_id, handle, name);
    if (have_path) set_hash(d, o, full);
    return;
  }
  set_file(d, o, name);
  if (abstract) {
    set_small(d, o, MTP_PROP_NON_CONSUMABLE, 0);
    if (have_path) set_hash(d, o, full);
    return;
  }
  UINT32 id = 0;
  _TagDetail detail;
  std::memset(&detail, 0, sizeof detail);
  if (have_path) library(name, folder, music, &id, &detail);
  if (picture) {
    UINT32 w = 20, h = 20;
    if (have_path) MTP_Get_Picture_Size(full, o->format, &w, &h);
    set_small(d, o, MTP_PROP_WIDTH, w);
    set_small(d, o, MTP_PROP_HEIGHT, h);
  }
  set_identifier(d, o, music ? 1 : 2, id);
  set_protection(d, o, detail);
  if (picture) return;
  if (music) {
    // The library keeps no track number: the song's own tag gives it.
    UINT16 track = 0;
    UNICHAR kept[2] = {u'-', 0};  // not empty, so the texts are left alone
    UINT32 play_time = 0;
    if (have_path && MTP_ReadSongTags(full, kept, kept, kept, &play_time, &track) && track != 0) {
      set_small(d, o, MTP_PROP_TRACK, track);
    }
    set_str(d, o, MTP_PROP_ALBUM_NAME, detail.Album);
    set_str(d, o, MTP_PROP_ARTIST, detail.Artist);
    set_str(d, o, MTP_PROP_GENRE, detail.Genre);
  }
  set_str(d, o, MTP_PROP_NAME, detail.Title);
  set_small(d, o, MTP_PROP_DURATION, detail.Duration);
}
