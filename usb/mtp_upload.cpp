// An object exists only while its file does: an announcement the drive cannot hold (no room, a
// name that would leave its folder) creates nothing, and an upload that fails, is cancelled or
// cannot create its file leaves neither a file nor an object behind, and is answered.

#include "usb/mtp_upload.h"

#include <cstring>

#include "DBGUTL/debug.h"
#include "QNV5/API/qnv5.h"
#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "usb/mtp_db_bridge.h"
#include "usb/mtp_obj_hndl.h"
#include "usb/mtp_paths.h"
#include "usb/mtp_prop_hndl.h"
#include "usb/mtp_wire.h"

UNICHAR AlbumStr[30];

namespace {

constexpr UINT32 kInfoBuffer = 2048;
constexpr UINT32 kLibraryNameCount = 77;  // counted characters a name may have to be entered

STATUS respond(NU_MTPF_DRVR* d, UINT16 code) { return NU_MTPF_Send_Response(d, code, nullptr, 0); }

struct ObjectInfo {
  UINT16 format = 0, protection = 0, thumb_format = 0, assoc_type = 0;
  UINT32 size = 0, thumb_size = 0, thumb_w = 0, thumb_h = 0, width = 0, height = 0, depth = 0;
  UINT32 assoc_desc = 0;
  UNICHAR name[256] = {}, created[256] = {}, modified[256] = {}, keywords[256] = {};
  UINT32 name_length = 0;
};

bool parse_info(const UINT8* data, UINT32 size, ObjectInfo* o) {
  bytes::Reader in(data, size);
  in.Le32();  // the store: the command names it
  o->format = in.Le16();
  o->protection = in.Le16();
  o->size = in.Le32();
  o->thumb_format = in.Le16();
  o->thumb_size = in.Le32();
  o->thumb_w = in.Le32();
  o->thumb_h = in.Le32();
  o->width = in.Le32();
  o->height = in.Le32();
  o->depth = in.Le32();
  in.Le32();  // the parent: the command names it
  o->assoc_type = in.Le16();
  o->assoc_desc = in.Le32();
  in.Le32();  // sequence number
  o->name_length = MTP_Get_Str(in, o->name);
  MTP_Get_Str(in, o->created);
  MTP_Get_Str(in, o->modified);
  MTP_Get_Str(in, o->keywords);
  return in.Ok();
}

VOID set_value_int(NU_MTPF_DRVR* d, NU_MTPF_OBJ* o, UINT16 code, UINT64 v) {
  NU_MTPF_PROP_VAL* p = NU_MTPF_Obj_Get_PropVal(o, code);
  if (!p) return;
  p->value.lo = v;
  p->set = NU_TRUE;
  (void)d;
}
VOID set_value_str(NU_MTPF_DRVR* d, NU_MTPF_OBJ* o, UINT16 code, const UNICHAR* text) {
  if (NU_MTPF_Obj_Set_PropVal_Str(d, o->storage_id, o->handle, code, text) != NU_SUCCESS) return;
}

// A text value into a library field of 30: longer ones keep 29 characters.
VOID text_field(NU_MTPF_OBJ* o, UINT16 code, UNICHAR* out, const UNICHAR* fallback = u"") {
  NU_MTPF_PROP_VAL* v = NU_MTPF_Obj_Get_PropVal(o, code);
  const UNICHAR* t = v && v->set && v->value.str.str ? v->value.str.str : fallback;
  UINT32 n = 0;
  while (t[n] && n < 29) out[n] = t[n], ++n;
  out[n] = 0;
}
UINT64 int_value(NU_MTPF_OBJ* o, UINT16 code) {
  NU_MTPF_PROP_VAL* v = NU_MTPF_Obj_Get_PropVal(o, code);
  return v && v->set ? v->value.lo : 0;
}
VOID copy_text(UNICHAR* out, const UNICHAR* text, UINT32 room) {
  UINT32 n = 0;
  while (text[n] && n + 1 < room) out[n] = text[n], ++n;
  out[n] = 0;
}

// The file's name as the drive has it and its folder, with its dates; false when the file
// is not to be entered (no name, or one too long for the library).
bool library_place(NU_MTPF_OBJ* o, UNICHAR* name, UNICHAR* folder, UINT32* created, UINT32* modified) {
  NU_MTPF_PROP_VAL* v = NU_MTPF_Obj_Get_PropVal(o, MTP_PROP_OBJECT_FILE_NAME);
  const UINT32 count = v && v->set ? v->value.str.num_chars : o->file_name.num_chars;
  if (count == 0 || count > kLibraryNameCount) {
    // A name too long for the library, or one the object keeps elsewhere, is no fault; an
    // object with no name at all is.
    if (o->file_name.num_chars == 0 && count == 0) DBG_LINE(KMTP, "Send_Obj_Handler() Don't obtain FineName\n");
    return false;
  }
  UNICHAR full[MTP_PATH_BUFFER + 1];
  if (!MTP_Get_FullFilePath(o, full, 1) || !MTP_Get_FullFilePath(o, folder, 0)) return false;
  UINT32 f = 0;
  while (folder[f]) ++f;
  copy_text(name, full + f, 256);
  t_stat st;
  if (qnv5_stat(full, &st) != 0) {
    DBG_LINE(KERROR, "MTP_FUN_DB_Insert_InMusic : qnv5_stat Err : %d", static_cast<int>(qnv5_get_errno()));
    return false;
  }
  *created = st.st_ctime;
  *modified = st.st_mtime;
  return true;
}

VOID set_identifier(NU_MTPF_DRVR* d, NU_MTPF_OBJ* o, UINT16 table, UINT32 file_id) {
  UINT8 guid[16] = {};
  guid[0] = static_cast<UINT8>(table);  // the table's number fits its low byte
  bytes::PutLe32(guid + 12, file_id);
  NU_MTPF_Obj_Set_PropVal_Int(d, o->storage_id, o->handle, MTP_PROP_PERSISTENT_UID, guid);
}

VOID insert_video_or_image(NU_MTPF_DRVR* d, NU_MTPF_OBJ* o, bool picture) {
  static Video_insert v;
  std::memset(&v, 0, sizeof v);
  if (!library_place(o, v.FileName, v.Location, &v.CreatedDate, &v.ModifiedDate)) return;
  text_field(o, MTP_PROP_NAME, v.Title);
  const UNICHAR* format = o->format == MTP_FMT_WMV   ? u"WMV"
                          : o->format == MTP_FMT_ASF ? u"ASF"
                          : o->format == MTP_FMT_GIF ? u"GIF"
                          : o->format == MTP_FMT_BMP ? u"BMP"
                          : o->format == MTP_FMT_EXIF_JPEG ? u"JPG"
                                                : u"UNKNOWN";
  copy_text(v.Format, format, 10);
  v.FileSize = static_cast<UINT32>(o->size);
  v.ProtectionStatus = static_cast<UINT16>(int_value(o, MTP_PROP_PROTECTION_STATUS));
  v.Consumable = static_cast<UINT8>(int_value(o, MTP_PROP_NON_CONSUMABLE));
  if (picture) {
    v.Xres = static_cast<UINT16>(int_value(o, MTP_PROP_WIDTH));
    v.Yres = static_cast<UINT16>(int_value(o, MTP_PROP_HEIGHT));
  } else {
    v.Duration = static_cast<UINT32>(int_value(o, MTP_PROP_DURATION));
  }
  if ((picture ? AddFile_InImage(&v, 0) : AddFile_InVideo(&v, 0)) != 0) return;
  UINT32 id = 0;
  if (GetFileIDByName_InVideo(v.FileName, v.Location, &id) != 0) DBG_LINE(KERROR, "[MTP] GetFileIDByName Err");
  set_identifier(d, o, 2, id);
}

bool is_music(UINT16 f) { return MTP_Is_Song_Format(f); }

// Whether `title` (30 characters at most, so perhaps cut) is the file's name, with or without
// its extension.
bool names_the_file(const UNICHAR* title, const UNICHAR* file) {
  UINT32 t = 0, f = 0, dot = 0;
  while (title[t]) ++t;
  while (file[f]) {
    if (file[f] == u'.') dot = f;
    ++f;
  }
  if (t == 0) return false;
  auto lower = [](UNICHAR c) { return (c >= u'A' && c <= u'Z') ? static_cast<UNICHAR>(c + 32) : c; };
  auto same = [&](UINT32 n) {
    for (UINT32 i = 0; i < n; ++i) {
      if (lower(title[i]) != lower(file[i])) return false;
    }
    return true;
  };
  if (t == f || (dot && t == dot)) return same(t);
  return t == 29 && f > 29 && same(t);  // a long name, cut to the title's width
}

// A PC that sends a song without its title, artist, album or length (most send only the file)
// leaves them to the song's own tags, as a song copied over mass storage gets them; the
// object's values follow, so this session lists what the next one will.
VOID fill_from_tags(NU_MTPF_DRVR* d, NU_MTPF_OBJ* o, Music_insert* m) {
  UNICHAR full[MTP_PATH_BUFFER + 1];
  if (!MTP_Get_FullFilePath(o, full, 1)) return;
  // A title that only repeats the file's name is what a PC sends when it knows no better
  // (libmtp's mtp-sendfile does): the song's own tag comes first, the name is the last resort.
  UNICHAR given[30];
  std::memcpy(given, m->Title, sizeof given);
  if (names_the_file(m->Title, m->FileName)) m->Title[0] = 0;
  const struct {
    UNICHAR* field;
    UINT16 code;
    bool empty;
  } kTexts[] = {{m->Title, MTP_PROP_NAME, !m->Title[0]},
                {m->Artist, MTP_PROP_ARTIST, !m->Artist[0]},
                {m->Album, MTP_PROP_ALBUM_NAME, !m->Album[0]}};
  UINT32 play_time = 0;
  UINT16 track = 0;
  const bool tagged = MTP_ReadSongTags(full, m->Title, m->Artist, m->Album, &play_time, &track);
  if (!m->Title[0]) std::memcpy(m->Title, given, sizeof given);
  if (!tagged) return;
  for (const auto& t : kTexts) {
    if (t.empty && t.field[0]) set_value_str(d, o, t.code, t.field);
  }
  if (m->Duration == 0 && play_time != 0) {
    m->Duration = play_time;
    set_value_int(d, o, MTP_PROP_DURATION, m->Duration);
  }
  if (track != 0 && int_value(o, MTP_PROP_TRACK) == 0) set_value_int(d, o, MTP_PROP_TRACK, track);
}

// A date the PC did not give is the new file's own, as the next session's walk gives it: a
// file just sent is listed with its time, not with none.
VOID date_from_drive(NU_MTPF_DRVR* d, NU_MTPF_OBJ* o, const UNICHAR* path) {
  const bool no_created = !o->cap_date.str || !o->cap_date.str[0];
  const bool no_modified = !o->mod_date.str || !o->mod_date.str[0];
  if (!no_created && !no_modified) return;
  t_stat st;
  if (qnv5_stat(path, &st) != 0) return;
  UNICHAR date[25];
  if (no_created) {
    MTP_DEMO_INIT_Date2String(st.st_ctime, date);
    NU_MTPF_Str_Set(d, &o->cap_date, date);
    set_value_str(d, o, MTP_PROP_DATE_CREATED, date);
  }
  if (no_modified) {
    MTP_DEMO_INIT_Date2String(st.st_mtime, date);
    NU_MTPF_Str_Set(d, &o->mod_date, date);
    set_value_str(d, o, MTP_PROP_DATE_MODIFIED, date);
  }
}

// Receives the data phase into the open file, chunk by chunk; the bytes written.
STATUS receive_file(NU_MTPF_DRVR* d, t_int32 fd, UINT8* chunk, UINT32* written) {
  *written = 0;
  UINT8 header[12];
  UINT32 have = 0;
  BOOLEAN ended = NU_FALSE;
  while (have < 12 && !ended) {
    UINT32 got = 0;
    const STATUS st = d->tsp->Get_Data(d->tsp->port, header + have, 12 - have, &got, &ended);
    if (st != NU_SUCCESS) return st;
    have += got;
  }
  d->data_taken = NU_TRUE;
  const UINT32 length = bytes::Le32(header);
  const bool ours = have == 12 && bytes::Le16(header + 4) == 2 && bytes::Le16(header + 6) == d->cmd.code;
  // A container of 0xFFFFFFFF bytes runs to the transfer's end.
  UINT64 left = !ours ? 0 : length == 0xFFFFFFFFu ? ~0ull : (length >= 12 ? length - 12u : 0);
  while (!ended) {
    const UINT32 want = left < MTP_FILE_CHUNK ? static_cast<UINT32>(left) : MTP_FILE_CHUNK;
    // The whole chunk is received before the handler rests and writes it (the transport hands
    // it over a piece at a time). Past the container's end what comes is dropped.
    UINT32 got = 0;
    do {
      UINT32 piece = 0;
      const STATUS st = d->tsp->Get_Data(d->tsp->port, want ? chunk + got : chunk,
                                         want ? want - got : MTP_FILE_CHUNK, &piece, &ended);
      if (st != NU_SUCCESS) {
        DBG_LINE(KMTP, "Send_Obj_Data : Get_Data Canceled or failed! status=%d", static_cast<int>(st));
        return st;
      }
      if (want) got += piece;
    } while (want && got < want && !ended);
    if (want == 0) continue;
    NU_Sleep(10);
    if (qnv5_write(fd, chunk, got) != static_cast<t_int32>(got)) {
      DBG_LINE(KERROR, "MTP_FUN_Send_Obj_Handler() Write_Err Status = %d, %s(%d)\n",
               static_cast<int>(qnv5_get_errno()), __FILE__, __LINE__);
      return NU_MTPF_STORE_FULL;
    }
    *written += got;
    left -= got;
  }
  return ours ? NU_SUCCESS : NU_MTPF_INVALID_ARG;
}

// The announced object goes again, with nothing of it left on the drive.
VOID drop_object(NU_MTPF_DRVR* d, NU_MTPF_OBJ* o) {
  const UINT32 store = o->storage_id;
  NU_MTPF_Obj_Delete(d, o->handle);
  d->send_obj_handle = 0;
  MTP_FUN_Refresh_Free_Space(d, store);
}

UNICHAR fold(UNICHAR c) { return (c >= u'a' && c <= u'z') ? static_cast<UNICHAR>(c - 32) : c; }

// The name an object goes by: its ObjectFileName once it has one, else its info's name.
const NU_MTPF_STR* name_of(NU_MTPF_OBJ* o) {
  NU_MTPF_PROP_VAL* v = NU_MTPF_Obj_Get_PropVal(o, MTP_PROP_OBJECT_FILE_NAME);
  return v && v->set && v->value.str.num_chars ? &v->value.str : &o->file_name;
}

// The drive's names compare without regard to case.
bool same_name(const NU_MTPF_STR* a, const NU_MTPF_STR* b) {
  if (!a->str || !b->str || a->num_chars != b->num_chars) return false;
  for (UINT32 i = 0; i + 1 < a->num_chars; ++i) {
    if (fold(a->str[i]) != fold(b->str[i])) return false;
  }
  return true;
}

}  // namespace

