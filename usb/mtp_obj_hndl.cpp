// Each handler answers exactly once. The kit has checked nothing but the dispatch: the handler
// asks for the session check itself, and a transfer or allocation failure returns the kit's
// status without a response (the kit reports it through the Unhandled callback).
//
// What the PC sees and what the drive holds stay the same: a move or copy moves or copies the
// file too, a delete the file could not remove keeps its object, and a partial read past the
// end sends what the file has.

#include "usb/mtp_obj_hndl.h"

#include <cstring>
#include <initializer_list>

#include "DBGUTL/debug.h"
#include "QNV5/API/qnv5.h"
#include "base/panic.h"
#include "usb/mtp_config.h"
#include "usb/mtp_db_bridge.h"
#include "usb/mtp_obj_props.h"
#include "usb/mtp_paths.h"
#include "usb/mtp_start.h"
#include "usb/mtp_wire.h"

namespace {

constexpr UINT32 kRefBufferBytes = 0x1500;

bool is_music(UINT16 f) { return MTP_Is_Song_Format(f); }

UINT32 param(NU_MTPF_DRVR* d, int i) { return d->cmd.params[i]; }

STATUS respond(NU_MTPF_DRVR* d, UINT16 code) { return NU_MTPF_Send_Response(d, code, nullptr, 0); }
STATUS respond1(NU_MTPF_DRVR* d, UINT16 code, UINT32 p) { return NU_MTPF_Send_Response(d, code, &p, 1); }

bool is_protected(const NU_MTPF_OBJ* o) { return o->protection == 0x0001 || o->protection == 0x8002; }

VOID* take(NU_MTPF_DRVR* d, UINT32 size) {
  VOID* p = nullptr;
  if (NU_Allocate_Memory(&d->pool, &p, size, NU_NO_SUSPEND) != NU_SUCCESS) return nullptr;
  return p;
}

// The objects a count or a list covers, in the kit's tree order.
template <typename Visit>
UINT16 for_each_listed(NU_MTPF_DRVR* d, UINT32 storage, UINT16 format, UINT32 parent, Visit visit) {
  if (storage == 0) return MTP_RESP_INVALID_STORAGE;
  if (storage != 0xFFFFFFFF && !NU_MTPF_Store_Find(d, storage)) return MTP_RESP_INVALID_STORAGE;
  NU_MTPF_OBJ* top = nullptr;
  if (parent != 0 && parent != 0xFFFFFFFF) {
    top = storage == 0xFFFFFFFF ? NU_MTPF_Obj_Find_Global(d, parent) : NU_MTPF_Obj_Find(d, storage, parent);
    if (!top) return kRespInvalidParent;
  }
  auto wanted = [format](NU_MTPF_OBJ* o) { return format == 0 || o->format == format; };
  if (top) {
    for (NU_MTPF_OBJ* o = top->first_child; o; o = o->next_sibling) {
      if (wanted(o)) visit(o);
    }
    return MTP_RESP_OK;
  }
  for (NU_MTPF_STORE* s = d->stores; s; s = s->next) {
    if (storage != 0xFFFFFFFF && s->id != storage) continue;
    if (parent == 0xFFFFFFFF) {
      for (NU_MTPF_OBJ* o = s->root.first_child; o; o = o->next_sibling) {
        if (wanted(o)) visit(o);
      }
    } else {
      for (NU_MTPF_OBJ* o = NU_MTPF_Obj_Next(&s->root, nullptr); o; o = NU_MTPF_Obj_Next(&s->root, o)) {
        if (wanted(o)) visit(o);
      }
    }
  }
  return MTP_RESP_OK;
}

// GetObject's refusals: no object, a folder, or an object the PC may not read.
NU_MTPF_OBJ* readable_object(NU_MTPF_DRVR* d, UINT32 handle) {
  NU_MTPF_OBJ* o = handle ? NU_MTPF_Obj_Find_Global(d, handle) : nullptr;
  if (!o || o->assoc_type == 1 || o->protection == 0x8003) return nullptr;
  return o;
}

// Sends `count` bytes of the open file from where it stands; the last chunk marked as such.
// A read that fails once the data phase has begun fills the rest with zeros and makes the
// response Incomplete_Transfer, so the PC drops what it got.
STATUS send_file(NU_MTPF_DRVR* d, t_int32 fd, UINT32 count, UINT8* chunk, const char* who, UINT16* code) {
  UINT32 sent = 0;
  while (sent < count) {
    const UINT32 want = count - sent < MTP_FILE_CHUNK ? count - sent : MTP_FILE_CHUNK;
    UINT32 n = want;
    if (*code == MTP_RESP_OK) {
      const t_int32 got = qnv5_read(fd, chunk, want);
      if (got <= 0) {
        DBG_LINE(KERROR, "%s read Err no = %d", who, static_cast<int>(qnv5_get_errno()));
        *code = kRespIncompleteTransfer;
      } else {
        n = static_cast<UINT32>(got);
      }
    }
    if (*code != MTP_RESP_OK) std::memset(chunk, 0, n);
    const STATUS st = d->tsp->Send_Data(d->tsp->port, chunk, n, count, sent + n == count ? 2 : 1);
    if (st != NU_SUCCESS) {
      DBG_LINE(KERROR, "%s - Send Data error.", who);
      return st;
    }
    sent += n;
  }
  return NU_SUCCESS;
}

// What a file that cannot be read answers: one the drive no longer holds is no object any
// more, any other failure is the device's own.
UINT16 refusal_for(t_int32 error) {
  return error == QNV5_ENOENT || error == QNV5_ENOTDIR || error == QNV5_EINVALIDPATH ? MTP_RESP_INVALID_HANDLE
                                                                                      : MTP_RESP_GENERAL_ERROR;
}

// Sends `count` bytes of the object's file from `offset` (the caller checked they exist).
// `*code` is the response the operation gives when the returned status is NU_SUCCESS: a file
// that does not open or seek is refused before any data goes out.
STATUS send_object_bytes(NU_MTPF_DRVR* d, NU_MTPF_OBJ* o, UINT32 offset, UINT32 count, const char* who,
                         UINT16* code) {
  *code = MTP_RESP_OK;
  UNICHAR path[MTP_PATH_BUFFER + 1];
  if (!MTP_Get_FullFilePath(o, path, 1)) {
    *code = MTP_RESP_INVALID_HANDLE;
    return NU_SUCCESS;
  }
  const t_int32 fd = qnv5_open(path, O_RDONLY);
  if (fd < 0) {
    const t_int32 error = qnv5_get_errno();
    DBG_LINE(KERROR, "%s OpenFile Err. %d", who, static_cast<int>(error));
    *code = refusal_for(error);
    return NU_SUCCESS;
  }
  if (offset && qnv5_lseek(fd, offset, SEEK_SET) != static_cast<off_t>(offset)) {
    DBG_LINE(KERROR, "%s lseek Err no = %d", who, static_cast<int>(qnv5_get_errno()));
    qnv5_close(fd);
    *code = MTP_RESP_GENERAL_ERROR;
    return NU_SUCCESS;
  }
  STATUS st = NU_SUCCESS;
  if (count == 0) {
    st = NU_MTPF_Send_Dataset(d, nullptr, 0);
  } else {
    DBG_LINE(KMTP, "total_length = %d\r\n", static_cast<int>(count));
    UINT8* chunk = static_cast<UINT8*>(take(d, MTP_FILE_CHUNK));
    st = chunk ? send_file(d, fd, count, chunk, who, code) : NU_MTPF_MEM_FAIL;
    if (chunk) NU_Deallocate_Memory(chunk);
    if (d->app && d->app->Media_Access_Cmplt) d->app->Media_Access_Cmplt(d->app->context);
  }
  qnv5_close(fd);
  return st;
}

// The byte count the file has now; false, with the response that refuses the read, when the
// drive does not hold it as the object's path names it.
bool file_size(NU_MTPF_OBJ* o, UINT32* size, UINT16* refusal) {
  UNICHAR path[MTP_PATH_BUFFER + 1];
  t_stat st;
  *size = 0;
  if (!MTP_Get_FullFilePath(o, path, 1)) {
    *refusal = MTP_RESP_INVALID_HANDLE;
    return false;
  }
  if (qnv5_stat(path, &st) != 0) {
    const t_int32 error = qnv5_get_errno();
    DBG_LINE(KERROR, "[MTP] stat Err no = %d", static_cast<int>(error));
    *refusal = refusal_for(error);
    return false;
  }
  if (st.st_mode & 0x10) {
    *refusal = MTP_RESP_INVALID_HANDLE;
    return false;
  }
  *size = st.st_size;
  return true;
}

// ---- Deleting ----------------------------------------------------------------------------

struct DeleteResult {
  bool kept = false;  // something protected (or a file the drive kept) stayed
};

// A file marked read-only on the drive is as protected as one the PC protected.
bool read_only_on_drive(NU_MTPF_OBJ* o) {
  UNICHAR path[MTP_PATH_BUFFER + 1];
  t_stat st;
  return MTP_Get_FullFilePath(o, path, 1) && qnv5_stat(path, &st) == 0 && (st.st_mode & 0x01);
}

// Removes the object and what is below it, bottom-up; true when the object itself went.
bool delete_tree(NU_MTPF_DRVR* d, NU_MTPF_OBJ* o, UINT16 format, DeleteResult* r) {
  bool child_kept = false;
  for (NU_MTPF_OBJ* c = o->first_child; c;) {
    NU_MTPF_OBJ* next = c->next_sibling;
    if (!delete_tree(d, c, format, r)) child_kept = true;
    c = next;
  }
  if (format != 0 && o->format != format) return false;
  if (child_kept) return false;
  if (is_protected(o) || read_only_on_drive(o)) {
    r->kept = true;
    return false;
  }
  const UINT32 handle = o->handle, store = o->storage_id;
  if (d->app && d->app->Delete_Object && d->app->Delete_Object(d->app->context, store, handle) != NU_SUCCESS) {
    // The drive kept the file (read-only, say): so does the tree.
    r->kept = true;
    return false;
  }
  NU_MTPF_Obj_Delete(d, handle);
  MTP_FUN_Refresh_Free_Space(d, store);
  return true;
}

// ---- Files for move and copy ----------------------------------------------------------------

bool copy_file(const UNICHAR* from, const UNICHAR* to, UINT8* chunk) {
  const t_int32 in = qnv5_open(from, O_RDONLY);
  if (in < 0) return false;
  const t_int32 out = qnv5_open(to, O_WRONLY | O_CREAT | O_TRUNC);
  if (out < 0) {
    qnv5_close(in);
    return false;
  }
  bool ok = true;
  for (;;) {
    const t_int32 got = qnv5_read(in, chunk, MTP_FILE_CHUNK);
    if (got < 0) ok = false;
    if (got <= 0) break;
    if (qnv5_write(out, chunk, static_cast<t_uint32>(got)) != got) {
      ok = false;
      break;
    }
  }
  qnv5_close(in);
  if (qnv5_close(out) != 0) ok = false;
  if (!ok) qnv5_unlink(to);
  return ok;
}

bool exists(const UNICHAR* path) {
  t_stat st;
  return qnv5_stat(path, &st) == 0;
}

// Name and folder of a full path: the folder keeps its closing "/".
VOID split(const UNICHAR* full, UNICHAR* name, UNICHAR* folder) {
  UINT32 n = 0, slash = 0;
  while (full[n]) {
    if (full[n] == u'/') slash = n + 1;
    ++n;
  }
  std::memcpy(folder, full, slash * sizeof(UNICHAR));
  folder[slash] = 0;
  std::memcpy(name, full + slash, (n - slash + 1) * sizeof(UNICHAR));
}

// The library rows of what moved from `from` to `to` follow it.
VOID move_rows(NU_MTPF_OBJ* o, const UNICHAR* from, const UNICHAR* to) {
  UNICHAR old_name[MTP_PATH_BUFFER + 1], old_folder[MTP_PATH_BUFFER + 2];
  UNICHAR new_name[MTP_PATH_BUFFER + 1], new_folder[MTP_PATH_BUFFER + 2];
  split(from, old_name, old_folder);
  split(to, new_name, new_folder);
  if (o->format == MTP_FMT_ASSOCIATION) {
    UINT32 ol = 0, nl = 0;
    while (from[ol]) old_folder[ol] = from[ol], ++ol;
    while (to[nl]) new_folder[nl] = to[nl], ++nl;
    old_folder[ol] = new_folder[nl] = u'/';
    old_folder[ol + 1] = new_folder[nl + 1] = 0;
    MTP_Rename_SubFolder_All(old_folder, new_folder);
  } else if (MTP_Is_Inserted_InDB(o->format)) {
    if (is_music(o->format)) RenameFile_InMusic(old_name, old_folder, new_name, new_folder);
    else RenameFile_InVideo(old_name, old_folder, new_name, new_folder);
  }
}

// Relinks the object below `up` of store `store` (root when `up` is the store's root).
VOID relink(NU_MTPF_OBJ* o, NU_MTPF_STORE* s, NU_MTPF_OBJ* up) {
  if (o->parent) {
    NU_MTPF_OBJ* p = o->parent;
    if (o->prev_sibling) o->prev_sibling->next_sibling = o->next_sibling;
    else p->first_child = o->next_sibling;
    if (o->next_sibling) o->next_sibling->prev_sibling = o->prev_sibling;
    else p->last_child = o->prev_sibling;
  }
  o->parent = up;
  o->next_sibling = nullptr;
  o->prev_sibling = up->last_child;
  if (up->last_child) up->last_child->next_sibling = o;
  else up->first_child = o;
  up->last_child = o;
  o->parent_handle = up->handle;
  // The object and everything below it now belong to the new store.
  for (NU_MTPF_OBJ* x = o; x; x = NU_MTPF_Obj_Next(o, x == o ? nullptr : x)) {
    x->storage_id = s->id;
    if (NU_MTPF_PROP_VAL* sv = NU_MTPF_Obj_Get_PropVal(x, MTP_PROP_STORAGE_ID)) sv->value.lo = s->id;
  }
  if (NU_MTPF_PROP_VAL* pv = NU_MTPF_Obj_Get_PropVal(o, MTP_PROP_PARENT_OBJECT)) pv->value.lo = up->handle;
}

// The target of a move or copy: its store (0x2008 when none), its parent object (0x201A).
UINT16 target(NU_MTPF_DRVR* d, UINT32 storage, UINT32 parent, NU_MTPF_STORE** s, NU_MTPF_OBJ** up) {
  *s = storage ? NU_MTPF_Store_Find(d, storage) : nullptr;
  if (!*s) return MTP_RESP_INVALID_STORAGE;
  *up = &(*s)->root;
  if (parent != 0 && parent != 0xFFFFFFFF) {
    *up = NU_MTPF_Obj_Find(d, storage, parent);
    if (!*up) return kRespInvalidParent;
    if ((*up)->format != MTP_FMT_ASSOCIATION) return kRespInvalidParent;
  }
  return MTP_RESP_OK;
}

bool below(NU_MTPF_OBJ* o, NU_MTPF_OBJ* maybe_child) {
  for (NU_MTPF_OBJ* x = maybe_child; x; x = x->parent) {
    if (x == o) return true;
  }
  return false;
}

// The path the object would have below `up` of store `s` (the tree briefly relinked to ask).
bool path_below(NU_MTPF_OBJ* o, NU_MTPF_STORE* s, NU_MTPF_OBJ* up, UNICHAR* out) {
  NU_MTPF_OBJ probe = *o;
  probe.parent = up;
  probe.storage_id = s->id;
  return MTP_Get_FullFilePath(&probe, out, 1);
}

}  // namespace

