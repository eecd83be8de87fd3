// The function driver. Its task waits for a configuration, then takes one command container
// after another from the transport and runs the operation's handler under the driver lock;
// a Cancel or Device Reset from the host, the loss of the configuration or the firmware's end
// bit wakes it wherever it blocks. Everything the kit keeps lives in the pool "MTPMEM" in the
// memory the firmware gives, so deleting the pool frees the whole tree at once.

#include "platform/mtpkit/nu_mtpf.h"

#include <cstring>

#include "platform/port/byte_io.h"

namespace {

constexpr UINT16 kGetDeviceInfo = 0x1001, kOpenSession = 0x1002, kCloseSession = 0x1003,
                 kGetStorageIDs = 0x1004, kGetStorageInfo = 0x1005, kFormatStore = 0x100F,
                 kResetDevice = 0x1010;
constexpr UNSIGNED kTaskPriority = 5;

// ---- Datasets into the bounded data buffer ------------------------------------------------

// A string: its count of units (the terminator counted), then the units.
VOID pack_str(byteio::writer& w, const NU_MTPF_STR& s) {
  w.u8(s.num_chars);
  for (UINT8 i = 0; i < s.num_chars; ++i) w.le16(s.str ? static_cast<UINT16>(s.str[i]) : 0);
}
// A code array: its count, then the codes.
VOID pack_codes(byteio::writer& w, const UINT16* list, UINT32 n) {
  w.le32(n);
  for (UINT32 i = 0; i < n; ++i) w.le16(list[i]);
}

// ---- The pool ---------------------------------------------------------------------------------

VOID* take(NU_MTPF_DRVR* d, UNSIGNED size) {
  VOID* p = nullptr;
  if (NU_Allocate_Memory(&d->pool, &p, size, NU_NO_SUSPEND) != NU_SUCCESS) return nullptr;
  std::memset(p, 0, size);
  return p;
}
VOID give(VOID* p) {
  if (p) NU_Deallocate_Memory(p);
}

UINT32 text_length(const UNICHAR* t) {
  UINT32 n = 0;
  while (t && t[n] != 0) ++n;
  return n;
}

VOID value_free(NU_MTPF_VALUE* v) {
  NU_MTPF_Str_Free(&v->str);
  give(v->array);
  std::memset(v, 0, sizeof *v);
}

UINT64 read_int(const VOID* value, UINT16 type) {
  switch (type) {
    case MTP_TYPE_UINT8: return *static_cast<const UINT8*>(value);
    case MTP_TYPE_UINT16: return *static_cast<const UINT16*>(value);
    case MTP_TYPE_UINT32: return *static_cast<const UINT32*>(value);
    default: {
      UINT64 v;
      std::memcpy(&v, value, sizeof v);
      return v;
    }
  }
}

VOID set_int(NU_MTPF_VALUE* v, const VOID* value, UINT16 type) {
  if (type == MTP_TYPE_UINT128) {
    std::memcpy(&v->lo, value, 8);
    std::memcpy(&v->hi, static_cast<const UINT8*>(value) + 8, 8);
  } else {
    v->lo = read_int(value, type);
    v->hi = 0;
  }
}

// ---- The description layer --------------------------------------------------------------------

struct CodeInfo {
  UINT16 code;
  UINT16 type;
  UINT8 get_set;
  UINT16 group;
  UINT8 form;
};

const CodeInfo kCodeInfo[] = {
    {MTP_PROP_STORAGE_ID, MTP_TYPE_UINT32, 0, 0x4, MTP_FORM_NONE},
    {MTP_PROP_OBJECT_FORMAT, MTP_TYPE_UINT16, 0, 0x3, MTP_FORM_NONE},
    {MTP_PROP_PROTECTION_STATUS, MTP_TYPE_UINT16, 0, 0x2, MTP_FORM_ENUM},
    {MTP_PROP_OBJECT_SIZE, MTP_TYPE_UINT64, 0, 0x3, MTP_FORM_NONE},
    {MTP_PROP_ASSOCIATION_TYPE, MTP_TYPE_UINT16, 1, 0x4, MTP_FORM_ENUM},
    {MTP_PROP_ASSOCIATION_DESC, MTP_TYPE_UINT32, 1, 0x4, MTP_FORM_NONE},
    {MTP_PROP_OBJECT_FILE_NAME, MTP_TYPE_STR, 1, 0x2, MTP_FORM_REG_EXP},
    {MTP_PROP_DATE_CREATED, MTP_TYPE_STR, 1, 0x4, MTP_FORM_DATE_TIME},
    {MTP_PROP_DATE_MODIFIED, MTP_TYPE_STR, 1, 0x4, MTP_FORM_DATE_TIME},
    {MTP_PROP_KEYWORDS, MTP_TYPE_STR, 1, 0x4, MTP_FORM_NONE},
    {MTP_PROP_PARENT_OBJECT, MTP_TYPE_UINT32, 0, 0x4, MTP_FORM_NONE},
    {MTP_PROP_PERSISTENT_UID, MTP_TYPE_UINT128, 0, 0x4, MTP_FORM_NONE},
    {MTP_PROP_NAME, MTP_TYPE_STR, 1, 0x3, MTP_FORM_NONE},
    {MTP_PROP_ARTIST, MTP_TYPE_STR, 1, 0x3, MTP_FORM_NONE},
    {MTP_PROP_DESCRIPTION, MTP_TYPE_AUINT16, 1, 0x100, MTP_FORM_LONG_STRING},
    {MTP_PROP_URL_REFERENCE, MTP_TYPE_STR, 1, 0x100, MTP_FORM_REG_EXP},
    {MTP_PROP_NON_CONSUMABLE, MTP_TYPE_UINT8, 1, 0, MTP_FORM_ENUM},
    {MTP_PROP_SAMPLE_FORMAT, MTP_TYPE_UINT16, 1, 0x100, MTP_FORM_ENUM},
    {MTP_PROP_SAMPLE_SIZE, MTP_TYPE_UINT32, 1, 0x100, MTP_FORM_RANGE},
    {MTP_PROP_SAMPLE_HEIGHT, MTP_TYPE_UINT32, 1, 0x100, MTP_FORM_RANGE},
    {MTP_PROP_SAMPLE_WIDTH, MTP_TYPE_UINT32, 1, 0x100, MTP_FORM_RANGE},
    {MTP_PROP_SAMPLE_DATA, MTP_TYPE_AUINT8, 1, 0x100, MTP_FORM_BYTE_ARRAY},
    {MTP_PROP_WIDTH, MTP_TYPE_UINT32, 0, 0x100, MTP_FORM_RANGE},
    {MTP_PROP_HEIGHT, MTP_TYPE_UINT32, 0, 0x100, MTP_FORM_RANGE},
    {MTP_PROP_DURATION, MTP_TYPE_UINT32, 1, 0, MTP_FORM_RANGE},
    {MTP_PROP_RATING, MTP_TYPE_UINT16, 1, 0, MTP_FORM_RANGE},
    {MTP_PROP_TRACK, MTP_TYPE_UINT16, 1, 0, MTP_FORM_NONE},
    {MTP_PROP_GENRE, MTP_TYPE_STR, 1, 0, MTP_FORM_NONE},
    {MTP_PROP_USE_COUNT, MTP_TYPE_UINT32, 1, 0, MTP_FORM_NONE},
    {MTP_PROP_LAST_ACCESSED, MTP_TYPE_STR, 1, 0x100, MTP_FORM_DATE_TIME},
    {MTP_PROP_PARENTAL_RATING, MTP_TYPE_STR, 1, 0x100, MTP_FORM_NONE},
    {MTP_PROP_COMPOSER, MTP_TYPE_STR, 1, 0x100, MTP_FORM_NONE},
    {MTP_PROP_ALBUM_NAME, MTP_TYPE_STR, 1, 0x2, MTP_FORM_NONE},
    {MTP_PROP_ALBUM_ARTIST, MTP_TYPE_STR, 1, 0x2, MTP_FORM_NONE},
    {MTP_PROP_TOTAL_BIT_RATE, MTP_TYPE_UINT32, 0, 0x100, MTP_FORM_RANGE},
    {MTP_PROP_SAMPLE_RATE, MTP_TYPE_UINT32, 0, 0, MTP_FORM_RANGE},
    {MTP_PROP_NUMBER_OF_CHANNELS, MTP_TYPE_UINT16, 1, 0, MTP_FORM_ENUM},
    {MTP_PROP_SCAN_TYPE, MTP_TYPE_UINT16, 1, 0x100, MTP_FORM_ENUM},
    {MTP_PROP_AUDIO_WAVE_CODEC, MTP_TYPE_UINT32, 1, 0x100, MTP_FORM_ENUM},
    {MTP_PROP_AUDIO_BIT_RATE, MTP_TYPE_UINT32, 1, 0, MTP_FORM_RANGE},
    {MTP_PROP_VIDEO_FOURCC_CODEC, MTP_TYPE_UINT32, 1, 0x100, MTP_FORM_ENUM},
    {MTP_PROP_VIDEO_BIT_RATE, MTP_TYPE_UINT32, 1, 0x100, MTP_FORM_RANGE},
    {MTP_PROP_FRAMES_PER_KSEC, MTP_TYPE_UINT32, 1, 0x100, MTP_FORM_RANGE},
    {MTP_PROP_KEY_FRAME_DISTANCE, MTP_TYPE_UINT32, 1, 0x100, MTP_FORM_RANGE},
    {MTP_PROP_ENCODING_QUALITY, MTP_TYPE_UINT32, 1, 0x100, MTP_FORM_RANGE},
    {MTP_PROP_ENCODING_PROFILE, MTP_TYPE_STR, 1, 0x100, MTP_FORM_ENUM},
};

BOOLEAN code_accepted(UINT16 c) {
  return (c >= 0xDC01 && c <= 0xDC0B) || (c >= 0xDC41 && c <= 0xDC50) ||
         (c >= 0xDC81 && c <= 0xDC9C) || c == 0xDC9E || c == 0xDCD1 || c == 0xDCD2 ||
         (c >= 0xDE91 && c <= 0xDE95) || c == 0xDE97 || (c >= 0xDE99 && c <= 0xDEA1);
}

NU_MTPF_PROP_DESC* find_desc(NU_MTPF_PROP_DESC* list, UINT16 format, UINT16 code, UINT32 config) {
  for (NU_MTPF_PROP_DESC* p = list; p; p = p->next) {
    if (p->prop_code == code && p->format == format && p->config == config) return p;
  }
  return nullptr;
}

NU_MTPF_PROP_DESC* obj_or_dev_desc(NU_MTPF_DRVR* d, UINT16 format, UINT16 code) {
  return format == 0 ? NU_MTPF_PROP_Find_Dev(d, code) : NU_MTPF_PROP_Find_Obj_Desc(d, format, code);
}

VOID append_desc(NU_MTPF_PROP_DESC** list, NU_MTPF_PROP_DESC* p) {
  while (*list) list = &(*list)->next;
  *list = p;
}

STATUS add_enum(NU_MTPF_DRVR* d, NU_MTPF_PROP_DESC* p, UINT16 index, NU_MTPF_VALUE** slot) {
  if (index == 0) return NU_MTPF_INVALID_ARG;
  if (index > p->cap_enums) {
    const UINT16 cap = static_cast<UINT16>(index < 8 ? 8 : index * 2 > 0xFFFF ? 0xFFFF : index * 2);
    auto* grown = static_cast<NU_MTPF_VALUE*>(take(d, cap * sizeof(NU_MTPF_VALUE)));
    if (!grown) return NU_MTPF_MEM_FAIL;
    if (p->enums) std::memcpy(grown, p->enums, p->num_enums * sizeof(NU_MTPF_VALUE));
    give(p->enums);
    p->enums = grown;
    p->cap_enums = cap;
  }
  if (index > p->num_enums) p->num_enums = index;
  *slot = &p->enums[index - 1];
  value_free(*slot);
  return NU_SUCCESS;
}

// An integer value of an enumeration form, at `index` (from 1).
STATUS add_int_enum(NU_MTPF_DRVR* d, NU_MTPF_PROP_DESC* p, const VOID* value, UINT16 index) {
  if (!p || !value || p->data_type == MTP_TYPE_STR) return NU_MTPF_INVALID_PROP;
  NU_MTPF_VALUE* slot = nullptr;
  const STATUS st = add_enum(d, p, index, &slot);
  if (st != NU_SUCCESS) return st;
  p->form_flag = MTP_FORM_ENUM;
  set_int(slot, value, p->data_type);
  return NU_SUCCESS;
}

// A description appended to `list` with what the code table gives the code; a code outside
// the accepted ranges, or one the list already describes, is refused.
STATUS add_desc(NU_MTPF_DRVR* d, NU_MTPF_PROP_DESC** list, UINT16 format, UINT16 code,
                UINT32 config) {
  UINT16 type;
  UINT8 get_set, form;
  UINT32 group;
  if (!NU_MTPF_PROP_Code_Info(code, &type, &get_set, &group, &form)) return NU_MTPF_INVALID_PROP;
  if (find_desc(*list, format, code, config)) return NU_MTPF_INVALID_PROP;
  auto* p = static_cast<NU_MTPF_PROP_DESC*>(take(d, sizeof(NU_MTPF_PROP_DESC)));
  if (!p) return NU_MTPF_MEM_FAIL;
  p->format = format;
  p->prop_code = code;
  p->data_type = type;
  p->get_set = get_set;
  p->group = group;
  p->form_flag = form;
  p->config = config;
  append_desc(list, p);
  return NU_SUCCESS;
}

// ---- Objects --------------------------------------------------------------------------------

VOID link_child(NU_MTPF_OBJ* parent, NU_MTPF_OBJ* o) {
  o->parent = parent;
  o->prev_sibling = parent->last_child;
  if (parent->last_child) parent->last_child->next_sibling = o;
  else parent->first_child = o;
  parent->last_child = o;
}

VOID unlink_child(NU_MTPF_OBJ* o) {
  NU_MTPF_OBJ* parent = o->parent;
  if (!parent) return;
  if (o->prev_sibling) o->prev_sibling->next_sibling = o->next_sibling;
  else parent->first_child = o->next_sibling;
  if (o->next_sibling) o->next_sibling->prev_sibling = o->prev_sibling;
  else parent->last_child = o->prev_sibling;
  o->parent = o->next_sibling = o->prev_sibling = nullptr;
}

VOID free_obj_data(NU_MTPF_OBJ* o) {
  NU_MTPF_Str_Free(&o->file_name);
  NU_MTPF_Str_Free(&o->cap_date);
  NU_MTPF_Str_Free(&o->mod_date);
  NU_MTPF_Str_Free(&o->keywords);
  for (UINT16 i = 0; i < o->num_props; ++i) value_free(&o->props[i].value);
  give(o->props);
  give(o->p_ref.handles);
  o->props = nullptr;
  o->num_props = 0;
  o->p_ref = {0, nullptr};
}

// A handle names one object for the whole session: MTP lets the PC keep a handle it was given,
// so one whose object was deleted is never handed out again to name another.
UINT32 new_handle(NU_MTPF_DRVR* d) { return d->next_handle++; }

NU_MTPF_OBJ* find_obj(NU_MTPF_DRVR* d, UINT32 store, UINT32 handle, STATUS* st) {
  NU_MTPF_STORE* s = NU_MTPF_Store_Find(d, store);
  if (!s) {
    *st = NU_MTPF_INVALID_STORE;
    return nullptr;
  }
  NU_MTPF_OBJ* o = handle == 0 ? nullptr : NU_MTPF_Obj_Find(d, store, handle);
  *st = o ? NU_SUCCESS : NU_MTPF_INVALID_OBJECT;
  return o;
}

// ---- Session frame --------------------------------------------------------------------------

constexpr UINT16 kHostDataOps[] = {0x100C, 0x100D, 0x1016, 0x101D, 0x9804, 0x9806, 0x9808,
                                   0x9811, 0x9202};

VOID drain_host_data(NU_MTPF_DRVR* d) {
  if (d->data_taken || !NU_MTPF_Has_Host_Data(d->cmd.code)) return;
  d->data_taken = NU_TRUE;
  UINT32 total = 0;
  for (;;) {
    UINT32 got = 0;
    BOOLEAN ended = NU_FALSE;
    const STATUS st = d->tsp->Get_Data(d->tsp->port, d->data_buf, NU_MTPF_ERROR_DRAIN - total,
                                       &got, &ended);
    total += got;
    if (st != NU_SUCCESS || ended || total >= NU_MTPF_ERROR_DRAIN) return;
  }
}

STATUS respond(NU_MTPF_DRVR* d, UINT16 code) { return NU_MTPF_Send_Response(d, code, nullptr, 0); }

// ---- The kit's own operations -----------------------------------------------------------------

// The operations the device offers: every filled slot of the three tables.
UINT32 list_operations(NU_MTPF_DRVR* d, UINT16* out) {
  UINT32 n = 0;
  for (UINT16 i = 0; i <= NU_MTPF_PTP_LAST - NU_MTPF_PTP_FIRST; ++i) {
    if (d->ptp_ops[i]) out[n++] = static_cast<UINT16>(NU_MTPF_PTP_FIRST + i);
  }
  for (UINT16 i = 0; i <= NU_MTPF_MTP_LAST - NU_MTPF_MTP_FIRST; ++i) {
    if (d->mtp_ops[i]) out[n++] = static_cast<UINT16>(NU_MTPF_MTP_FIRST + i);
  }
  for (UINT16 i = 0; i <= NU_MTPF_EXT_LAST - NU_MTPF_EXT_FIRST; ++i) {
    if (d->ext_ops[i]) out[n++] = static_cast<UINT16>(NU_MTPF_EXT_FIRST + i);
  }
  return n;
}

VOID sort_codes(UINT16* codes, UINT32 n) {
  for (UINT32 i = 1; i < n; ++i) {
    const UINT16 c = codes[i];
    UINT32 j = i;
    for (; j > 0 && codes[j - 1] > c; --j) codes[j] = codes[j - 1];
    codes[j] = c;
  }
}

// The formats that have object property descriptions, in code order.
UINT32 list_formats(NU_MTPF_DRVR* d, UINT16* out, UINT32 max) {
  UINT32 n = 0;
  for (NU_MTPF_PROP_DESC* p = d->obj_props; p; p = p->next) {
    if (p->format == MTP_FMT_ALL) continue;
    UINT32 i = 0;
    while (i < n && out[i] != p->format) ++i;
    if (i == n && n < max) out[n++] = p->format;
  }
  sort_codes(out, n);
  return n;
}

// The events the kit sends: MTP 1.0's 0x4001 to 0x400E and the four object and property
// notices 0xB801 to 0xB804.
UINT32 list_events(UINT16* out) {
  UINT32 n = 0;
  for (UINT16 c = 0x4001; c <= 0x400E; ++c) out[n++] = c;
  for (UINT16 c = 0xB801; c <= 0xB804; ++c) out[n++] = c;
  return n;
}

STATUS op_get_device_info(NU_MTPF_DRVR* d) {
  // DeviceInfo is answered outside a session too, as MTP 1.0 lets a host ask first.
  byteio::writer w(d->data_buf, NU_MTPF_DATA_BUFFER);
  w.le16(100);
  w.le32(d->vendor_ext_id);
  w.le16(d->vendor_ext_version);
  pack_str(w, d->vendor_ext);
  w.le16(d->functional_mode);
  UINT16 ops[64];
  pack_codes(w, ops, list_operations(d, ops));
  UINT16 events[32];
  pack_codes(w, events, list_events(events));
  UINT16 props[64];
  UINT32 n = 0;
  for (NU_MTPF_PROP_DESC* p = d->dev_props; p && n < 64; p = p->next) props[n++] = p->prop_code;
  sort_codes(props, n);
  pack_codes(w, props, n);
  UINT16 formats[64];
  const UINT32 num_formats = list_formats(d, formats, 64);
  // A device that describes JPEG objects captures them (the camera's pictures).
  const UINT16 capture = MTP_FMT_EXIF_JPEG;
  BOOLEAN captures = NU_FALSE;
  for (UINT32 i = 0; i < num_formats; ++i) captures = captures || formats[i] == capture;
  pack_codes(w, &capture, captures ? 1 : 0);
  pack_codes(w, formats, num_formats);
  pack_str(w, d->manufacturer);
  pack_str(w, d->model);
  pack_str(w, d->version);
  pack_str(w, d->serial);
  if (!w.ok()) return respond(d, MTP_RESP_GENERAL_ERROR);
  return NU_MTPF_Send_Dataset_OK(d, d->data_buf, w.pos());
}

STATUS op_open_session(NU_MTPF_DRVR* d) {
  const UINT32 id = d->cmd.num_params ? d->cmd.params[0] : 0;
  if (id == 0) return respond(d, MTP_RESP_INVALID_PARAMETER);
  if (d->session_id != 0) {
    const UINT32 open = d->session_id;
    return NU_MTPF_Send_Response(d, MTP_RESP_SESSION_ALREADY_OPEN, &open, 1);
  }
  d->session_id = id;
  d->last_transaction = 0;
  if (d->app && d->app->Open_Session) d->app->Open_Session(d->app->context, id);
  return respond(d, MTP_RESP_OK);
}

VOID end_session(NU_MTPF_DRVR* d) {
  const UINT32 id = d->session_id;
  d->session_id = 0;
  d->last_transaction = 0;
  d->send_obj_handle = 0;
  if (id && d->app && d->app->Close_Session) d->app->Close_Session(d->app->context, id);
}

STATUS op_close_session(NU_MTPF_DRVR* d) {
  const UINT16 code = NU_MTPF_Check_Session(d);
  if (code) return NU_SUCCESS;
  end_session(d);
  return respond(d, MTP_RESP_OK);
}

STATUS op_get_storage_ids(NU_MTPF_DRVR* d) {
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  byteio::writer w(d->data_buf, NU_MTPF_DATA_BUFFER);
  UINT32 n = 0;
  for (NU_MTPF_STORE* s = d->stores; s; s = s->next) ++n;
  w.le32(n);
  for (NU_MTPF_STORE* s = d->stores; s; s = s->next) w.le32(s->id);
  return NU_MTPF_Send_Dataset_OK(d, d->data_buf, w.pos());
}

STATUS op_get_storage_info(NU_MTPF_DRVR* d) {
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  NU_MTPF_STORE* s = d->cmd.num_params ? NU_MTPF_Store_Find(d, d->cmd.params[0]) : nullptr;
  if (!s) return respond(d, MTP_RESP_INVALID_STORAGE);
  byteio::writer w(d->data_buf, NU_MTPF_DATA_BUFFER);
  w.le16(s->storage_type);
  w.le16(s->fs_type);
  w.le16(s->access);
  w.le64(s->capacity);
  w.le64(s->free_space);
  w.le32(s->free_objects);
  pack_str(w, s->desc);
  pack_str(w, s->label);
  return NU_MTPF_Send_Dataset_OK(d, d->data_buf, w.pos());
}

// The firmware empties the drive in its callback; the kit then drops the store's objects.
STATUS op_format_store(NU_MTPF_DRVR* d) {
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  NU_MTPF_STORE* s = d->cmd.num_params ? NU_MTPF_Store_Find(d, d->cmd.params[0]) : nullptr;
  if (!s) return respond(d, MTP_RESP_INVALID_STORAGE);
  if (s->access == 1) return respond(d, MTP_RESP_STORE_READ_ONLY);
  const UINT16 fs = d->cmd.num_params > 1 ? static_cast<UINT16>(d->cmd.params[1]) : 0;
  STATUS result = NU_SUCCESS;
  if (d->app && d->app->Storage_Format) result = d->app->Storage_Format(d->app->context, s->id, fs);
  if (result != NU_SUCCESS) return respond(d, MTP_RESP_GENERAL_ERROR);
  while (s->root.first_child) NU_MTPF_Obj_Delete(d, s->root.first_child->handle);
  return respond(d, MTP_RESP_OK);
}

STATUS op_reset_device(NU_MTPF_DRVR* d) {
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  if (d->app && d->app->Device_Reset) d->app->Device_Reset(d->app->context);
  const STATUS st = respond(d, MTP_RESP_OK);
  end_session(d);
  return st;
}

// ---- The task -------------------------------------------------------------------------------

NU_MTPF_OP_HANDLER* slot_of(NU_MTPF_DRVR* d, UINT16 code) {
  if (code >= NU_MTPF_PTP_FIRST && code <= NU_MTPF_PTP_LAST) return &d->ptp_ops[code - NU_MTPF_PTP_FIRST];
  if (code >= NU_MTPF_MTP_FIRST && code <= NU_MTPF_MTP_LAST) return &d->mtp_ops[code - NU_MTPF_MTP_FIRST];
  if (code >= NU_MTPF_EXT_FIRST && code <= NU_MTPF_EXT_LAST) return &d->ext_ops[code - NU_MTPF_EXT_FIRST];
  return nullptr;
}

VOID post(UNSIGNED event) {
  NU_QUEUE* queues[64];
  const UNSIGNED n = NU_Queue_Pointers(queues, 64);
  for (UNSIGNED i = 0; i < n; ++i) {
    CHAR name[NU_MAX_NAME + 1] = {};
    VOID* start;
    UNSIGNED size, available, messages, message_size, waiting;
    OPTION type, suspend;
    NU_TASK* first;
    if (NU_Queue_Information(queues[i], name, &start, &size, &available, &messages, &type,
                             &message_size, &suspend, &waiting, &first) != NU_SUCCESS) {
      continue;
    }
    if (std::strncmp(name, "UMSMTP_QUEUE", NU_MAX_NAME) == 0) {
      NU_Send_To_Queue(queues[i], &event, 1, NU_SUSPEND);
      return;
    }
  }
}

// After a Cancel or Device Reset the transport has dropped what was moving; the host learns
// from Get Device Status that the device is ready again once the task waits for a command.
VOID recover(NU_MTPF_DRVR* d, UNSIGNED got) {
  if (got & NU_USBF_MTP_EV_RESET) end_session(d);
  NU_Set_Events(&d->event_group, ~(NU_USBF_MTP_EV_CANCEL | NU_USBF_MTP_EV_RESET), NU_AND);
}

VOID run_command(NU_MTPF_DRVR* d, UINT32 length) {
  if (length < 12 || byteio::le32(d->cmd_buf) != length || byteio::le16(d->cmd_buf + 4) != 1 ||
      (length - 12) % 4 != 0 || length > 32) {
    return;  // not a command: nothing to answer
  }
  NU_MTPF_CMD& c = d->cmd;
  c.code = byteio::le16(d->cmd_buf + 6);
  c.transaction = byteio::le32(d->cmd_buf + 8);
  c.num_params = static_cast<UINT8>((length - 12) / 4);
  for (UINT8 i = 0; i < 5; ++i) c.params[i] = i < c.num_params ? byteio::le32(d->cmd_buf + 12 + 4 * i) : 0;
  d->data_taken = NU_FALSE;
  d->responded = NU_FALSE;
  NU_MTPF_OP_HANDLER* slot = slot_of(d, c.code);
  if (!slot || !*slot) {
    respond(d, MTP_RESP_NOT_SUPPORTED);
    return;
  }
  if (NU_Obtain_Semaphore(&d->lock, NU_NO_SUSPEND) != NU_SUCCESS) {
    respond(d, MTP_RESP_DEVICE_BUSY);
    return;
  }
  const STATUS st = (*slot)(d);
  NU_Release_Semaphore(&d->lock);
  if (st != NU_SUCCESS && d->app && d->app->Unhandled) d->app->Unhandled(d->app->context, st);
}

// One connection: commands until the host goes, the cable goes or the firmware ends it.
// Returns false when the task should end.
BOOLEAN serve(NU_MTPF_DRVR* d) {
  for (;;) {
    UINT32 length = 0;
    BOOLEAN ended = NU_FALSE;
    STATUS st = NU_SUCCESS;
    // A command container is small; anything longer is read to its end and dropped.
    UINT32 got = 0;
    do {
      UINT32 part = 0;
      UINT8* into = got < sizeof d->cmd_buf ? d->cmd_buf + got : d->data_buf;
      const UINT32 room = got < sizeof d->cmd_buf ? sizeof d->cmd_buf - got : NU_MTPF_DATA_BUFFER;
      st = d->tsp->Get_Data(d->tsp->port, into, room, &part, &ended);
      got += part;
    } while (st == NU_SUCCESS && !ended);
    length = got;
    UNSIGNED flags = 0;
    NU_Retrieve_Events(&d->event_group, ~0u, NU_OR, &flags, NU_NO_SUSPEND);
    if (flags & NU_MTPF_EV_END) return NU_FALSE;
    if (flags & NU_USBF_MTP_EV_DETACHED) return NU_FALSE;
    if (flags & NU_USBF_MTP_EV_GONE) {
      end_session(d);
      if (d->app && d->app->Disconnect) d->app->Disconnect(d->app->context);
      NU_Set_Events(&d->event_group, ~NU_USBF_MTP_EV_GONE, NU_AND);
      return NU_TRUE;
    }
    if (flags & (NU_USBF_MTP_EV_CANCEL | NU_USBF_MTP_EV_RESET)) {
      recover(d, flags);
      continue;
    }
    if (st != NU_SUCCESS) {
      // Nothing said why: sleep until the bus or the firmware does.
      NU_Retrieve_Events(&d->event_group,
                         NU_MTPF_EV_END | NU_USBF_MTP_EV_DETACHED | NU_USBF_MTP_EV_GONE |
                             NU_USBF_MTP_EV_CANCEL | NU_USBF_MTP_EV_RESET,
                         NU_OR, &flags, NU_SUSPEND);
      continue;
    }
    run_command(d, length > sizeof d->cmd_buf ? 0 : length);
    NU_Retrieve_Events(&d->event_group, ~0u, NU_OR, &flags, NU_NO_SUSPEND);
    if (flags & (NU_USBF_MTP_EV_CANCEL | NU_USBF_MTP_EV_RESET)) recover(d, flags);
  }
}

VOID mtp_task(UNSIGNED, VOID* argv) {
  NU_MTPF_DRVR* d = static_cast<NU_MTPF_DRVR*>(argv);
  constexpr UNSIGNED kAbort = NU_MTPF_EV_END;
  if (d->tsp->Init(d->tsp->port, &d->event_group, kAbort) == NU_SUCCESS) {
    for (;;) {
      UNSIGNED got = 0;
      NU_Retrieve_Events(&d->event_group,
                         NU_USBF_MTP_EV_CONFIGURED | NU_USBF_MTP_EV_DETACHED | NU_MTPF_EV_END,
                         NU_OR, &got, NU_SUSPEND);
      if (got & (NU_MTPF_EV_END | NU_USBF_MTP_EV_DETACHED)) break;
      NU_Set_Events(&d->event_group,
                    ~(NU_USBF_MTP_EV_CONFIGURED | NU_USBF_MTP_EV_GONE | NU_USBF_MTP_EV_CANCEL |
                      NU_USBF_MTP_EV_RESET),
                    NU_AND);
      post(NU_MTPF_EV_CONN_SUCCESS);
      if (d->app && d->app->Connect) d->app->Connect(d->app->context);
      if (!serve(d)) break;
    }
    end_session(d);
    d->tsp->Deinit(d->tsp->port);
  }
  post(NU_MTPF_EV_DISCONNECTED);
}

}  // namespace