BOOLEAN MTP_FUN_Object_Name_Taken(NU_MTPF_DRVR* d, NU_MTPF_OBJ* o) {
  (void)d;
  const NU_MTPF_STR* mine = name_of(o);
  for (NU_MTPF_OBJ* sib = o->parent ? o->parent->first_child : nullptr; sib; sib = sib->next_sibling) {
    if (sib != o && same_name(name_of(sib), mine)) return NU_TRUE;
  }
  UNICHAR path[MTP_PATH_BUFFER + 1];
  t_stat st;
  return MTP_Get_FullFilePath(o, path, 1) && qnv5_stat(path, &st) == 0 ? NU_TRUE : NU_FALSE;
}

BOOLEAN MTP_FUN_Name_Taken_Beside(NU_MTPF_OBJ* o, const UNICHAR* name) {
  UINT32 n = 0;
  while (name[n]) ++n;
  NU_MTPF_STR wanted;
  wanted.str = const_cast<UNICHAR*>(name);
  wanted.num_chars = static_cast<UINT8>(n + 1 > 255 ? 255 : n + 1);
  if (same_name(name_of(o), &wanted)) return NU_FALSE;
  for (NU_MTPF_OBJ* sib = o->parent ? o->parent->first_child : nullptr; sib; sib = sib->next_sibling) {
    if (sib != o && same_name(name_of(sib), &wanted)) return NU_TRUE;
  }
  UNICHAR path[MTP_PATH_BUFFER + 2];
  if (!MTP_Get_FullFilePath(o, path, 0)) return NU_FALSE;
  UINT32 at = 0;
  while (path[at]) ++at;
  if (at + n > MTP_PATH_BUFFER) return NU_FALSE;
  std::memcpy(path + at, name, (n + 1) * sizeof(UNICHAR));
  t_stat st;
  return qnv5_stat(path, &st) == 0 ? NU_TRUE : NU_FALSE;
}