VOID MTP_FUN_Refresh_Free_Space(NU_MTPF_DRVR* d, UINT32 store) {
  NU_MTPF_STORE* s = NU_MTPF_Store_Find(d, store);
  if (!s) return;
  const UINT64 free_bytes = MTP_Get_FreeMemSize(store == NU_USB_Store2_ID ? u"/b/" : u"/a/");
  s->free_space = free_bytes;
}

STATUS MTP_FUN_Get_Num_Of_Objs_Handler(NU_MTPF_DRVR* d) {
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  UINT32 n = 0;
  const UINT16 code = for_each_listed(d, param(d, 0), static_cast<UINT16>(param(d, 1)), param(d, 2),
                                      [&n](NU_MTPF_OBJ*) { ++n; });
  if (code != MTP_RESP_OK) return respond(d, code);
  return respond1(d, MTP_RESP_OK, n);
}

STATUS MTP_FUN_Get_Obj_Handles_Handler(NU_MTPF_DRVR* d) {
  // The listed folder's values are built before the list, outside the lock: the build asks
  // the library, which may take a while.
  const UINT32 parent = param(d, 2);
  if (parent != 0 && parent != 0xFFFFFFFF) {
    NU_Release_Semaphore(&d->lock);
    MTP_FUN_Obj_Build_Prop_RealTime(d, parent);
    NU_Obtain_Semaphore(&d->lock, NU_SUSPEND);
  }
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  bytes::Writer w(d->data_buf, NU_MTPF_DATA_BUFFER);
  w.Le32(0);
  UINT32 n = 0;
  const UINT16 code = for_each_listed(d, param(d, 0), static_cast<UINT16>(param(d, 1)), parent,
                                      [&](NU_MTPF_OBJ* o) {
                                        w.Le32(o->handle);
                                        ++n;
                                      });
  if (code != MTP_RESP_OK) return respond(d, code);
  if (!w.Ok()) {
    // More handles than the data buffer holds: an array of its own.
    const UINT32 length = 4 + 4 * n;
    auto* big = static_cast<UINT8*>(take(d, length));
    if (!big) return NU_MTPF_MEM_FAIL;
    bytes::Writer b(big, length);
    b.Le32(n);
    for_each_listed(d, param(d, 0), static_cast<UINT16>(param(d, 1)), parent,
                    [&](NU_MTPF_OBJ* o) { b.Le32(o->handle); });
    const STATUS st = NU_MTPF_Send_Dataset_OK(d, big, b.Pos());
    NU_Deallocate_Memory(big);
    return st;
  }
  bytes::PutLe32(d->data_buf, n);
  return NU_MTPF_Send_Dataset_OK(d, d->data_buf, w.Pos());
}