// ---- Texts ----------------------------------------------------------------------------------

STATUS NU_MTPF_Str_Set(NU_MTPF_DRVR* drvr, NU_MTPF_STR* s, const UNICHAR* text) {
  if (!drvr || !s) return NU_MTPF_INVALID_ARG;
  UINT32 n = text_length(text);
  if (n > 254) n = 254;
  UNICHAR* copy = nullptr;
  if (n) {
    copy = static_cast<UNICHAR*>(take(drvr, (n + 1) * sizeof(UNICHAR)));
    if (!copy) return NU_MTPF_MEM_FAIL;
    std::memcpy(copy, text, n * sizeof(UNICHAR));
  }
  NU_MTPF_Str_Free(s);
  s->str = copy;
  s->num_chars = static_cast<UINT8>(n ? n + 1 : 0);
  return NU_SUCCESS;
}

VOID NU_MTPF_Str_Free(NU_MTPF_STR* s) {
  if (!s) return;
  give(s->str);
  s->str = nullptr;
  s->num_chars = 0;
}

// ---- Life -----------------------------------------------------------------------------------

STATUS NU_MTPF_Create(NU_MTPF_DRVR* drvr, const CHAR* name, VOID* memory,
                      NU_MTPF_APP_CALLBACK_TABLE* app, NU_MTPF_TRANSPORT* tsp) {
  if (!drvr || !memory || !tsp || !tsp->Get_Data || !tsp->Send_Response) return NU_MTPF_INVALID_ARG;
  std::memset(drvr, 0, sizeof *drvr);
  drvr->name = name;
  drvr->app = app;
  drvr->tsp = tsp;
  drvr->next_handle = 1;
  drvr->functional_mode = 0;
  drvr->vendor_ext_id = 6;  // the vendor extension of MTP 1.0
  drvr->vendor_ext_version = 100;
  STATUS st = NU_Create_Memory_Pool(&drvr->pool, const_cast<CHAR*>("MTPMEM"), memory,
                                    NU_MTPF_MEM_SIZE, 16, NU_FIFO);
  if (st != NU_SUCCESS) return st;
  drvr->data_buf = static_cast<UINT8*>(take(drvr, NU_MTPF_DATA_BUFFER));
  drvr->task_stack = take(drvr, NU_MTPF_TASK_STACK);
  if (!drvr->data_buf || !drvr->task_stack) {
    NU_Delete_Memory_Pool(&drvr->pool);
    return NU_MTPF_MEM_FAIL;
  }
  NU_Create_Event_Group(&drvr->event_group, const_cast<CHAR*>("MTPEVT"));
  NU_Create_Semaphore(&drvr->lock, const_cast<CHAR*>("MTPLOCK"), 1, NU_FIFO);
  drvr->ptp_ops[kGetDeviceInfo - NU_MTPF_PTP_FIRST] = op_get_device_info;
  drvr->ptp_ops[kOpenSession - NU_MTPF_PTP_FIRST] = op_open_session;
  drvr->ptp_ops[kCloseSession - NU_MTPF_PTP_FIRST] = op_close_session;
  drvr->ptp_ops[kGetStorageIDs - NU_MTPF_PTP_FIRST] = op_get_storage_ids;
  drvr->ptp_ops[kGetStorageInfo - NU_MTPF_PTP_FIRST] = op_get_storage_info;
  drvr->ptp_ops[kFormatStore - NU_MTPF_PTP_FIRST] = op_format_store;
  drvr->ptp_ops[kResetDevice - NU_MTPF_PTP_FIRST] = op_reset_device;
  st = NU_Create_Task(&drvr->task, const_cast<CHAR*>("MTPEVENT"), mtp_task, 0, drvr,
                      drvr->task_stack, NU_MTPF_TASK_STACK, kTaskPriority, 0, NU_PREEMPT, NU_START);
  if (st != NU_SUCCESS) {
    NU_Delete_Semaphore(&drvr->lock);
    NU_Delete_Event_Group(&drvr->event_group);
    NU_Delete_Memory_Pool(&drvr->pool);
  }
  return st;
}