// A new announcement ends the one before it, accepted or not: SendObject may only ever write
// the object of the last announcement the phone accepted. A file announced but never sent has
// nothing on the drive, so its object goes too; a folder was made when it was announced.
VOID MTP_FUN_Forget_Pending_Object(NU_MTPF_DRVR* d) {
  const UINT32 h = d->send_obj_handle;
  d->send_obj_handle = 0;
  NU_MTPF_OBJ* o = h ? NU_MTPF_Obj_Find(d, d->send_obj_store, h) : nullptr;
  if (o && o->format != MTP_FMT_ASSOCIATION) drop_object(d, o);
}

namespace {

}  // namespace

VOID MTP_FUN_DB_Insert_InMusic(NU_MTPF_DRVR* d, NU_MTPF_OBJ* o) {
  static Music_insert m;
  std::memset(&m, 0, sizeof m);
  if (!library_place(o, m.FileName, m.Location, &m.CreatedDate, &m.ModifiedDate)) return;
  text_field(o, MTP_PROP_NAME, m.Title);
  text_field(o, MTP_PROP_ARTIST, m.Artist);
  text_field(o, MTP_PROP_ALBUM_NAME, m.Album);
  text_field(o, MTP_PROP_GENRE, m.Genre, u"UnKnown");
  NU_MTPF_PROP_VAL* genre = NU_MTPF_Obj_Get_PropVal(o, MTP_PROP_GENRE);
  if (genre && genre->set && (!genre->value.str.str || !genre->value.str.str[0])) copy_text(m.Genre, u"UnKnown", 30);
  copy_text(m.Format,
            o->format == MTP_FMT_MP3   ? u"MP3"
            : o->format == MTP_FMT_WMA ? u"WMA"
            : o->format == MTP_FMT_OGG ? u"OGG"
            : o->format == MTP_FMT_M4A ? u"M4A"
                                  : u"UNKNOWN",
            10);
  m.AlbumImageSize = 100;
  m.FileSize = static_cast<UINT32>(o->size);
  m.Duration = static_cast<UINT32>(int_value(o, MTP_PROP_DURATION));
  fill_from_tags(d, o, &m);
  m.ProtectionStatus = static_cast<UINT16>(int_value(o, MTP_PROP_PROTECTION_STATUS));
  m.Consumable = static_cast<UINT8>(int_value(o, MTP_PROP_NON_CONSUMABLE));
  if (std::memcmp(AlbumStr, m.Album, sizeof AlbumStr) != 0) std::memcpy(AlbumStr, m.Album, sizeof AlbumStr);
  if (AddFile_InMusic(&m, 0) != 0) return;
  UINT32 id = 0;
  if (GetFileIDByName_InMusic(m.FileName, m.Location, &id) != 0) DBG_LINE(KERROR, "[MTP] GetFileIDByName Err");
  set_identifier(d, o, 1, id);
}