STATUS MTP_FUN_Get_Obj_Info_Handler(NU_MTPF_DRVR* d) {
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  NU_MTPF_OBJ* o = param(d, 0) ? NU_MTPF_Obj_Find_Global(d, param(d, 0)) : nullptr;
  if (!o) return respond(d, MTP_RESP_INVALID_HANDLE);
  bytes::Writer w(d->data_buf, NU_MTPF_DATA_BUFFER);
  w.Le32(o->storage_id);
  w.Le16(o->format);
  w.Le16(o->protection);
  w.Le32(o->size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<UINT32>(o->size));
  w.Le16(o->thumb_format);
  for (UINT32 v : {o->thumb_size, o->thumb_width, o->thumb_height, o->image_width, o->image_height,
                   o->image_depth, o->parent_handle}) {
    w.Le32(v);
  }
  w.Le16(o->assoc_type);
  w.Le32(o->assoc_desc);
  w.Le32(o->seq_num);
  MTP_Put_Str(w, o->file_name);
  MTP_Put_Str(w, o->cap_date);
  MTP_Put_Str(w, o->mod_date);
  MTP_Put_Str(w, o->keywords);
  return NU_MTPF_Send_Dataset_OK(d, d->data_buf, w.Pos());
}

STATUS MTP_FUN_Get_Obj_Handler(NU_MTPF_DRVR* d) {
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  NU_MTPF_OBJ* o = readable_object(d, param(d, 0));
  if (!o) return respond(d, MTP_RESP_INVALID_HANDLE);
  // The tree's size may be older than the file: what is sent is what the file has. A file
  // that is not there is refused, never sent as an empty one.
  UINT32 now = 0;
  UINT16 code = MTP_RESP_OK;
  if (!file_size(o, &now, &code)) return respond(d, code);
  const STATUS st = send_object_bytes(d, o, 0, now, "Get_Obj_Handler()", &code);
  if (st != NU_SUCCESS) return st;
  return respond(d, code);
}