STATUS NU_MTPF_Delete(NU_MTPF_DRVR* drvr) {
  if (!drvr || !drvr->task_stack) return NU_MTPF_INVALID_ARG;
  NU_Terminate_Task(&drvr->task);
  NU_Delete_Task(&drvr->task);
  if (drvr->tsp && drvr->tsp->Deinit) drvr->tsp->Deinit(drvr->tsp->port);
  NU_Delete_Semaphore(&drvr->lock);
  NU_Delete_Event_Group(&drvr->event_group);
  NU_Delete_Memory_Pool(&drvr->pool);
  drvr->task_stack = nullptr;
  drvr->stores = nullptr;
  drvr->dev_props = drvr->obj_props = drvr->intrd_props = nullptr;
  return NU_SUCCESS;
}

// ---- For handlers ---------------------------------------------------------------------------

BOOLEAN NU_MTPF_Has_Host_Data(UINT16 code) {
  for (UINT16 c : kHostDataOps) {
    if (c == code) return NU_TRUE;
  }
  return NU_FALSE;
}

UINT16 NU_MTPF_Check_Session(NU_MTPF_DRVR* drvr) {
  UINT16 code = 0;
  if (drvr->session_id == 0) code = MTP_RESP_SESSION_NOT_OPEN;
  else if (drvr->cmd.transaction == 0 || drvr->cmd.transaction == drvr->last_transaction) {
    code = MTP_RESP_INVALID_TRANSACTION;
  }
  if (code) {
    respond(drvr, code);
    return code;
  }
  drvr->last_transaction = drvr->cmd.transaction;
  return 0;
}

