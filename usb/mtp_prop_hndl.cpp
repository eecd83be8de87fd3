// Values travel in the MTP wire forms: integers little-endian in their type's width, strings as
// a count byte and UTF-16 characters with the terminator, arrays as a 32-bit count and the
// elements. What the PC sends is read by a reader that never passes the bytes received, so a
// count that claims more than arrived refuses the value instead of copying stale buffer bytes.

#include "usb/mtp_prop_hndl.h"

#include <cstring>
#include <initializer_list>
#include <vector>

#include "DBGUTL/debug.h"
#include "FSDB/MediaDB/MusicDBMgr.h"
#include "QNV5/API/qnv5.h"
#include "usb/mtp_obj_hndl.h"
#include "usb/mtp_obj_props.h"
#include "usb/mtp_paths.h"
#include "usb/mtp_upload.h"
#include "usb/mtp_wire.h"

namespace {

constexpr UINT32 kDevValueBuffer = 1024, kObjValueBuffer = 2048, kListBuffer = 0x5000;
constexpr UINT32 kMaxArray = 0x4800;

STATUS respond(NU_MTPF_DRVR* d, UINT16 code) { return NU_MTPF_Send_Response(d, code, nullptr, 0); }

UINT32 width_of(UINT16 type) {
  switch (type & 0x0FFF) {
    case 0x1: case 0x2: return 1;
    case 0x3: case 0x4: return 2;
    case 0x5: case 0x6: return 4;
    case 0x7: case 0x8: return 8;
    case 0x9: case 0xA: return 16;
    default: return 0;
  }
}
bool is_array(UINT16 type) { return type != MTP_TYPE_STR && (type & 0x4000); }

VOID put_number(bytes::Writer& w, UINT16 type, UINT64 lo, UINT64 hi) {
  const UINT32 width = width_of(type);
  if (width == 16) {
    w.Le64(lo);
    w.Le64(hi);
  } else {
    w.LeN(lo, width);
  }
}

VOID put_value(bytes::Writer& w, UINT16 type, const NU_MTPF_VALUE& v) {
  if (type == MTP_TYPE_STR) return MTP_Put_Str(w, v.str);
  if (is_array(type)) {
    w.Le32(v.array ? v.array_count : 0);
    if (v.array) w.Copy(v.array, v.array_count * width_of(type));
    return;
  }
  put_number(w, type, v.lo, v.hi);
}

// One value as the PC sent it, pointing into the received bytes.
struct Received {
  UINT64 lo = 0, hi = 0;
  UNICHAR text[256] = {};  // strings, terminated
  UINT32 text_length = 0;
  const UINT8* array = nullptr;
  UINT32 array_count = 0;
  UINT32 bytes = 0;
};

// Reads what the PC sent; any read past the received bytes fails and stays failed.
bool read_value(bytes::Reader& in, UINT16 type, Received* r) {
  const UINT32 start = in.Pos();
  if (type == MTP_TYPE_STR) {
    r->text_length = MTP_Get_Str(in, r->text);
  } else if (is_array(type)) {
    const UINT32 width = width_of(type);
    r->array_count = in.Le32();
    if (width == 0 || r->array_count > in.Left() / width) in.Fail();
    r->array = in.Take(r->array_count * width);
  } else {
    const UINT32 width = width_of(type);
    if (width == 0) return false;
    if (width == 16) {
      r->lo = in.Le64();
      r->hi = in.Le64();
    } else {
      r->lo = in.LeN(width);
    }
  }
  r->bytes = in.Pos() - start;
  return in.Ok();
}

bool own_array(NU_MTPF_DRVR* d, NU_MTPF_VALUE* v, UINT16 type, const Received& r) {
  if (v->array) NU_Deallocate_Memory(v->array);
  v->array = nullptr;
  v->array_count = 0;
  if (r.array_count == 0 || r.array_count > kMaxArray) return true;  // more is accepted, not kept
  const UINT32 bytes = r.array_count * width_of(type);
  VOID* p = nullptr;
  if (NU_Allocate_Memory(&d->pool, &p, bytes, NU_NO_SUSPEND) != NU_SUCCESS) return false;
  std::memcpy(p, r.array, bytes);
  v->array = static_cast<UINT8*>(p);
  v->array_count = r.array_count;
  return true;
}

// The object's information follows its values.
VOID mirror(NU_MTPF_DRVR* d, NU_MTPF_OBJ* o, UINT16 code, const Received& r) {
  switch (code) {
    case MTP_PROP_OBJECT_FILE_NAME: NU_MTPF_Str_Set(d, &o->file_name, r.text); break;
    case MTP_PROP_DATE_CREATED: NU_MTPF_Str_Set(d, &o->cap_date, r.text); break;
    case MTP_PROP_DATE_MODIFIED: NU_MTPF_Str_Set(d, &o->mod_date, r.text); break;
    case MTP_PROP_KEYWORDS: NU_MTPF_Str_Set(d, &o->keywords, r.text); break;
    case MTP_PROP_PROTECTION_STATUS: o->protection = static_cast<UINT16>(r.lo); break;
    case MTP_PROP_ASSOCIATION_TYPE: o->assoc_type = static_cast<UINT16>(r.lo); break;
    case MTP_PROP_ASSOCIATION_DESC: o->assoc_desc = static_cast<UINT32>(r.lo); break;
    case MTP_PROP_WIDTH: o->image_width = static_cast<UINT32>(r.lo); break;
    case MTP_PROP_HEIGHT: o->image_height = static_cast<UINT32>(r.lo); break;
    default: break;
  }
}

// One value of an object set from what the PC sent: the rename's old paths first, then the
// value, its information and the callback. The response code.
UINT16 set_object_value(NU_MTPF_DRVR* d, NU_MTPF_OBJ* o, NU_MTPF_PROP_VAL* v, bytes::Reader& in) {
  Received r;
  if (!read_value(in, v->data_type, &r)) return kRespInvalidObjPropValue;
  UNICHAR old_folder[MTP_PATH_BUFFER + 1] = {}, old_path[MTP_PATH_BUFFER + 1] = {}, old_name[MTP_PATH_BUFFER + 1] = {};
  bool renamed = false;
  if (v->prop_code == MTP_PROP_OBJECT_FILE_NAME) {
    // A name that would leave its folder, or no name, renames nothing.
    if (!MTP_Is_Plain_Name(r.text, r.text_length)) return kRespInvalidObjPropValue;
    // Nor does a name its folder already has: the drive would keep the old name while the PC
    // lists the new one.
    if (MTP_FUN_Name_Taken_Beside(o, r.text)) return kRespInvalidObjPropValue;
    if (MTP_Get_Obj_FileName(o, old_name)) {
      renamed = MTP_Get_FullFilePath(o, old_folder, 0) && MTP_Get_FullFilePath(o, old_path, 1);
    }
  }
  if (v->data_type == MTP_TYPE_STR) {
    if (NU_MTPF_Str_Set(d, &v->value.str, r.text) != NU_SUCCESS) return MTP_RESP_GENERAL_ERROR;
  } else if (is_array(v->data_type)) {
    if (!own_array(d, &v->value, v->data_type, r)) return MTP_RESP_GENERAL_ERROR;
  } else {
    v->value.lo = r.lo;
    v->value.hi = r.hi;
  }
  v->set = NU_TRUE;
  if (v->prop_code == MTP_PROP_SAMPLE_DATA && v->value.array && v->value.array_count) {
    DBG_LINE(KMTP, "[MTP] SetObjPropValue : ART!~~~~~^__^");
    if (MTP_FUN_Set_OProp_AlbumArt_Save(d, o, &v->value) != 0) {
      DBG_LINE(KMTP, "[MTP] MTP_FUN_Set_OProp_Value_Handler: AlbumArt Save Err!");
    }
    NU_Deallocate_Memory(v->value.array);
    v->value.array = nullptr;
    v->value.array_count = 0;
  }
  mirror(d, o, v->prop_code, r);
  if (d->app && d->app->Set_Obj_Prop_Value) {
    d->app->Set_Obj_Prop_Value(d->app->context, o->handle, v->prop_code, &v->value, r.bytes,
                               renamed ? old_folder : nullptr, renamed ? old_path : nullptr,
                               renamed ? old_name : nullptr);
  }
  return MTP_RESP_OK;
}

VOID pack_form(bytes::Writer& w, const NU_MTPF_PROP_DESC* p) {
  w.U8(p->form_flag);
  switch (p->form_flag) {
    case MTP_FORM_RANGE:
      put_number(w, p->data_type, p->min, 0);
      put_number(w, p->data_type, p->max, 0);
      put_number(w, p->data_type, p->step, 0);
      break;
    case MTP_FORM_ENUM:
      w.Le16(p->num_enums);
      for (UINT16 i = 0; i < p->num_enums; ++i) put_value(w, p->data_type, p->enums[i]);
      break;
    case MTP_FORM_REG_EXP: MTP_Put_Str(w, p->form_str); break;
    case MTP_FORM_BYTE_ARRAY:
    case MTP_FORM_LONG_STRING: w.Le32(p->long_str_max); break;
    default: break;
  }
}

VOID pack_obj_desc(bytes::Writer& w, const NU_MTPF_PROP_DESC* p) {
  w.Le16(p->prop_code);
  w.Le16(p->data_type);
  w.U8(p->get_set);
  put_value(w, p->data_type, p->def);
  w.Le32(p->group);
  pack_form(w, p);
}

STATUS send(NU_MTPF_DRVR* d, const bytes::Writer& w) {
  if (!w.Ok()) return respond(d, MTP_RESP_GENERAL_ERROR);
  return NU_MTPF_Send_Dataset_OK(d, w.Data(), w.Pos());
}

// Receives the PC's data phase into a buffer from the kit's pool; null (and *code set) when
// there is none.
UINT8* receive(NU_MTPF_DRVR* d, UINT32 size, UINT32* got) {
  VOID* p = nullptr;
  if (NU_Allocate_Memory(&d->pool, &p, size, NU_NO_SUSPEND) != NU_SUCCESS) return nullptr;
  *got = 0;
  if (NU_MTPF_Get_Dataset(d, static_cast<UINT8*>(p), size, got) != NU_SUCCESS) *got = 0;
  return static_cast<UINT8*>(p);
}

bool format_known(NU_MTPF_DRVR* d, UINT16 format) {
  for (NU_MTPF_PROP_DESC* p = d->obj_props; p; p = p->next) {
    if (p->format == format) return true;
  }
  return false;
}

// Values of the list: the objects the handle and depth name, each value the code and group
// select, those not set left out.
// The objects a list request selects, by handle and depth.
template <typename Visit>
VOID each_listed_object(NU_MTPF_DRVR* d, NU_MTPF_OBJ* obj, UINT32 handle, UINT32 depth, Visit values) {
  if (handle == 0xFFFFFFFF || (handle == 0 && depth == 0xFFFFFFFF)) {
    for (NU_MTPF_STORE* s = d->stores; s; s = s->next) {
      for (NU_MTPF_OBJ* o = NU_MTPF_Obj_Next(&s->root, nullptr); o; o = NU_MTPF_Obj_Next(&s->root, o)) values(o);
    }
  } else if (handle == 0) {
    if (depth == 1) {
      for (NU_MTPF_STORE* s = d->stores; s; s = s->next) {
        for (NU_MTPF_OBJ* o = s->root.first_child; o; o = o->next_sibling) values(o);
      }
    }
  } else if (depth == 0xFFFFFFFF) {
    for (NU_MTPF_OBJ* o = NU_MTPF_Obj_Next(obj, nullptr); o; o = NU_MTPF_Obj_Next(obj, o)) values(o);
  } else if (depth == 1) {
    for (NU_MTPF_OBJ* o = obj->first_child; o; o = o->next_sibling) values(o);
  } else {
    values(obj);
  }
}

template <typename Visit>
VOID each_listed_value(NU_MTPF_DRVR* d, NU_MTPF_OBJ* obj, UINT32 handle, UINT32 depth, UINT32 code, UINT32 group,
                       Visit visit) {
  auto values = [&](NU_MTPF_OBJ* o) {
    for (UINT16 i = 0; i < o->num_props; ++i) {
      NU_MTPF_PROP_VAL* v = &o->props[i];
      if (!v->set) continue;
      if (code != 0xFFFFFFFF && code != 0 && v->prop_code != code) continue;
      if (code == 0 && group != 0) {
        NU_MTPF_PROP_DESC* p = NU_MTPF_PROP_Find_Obj_Desc(d, o->format, v->prop_code);
        if (!p || p->group != group) continue;
      }
      visit(o, v);
    }
  };
  each_listed_object(d, obj, handle, depth, values);
}

}  // namespace