STATUS MTP_FUN_Get_Partial_Obj_Handler(NU_MTPF_DRVR* d) {
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  NU_MTPF_OBJ* o = readable_object(d, param(d, 0));
  if (!o) return respond(d, MTP_RESP_INVALID_HANDLE);
  // Past the end the PC gets what the file has, and its count as the response's parameter.
  const UINT32 offset = param(d, 1), want = param(d, 2);
  UINT32 size = 0;
  UINT16 code = MTP_RESP_OK;
  if (!file_size(o, &size, &code)) return respond(d, code);
  const UINT32 count = offset >= size ? 0 : (want < size - offset ? want : size - offset);
  const STATUS st = send_object_bytes(d, o, count ? offset : 0, count, "Get_Partial_Obj_Handler()", &code);
  if (st != NU_SUCCESS) return st;
  if (code != MTP_RESP_OK) return respond(d, code);
  return respond1(d, MTP_RESP_OK, count);
}

STATUS MTP_FUN_Get_Thumb_Handler(NU_MTPF_DRVR* d) {
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  NU_MTPF_OBJ* o = param(d, 0) ? NU_MTPF_Obj_Find_Global(d, param(d, 0)) : nullptr;
  return respond(d, o ? kRespNoThumbnail : MTP_RESP_INVALID_HANDLE);
}