STATUS NU_MTPF_Send_Response(NU_MTPF_DRVR* drvr, UINT16 code, const UINT32* params,
                             UINT8 num_params) {
  if (code != MTP_RESP_OK) drain_host_data(drvr);
  drvr->responded = NU_TRUE;
  return drvr->tsp->Send_Response(drvr->tsp->port, code, drvr->cmd.transaction, params,
                                  num_params);
}

STATUS NU_MTPF_Send_Dataset(NU_MTPF_DRVR* drvr, const UINT8* data, UINT32 length) {
  return drvr->tsp->Send_Data(drvr->tsp->port, data, length, length, 2);
}

STATUS NU_MTPF_Send_Dataset_OK(NU_MTPF_DRVR* drvr, const UINT8* data, UINT32 length) {
  const STATUS st = NU_MTPF_Send_Dataset(drvr, data, length);
  if (st != NU_SUCCESS) return st;
  return respond(drvr, MTP_RESP_OK);
}

STATUS NU_MTPF_Get_Dataset(NU_MTPF_DRVR* drvr, UINT8* buffer, UINT32 size, UINT32* received) {
  *received = 0;
  if (drvr->data_taken) return NU_MTPF_INVALID_ARG;
  drvr->data_taken = NU_TRUE;
  UINT8 header[12];
  UINT32 have = 0;
  BOOLEAN ended = NU_FALSE;
  STATUS st = NU_SUCCESS;
  while (have < 12 && !ended) {
    UINT32 got = 0;
    st = drvr->tsp->Get_Data(drvr->tsp->port, header + have, 12 - have, &got, &ended);
    if (st != NU_SUCCESS) return st;
    have += got;
  }
  BOOLEAN ok = have == 12 && byteio::le16(header + 4) == 2 && byteio::le16(header + 6) == drvr->cmd.code &&
               byteio::le32(header + 8) == drvr->cmd.transaction && byteio::le32(header) >= 12;
  // The payload is what arrives up to the container's end, never more than its length says.
  UINT64 claimed = ok ? byteio::le32(header) - 12u : 0;
  if (byteio::le32(header) == 0xFFFFFFFFu) claimed = ~0ull;
  while (!ended) {
    UINT32 got = 0;
    const UINT64 want64 = claimed - *received;
    UINT32 want = *received < size ? size - *received : 0;
    if (want64 < want) want = static_cast<UINT32>(want64);
    if (want == 0) {
      st = drvr->tsp->Get_Data(drvr->tsp->port, drvr->cmd_buf, sizeof drvr->cmd_buf, &got, &ended);
      if (st != NU_SUCCESS) return st;
      continue;
    }
    st = drvr->tsp->Get_Data(drvr->tsp->port, buffer + *received, want, &got, &ended);
    if (st != NU_SUCCESS) return st;
    *received += got;
  }
  return ok ? NU_SUCCESS : NU_MTPF_INVALID_ARG;
}