VOID MTP_FUN_DB_Insert_InVideo(NU_MTPF_DRVR* d, NU_MTPF_OBJ* o) { insert_video_or_image(d, o, false); }
VOID MTP_FUN_DB_Insert_InImage(NU_MTPF_DRVR* d, NU_MTPF_OBJ* o) { insert_video_or_image(d, o, true); }

STATUS MTP_FUN_Send_Obj_Info_Handler(NU_MTPF_DRVR* d) {
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  MTP_FUN_Forget_Pending_Object(d);
  UINT32 storage = d->cmd.params[0];
  NU_MTPF_STORE* s = storage == 0 ? d->stores : NU_MTPF_Store_Find(d, storage);
  if (!s) return respond(d, MTP_RESP_INVALID_STORAGE);
  if (s->access != 0) return respond(d, MTP_RESP_STORE_READ_ONLY);
  storage = s->id;
  UINT32 parent = d->cmd.params[1];
  if (parent != 0 && parent != 0xFFFFFFFF) {
    NU_MTPF_OBJ* up = NU_MTPF_Obj_Find(d, storage, parent);
    if (!up) return respond(d, kRespInvalidParent);
    // A file is no parent: the answer is Invalid_ParentObject.
    if (up->format != MTP_FMT_ASSOCIATION) return respond(d, kRespInvalidParent);
  } else {
    parent = 0;
  }
  VOID* buffer = nullptr;
  if (NU_Allocate_Memory(&d->pool, &buffer, kInfoBuffer, NU_NO_SUSPEND) != NU_SUCCESS) return NU_MTPF_MEM_FAIL;
  UINT32 got = 0;
  static ObjectInfo info;
  info = ObjectInfo{};
  const bool ok = NU_MTPF_Get_Dataset(d, static_cast<UINT8*>(buffer), kInfoBuffer, &got) == NU_SUCCESS &&
                  parse_info(static_cast<UINT8*>(buffer), got, &info);
  NU_Deallocate_Memory(buffer);
  // A name that would reach outside the folder, or none, creates nothing.
  if (!ok || !MTP_Is_Plain_Name(info.name, info.name_length)) return respond(d, kRespInvalidDataset);
  if (info.format != MTP_FMT_ASSOCIATION && (s->free_space < info.size || s->free_objects == 0)) {
    return respond(d, kRespStoreFull);
  }
  MTP_FUN_Refresh_Free_Space(d, storage);
  if (info.format != MTP_FMT_ASSOCIATION && s->free_space < info.size) {
    return respond(d, kRespStoreFull);
  }
  UINT32 h = 0;
  const STATUS added = NU_MTPF_Obj_Add_New(d, storage, parent, info.format, info.size, &h);
  if (added == NU_MTPF_STORE_FULL) return respond(d, kRespStoreFull);
  if (added != NU_SUCCESS) return respond(d, MTP_RESP_GENERAL_ERROR);
  NU_MTPF_OBJ* o = NU_MTPF_Obj_Find(d, storage, h);
  o->protection = info.protection;
  o->thumb_format = info.thumb_format;
  o->thumb_size = info.thumb_size;
  o->thumb_width = info.thumb_w;
  o->thumb_height = info.thumb_h;
  o->image_width = info.width;
  o->image_height = info.height;
  o->image_depth = info.depth;
  o->assoc_type = info.format == MTP_FMT_ASSOCIATION ? 1 : info.assoc_type;
  o->assoc_desc = info.assoc_desc;
  o->built = NU_TRUE;  // its values come from the PC, not from the library
  NU_MTPF_Str_Set(d, &o->file_name, info.name);
  NU_MTPF_Str_Set(d, &o->cap_date, info.created);
  NU_MTPF_Str_Set(d, &o->mod_date, info.modified);
  NU_MTPF_Str_Set(d, &o->keywords, info.keywords);
  NU_MTPF_Obj_Build_Supp_Prop(d, storage, h);
  set_value_int(d, o, MTP_PROP_STORAGE_ID, storage);
  set_value_int(d, o, MTP_PROP_OBJECT_FORMAT, info.format);
  set_value_int(d, o, MTP_PROP_PROTECTION_STATUS, info.protection);
  set_value_int(d, o, MTP_PROP_OBJECT_SIZE, info.size);
  set_value_int(d, o, MTP_PROP_PARENT_OBJECT, parent);
  set_value_int(d, o, MTP_PROP_WIDTH, info.width);
  set_value_int(d, o, MTP_PROP_HEIGHT, info.height);
  set_value_str(d, o, MTP_PROP_OBJECT_FILE_NAME, info.name);
  if (info.created[0]) set_value_str(d, o, MTP_PROP_DATE_CREATED, info.created);
  if (info.modified[0]) set_value_str(d, o, MTP_PROP_DATE_MODIFIED, info.modified);
  // A name the folder already has is refused: the upload would replace a file the PC may not
  // even list, and MTP has no way to say which of two same-named objects is meant.
  if (MTP_FUN_Object_Name_Taken(d, o)) {
    drop_object(d, o);
    return respond(d, kRespInvalidDataset);
  }
  d->send_obj_handle = h;
  d->send_obj_store = storage;
  const UINT32 answer[3] = {storage, parent == 0 ? 0xFFFFFFFF : parent, h};
  const STATUS st = NU_MTPF_Send_Response(d, MTP_RESP_OK, answer, 3);
  if (d->app && d->app->New_Object_Added) d->app->New_Object_Added(d->app->context, storage, h);
  return st;
}