STATUS MTP_FUN_Delete_Obj_Handler(NU_MTPF_DRVR* d) {
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  const UINT32 handle = param(d, 0);
  const UINT16 format = static_cast<UINT16>(param(d, 1));
  if (handle == 0) return respond(d, MTP_RESP_INVALID_HANDLE);
  if (handle == 0xFFFFFFFF) {
    UINT16 code = MTP_RESP_OK;
    for (NU_MTPF_STORE* s = d->stores; s; s = s->next) {
      DeleteResult r;
      for (NU_MTPF_OBJ* o = s->root.first_child; o;) {
        NU_MTPF_OBJ* next = o->next_sibling;
        delete_tree(d, o, format, &r);
        o = next;
      }
      code = r.kept ? kRespPartialDeletion : MTP_RESP_OK;
    }
    return respond(d, code);
  }
  NU_MTPF_OBJ* o = NU_MTPF_Obj_Find_Global(d, handle);
  if (!o) return respond(d, MTP_RESP_INVALID_HANDLE);
  if (is_protected(o) || read_only_on_drive(o)) return respond(d, kRespObjectWriteProtected);
  DeleteResult r;
  const bool gone = delete_tree(d, o, format, &r);
  if (gone || !r.kept) return respond(d, MTP_RESP_OK);
  // The object stayed: it holds something kept, or the drive kept its own file.
  return respond(d, o->first_child ? kRespPartialDeletion : kRespObjectWriteProtected);
}