STATUS NU_MTPF_Send_Event(NU_MTPF_DRVR* drvr, UINT16 code, const UINT32* params,
                          UINT8 num_params) {
  return drvr->tsp->Send_Event(drvr->tsp->port, code, 0, params, num_params);
}

// ---- Device ---------------------------------------------------------------------------------

STATUS NU_MTPF_Dev_Set_Manuf(NU_MTPF_DRVR* d, const UNICHAR* t) { return NU_MTPF_Str_Set(d, &d->manufacturer, t); }
STATUS NU_MTPF_Dev_Set_Model(NU_MTPF_DRVR* d, const UNICHAR* t) { return NU_MTPF_Str_Set(d, &d->model, t); }
STATUS NU_MTPF_Dev_Set_Serial(NU_MTPF_DRVR* d, const UNICHAR* t) { return NU_MTPF_Str_Set(d, &d->serial, t); }
STATUS NU_MTPF_Dev_Set_Version(NU_MTPF_DRVR* d, const UNICHAR* t) { return NU_MTPF_Str_Set(d, &d->version, t); }
STATUS NU_MTPF_Dev_Set_Vender_Ext(NU_MTPF_DRVR* d, const UNICHAR* t) { return NU_MTPF_Str_Set(d, &d->vendor_ext, t); }