STATUS MTP_FUN_Send_Obj_Handler(NU_MTPF_DRVR* d) {
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  NU_MTPF_OBJ* o = d->send_obj_handle ? NU_MTPF_Obj_Find(d, d->send_obj_store, d->send_obj_handle) : nullptr;
  // One announcement carries one file: the data that follows it is taken once, and data with
  // no accepted announcement before it writes nothing.
  d->send_obj_handle = 0;
  if (!o) return respond(d, kRespNoValidObjectInfo);
  UNICHAR path[MTP_PATH_BUFFER + 1];
  // The file is new: a name that appeared on the drive since the announcement is not replaced.
  const t_int32 fd = MTP_Get_FullFilePath(o, path, 1) ? qnv5_open(path, O_RDWR | O_CREAT | O_EXCL) : -1;
  if (fd < 0) {
    DBG_LINE(KERROR, "MTP_FUN_Send_Obj_Handler() creat Err = %d, %s(%d)", static_cast<int>(qnv5_get_errno()),
             __FILE__, __LINE__);
    drop_object(d, o);
    return respond(d, MTP_RESP_GENERAL_ERROR);
  }
  VOID* chunk = nullptr;
  if (NU_Allocate_Memory(&d->pool, &chunk, MTP_FILE_CHUNK, NU_NO_SUSPEND) != NU_SUCCESS) {
    qnv5_close(fd);
    qnv5_unlink(path);
    drop_object(d, o);
    return NU_MTPF_MEM_FAIL;
  }
  UINT32 written = 0;
  const STATUS st = receive_file(d, fd, static_cast<UINT8*>(chunk), &written);
  NU_Deallocate_Memory(chunk);
  if (d->app && d->app->Media_Access_Cmplt) d->app->Media_Access_Cmplt(d->app->context);
  const bool closed = qnv5_close(fd) == 0;
  if (st != NU_SUCCESS || !closed) {
    // A cancelled or failed upload: the part that came goes, and so does the object.
    if (qnv5_unlink(path) != 0) DBG_LINE(KERROR, "Remove file error: %d \r\n", static_cast<int>(qnv5_get_errno()));
    drop_object(d, o);
    if (st == NU_MTPF_STORE_FULL) return respond(d, kRespStoreFull);
    if (st == NU_MTPF_INVALID_ARG || !closed) return respond(d, MTP_RESP_GENERAL_ERROR);
    return st;
  }
  o->size = written;
  if (NU_MTPF_PROP_VAL* v = NU_MTPF_Obj_Get_PropVal(o, MTP_PROP_OBJECT_SIZE)) v->value.lo = written;
  date_from_drive(d, o, path);
  if (is_music(o->format)) {
    MTP_FUN_DB_Insert_InMusic(d, o);
  } else if (o->format == MTP_FMT_WMV || o->format == MTP_FMT_ASF) {
    MTP_FUN_DB_Insert_InVideo(d, o);
  } else if (o->format == MTP_FMT_GIF || o->format == MTP_FMT_BMP || o->format == MTP_FMT_EXIF_JPEG) {
    MTP_FUN_DB_Insert_InImage(d, o);
  } else {
    UINT8 guid[16];
    MTP_vHashWCStrToGUID(path, guid);
    NU_MTPF_Obj_Set_PropVal_Int(d, o->storage_id, o->handle, MTP_PROP_PERSISTENT_UID, guid);
  }
  MTP_FUN_Refresh_Free_Space(d, o->storage_id);
  return respond(d, MTP_RESP_OK);
}

VOID MTP_FUN_Register_Upload_Handlers(NU_MTPF_DRVR* d) {
  d->ptp_ops[0x100C - NU_MTPF_PTP_FIRST] = MTP_FUN_Send_Obj_Info_Handler;
  d->ptp_ops[0x100D - NU_MTPF_PTP_FIRST] = MTP_FUN_Send_Obj_Handler;
}