STATUS MTP_FUN_Set_Obj_Prot_Handler(NU_MTPF_DRVR* d) {
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  NU_MTPF_OBJ* o = param(d, 0) ? NU_MTPF_Obj_Find_Global(d, param(d, 0)) : nullptr;
  if (!o) return respond(d, MTP_RESP_INVALID_HANDLE);
  const UINT16 status = static_cast<UINT16>(param(d, 1));
  o->protection = status;
  if (NU_MTPF_PROP_VAL* v = NU_MTPF_Obj_Get_PropVal(o, MTP_PROP_PROTECTION_STATUS)) {
    v->value.lo = status;
    v->set = NU_TRUE;
  }
  const STATUS st = respond(d, MTP_RESP_OK);
  if (d->app && d->app->Set_Protection) return d->app->Set_Protection(d->app->context, o->storage_id, o->handle, status);
  return st;
}

STATUS MTP_FUN_Move_Obj_Handler(NU_MTPF_DRVR* d) {
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  const UINT32 storage = param(d, 1);
  NU_MTPF_STORE* s = storage ? NU_MTPF_Store_Find(d, storage) : nullptr;
  if (!s) return respond(d, MTP_RESP_INVALID_STORAGE);
  if (s->access != 0) return respond(d, MTP_RESP_STORE_READ_ONLY);
  NU_MTPF_OBJ* o = param(d, 0) ? NU_MTPF_Obj_Find_Global(d, param(d, 0)) : nullptr;
  if (!o) return respond(d, MTP_RESP_INVALID_HANDLE);
  NU_MTPF_OBJ* up = nullptr;
  const UINT16 where = target(d, storage, param(d, 2), &s, &up);
  if (where != MTP_RESP_OK) return respond(d, where);
  // A folder cannot go below itself.
  if (below(o, up)) return respond(d, kRespInvalidParent);
  if (up == o->parent) return respond(d, MTP_RESP_OK);
  UNICHAR from[MTP_PATH_BUFFER + 1], to[MTP_PATH_BUFFER + 1];
  if (!MTP_Get_FullFilePath(o, from, 1) || !path_below(o, s, up, to) || exists(to)) {
    return respond(d, MTP_RESP_GENERAL_ERROR);
  }
  // The file moves first; only when the drive did so does the tree follow.
  if (o->storage_id == s->id || o->format == MTP_FMT_ASSOCIATION) {
    if (o->storage_id != s->id || qnv5_rename(from, to) != 0) {
      DBG_LINE(KERROR, "[MTP] move Err=%d", static_cast<int>(qnv5_get_errno()));
      return respond(d, MTP_RESP_GENERAL_ERROR);
    }
  } else {
    auto* chunk = static_cast<UINT8*>(take(d, MTP_FILE_CHUNK));
    if (!chunk) return NU_MTPF_MEM_FAIL;
    const bool ok = copy_file(from, to, chunk);
    NU_Deallocate_Memory(chunk);
    if (!ok || qnv5_unlink(from) != 0) {
      if (ok) qnv5_unlink(to);
      return respond(d, MTP_RESP_GENERAL_ERROR);
    }
  }
  if (o->ref_handle) {
    NU_MTPF_OBJ* holder = NU_MTPF_Obj_Find_Global(d, o->ref_handle);
    if (holder) {
      UINT32 kept = 0;
      for (UINT32 i = 0; i < holder->p_ref.count; ++i) {
        if (holder->p_ref.handles[i] != o->handle) holder->p_ref.handles[kept++] = holder->p_ref.handles[i];
      }
      holder->p_ref.count = kept;
    }
    o->ref_handle = 0;
  }
  const UINT32 old_store = o->storage_id;
  if (old_store != s->id) {
    if (NU_MTPF_STORE* os = NU_MTPF_Store_Find(d, old_store)) {
      if (os->free_objects != 0xFFFFFFFF) ++os->free_objects;
    }
    if (s->free_objects != 0xFFFFFFFF && s->free_objects) --s->free_objects;
  }
  relink(o, s, up);
  move_rows(o, from, to);
  MTP_FUN_Refresh_Free_Space(d, old_store);
  MTP_FUN_Refresh_Free_Space(d, s->id);
  const STATUS st = NU_SUCCESS;
  if (d->app && d->app->Move_Object) d->app->Move_Object(d->app->context, s->id, o->handle, up->handle);
  respond(d, MTP_RESP_OK);
  return st;
}