// ---- Properties -----------------------------------------------------------------------------

BOOLEAN NU_MTPF_PROP_Code_Info(UINT16 code, UINT16* type, UINT8* get_set, UINT32* group,
                               UINT8* form) {
  if (!code_accepted(code)) return NU_FALSE;
  // Accepted codes the table does not name are plain readable 32-bit values.
  CodeInfo info{code, MTP_TYPE_UINT32, 0, 0, MTP_FORM_NONE};
  for (const CodeInfo& c : kCodeInfo) {
    if (c.code == code) info = c;
  }
  *type = info.type;
  *get_set = info.get_set;
  *group = info.group;
  *form = info.form;
  return NU_TRUE;
}

NU_MTPF_PROP_DESC* NU_MTPF_PROP_Find_Obj_Desc(NU_MTPF_DRVR* d, UINT16 format, UINT16 code) {
  NU_MTPF_PROP_DESC* p = find_desc(d->obj_props, format, code, 0);
  return p ? p : find_desc(d->obj_props, MTP_FMT_ALL, code, 0);
}

NU_MTPF_PROP_DESC* NU_MTPF_PROP_Find_Dev(NU_MTPF_DRVR* d, UINT16 code) {
  return find_desc(d->dev_props, 0, code, 0);
}

STATUS NU_MTPF_PROP_Dev_Add_New(NU_MTPF_DRVR* d, UINT16 code, UINT16 type, UINT8 get_set,
                                UINT8 form) {
  if (!d) return NU_MTPF_INVALID_ARG;
  if (NU_MTPF_PROP_Find_Dev(d, code)) return NU_MTPF_INVALID_PROP;
  auto* p = static_cast<NU_MTPF_PROP_DESC*>(take(d, sizeof(NU_MTPF_PROP_DESC)));
  if (!p) return NU_MTPF_MEM_FAIL;
  p->prop_code = code;
  p->data_type = type;
  p->get_set = get_set;
  p->form_flag = form;
  append_desc(&d->dev_props, p);
  return NU_SUCCESS;
}

STATUS NU_MTPF_PROP_Dev_Set_Curr_Int(NU_MTPF_DRVR* d, UINT16 code, const VOID* value) {
  NU_MTPF_PROP_DESC* p = d ? NU_MTPF_PROP_Find_Dev(d, code) : nullptr;
  if (!p || !value || p->data_type == MTP_TYPE_STR) return NU_MTPF_INVALID_PROP;
  set_int(&p->curr, value, p->data_type);
  return NU_SUCCESS;
}

STATUS NU_MTPF_PROP_Dev_Set_Curr_Str(NU_MTPF_DRVR* d, UINT16 code, const UNICHAR* text) {
  NU_MTPF_PROP_DESC* p = d ? NU_MTPF_PROP_Find_Dev(d, code) : nullptr;
  if (!p || p->data_type != MTP_TYPE_STR) return NU_MTPF_INVALID_PROP;
  return NU_MTPF_Str_Set(d, &p->curr.str, text);
}

STATUS NU_MTPF_PROP_Obj_Add_New(NU_MTPF_DRVR* d, UINT16 format, UINT16 code) {
  if (!d) return NU_MTPF_INVALID_ARG;
  if (format == 0) format = MTP_FMT_ALL;
  return add_desc(d, &d->obj_props, format, code, 0);
}

STATUS NU_MTPF_PROP_Set_Def_Int(NU_MTPF_DRVR* d, UINT16 format, UINT16 code, const VOID* value) {
  NU_MTPF_PROP_DESC* p = d ? obj_or_dev_desc(d, format, code) : nullptr;
  if (!p || !value || p->data_type == MTP_TYPE_STR) return NU_MTPF_INVALID_PROP;
  set_int(&p->def, value, p->data_type);
  return NU_SUCCESS;
}

STATUS NU_MTPF_PROP_Set_Def_String(NU_MTPF_DRVR* d, UINT16 format, UINT16 code,
                                   const UNICHAR* text) {
  NU_MTPF_PROP_DESC* p = d ? obj_or_dev_desc(d, format, code) : nullptr;
  if (!p || p->data_type != MTP_TYPE_STR) return NU_MTPF_INVALID_PROP;
  return NU_MTPF_Str_Set(d, &p->def.str, text);
}

STATUS NU_MTPF_PROP_Set_Range_Int(NU_MTPF_DRVR* d, UINT16 format, UINT16 code, const VOID* min,
                                  const VOID* max, const VOID* step) {
  NU_MTPF_PROP_DESC* p = d ? obj_or_dev_desc(d, format, code) : nullptr;
  if (!p || !min || !max || !step || p->data_type == MTP_TYPE_STR) return NU_MTPF_INVALID_PROP;
  p->form_flag = MTP_FORM_RANGE;
  p->min = read_int(min, p->data_type);
  p->max = read_int(max, p->data_type);
  p->step = read_int(step, p->data_type);
  return NU_SUCCESS;
}

STATUS NU_MTPF_PROP_Add_Supp_Value_Int(NU_MTPF_DRVR* d, UINT16 format, UINT16 code,
                                       const VOID* value, UINT16 index) {
  return add_int_enum(d, d ? obj_or_dev_desc(d, format, code) : nullptr, value, index);
}

STATUS NU_MTPF_PROP_Add_Supp_Value_Str(NU_MTPF_DRVR* d, UINT16 format, UINT16 code,
                                       const UNICHAR* text, UINT16 index) {
  NU_MTPF_PROP_DESC* p = d ? obj_or_dev_desc(d, format, code) : nullptr;
  if (!p || p->data_type != MTP_TYPE_STR) return NU_MTPF_INVALID_PROP;
  NU_MTPF_VALUE* slot = nullptr;
  const STATUS st = add_enum(d, p, index, &slot);
  if (st != NU_SUCCESS) return st;
  p->form_flag = MTP_FORM_ENUM;
  return NU_MTPF_Str_Set(d, &slot->str, text);
}

STATUS NU_MTPF_PROP_Obj_Set_Date_Time(NU_MTPF_DRVR* d, UINT16 format, UINT16 code,
                                      const UNICHAR* text) {
  NU_MTPF_PROP_DESC* p = d ? NU_MTPF_PROP_Find_Obj_Desc(d, format, code) : nullptr;
  if (!p || p->form_flag != MTP_FORM_DATE_TIME) return NU_MTPF_INVALID_PROP;
  return NU_MTPF_Str_Set(d, &p->form_str, text);
}

STATUS NU_MTPF_PROP_Obj_Set_Reg_Exp(NU_MTPF_DRVR* d, UINT16 format, UINT16 code,
                                    const UNICHAR* pattern) {
  NU_MTPF_PROP_DESC* p = d ? NU_MTPF_PROP_Find_Obj_Desc(d, format, code) : nullptr;
  if (!p) return NU_MTPF_INVALID_PROP;
  if (p->form_flag != MTP_FORM_REG_EXP) return NU_SUCCESS;  // another form keeps its own
  return NU_MTPF_Str_Set(d, &p->form_str, pattern);
}