// The sample is an album's picture: it goes into the album object's own file, and into
// "/c/" + the album's name + ".jpg". A song's file never takes it, and the name is the album's
// own, never another upload's.
UINT32 MTP_FUN_Set_OProp_AlbumArt_Save(NU_MTPF_DRVR* d, NU_MTPF_OBJ* o, const NU_MTPF_VALUE* sample) {
  NU_MTPF_STORE* s = NU_MTPF_Store_Find(d, o->storage_id);
  if (!s) return 0x8809;
  if (o->format != MTP_FMT_ABSTRACT_AUDIO_ALBUM) return 1;
  DBG_LINE(KMTP, "[MTP] Album Art Size = %d", static_cast<int>(sample->array_count));
  MTP_FUN_Refresh_Free_Space(d, s->id);
  if (s->free_space < sample->array_count) return 1;
  UNICHAR path[MTP_PATH_BUFFER + 1];
  if (MTP_Get_FullFilePath(o, path, 1)) {
    const t_int32 fd = qnv5_open(path, O_WRONLY);
    if (fd < 0) {
      DBG_LINE(KMTP, "[MTP] Album ART File Not Exist Errno = %d, %s(%d)", static_cast<int>(qnv5_get_errno()), __FILE__, __LINE__);
    } else {
      if (qnv5_write(fd, sample->array, sample->array_count) != static_cast<t_int32>(sample->array_count)) {
        DBG_LINE(KMTP, "[MTP] Album ART Write Err no = %d, %s(%d)", static_cast<int>(qnv5_get_errno()), __FILE__, __LINE__);
      }
      qnv5_close(fd);
    }
  }
  // The art file is named by the library's rule, by which the data manager's rebuild reads it.
  NU_MTPF_PROP_VAL* album = NU_MTPF_Obj_Get_PropVal(o, MTP_PROP_ALBUM_NAME);
  const UNICHAR* name = album && album->set ? album->value.str.str : nullptr;
  const std::u16string art = name ? MTP_AlbumArtPath(name) : std::u16string();
  if (art.empty() || art.size() > MTP_PATH_BUFFER) {
    DBG_LINE(KMTP, "MTP_FUN_Set_OProp_AlbumArt_Save() Don't obtain album name %s(%d)\n", __FILE__, __LINE__);
    return 0;
  }
  const t_int32 fd = qnv5_open(art.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
  if (fd < 0) {
    DBG_LINE(KMTP, "[MTP] Album Art File Create Errno = %d", static_cast<int>(qnv5_get_errno()));
    return 0;
  }
  qnv5_write(fd, sample->array, sample->array_count);
  qnv5_close(fd);
  return 0;
}

BOOLEAN MTP_Is_Plain_Name(const UNICHAR* name, UINT32 length) {
  if (!name || length == 0) return NU_FALSE;
  if (name[0] == u'.' && (length == 1 || (length == 2 && name[1] == u'.'))) return NU_FALSE;
  for (UINT32 i = 0; i < length; ++i) {
    if (name[i] == u'/' || name[i] == u'\\') return NU_FALSE;
  }
  return NU_TRUE;
}

namespace {

// The device property the command names; null when there is none, the refusal answered and
// `*refused` what answering it returned.
NU_MTPF_PROP_DESC* named_device_property(NU_MTPF_DRVR* d, STATUS* refused) {
  const UINT16 code = static_cast<UINT16>(d->cmd.params[0]);
  if (code == 0) {
    *refused = respond(d, kRespDevicePropNotSupported);
    return nullptr;
  }
  NU_MTPF_PROP_DESC* p = NU_MTPF_PROP_Find_Dev(d, code);
  if (!p) *refused = respond(d, kRespInvalidPropCode);
  return p;
}

}  // namespace

STATUS MTP_FUN_Get_DProp_Desc_Handler(NU_MTPF_DRVR* d) {
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  STATUS refused = NU_SUCCESS;
  NU_MTPF_PROP_DESC* p = named_device_property(d, &refused);
  if (!p) return refused;
  bytes::Writer w(d->data_buf, NU_MTPF_DATA_BUFFER);
  w.Le16(p->prop_code);
  w.Le16(p->data_type);
  w.U8(p->get_set);
  put_value(w, p->data_type, p->def);
  put_value(w, p->data_type, p->curr);
  pack_form(w, p);
  return send(d, w);
}

STATUS MTP_FUN_Get_DProp_Value_Handler(NU_MTPF_DRVR* d) {
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  STATUS refused = NU_SUCCESS;
  NU_MTPF_PROP_DESC* p = named_device_property(d, &refused);
  if (!p) return refused;
  bytes::Writer w(d->data_buf, NU_MTPF_DATA_BUFFER);
  put_value(w, p->data_type, p->curr);
  return send(d, w);
}

STATUS MTP_FUN_Set_DProp_Value_Handler(NU_MTPF_DRVR* d) {
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  STATUS refused = NU_SUCCESS;
  NU_MTPF_PROP_DESC* p = named_device_property(d, &refused);
  if (!p) return refused;
  if (p->get_set == 0) return respond(d, kRespAccessDenied);
  UINT32 got = 0;
  UINT8* buf = receive(d, kDevValueBuffer, &got);
  if (!buf) return NU_MTPF_MEM_FAIL;
  bytes::Reader in(buf, got);
  Received r;
  const bool ok = read_value(in, p->data_type, &r);
  UINT16 answer = MTP_RESP_OK;
  if (!ok) {
    answer = kRespInvalidDevicePropValue;
  } else if (p->data_type == MTP_TYPE_STR) {
    NU_MTPF_Str_Set(d, &p->curr.str, r.text);
    if (p->prop_code == MTP_DPROP_FRIENDLY_NAME) {
      const t_int32 fd = qnv5_open(u"/c/mtp_info.dat", O_WRONLY | O_CREAT | O_TRUNC);
      if (fd < 0) {
        DBG_LINE(KMTP, "[MTP] file open Err st=%d, %s(%d)", static_cast<int>(qnv5_get_errno()), __FILE__, __LINE__);
      } else {
        // The characters and their terminator, as the start reads them back.
        const t_uint32 bytes = (r.text_length + 1) * sizeof(UNICHAR);
        if (qnv5_write(fd, r.text, bytes) != static_cast<t_int32>(bytes)) {
          DBG_LINE(KMTP, "[MTP] Friendly name Write Err=%d, %s(%d)", static_cast<int>(qnv5_get_errno()), __FILE__, __LINE__);
        }
        qnv5_close(fd);
      }
    }
  } else if (is_array(p->data_type)) {
    if (!own_array(d, &p->curr, p->data_type, r)) answer = MTP_RESP_GENERAL_ERROR;
  } else {
    p->curr.lo = r.lo;
    p->curr.hi = r.hi;
  }
  NU_Deallocate_Memory(buf);
  const STATUS st = respond(d, answer);
  if (answer == MTP_RESP_OK && d->app && d->app->Set_Dev_Prop_Value) {
    d->app->Set_Dev_Prop_Value(d->app->context, p->prop_code, &p->curr, r.bytes);
  }
  return st;
}

STATUS MTP_FUN_DProp_Reset_Value_Handler(NU_MTPF_DRVR* d) {
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  const UINT32 code = d->cmd.params[0];
  if (code == 0) return respond(d, kRespDevicePropNotSupported);
  auto reset = [d](NU_MTPF_PROP_DESC* p) {
    if (p->data_type == MTP_TYPE_STR) {
      NU_MTPF_Str_Set(d, &p->curr.str, p->def.str.str);
    } else {
      p->curr.lo = p->def.lo;
      p->curr.hi = p->def.hi;
    }
  };
  if (code == 0xFFFFFFFF) {
    for (NU_MTPF_PROP_DESC* p = d->dev_props; p; p = p->next) reset(p);
    const STATUS st = respond(d, MTP_RESP_OK);
    for (NU_MTPF_PROP_DESC* p = d->dev_props; p; p = p->next) {
      if (d->app && d->app->Reset_Dev_Prop_Value) d->app->Reset_Dev_Prop_Value(d->app->context, 0xFFFF);
    }
    return st;
  }
  NU_MTPF_PROP_DESC* p = NU_MTPF_PROP_Find_Dev(d, static_cast<UINT16>(code));
  if (!p) return respond(d, kRespInvalidPropCode);
  reset(p);
  const STATUS st = respond(d, MTP_RESP_OK);
  if (d->app && d->app->Reset_Dev_Prop_Value) d->app->Reset_Dev_Prop_Value(d->app->context, p->prop_code);
  return st;
}

STATUS MTP_FUN_Get_OProp_Supp_Handler(NU_MTPF_DRVR* d) {
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  const UINT16 format = static_cast<UINT16>(d->cmd.params[0]);
  if (!format_known(d, format)) return respond(d, kRespInvalidFormat);
  bytes::Writer w(d->data_buf, NU_MTPF_DATA_BUFFER);
  UINT32 n = 0;
  for (NU_MTPF_PROP_DESC* p = d->obj_props; p; p = p->next) n += p->format == format && n < 74;
  w.Le32(n);
  UINT32 written = 0;
  for (NU_MTPF_PROP_DESC* p = d->obj_props; p && written < n; p = p->next) {
    if (p->format != format) continue;
    w.Le16(p->prop_code);
    ++written;
  }
  return send(d, w);
}

STATUS MTP_FUN_Get_OProp_Desc_Handler(NU_MTPF_DRVR* d) {
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  const UINT16 code = static_cast<UINT16>(d->cmd.params[0]);
  const UINT16 format = static_cast<UINT16>(d->cmd.params[1]);
  if (!format_known(d, format)) return respond(d, kRespDevicePropNotSupported);
  NU_MTPF_PROP_DESC* p = NU_MTPF_PROP_Find_Obj_Desc(d, format, code);
  if (!p) return respond(d, kRespInvalidPropCode);
  bytes::Writer w(d->data_buf, NU_MTPF_DATA_BUFFER);
  pack_obj_desc(w, p);
  return send(d, w);
}

STATUS MTP_FUN_Get_OProp_Value_Handler(NU_MTPF_DRVR* d) {
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  NU_MTPF_OBJ* o = d->cmd.params[0] ? NU_MTPF_Obj_Find_Global(d, d->cmd.params[0]) : nullptr;
  if (!o) return respond(d, MTP_RESP_INVALID_HANDLE);
  NU_MTPF_PROP_VAL* v = NU_MTPF_Obj_Get_PropVal(o, static_cast<UINT16>(d->cmd.params[1]));
  if (!v || !v->set) return respond(d, kRespInvalidObjPropCode);
  bytes::Writer w(d->data_buf, NU_MTPF_DATA_BUFFER);
  put_value(w, v->data_type, v->value);
  return send(d, w);
}

STATUS MTP_FUN_Set_OProp_Value_Handler(NU_MTPF_DRVR* d) {
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  DBG_LINE(KMTP, "[MTP] MTP_FUN_Set_OProp_Value_Handler++");
  NU_MTPF_OBJ* o = d->cmd.params[0] ? NU_MTPF_Obj_Find_Global(d, d->cmd.params[0]) : nullptr;
  if (!o) return respond(d, MTP_RESP_INVALID_HANDLE);
  if (o->protection == 0x0001) return respond(d, kRespAccessDenied);
  const UINT16 code = static_cast<UINT16>(d->cmd.params[1]);
  NU_MTPF_PROP_VAL* v = NU_MTPF_Obj_Get_PropVal(o, code);
  if (!v) return respond(d, kRespInvalidObjPropCode);
  NU_MTPF_PROP_DESC* p = NU_MTPF_PROP_Find_Obj_Desc(d, o->format, code);
  if (p && p->get_set == 0) return respond(d, kRespAccessDenied);
  UINT32 got = 0;
  UINT8* buf = receive(d, code == MTP_PROP_SAMPLE_DATA ? kListBuffer : kObjValueBuffer, &got);
  if (!buf) return NU_MTPF_MEM_FAIL;
  bytes::Reader in(buf, got);
  const UINT16 answer = set_object_value(d, o, v, in);
  NU_Deallocate_Memory(buf);
  DBG_LINE(KMTP, "[MTP] MTP_FUN_Set_OProp_Value_Handler--");
  return respond(d, answer);
}

STATUS MTP_FUN_Get_OProp_List_Handler(NU_MTPF_DRVR* d) {
  const UINT32 handle = d->cmd.params[0];
  if (handle != 0 && handle != 0xFFFFFFFF) {
    NU_Release_Semaphore(&d->lock);
    MTP_FUN_Obj_Build_Prop_RealTime(d, handle);
    NU_Obtain_Semaphore(&d->lock, NU_SUSPEND);
  }
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  const UINT32 format = d->cmd.params[1], code = d->cmd.params[2], group = d->cmd.params[3], depth = d->cmd.params[4];
  if (format != 0) return respond(d, kRespByFormatUnsupported);
  if (depth != 0 && depth != 1 && depth != 0xFFFFFFFF) return respond(d, kRespByDepthUnsupported);
  NU_MTPF_OBJ* obj = nullptr;
  if (handle != 0 && handle != 0xFFFFFFFF) {
    obj = NU_MTPF_Obj_Find_Global(d, handle);
    if (!obj) return respond(d, MTP_RESP_INVALID_HANDLE);
    if (depth == 0 && code != 0 && code != 0xFFFFFFFF) {
      NU_MTPF_PROP_VAL* v = NU_MTPF_Obj_Get_PropVal(obj, static_cast<UINT16>(code));
      if (!v || !v->set) return respond(d, kRespInvalidObjPropCode);
    }
  }
  // Every selected object has its values, built now if this is the first time the PC asks: a
  // PC that reads the whole tree in one list (as libmtp does) must see each object's format
  // and name, folders included. The build asks the library, outside the lock.
  std::vector<UINT32> unbuilt;
  each_listed_object(d, obj, handle, depth, [&unbuilt](NU_MTPF_OBJ* o) {
    if (!o->built) unbuilt.push_back(o->handle);
  });
  if (!unbuilt.empty()) {
    NU_Release_Semaphore(&d->lock);
    for (UINT32 h : unbuilt) MTP_FUN_Obj_Build_Prop_RealTime(d, h);
    NU_Obtain_Semaphore(&d->lock, NU_SUSPEND);
  }
  UINT32 n = 0;
  each_listed_value(d, obj, handle, depth, code, group, [&n](NU_MTPF_OBJ*, NU_MTPF_PROP_VAL*) { ++n; });
  // A long list gets a buffer of its own: count the bytes first.
  UINT32 length = 4;
  each_listed_value(d, obj, handle, depth, code, group, [&length](NU_MTPF_OBJ*, NU_MTPF_PROP_VAL* v) {
    UINT32 vb = 0;
    if (v->data_type == MTP_TYPE_STR) vb = 1 + 2u * v->value.str.num_chars;
    else if (is_array(v->data_type)) vb = 4 + (v->value.array ? v->value.array_count * width_of(v->data_type) : 0);
    else vb = width_of(v->data_type);
    length += 8 + vb;
  });
  UINT8* out = d->data_buf;
  if (length > NU_MTPF_DATA_BUFFER) {
    VOID* p = nullptr;
    if (NU_Allocate_Memory(&d->pool, &p, length, NU_NO_SUSPEND) != NU_SUCCESS) return NU_MTPF_MEM_FAIL;
    out = static_cast<UINT8*>(p);
  }
  bytes::Writer w(out, length > NU_MTPF_DATA_BUFFER ? length : NU_MTPF_DATA_BUFFER);
  w.Le32(n);
  each_listed_value(d, obj, handle, depth, code, group, [&w](NU_MTPF_OBJ* o, NU_MTPF_PROP_VAL* v) {
    w.Le32(o->handle);
    w.Le16(v->prop_code);
    w.Le16(v->data_type);
    put_value(w, v->data_type, v->value);
  });
  const STATUS st = send(d, w);
  if (out != d->data_buf) NU_Deallocate_Memory(out);
  return st;
}

STATUS MTP_FUN_Set_OProp_List_Handler(NU_MTPF_DRVR* d) {
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  DBG_LINE(KMTP, "[MTP] MTP_FUN_Set_OProp_List_Handler++");
  UINT32 got = 0;
  UINT8* buf = receive(d, kListBuffer, &got);
  if (!buf) return NU_MTPF_MEM_FAIL;
  bytes::Reader in(buf, got);
  const UINT32 n = in.Le32();
  UINT16 answer = !in.Ok() ? MTP_RESP_INVALID_PARAMETER : MTP_RESP_OK;
  for (UINT32 i = 0; i < n && answer == MTP_RESP_OK; ++i) {
    const UINT32 handle = in.Le32();
    const UINT16 code = in.Le16();
    const UINT16 type = in.Le16();
    if (!in.Ok()) {
      answer = MTP_RESP_INVALID_PARAMETER;
      break;
    }
    NU_MTPF_OBJ* o = handle ? NU_MTPF_Obj_Find_Global(d, handle) : nullptr;
    if (!o) answer = MTP_RESP_INVALID_HANDLE;
    else if (o->protection == 0x0001) answer = kRespAccessDenied;
    NU_MTPF_PROP_VAL* v = o ? NU_MTPF_Obj_Get_PropVal(o, code) : nullptr;
    if (answer == MTP_RESP_OK && !v) answer = kRespInvalidObjPropFormat;
    NU_MTPF_PROP_DESC* p = v ? NU_MTPF_PROP_Find_Obj_Desc(d, o->format, code) : nullptr;
    if (answer == MTP_RESP_OK && (type != v->data_type || (p && p->get_set == 0))) answer = kRespAccessDenied;
    if (answer == MTP_RESP_OK) answer = set_object_value(d, o, v, in);
  }
  NU_Deallocate_Memory(buf);
  DBG_LINE(KMTP, "[MTP] MTP_FUN_Set_OProp_List_Handler--");
  return respond(d, answer);
}

STATUS MTP_FUN_Get_Inter_Prop_Handler(NU_MTPF_DRVR* d) {
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  const UINT16 format = static_cast<UINT16>(d->cmd.params[0]);
  if (!format_known(d, format)) return respond(d, kRespInvalidFormat);
  bytes::Writer w(d->data_buf, NU_MTPF_DATA_BUFFER);
  UINT32 configs = 0;
  for (NU_MTPF_PROP_DESC* p = d->intrd_props; p; p = p->next) {
    if (p->format == format && p->config > configs) configs = p->config;
  }
  w.Le16(static_cast<UINT16>(configs));
  for (UINT32 c = 1; c <= configs; ++c) {
    UINT16 n = 0;
    for (NU_MTPF_PROP_DESC* p = d->intrd_props; p; p = p->next) n += p->format == format && p->config == c;
    w.Le16(n);
    for (NU_MTPF_PROP_DESC* p = d->intrd_props; p; p = p->next) {
      if (p->format == format && p->config == c) pack_obj_desc(w, p);
    }
  }
  return send(d, w);
}

STATUS MTP_FUN_Send_OProp_List_Handler(NU_MTPF_DRVR* d) {
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  MTP_FUN_Forget_Pending_Object(d);
  UINT32 storage = d->cmd.params[0], parent = d->cmd.params[1];
  const UINT16 format = static_cast<UINT16>(d->cmd.params[2]);
  const UINT64 size = UINT64{d->cmd.params[3]} << 32 | d->cmd.params[4];
  NU_MTPF_STORE* s = storage == 0 ? d->stores : NU_MTPF_Store_Find(d, storage);
  if (!s) return respond(d, MTP_RESP_INVALID_STORAGE);
  if (s->access != 0) return respond(d, MTP_RESP_STORE_READ_ONLY);
  storage = s->id;
  MTP_FUN_Refresh_Free_Space(d, storage);
  if (s->free_objects == 0 || (format != MTP_FMT_ASSOCIATION && s->free_space < size)) {
    return respond(d, kRespStoreFull);
  }
  if (parent == 0xFFFFFFFF) parent = 0;
  if (parent != 0) {
    NU_MTPF_OBJ* up = NU_MTPF_Obj_Find(d, storage, parent);
    if (!up) return respond(d, kRespInvalidParent);
    // A file is no parent: the answer is Invalid_ParentObject.
    if (up->format != MTP_FMT_ASSOCIATION) return respond(d, kRespInvalidParent);
  }
  UINT32 got = 0;
  UINT8* buf = receive(d, kListBuffer, &got);
  if (!buf) return NU_MTPF_MEM_FAIL;
  // The list is read whole before anything is made: a name that would leave the folder, or a
  // list cut short, makes nothing.
  bytes::Reader check(buf, got);
  const UINT32 n = check.Le32();
  UINT16 answer = !check.Ok() ? MTP_RESP_INVALID_PARAMETER : MTP_RESP_OK;
  for (UINT32 i = 0; i < n && answer == MTP_RESP_OK; ++i) {
    check.Le32();
    const UINT16 code = check.Le16(), type = check.Le16();
    static Received r;
    r = Received{};
    if (!read_value(check, type, &r)) answer = MTP_RESP_INVALID_PARAMETER;
    else if (code == MTP_PROP_OBJECT_FILE_NAME && (type != MTP_TYPE_STR || !MTP_Is_Plain_Name(r.text, r.text_length))) answer = kRespInvalidObjPropValue;
  }
  UINT32 h = 0;
  if (answer == MTP_RESP_OK) {
    const STATUS added = NU_MTPF_Obj_Add_New(d, storage, parent, format, size & 0xFFFFFFFFu, &h);
    if (added != NU_SUCCESS) answer = added == NU_MTPF_STORE_FULL ? kRespStoreFull : MTP_RESP_GENERAL_ERROR;
  }
  NU_MTPF_OBJ* o = h ? NU_MTPF_Obj_Find(d, storage, h) : nullptr;
  if (o) {
    o->built = NU_TRUE;  // its values come from the PC
    o->thumb_size = static_cast<UINT32>(size >> 32);
    if (format == MTP_FMT_ASSOCIATION) o->assoc_type = 1;
    NU_MTPF_Obj_Build_Supp_Prop(d, storage, h);
    bytes::Reader in(buf, got);
    in.Le32();
    for (UINT32 i = 0; i < n && answer == MTP_RESP_OK; ++i) {
      in.Le32();
      const UINT16 code = in.Le16(), type = in.Le16();
      NU_MTPF_PROP_VAL* v = NU_MTPF_Obj_Get_PropVal(o, code);
      if (!v || v->data_type != type) {
        static Received skip;
        read_value(in, type, &skip);
        if (v) answer = kRespInvalidDevicePropValue;
        continue;
      }
      answer = set_object_value(d, o, v, in);
    }
    const struct {
      UINT16 code;
      UINT64 value;
    } kept[] = {{MTP_PROP_STORAGE_ID, storage},
                {MTP_PROP_OBJECT_FORMAT, format},
                {MTP_PROP_OBJECT_SIZE, o->size},
                {MTP_PROP_PARENT_OBJECT, parent}};
    for (const auto& k : kept) {
      NU_MTPF_PROP_VAL* v = NU_MTPF_Obj_Get_PropVal(o, k.code);
      if (!v) continue;
      v->value.lo = k.value;
      v->set = NU_TRUE;
    }
  }
  NU_Deallocate_Memory(buf);
  if (answer == MTP_RESP_OK && o && MTP_FUN_Object_Name_Taken(d, o)) answer = kRespInvalidDataset;
  if (answer != MTP_RESP_OK) {
    // What failed leaves no object behind.
    if (o) NU_MTPF_Obj_Delete(d, h);
    return respond(d, answer);
  }
  d->send_obj_handle = h;
  d->send_obj_store = storage;
  const UINT32 result[3] = {storage, parent == 0 ? 0xFFFFFFFF : parent, h};
  const STATUS st = NU_MTPF_Send_Response(d, MTP_RESP_OK, result, 3);
  if (d->app && d->app->New_Object_Added) d->app->New_Object_Added(d->app->context, storage, h);
  return st;
}

VOID MTP_FUN_Register_Prop_Handlers(NU_MTPF_DRVR* d) {
  d->mtp_ops[0x9808 - NU_MTPF_MTP_FIRST] = MTP_FUN_Send_OProp_List_Handler;
  d->ptp_ops[0x1014 - NU_MTPF_PTP_FIRST] = MTP_FUN_Get_DProp_Desc_Handler;
  d->ptp_ops[0x1015 - NU_MTPF_PTP_FIRST] = MTP_FUN_Get_DProp_Value_Handler;
  d->ptp_ops[0x1016 - NU_MTPF_PTP_FIRST] = MTP_FUN_Set_DProp_Value_Handler;
  d->ptp_ops[0x1017 - NU_MTPF_PTP_FIRST] = MTP_FUN_DProp_Reset_Value_Handler;
  d->mtp_ops[0x9801 - NU_MTPF_MTP_FIRST] = MTP_FUN_Get_OProp_Supp_Handler;
  d->mtp_ops[0x9802 - NU_MTPF_MTP_FIRST] = MTP_FUN_Get_OProp_Desc_Handler;
  d->mtp_ops[0x9803 - NU_MTPF_MTP_FIRST] = MTP_FUN_Get_OProp_Value_Handler;
  d->mtp_ops[0x9804 - NU_MTPF_MTP_FIRST] = MTP_FUN_Set_OProp_Value_Handler;
  d->mtp_ops[0x9805 - NU_MTPF_MTP_FIRST] = MTP_FUN_Get_OProp_List_Handler;
  d->mtp_ops[0x9806 - NU_MTPF_MTP_FIRST] = MTP_FUN_Set_OProp_List_Handler;
  d->mtp_ops[0x9807 - NU_MTPF_MTP_FIRST] = MTP_FUN_Get_Inter_Prop_Handler;
}