STATUS MTP_FUN_Copy_Obj_Handler(NU_MTPF_DRVR* d) {
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  const UINT32 storage = param(d, 1);
  NU_MTPF_STORE* s = storage ? NU_MTPF_Store_Find(d, storage) : nullptr;
  if (!s) return respond(d, MTP_RESP_INVALID_STORAGE);
  NU_MTPF_OBJ* o = param(d, 0) ? NU_MTPF_Obj_Find_Global(d, param(d, 0)) : nullptr;
  if (!o) return respond(d, MTP_RESP_INVALID_HANDLE);
  NU_MTPF_OBJ* up = nullptr;
  const UINT16 where = target(d, storage, param(d, 2), &s, &up);
  if (where != MTP_RESP_OK) return respond(d, where == kRespInvalidParent ? MTP_RESP_INVALID_HANDLE : where);
  // A copy beside its original would need the original's name; a folder's contents are not
  // copied, so only files are.
  if (up == o->parent || o->format == MTP_FMT_ASSOCIATION) return respond(d, kRespInvalidParent);
  if (s->free_objects == 0 || s->free_space < o->size) return respond(d, kRespStoreFull);
  UNICHAR from[MTP_PATH_BUFFER + 1], to[MTP_PATH_BUFFER + 1];
  if (!MTP_Get_FullFilePath(o, from, 1) || !path_below(o, s, up, to) || exists(to)) {
    return respond(d, MTP_RESP_GENERAL_ERROR);
  }
  auto* chunk = static_cast<UINT8*>(take(d, MTP_FILE_CHUNK));
  if (!chunk) return NU_MTPF_MEM_FAIL;
  const bool ok = copy_file(from, to, chunk);
  NU_Deallocate_Memory(chunk);
  if (!ok) return respond(d, MTP_RESP_GENERAL_ERROR);
  UINT32 h = 0;
  if (NU_MTPF_Obj_Add_New(d, s->id, up->handle, o->format, o->size, &h) != NU_SUCCESS) {
    qnv5_unlink(to);
    return respond(d, kRespStoreFull);
  }
  NU_MTPF_OBJ* c = NU_MTPF_Obj_Find(d, s->id, h);
  c->protection = o->protection;
  c->thumb_format = o->thumb_format;
  c->image_width = o->image_width;
  c->image_height = o->image_height;
  c->image_depth = o->image_depth;
  c->assoc_type = o->assoc_type;
  c->assoc_desc = o->assoc_desc;
  NU_MTPF_Str_Set(d, &c->file_name, o->file_name.str);
  NU_MTPF_Str_Set(d, &c->cap_date, o->cap_date.str);
  NU_MTPF_Str_Set(d, &c->mod_date, o->mod_date.str);
  NU_MTPF_Str_Set(d, &c->keywords, o->keywords.str);
  NU_MTPF_Obj_Build_Supp_Prop(d, s->id, h);
  for (UINT16 i = 0; i < c->num_props; ++i) {
    NU_MTPF_PROP_VAL* src = NU_MTPF_Obj_Get_PropVal(o, c->props[i].prop_code);
    if (!src || !src->set) continue;
    if (src->value.str.str) NU_MTPF_Str_Set(d, &c->props[i].value.str, src->value.str.str);
    c->props[i].value.lo = src->value.lo;
    c->props[i].value.hi = src->value.hi;
    c->props[i].set = NU_TRUE;
  }
  if (NU_MTPF_PROP_VAL* v = NU_MTPF_Obj_Get_PropVal(c, MTP_PROP_PARENT_OBJECT)) v->value.lo = up->handle;
  if (NU_MTPF_PROP_VAL* v = NU_MTPF_Obj_Get_PropVal(c, MTP_PROP_STORAGE_ID)) v->value.lo = s->id;
  MTP_FUN_Refresh_Free_Space(d, s->id);
  respond1(d, MTP_RESP_OK, h);
  if (d->app && d->app->Copy_Object) d->app->Copy_Object(d->app->context, o->handle, h, s->id, up->handle);
  return NU_SUCCESS;
}

STATUS MTP_FUN_Get_Obj_Ref_Handler(NU_MTPF_DRVR* d) {
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  NU_MTPF_OBJ* o = param(d, 0) ? NU_MTPF_Obj_Find_Global(d, param(d, 0)) : nullptr;
  if (!o) return respond(d, MTP_RESP_INVALID_HANDLE);
  // A playlist's references come from the library until the PC has given it some.
  if (o->format == MTP_FMT_ABSTRACT_AV_PLAYLIST && o->p_ref.count == 0) MTP_DB_Set_Obj_Ref(d, o);
  bytes::Writer w(d->data_buf, NU_MTPF_DATA_BUFFER);
  w.Le32(o->p_ref.count);
  for (UINT32 i = 0; i < o->p_ref.count; ++i) w.Le32(o->p_ref.handles[i]);
  if (!w.Ok()) return respond(d, MTP_RESP_GENERAL_ERROR);
  return NU_MTPF_Send_Dataset_OK(d, d->data_buf, w.Pos());
}