STATUS NU_MTPF_PROP_Obj_Set_Long_Str(NU_MTPF_DRVR* d, UINT16 format, UINT16 code,
                                     const VOID* text, UINT32 max_bytes) {
  NU_MTPF_PROP_DESC* p = d ? NU_MTPF_PROP_Find_Obj_Desc(d, format, code) : nullptr;
  if (!p || !text || max_bytes == 0) return NU_MTPF_INVALID_PROP;
  auto* copy = static_cast<UINT8*>(take(d, max_bytes));
  if (!copy) return NU_MTPF_MEM_FAIL;
  std::memcpy(copy, text, max_bytes);
  give(p->long_str);
  p->long_str = copy;
  p->long_str_max = max_bytes;
  p->form_flag = MTP_FORM_LONG_STRING;
  return NU_SUCCESS;
}

STATUS NU_MTPF_INTRD_Add_New(NU_MTPF_DRVR* d, UINT16 format, UINT32 config, UINT16 code) {
  if (!d || config == 0) return NU_MTPF_INVALID_ARG;
  return add_desc(d, &d->intrd_props, format, code, config);
}

STATUS NU_MTPF_INTRD_Add_Sup_Value_Int(NU_MTPF_DRVR* d, UINT16 format, UINT32 config,
                                       UINT16 code, const VOID* value, UINT16 index) {
  return add_int_enum(d, d ? find_desc(d->intrd_props, format, code, config) : nullptr, value,
                      index);
}

// ---- Stores ---------------------------------------------------------------------------------

NU_MTPF_STORE* NU_MTPF_Store_Find(NU_MTPF_DRVR* d, UINT32 id) {
  for (NU_MTPF_STORE* s = d ? d->stores : nullptr; s; s = s->next) {
    if (s->id == id) return s;
  }
  return nullptr;
}

STATUS NU_MTPF_Store_Add_New(NU_MTPF_DRVR* d, UINT32 id, UINT16 type, UINT16 fs, UINT16 access) {
  if (!d || id == 0 || id == 0xFFFFFFFF) return NU_MTPF_INVALID_STORE;
  if (NU_MTPF_Store_Find(d, id)) return NU_MTPF_INVALID_STORE;
  auto* s = static_cast<NU_MTPF_STORE*>(take(d, sizeof(NU_MTPF_STORE)));
  if (!s) return NU_MTPF_MEM_FAIL;
  s->id = id;
  s->storage_type = type;
  s->fs_type = fs;
  s->access = access;
  s->free_objects = 0xFFFFFFFF;
  s->root.storage_id = id;
  s->root.format = MTP_FMT_ASSOCIATION;
  s->root.assoc_type = 1;
  NU_MTPF_STORE** at = &d->stores;
  while (*at) at = &(*at)->next;
  *at = s;
  return NU_SUCCESS;
}

STATUS NU_MTPF_Store_Set_Capacity(NU_MTPF_DRVR* d, UINT32 id, UINT32 high, UINT32 low) {
  NU_MTPF_STORE* s = NU_MTPF_Store_Find(d, id);
  if (!s) return NU_MTPF_INVALID_STORE;
  s->capacity = UINT64{high} << 32 | low;
  return NU_SUCCESS;
}

STATUS NU_MTPF_Store_Set_FreeSpace(NU_MTPF_DRVR* d, UINT32 id, UINT32 free_objects, UINT32 high,
                                   UINT32 low) {
  NU_MTPF_STORE* s = NU_MTPF_Store_Find(d, id);
  if (!s) return NU_MTPF_INVALID_STORE;
  s->free_objects = free_objects;
  s->free_space = UINT64{high} << 32 | low;
  return NU_SUCCESS;
}

STATUS NU_MTPF_Store_Set_Desc(NU_MTPF_DRVR* d, UINT32 id, const UNICHAR* text) {
  NU_MTPF_STORE* s = NU_MTPF_Store_Find(d, id);
  return s ? NU_MTPF_Str_Set(d, &s->desc, text) : NU_MTPF_INVALID_STORE;
}

STATUS NU_MTPF_Store_Set_Label(NU_MTPF_DRVR* d, UINT32 id, const UNICHAR* text) {
  NU_MTPF_STORE* s = NU_MTPF_Store_Find(d, id);
  return s ? NU_MTPF_Str_Set(d, &s->label, text) : NU_MTPF_INVALID_STORE;
}

// ---- Objects --------------------------------------------------------------------------------

NU_MTPF_OBJ* NU_MTPF_Obj_Next(NU_MTPF_OBJ* top, NU_MTPF_OBJ* obj) {
  if (!top) return nullptr;
  if (!obj) return top->first_child;
  if (obj->first_child) return obj->first_child;
  while (obj && obj != top) {
    if (obj->next_sibling) return obj->next_sibling;
    obj = obj->parent;
  }
  return nullptr;
}

NU_MTPF_OBJ* NU_MTPF_Obj_Find(NU_MTPF_DRVR* d, UINT32 store, UINT32 handle) {
  NU_MTPF_STORE* s = NU_MTPF_Store_Find(d, store);
  if (!s || handle == 0) return nullptr;
  for (NU_MTPF_OBJ* o = NU_MTPF_Obj_Next(&s->root, nullptr); o; o = NU_MTPF_Obj_Next(&s->root, o)) {
    if (o->handle == handle) return o;
  }
  return nullptr;
}

NU_MTPF_OBJ* NU_MTPF_Obj_Find_Global(NU_MTPF_DRVR* d, UINT32 handle) {
  for (NU_MTPF_STORE* s = d ? d->stores : nullptr; s; s = s->next) {
    NU_MTPF_OBJ* o = NU_MTPF_Obj_Find(d, s->id, handle);
    if (o) return o;
  }
  return nullptr;
}

STATUS NU_MTPF_Obj_Add_New(NU_MTPF_DRVR* d, UINT32 store, UINT32 parent, UINT16 format,
                           UINT64 size, UINT32* handle) {
  if (!d || !handle) return NU_MTPF_INVALID_ARG;
  *handle = 0;
  NU_MTPF_STORE* s = NU_MTPF_Store_Find(d, store);
  if (!s) return NU_MTPF_INVALID_STORE;
  NU_MTPF_OBJ* up = &s->root;
  if (parent != 0 && parent != 0xFFFFFFFF) {
    up = NU_MTPF_Obj_Find(d, store, parent);
    if (!up) return NU_MTPF_INVALID_OBJECT;
  }
  if (s->free_objects == 0) return NU_MTPF_STORE_FULL;
  auto* o = static_cast<NU_MTPF_OBJ*>(take(d, sizeof(NU_MTPF_OBJ)));
  if (!o) return NU_MTPF_MEM_FAIL;
  o->handle = new_handle(d);
  o->storage_id = store;
  o->format = format;
  o->size = size;
  o->parent_handle = up->handle;
  if (format == MTP_FMT_ASSOCIATION) o->assoc_type = 1;
  link_child(up, o);
  if (s->free_objects != 0xFFFFFFFF) --s->free_objects;
  ++d->num_objects;
  *handle = o->handle;
  return NU_SUCCESS;
}

STATUS NU_MTPF_Obj_Delete(NU_MTPF_DRVR* d, UINT32 handle) {
  NU_MTPF_OBJ* o = handle ? NU_MTPF_Obj_Find_Global(d, handle) : nullptr;
  if (!o) return NU_MTPF_INVALID_OBJECT;
  NU_MTPF_STORE* s = NU_MTPF_Store_Find(d, o->storage_id);
  while (o->first_child) NU_MTPF_Obj_Delete(d, o->first_child->handle);
  // No reference keeps pointing at a handle that may be given out again.
  if (o->ref_handle) {
    NU_MTPF_OBJ* holder = NU_MTPF_Obj_Find_Global(d, o->ref_handle);
    if (holder) {
      UINT32 kept = 0;
      for (UINT32 i = 0; i < holder->p_ref.count; ++i) {
        if (holder->p_ref.handles[i] != handle) holder->p_ref.handles[kept++] = holder->p_ref.handles[i];
      }
      holder->p_ref.count = kept;
    }
  }
  for (UINT32 i = 0; i < o->p_ref.count; ++i) {
    NU_MTPF_OBJ* r = NU_MTPF_Obj_Find_Global(d, o->p_ref.handles[i]);
    if (r && r->ref_handle == handle) r->ref_handle = 0;
  }
  if (d->send_obj_handle == handle) d->send_obj_handle = 0;
  unlink_child(o);
  free_obj_data(o);
  give(o);
  if (s && s->free_objects != 0xFFFFFFFF) ++s->free_objects;
  --d->num_objects;
  return NU_SUCCESS;
}

#define MTPF_OBJ_OR_RETURN(o)            \
  STATUS st_;                            \
  NU_MTPF_OBJ* o = find_obj(d, store, handle, &st_); \
  if (!o) return st_

STATUS NU_MTPF_Obj_Set_File_Name(NU_MTPF_DRVR* d, UINT32 store, UINT32 handle, const UNICHAR* t) {
  MTPF_OBJ_OR_RETURN(o);
  return NU_MTPF_Str_Set(d, &o->file_name, t);
}
STATUS NU_MTPF_Obj_Set_Cap_Date(NU_MTPF_DRVR* d, UINT32 store, UINT32 handle, const UNICHAR* t) {
  MTPF_OBJ_OR_RETURN(o);
  return NU_MTPF_Str_Set(d, &o->cap_date, t);
}
STATUS NU_MTPF_Obj_Set_Mod_Date(NU_MTPF_DRVR* d, UINT32 store, UINT32 handle, const UNICHAR* t) {
  MTPF_OBJ_OR_RETURN(o);
  return NU_MTPF_Str_Set(d, &o->mod_date, t);
}
STATUS NU_MTPF_Obj_Set_Keywords(NU_MTPF_DRVR* d, UINT32 store, UINT32 handle, const UNICHAR* t) {
  MTPF_OBJ_OR_RETURN(o);
  return NU_MTPF_Str_Set(d, &o->keywords, t);
}
STATUS NU_MTPF_Obj_Set_Thumb(NU_MTPF_DRVR* d, UINT32 store, UINT32 handle, UINT16 format,
                             UINT32 size) {
  MTPF_OBJ_OR_RETURN(o);
  o->thumb_format = format;
  o->thumb_size = size;
  return NU_SUCCESS;
}
STATUS NU_MTPF_Obj_Set_thumb_Image(NU_MTPF_DRVR* d, UINT32 store, UINT32 handle, UINT32 width,
                                   UINT32 height) {
  MTPF_OBJ_OR_RETURN(o);
  o->thumb_width = width;
  o->thumb_height = height;
  return NU_SUCCESS;
}
STATUS NU_MTPF_Obj_Set_Image(NU_MTPF_DRVR* d, UINT32 store, UINT32 handle, UINT32 width,
                             UINT32 height, UINT32 depth) {
  MTPF_OBJ_OR_RETURN(o);
  o->image_width = width;
  o->image_height = height;
  o->image_depth = depth;
  return NU_SUCCESS;
}
STATUS NU_MTPF_Obj_Set_Assoc(NU_MTPF_DRVR* d, UINT32 store, UINT32 handle, UINT16 type,
                             UINT32 desc) {
  MTPF_OBJ_OR_RETURN(o);
  o->assoc_type = type;
  o->assoc_desc = desc;
  return NU_SUCCESS;
}
STATUS NU_MTPF_Obj_Set_Protection(NU_MTPF_DRVR* d, UINT32 store, UINT32 handle,
                                  UINT16 protection) {
  MTPF_OBJ_OR_RETURN(o);
  o->protection = protection;
  return NU_SUCCESS;
}

STATUS NU_MTPF_Obj_Build_Supp_Prop(NU_MTPF_DRVR* d, UINT32 store, UINT32 handle) {
  MTPF_OBJ_OR_RETURN(o);
  UINT16 n = 0;
  for (NU_MTPF_PROP_DESC* p = d->obj_props; p; p = p->next) {
    if (p->format == o->format) ++n;
  }
  auto* props = n ? static_cast<NU_MTPF_PROP_VAL*>(take(d, n * sizeof(NU_MTPF_PROP_VAL))) : nullptr;
  if (n && !props) return NU_MTPF_MEM_FAIL;
  UINT16 i = 0;
  for (NU_MTPF_PROP_DESC* p = d->obj_props; p; p = p->next) {
    if (p->format != o->format) continue;
    props[i].prop_code = p->prop_code;
    props[i].data_type = p->data_type;
    ++i;
  }
  for (UINT16 k = 0; k < o->num_props; ++k) value_free(&o->props[k].value);
  give(o->props);
  o->props = props;
  o->num_props = n;
  return NU_SUCCESS;
}

NU_MTPF_PROP_VAL* NU_MTPF_Obj_Get_PropVal(NU_MTPF_OBJ* o, UINT16 code) {
  for (UINT16 i = 0; o && i < o->num_props; ++i) {
    if (o->props[i].prop_code == code) return &o->props[i];
  }
  return nullptr;
}

STATUS NU_MTPF_Obj_Set_PropVal_Int(NU_MTPF_DRVR* d, UINT32 store, UINT32 handle, UINT16 code,
                                   const VOID* value) {
  MTPF_OBJ_OR_RETURN(o);
  NU_MTPF_PROP_VAL* v = NU_MTPF_Obj_Get_PropVal(o, code);
  if (!v || !value || v->data_type == MTP_TYPE_STR || (v->data_type & 0x4000)) {
    return NU_MTPF_INVALID_PROP;
  }
  set_int(&v->value, value, v->data_type);
  v->set = NU_TRUE;
  return NU_SUCCESS;
}

STATUS NU_MTPF_Obj_Set_PropVal_Str(NU_MTPF_DRVR* d, UINT32 store, UINT32 handle, UINT16 code,
                                   const UNICHAR* text) {
  MTPF_OBJ_OR_RETURN(o);
  NU_MTPF_PROP_VAL* v = NU_MTPF_Obj_Get_PropVal(o, code);
  if (!v || v->data_type != MTP_TYPE_STR) return NU_MTPF_INVALID_PROP;
  const STATUS st = NU_MTPF_Str_Set(d, &v->value.str, text);
  if (st == NU_SUCCESS) v->set = NU_TRUE;
  return st;
}

STATUS NU_MTPF_Obj_Set_Refs(NU_MTPF_DRVR* d, UINT32 handle, const UINT32* handles, UINT32 count) {
  NU_MTPF_OBJ* o = handle ? NU_MTPF_Obj_Find_Global(d, handle) : nullptr;
  if (!o || (count && !handles)) return NU_MTPF_INVALID_OBJECT;
  for (UINT32 i = 0; i < count; ++i) {
    if (!NU_MTPF_Obj_Find_Global(d, handles[i])) return NU_MTPF_INVALID_OBJECT;
  }
  UINT32* copy = nullptr;
  if (count) {
    copy = static_cast<UINT32*>(take(d, count * sizeof(UINT32)));
    if (!copy) return NU_MTPF_MEM_FAIL;
    std::memcpy(copy, handles, count * sizeof(UINT32));
  }
  for (UINT32 i = 0; i < o->p_ref.count; ++i) {
    NU_MTPF_OBJ* r = NU_MTPF_Obj_Find_Global(d, o->p_ref.handles[i]);
    if (r && r->ref_handle == handle) r->ref_handle = 0;
  }
  give(o->p_ref.handles);
  o->p_ref = {count, copy};
  for (UINT32 i = 0; i < count; ++i) NU_MTPF_Obj_Find_Global(d, handles[i])->ref_handle = handle;
  return NU_SUCCESS;
}

NU_MTPF_OBJ* MTP_FUN_OBJ_Find_Global_byFileName(NU_MTPF_DRVR* d, const UNICHAR* name) {
  if (!d || !name) return nullptr;
  const UINT32 n = text_length(name);
  for (NU_MTPF_STORE* s = d->stores; s; s = s->next) {
    for (NU_MTPF_OBJ* o = NU_MTPF_Obj_Next(&s->root, nullptr); o; o = NU_MTPF_Obj_Next(&s->root, o)) {
      NU_MTPF_PROP_VAL* v = NU_MTPF_Obj_Get_PropVal(o, MTP_PROP_OBJECT_FILE_NAME);
      const NU_MTPF_STR& f = (v && v->set) ? v->value.str : o->file_name;
      if (f.num_chars == n + 1 && f.str && std::memcmp(f.str, name, n * sizeof(UNICHAR)) == 0) return o;
    }
  }
  return nullptr;
}