STATUS MTP_FUN_Set_Obj_Ref_Handler(NU_MTPF_DRVR* d) {
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  auto* buf = static_cast<UINT8*>(take(d, kRefBufferBytes));
  if (!buf) return NU_MTPF_MEM_FAIL;
  UINT32 got = 0;
  const STATUS st = NU_MTPF_Get_Dataset(d, buf, kRefBufferBytes, &got);
  if (st != NU_SUCCESS) {
    NU_Deallocate_Memory(buf);
    return respond(d, MTP_RESP_GENERAL_ERROR);
  }
  NU_MTPF_OBJ* o = param(d, 0) ? NU_MTPF_Obj_Find_Global(d, param(d, 0)) : nullptr;
  if (!o) {
    NU_Deallocate_Memory(buf);
    return respond(d, MTP_RESP_INVALID_HANDLE);
  }
  // Only the handles that arrived count, whatever the count says.
  UINT32 count = got >= 4 ? bytes::Le32(buf) : 0;
  if (got < 4 || count > (got - 4) / 4) {
    NU_Deallocate_Memory(buf);
    return respond(d, MTP_RESP_INVALID_PARAMETER);
  }
  UINT32* handles = reinterpret_cast<UINT32*>(buf + 4);
  for (UINT32 i = 0; i < count; ++i) {
    const UINT8* p = buf + 4 + 4 * i;
    handles[i] = bytes::Le32(p);
    if (!NU_MTPF_Obj_Find_Global(d, handles[i])) {
      NU_MTPF_Obj_Set_Refs(d, o->handle, nullptr, 0);
      NU_Deallocate_Memory(buf);
      return respond(d, kRespInvalidReference);
    }
  }
  const STATUS set = NU_MTPF_Obj_Set_Refs(d, o->handle, handles, count);
  NU_Deallocate_Memory(buf);
  if (set != NU_SUCCESS) return respond(d, MTP_RESP_GENERAL_ERROR);
  respond(d, MTP_RESP_OK);
  if (d->app && d->app->Set_Obj_Ref) return d->app->Set_Obj_Ref(d->app->context, o->handle);
  return NU_SUCCESS;
}

STATUS MTP_FUN_WMP_METADATA_ROUNDTRIP_Handler(NU_MTPF_DRVR* d) { return respond(d, MTP_RESP_NOT_SUPPORTED); }

VOID MTP_FUN_Register_Obj_Handlers(NU_MTPF_DRVR* d) {
  struct Entry {
    UINT16 code;
    NU_MTPF_OP_HANDLER handler;
  };
  const Entry table[] = {
      {0x1006, MTP_FUN_Get_Num_Of_Objs_Handler}, {0x1007, MTP_FUN_Get_Obj_Handles_Handler},
      {0x1008, MTP_FUN_Get_Obj_Info_Handler},    {0x1009, MTP_FUN_Get_Obj_Handler},
      {0x100A, MTP_FUN_Get_Thumb_Handler},       {0x100B, MTP_FUN_Delete_Obj_Handler},
      {0x1012, MTP_FUN_Set_Obj_Prot_Handler},    {0x1019, MTP_FUN_Move_Obj_Handler},
      {0x101A, MTP_FUN_Copy_Obj_Handler},        {0x101B, MTP_FUN_Get_Partial_Obj_Handler},
      {0x9810, MTP_FUN_Get_Obj_Ref_Handler},     {0x9811, MTP_FUN_Set_Obj_Ref_Handler},
      {0x9201, MTP_FUN_WMP_METADATA_ROUNDTRIP_Handler},
  };
  for (const Entry& e : table) {
    if (e.code >= NU_MTPF_PTP_FIRST && e.code <= NU_MTPF_PTP_LAST) d->ptp_ops[e.code - NU_MTPF_PTP_FIRST] = e.handler;
    else if (e.code >= NU_MTPF_MTP_FIRST && e.code <= NU_MTPF_MTP_LAST) d->mtp_ops[e.code - NU_MTPF_MTP_FIRST] = e.handler;
    else d->ext_ops[e.code - NU_MTPF_EXT_FIRST] = e.handler;
  }
}
