// The session objects live in "MTP_Mem_Pool" and the kit's own pool after it; both are
// rebuilt by every start, so nothing of a session outlives it but what the callbacks changed
// on the drives.

#include "usb/mtp_start.h"

#include <cstring>

#include "DBGUTL/debug.h"
#include "MsgRouter/inc/msgrouter.h"
#include "QNV5/API/qnv5.h"
#include "base/base/memory_areas.h"
#include "base/panic.h"
#include "platform/mtpkit/nu_usbf_mtp.h"
#include "platform/port/addr.h"
#include "usb/mtp_config.h"
#include "usb/mtp_db_bridge.h"
#include "usb/mtp_obj_hndl.h"
#include "usb/mtp_paths.h"
#include "usb/mtp_prop_hndl.h"
#include "usb/mtp_upload.h"
#include "usb/ums_mtp.h"
#include "usb/usb_int.h"

NU_MEMORY_POOL MTP_Mem_Pool;
VOID* Next_Avail_Memory = nullptr;
CHAR gMtpImei[32] = "000000000000000";

namespace {

NU_USBF NU_USB_MTP_Singleton;
NU_USBF_STACK NU_USB_MTP_Stack;
NU_USBF_MTP* NU_USB_MTP_Transp_Drvr = nullptr;
bool g_pool_made = false;
// How far the session's build got: the teardown deletes what was made and nothing else.
bool g_usbf_made = false;
bool g_stack_made = false;

// The MTP personality: the maker's vendor ID with the MTP product ID (the mass-storage one
// plus 1), still-image interface 6/1/1 with bulk 0x01 and 0x82 and interrupt 0x83.
const UINT8 kDevice[18] = {18, 1, 0x00, 0x02, 0, 0, 0, 64, 0x55, 0xF0, 0x41, 0x4B,
                           0x00, 0x01, 1, 2, 3, 1};
#define MTP_CONFIG(mp_lo, mp_hi, interval)                               \
  {9, 2, 39, 0, 1, 1, 0, 0xC0, 0, 9, 4, 0, 0, 3, 6, 1, 1, 0,             \
   7, 5, 0x01, 2, mp_lo, mp_hi, 0, 7, 5, 0x82, 2, mp_lo, mp_hi, 0,       \
   7, 5, 0x83, 3, 64, 0, interval}
const UINT8 kConfigHigh[39] = MTP_CONFIG(0x00, 0x02, 4);
const UINT8 kConfigFull[39] = MTP_CONFIG(0x40, 0x00, 64);
#undef MTP_CONFIG
const UINT8 kLanguages[4] = {4, 3, 0x09, 0x04};
const UINT8 kMaker[40] = {40, 3, 'T', 0, 'A', 0, 'L', 0, 'V', 0, 'O', 0, 'R', 0, 'A', 0, ' ', 0,
                          'E', 0, 'L', 0, 'E', 0, 'C', 0, 'T', 0, 'R', 0, 'O', 0, 'N', 0, 'I', 0,
                          'C', 0, 'S', 0};
const UINT8 kProduct[18] = {18, 3, 'T', 0, 'K', 0, 'X', 0, '-', 0, 'K', 0, '4', 0, '1', 0, '0', 0};
// The Microsoft OS string: "MSFT100" and the vendor code the compatible ID is asked with.
const UINT8 kOsString[18] = {18, 3, 'M', 0, 'S', 0, 'F', 0, 'T', 0, '1', 0, '0', 0, '0', 0, 0x6F, 0};
UINT8 g_serial[100];
const UINT8* g_strings[4] = {kLanguages, kMaker, kProduct, g_serial};
NU_USB_DEVICE mtp_func_device;

NU_MTPF_TRANSPORT NU_USB_MTP_Tsp_Callback_Table = {
    nullptr, NU_USBF_MTP_Init, NU_USBF_MTP_Deinit, NU_USBF_MTP_Send_Data, NU_USBF_MTP_Get_Data,
    NU_USBF_MTP_Send_Response, NU_USBF_MTP_Send_Event, NU_USBF_MTP_Cancel_Xfer};

VOID fail(const char* text) {
  DBG_LINE(KERROR, "%s", text);
  ASSERT(0);
}

// Opens a folder and, when it is not there, creates it; the file system's error number when
// it can be neither opened nor made, else 0.
t_int32 ensure_folder(const t_char* path) {
  if (t_DIR* d = qnv5_opendir(path)) {
    qnv5_closedir(d);
    return 0;
  }
  const t_int32 open_error = qnv5_get_errno();
  if (open_error == QNV5_EACCESS) return open_error;
  if (qnv5_mkdir(path, 2) != 0) return qnv5_get_errno();
  return 0;
}

// ---- The library's side --------------------------------------------------------------------

constexpr UINT32 MTP_PLAYLIST_MUSIC = 0x7001, MTP_PLAYLIST_VIDEO = 0x7002, MTP_PLAYLIST_ALBUM = 0x7003;
constexpr UINT32 kMaxReferences = 100;

bool is_music(UINT16 f) { return MTP_Is_Song_Format(f); }
bool is_video(UINT16 f) { return f == MTP_FMT_WMV || f == MTP_FMT_ASF; }
bool is_picture(UINT16 f) { return f == MTP_FMT_GIF || f == MTP_FMT_EXIF_JPEG || f == MTP_FMT_BMP; }

// The object's folder path and the name its file has there; false when it has no path.
bool name_and_folder(NU_MTPF_OBJ* o, UNICHAR* name, UNICHAR* folder) {
  UNICHAR full[MTP_PATH_BUFFER + 1];
  if (!MTP_Get_FullFilePath(o, full, 1) || !MTP_Get_FullFilePath(o, folder, 0)) return false;
  UINT32 f = 0, n = 0;
  while (folder[f]) ++f;
  while (full[f + n]) {
    name[n] = full[f + n];
    ++n;
  }
  name[n] = 0;
  return true;
}

VOID MTP_DB_Delete_PlayList(const UNICHAR* name) {
  if (!name || !name[0]) return;
  if (RemovePlaylist_InMusic(name) != 0) DBG_LINE(KERROR, "[MTP] RemovePlaylist Err %s(%d)\n", __FILE__, __LINE__);
  if (RemovePlaylist_InVideo(name) != 0) DBG_LINE(KERROR, "[MTP] RemovePlaylist Err %s(%d)\n", __FILE__, __LINE__);
  if (RemovePlaylist_InAlbum(name) != 0) DBG_LINE(KERROR, "[MTP] RemovePlaylist Err %s(%d)\n", __FILE__, __LINE__);
}

VOID MTP_DB_Create_PlayList(const UNICHAR* name, UINT32 sel) {
  if (!name || !name[0]) return;
  const INT32 rc = sel == MTP_PLAYLIST_MUSIC   ? AddPlaylist_InMusic(name)
                   : sel == MTP_PLAYLIST_VIDEO ? AddPlaylist_InVideo(name)
                                               : AddPlaylist_InAlbum(name);
  if (rc != 0) DBG_LINE(KERROR, "[MTP] AddPlaylist Err %s(%d)\n", __FILE__, __LINE__);
}

// A file the library has no row for is not added: an entry of file ID 0 would name nothing.
VOID MTP_DB_AddFile_ToPlaylist(NU_MTPF_OBJ* item, const UNICHAR* list, UINT32 sel) {
  if (!list || !list[0]) return;
  UNICHAR name[MTP_PATH_BUFFER + 1], folder[MTP_PATH_BUFFER + 1];
  if (!name_and_folder(item, name, folder)) return;
  UINT32 id = 0;
  const INT32 found = sel == MTP_PLAYLIST_MUSIC ? GetFileIDByName_InMusic(name, folder, &id)
                                                : GetFileIDByName_InVideo(name, folder, &id);
  if (found != 0) DBG_LINE(KERROR, "[MTP] GetFileIDByName Err, %s(%d)", __FILE__, __LINE__);
  if (id == 0) return;
  const INT32 rc = sel == MTP_PLAYLIST_MUSIC   ? AddFileToPlaylist_InMusic(id, list)
                   : sel == MTP_PLAYLIST_VIDEO ? AddFileToPlaylist_InVideo(id, list)
                                               : AddFileToPlaylist_InAlbum(id, list);
  if (rc != 0) DBG_LINE(KERROR, "[MTP] AddFileToPlaylist Err, %s(%d)", __FILE__, __LINE__);
}

// Entries walked by the last folder rename.
UINT32 RenameSubFolderLoopCnt = 0;

// ---- Callbacks ----------------------------------------------------------------------------

STATUS On_Connect(VOID*) {
  DBG_LINE(KMTP, "MTP_ALERT : Connected.");
  return NU_SUCCESS;
}
STATUS On_Disconnect(VOID*) {
  DBG_LINE(KMTP, "MTP_ALERT : Disconnected.");
  return NU_SUCCESS;
}
STATUS On_Open_Session(VOID*, UINT32 id) {
  DBG_LINE(KMTP, "MTP_ALERT : Session opened. %x", static_cast<unsigned>(id));
  return NU_SUCCESS;
}
STATUS On_Close_Session(VOID*, UINT32 id) {
  DBG_LINE(KMTP, "MTP_ALERT : Session closed. %x", static_cast<unsigned>(id));
  return NU_SUCCESS;
}
STATUS On_Device_Reset(VOID*) {
  DBG_LINE(KMTP, "MTP_ALERT : Device reset.");
  return NU_SUCCESS;
}
STATUS On_Self_Test(VOID*, UINT16 t) {
  DBG_LINE(KMTP, "MTP_ALERT : Self test. %x", static_cast<unsigned>(t));
  return NU_SUCCESS;
}
STATUS On_Power_Down(VOID*) {
  DBG_LINE(KMTP, "MTP_ALERT : Power down.");
  return NU_SUCCESS;
}
STATUS On_Get_Obj_Data(VOID*, UINT32 s, UINT32 h, UINT32 size, UINT32*) {
  DBG_LINE(KMTP, "MTP_ALERT : Object data read. %x %x %x", static_cast<unsigned>(s),
           static_cast<unsigned>(h), static_cast<unsigned>(size));
  return NU_SUCCESS;
}
STATUS On_Get_Thumb_Data(VOID*, UINT32 s, UINT32 h, UINT32 size, UINT8*, UINT32*) {
  DBG_LINE(KMTP, "MTP_ALERT : Thumbnail read. %x %x %x", static_cast<unsigned>(s),
           static_cast<unsigned>(h), static_cast<unsigned>(size));
  return NU_SUCCESS;
}
STATUS On_Get_Partial_Obj(VOID*, UINT32 s, UINT32 h, UINT32 offset, UINT32 bytes, UINT8*, UINT32) {
  DBG_LINE(KMTP, "MTP_ALERT : Partial object read. %x %x %x %x", static_cast<unsigned>(s),
           static_cast<unsigned>(h), static_cast<unsigned>(offset), static_cast<unsigned>(bytes));
  return NU_SUCCESS;
}

// A folder the PC made is made on the drive; one that is there already is fine.
STATUS On_New_Object_Added(VOID*, UINT32 store, UINT32 handle) {
  if (handle == 0) return NU_SUCCESS;
  NU_MTPF_OBJ* o = NU_MTPF_Obj_Find(NU_USB_MTP_Driver, store, handle);
  if (!o) {
    DBG_LINE(KERROR, "[MTP] Object handle is Not Available!%s(%d)", __FILE__, __LINE__);
    ASSERT(0);
    return NU_SUCCESS;
  }
  if (o->format != MTP_FMT_ASSOCIATION) return NU_SUCCESS;
  UNICHAR path[MTP_PATH_BUFFER + 1];
  if (!MTP_Get_FullFilePath(o, path, 1)) return 1;
  if (qnv5_mkdir(path, 2) != 0) {
    if (qnv5_get_errno() == QNV5_EEXIST) return NU_SUCCESS;
    DBG_LINE(KMTP, "[MTP] On_New_Object_Added()  Create _Folder Err %s(%d)\n", __FILE__, __LINE__);
    return 1;
  }
  UINT8 guid[16];
  MTP_vHashWCStrToGUID(path, guid);
  NU_MTPF_Obj_Set_PropVal_Int(NU_USB_MTP_Driver, store, handle, MTP_PROP_PERSISTENT_UID, guid);
  return NU_SUCCESS;
}

STATUS On_Set_Obj_Data(VOID*, UINT32 s, UINT32 h, UINT32 size, UINT32 data) {
  DBG_LINE(KMTP, "MTP_ALERT : Object data written. %x %x %x %x", static_cast<unsigned>(s),
           static_cast<unsigned>(h), static_cast<unsigned>(size), static_cast<unsigned>(data));
  return NU_SUCCESS;
}
STATUS On_Media_Access_Cmplt(VOID*) {
  DBG_LINE(KMTP, "MTP_ALERT : Media access complete.");
  return NU_SUCCESS;
}

bool still_there(const UNICHAR* path) {
  t_stat st;
  return qnv5_stat(path, &st) == 0;
}

// The object's file or folder goes from the drive. Only what this callback opened is closed:
// the other tasks' files, the library's database among them, stay open.
STATUS On_Delete_Object(VOID*, UINT32 store, UINT32 handle) {
  NU_MTPF_OBJ* o = NU_MTPF_Obj_Find(NU_USB_MTP_Driver, store, handle);
  if (!o) {
    DBG_LINE(KERROR, "[MTP] On_Delete_Object() find global Err %s(%d)\n", __FILE__, __LINE__);
    ASSERT(0);
    return NU_SUCCESS;
  }
  UNICHAR path[MTP_PATH_BUFFER + 1];
  if (!MTP_Get_FullFilePath(o, path, 1)) return NU_SUCCESS;
  if (o->format == MTP_FMT_ASSOCIATION) {
    t_DIR* dir = qnv5_opendir(path);
    if (!dir) {
      DBG_LINE(KERROR, "[MTP] On_Delete_Object() : Opendir Err errno = %d,  %s(%d)",
               static_cast<int>(qnv5_get_errno()), __FILE__, __LINE__);
    } else {
      if (qnv5_cleandir(dir) != 0) {
        DBG_LINE(KERROR, "[MTP] On_Delete_Object() : cleandir Err errno = %d,  %s(%d)",
                 static_cast<int>(qnv5_get_errno()), __FILE__, __LINE__);
      }
      if (qnv5_closedir(dir) != 0) {
        DBG_LINE(KERROR, "[MTP] On_Delete_Object() : closedir Err errno = %d,  %s(%d)",
                 static_cast<int>(qnv5_get_errno()), __FILE__, __LINE__);
      }
    }
    if (qnv5_rmdir(path) != 0) {
      DBG_LINE(KERROR, "[MTP] On_Delete_Object() : rmdir Err errno = %d,  %s(%d)",
               static_cast<int>(qnv5_get_errno()), __FILE__, __LINE__);
      if (still_there(path)) return 1;
    }
  } else {
    if (qnv5_unlink(path) != 0) {
      DBG_LINE(KERROR, "[MTP] On_Delete_Object() : unlink Err errno = %d,  %s(%d)",
               static_cast<int>(qnv5_get_errno()), __FILE__, __LINE__);
      // A file the drive keeps (read-only) keeps its object and its rows.
      if (still_there(path)) return 1;
    }
    UNICHAR name[MTP_PATH_BUFFER + 1], folder[MTP_PATH_BUFFER + 1];
    if (name_and_folder(o, name, folder)) {
      if (is_music(o->format)) RemoveFileByPath_InMusic(name, folder);
      else if (is_video(o->format) || is_picture(o->format)) RemoveFileByPath_InVideo(name, folder);
      else if (o->format == MTP_FMT_ABSTRACT_AV_PLAYLIST) {
        MTP_Get_Playlist_Name(name, name);
        MTP_DB_Delete_PlayList(name);
      }
    }
  }
  DBG_LINE(KMTP, "MTP_ALERT : Object deleted. %x %x", static_cast<unsigned>(handle),
           static_cast<unsigned>(store));
  return NU_SUCCESS;
}

STATUS On_Move_Object(VOID*, UINT32 s, UINT32 h, UINT32 parent) {
  DBG_LINE(KMTP, "MTP_ALERT : Object moved. %x %x %x", static_cast<unsigned>(s),
           static_cast<unsigned>(h), static_cast<unsigned>(parent));
  return NU_SUCCESS;
}
STATUS On_Copy_Object(VOID*, UINT32 h, UINT32 nh, UINT32 s, UINT32 parent) {
  DBG_LINE(KMTP, "MTP_ALERT : Object copied. %x %x %x %x", static_cast<unsigned>(h),
           static_cast<unsigned>(nh), static_cast<unsigned>(s), static_cast<unsigned>(parent));
  return NU_SUCCESS;
}
STATUS On_Initiate_Capture(VOID*, UINT32 s, UINT16 f, UINT32 t) {
  DBG_LINE(KMTP, "MTP_ALERT : Capture initiated. %x %x %x", static_cast<unsigned>(s),
           static_cast<unsigned>(f), static_cast<unsigned>(t));
  return NU_SUCCESS;
}
STATUS On_Open_Capture_Start(VOID*, UINT32 s, UINT16 f, UINT32 id) {
  DBG_LINE(KMTP, "MTP_ALERT : Open capture started. %x %x %x", static_cast<unsigned>(s),
           static_cast<unsigned>(f), static_cast<unsigned>(id));
  return NU_SUCCESS;
}
STATUS On_Open_Capture_Stop(VOID*, UINT32 id) {
  DBG_LINE(KMTP, "MTP_ALERT : Open capture stopped. %x", static_cast<unsigned>(id));
  return NU_SUCCESS;
}
// A format empties the store's media folder on the drive (a "WMPInfo.xml" directly in it
// stays) and its rows of the library; the kit then drops the store's objects.
STATUS On_Storage_Format(VOID*, UINT32 s, UINT16 f) {
  if (s != NU_USB_Store1_ID && s != NU_USB_Store2_ID) return 1;
  const UINT8 internal = s == NU_USB_Store1_ID ? 1 : 0;
  RemoveAllFiles_InVideo(internal);
  RemoveAllFiles_InMusic(internal);
  DBG_LINE(KMTP, "[MTP] End Of DB Format!!");
  MTP_FUN_DIR_ALL_FORMAT(internal ? u"/a/Media player" : u"/b/Media player");
  DBG_LINE(KMTP, "[MTP] End Of FS Format!!");
  if (NU_USB_MTP_Driver) MTP_FUN_Refresh_Free_Space(NU_USB_MTP_Driver, s);
  DBG_LINE(KMTP, "MTP_ALERT : Store Formatted. %x %x", static_cast<unsigned>(s), static_cast<unsigned>(f));
  return NU_SUCCESS;
}
STATUS On_Set_Protection(VOID*, UINT32 s, UINT32 h, UINT16 p) {
  DBG_LINE(KMTP, "MTP_ALERT : Protection set. %x %x %x", static_cast<unsigned>(s),
           static_cast<unsigned>(h), static_cast<unsigned>(p));
  return NU_SUCCESS;
}
STATUS On_Set_Dev_Prop_Value(VOID*, UINT16 code, VOID*, UINT32 size) {
  DBG_LINE(KMTP, "MTP_ALERT : Device property set. %x %x", static_cast<unsigned>(code),
           static_cast<unsigned>(size));
  return NU_SUCCESS;
}
STATUS On_Reset_Dev_Prop_Value(VOID*, UINT16 code) {
  DBG_LINE(KMTP, "MTP_ALERT : Device property reset. %x", static_cast<unsigned>(code));
  return NU_SUCCESS;
}

// A rename: the file or folder moves on the drive to the object's new name.
STATUS On_Set_Obj_Prop_Value(VOID*, UINT32 handle, UINT16 code, VOID*, UINT32, UNICHAR* old_location,
                             UNICHAR* old_filepath, UNICHAR* old_fileName) {
  if (code != MTP_PROP_OBJECT_FILE_NAME) return NU_SUCCESS;
  NU_MTPF_OBJ* o = NU_MTPF_Obj_Find_Global(NU_USB_MTP_Driver, handle);
  if (!o) {
    DBG_LINE(KERROR, "[MTP] Object handle is Not Available!%s(%d)", __FILE__, __LINE__);
    ASSERT(0);
    return NU_SUCCESS;
  }
  UNICHAR path[MTP_PATH_BUFFER + 1];
  if (!old_filepath || !MTP_Get_FullFilePath(o, path, 1)) return NU_SUCCESS;
  if (qnv5_rename(old_filepath, path) != 0) {
    DBG_LINE(KERROR, "[MTP] rename Err=%d", static_cast<int>(qnv5_get_errno()));
    return NU_SUCCESS;
  }
  UNICHAR name[MTP_PATH_BUFFER + 1], folder[MTP_PATH_BUFFER + 1];
  name_and_folder(o, name, folder);
  if (o->format == MTP_FMT_ASSOCIATION) {
    UINT8 guid[16];
    MTP_vHashWCStrToGUID(path, guid);
    NU_MTPF_Obj_Set_PropVal_Int(NU_USB_MTP_Driver, o->storage_id, handle, MTP_PROP_PERSISTENT_UID, guid);
    UNICHAR old_folder[MTP_PATH_BUFFER + 2], new_folder[MTP_PATH_BUFFER + 2];
    UINT32 ol = 0, nl = 0;
    while (old_filepath[ol] && ol < MTP_PATH_BUFFER) old_folder[ol] = old_filepath[ol], ++ol;
    while (path[nl]) new_folder[nl] = path[nl], ++nl;
    old_folder[ol] = u'/';
    old_folder[ol + 1] = 0;
    new_folder[nl] = u'/';
    new_folder[nl + 1] = 0;
    RenameSubFolderLoopCnt = 0;
    MTP_Rename_SubFolder_All(old_folder, new_folder);
  } else if (MTP_Is_Inserted_InDB(o->format)) {
    if (old_fileName && old_location) {
      RenameFile_InMusic(old_fileName, old_location, name, folder);
      // A video's or picture's own row moves too.
      RenameFile_InVideo(old_fileName, old_location, name, folder);
    }
  } else {
    if (o->format == MTP_FMT_ABSTRACT_AV_PLAYLIST && old_fileName) {
      UNICHAR old_list[MTP_PATH_BUFFER + 1], new_list[MTP_PATH_BUFFER + 1];
      MTP_Get_Playlist_Name(old_fileName, old_list);
      MTP_Get_Playlist_Name(name, new_list);
      if (RenamePlaylist_InMusic(old_list, new_list) != 0) DBG_LINE(KERROR, "[MTP] RenamePlaylist Err");
      if (RenamePlaylist_InVideo(old_list, new_list) != 0) DBG_LINE(KERROR, "[MTP] RenamePlaylist Err");
      if (RenamePlaylist_InAlbum(old_list, new_list) != 0) DBG_LINE(KERROR, "[MTP] RenamePlaylist Err");
    }
    UINT8 guid[16];
    MTP_vHashWCStrToGUID(path, guid);
    NU_MTPF_Obj_Set_PropVal_Int(NU_USB_MTP_Driver, o->storage_id, handle, MTP_PROP_PERSISTENT_UID, guid);
  }
  DBG_LINE(KMTP, "MTP_ALERT: Object property value set. %x %x", static_cast<unsigned>(handle),
           static_cast<unsigned>(code));
  return NU_SUCCESS;
}

// A playlist object's references become the library's playlists of its name: one each for its
// music, its videos and its pictures.
STATUS On_Set_Obj_Ref(VOID*, UINT32 handle) {
  NU_MTPF_OBJ* o = NU_MTPF_Obj_Find_Global(NU_USB_MTP_Driver, handle);
  if (!o) {
    DBG_LINE(KERROR, "[MTP] Invalid obj hndl! %s(%d)", __FILE__, __LINE__);
    ASSERT(0);
    return NU_SUCCESS;
  }
  if (o->format != MTP_FMT_ABSTRACT_AV_PLAYLIST || o->p_ref.count > kMaxReferences) return NU_SUCCESS;
  UNICHAR list[MTP_PATH_BUFFER + 1], folder[MTP_PATH_BUFFER + 1];
  if (!name_and_folder(o, list, folder)) return NU_SUCCESS;
  MTP_Get_Playlist_Name(list, list);
  MTP_DB_Delete_PlayList(list);
  bool made_music = false, made_video = false, made_album = false;
  for (UINT32 i = 0; i < o->p_ref.count; ++i) {
    NU_MTPF_OBJ* item = NU_MTPF_Obj_Find_Global(NU_USB_MTP_Driver, o->p_ref.handles[i]);
    if (!item) break;
    UINT32 sel = 0;
    bool* made = nullptr;
    if (is_music(item->format)) sel = MTP_PLAYLIST_MUSIC, made = &made_music;
    else if (is_video(item->format)) sel = MTP_PLAYLIST_VIDEO, made = &made_video;
    else if (is_picture(item->format)) sel = MTP_PLAYLIST_ALBUM, made = &made_album;
    else continue;
    if (!*made) {
      MTP_DB_Create_PlayList(list, sel);
      *made = true;
    }
    MTP_DB_AddFile_ToPlaylist(item, list, sel);
  }
  DBG_LINE(KMTP, "MTP_ALERT: Object references set. %x", static_cast<unsigned>(handle));
  return NU_SUCCESS;
}
STATUS On_Unhandled(VOID*, STATUS st) {
  DBG_LINE(KMTP, "MTP_ALERT : Unhandled. %x", static_cast<unsigned>(st));
  return NU_SUCCESS;
}

}  // namespace

// Every file below a renamed folder: its library rows follow it to the new folder.
VOID MTP_Rename_SubFolder_All(const UNICHAR* old_folder, const UNICHAR* new_folder) {
  t_DIR* dir = qnv5_opendir(new_folder);
  if (!dir) {
    DBG_LINE(KERROR, "[MTP] qnv5_opendir Err status = %d", static_cast<int>(qnv5_get_errno()));
    return;
  }
  t_stat st;
  while (t_dirent* e = qnv5_readdir_stat(dir, &st)) {
    ++RenameSubFolderLoopCnt;
    const UNICHAR* name = e->d_name;
    if (!(st.st_mode & 0x10)) {
      RenameFile_InMusic(name, old_folder, name, new_folder);
      RenameFile_InVideo(name, old_folder, name, new_folder);
      ++RenameSubFolderLoopCnt;
      continue;
    }
    if (name[0] == u'.' && (name[1] == 0 || (name[1] == u'.' && name[2] == 0))) continue;
    UNICHAR old_sub[MTP_PATH_BUFFER + 1], new_sub[MTP_PATH_BUFFER + 1];
    UINT32 ol = 0, nl = 0, n = 0;
    while (old_folder[ol]) ++ol;
    while (new_folder[nl]) ++nl;
    while (name[n]) ++n;
    if (ol + n + 1 > MTP_PATH_CHARS || nl + n + 1 > MTP_PATH_CHARS) continue;
    std::memcpy(old_sub, old_folder, ol * sizeof(UNICHAR));
    std::memcpy(old_sub + ol, name, n * sizeof(UNICHAR));
    old_sub[ol + n] = u'/';
    old_sub[ol + n + 1] = 0;
    std::memcpy(new_sub, new_folder, nl * sizeof(UNICHAR));
    std::memcpy(new_sub + nl, name, n * sizeof(UNICHAR));
    new_sub[nl + n] = u'/';
    new_sub[nl + n + 1] = 0;
    MTP_Rename_SubFolder_All(old_sub, new_sub);
  }
  qnv5_closedir(dir);
}

NU_MTPF_APP_CALLBACK_TABLE NU_USB_MTP_App_Callback_Table = {
    nullptr,          On_Connect,           On_Disconnect,         On_Open_Session,
    On_Close_Session, On_Device_Reset,      On_Self_Test,          On_Power_Down,
    On_Get_Obj_Data,  On_Get_Thumb_Data,    On_Get_Partial_Obj,    On_New_Object_Added,
    On_Set_Obj_Data,  On_Media_Access_Cmplt, On_Delete_Object,     On_Move_Object,
    On_Copy_Object,   On_Initiate_Capture,  On_Open_Capture_Start, On_Open_Capture_Stop,
    On_Storage_Format, On_Set_Protection,   On_Set_Dev_Prop_Value, On_Reset_Dev_Prop_Value,
    On_Set_Obj_Prop_Value, On_Set_Obj_Ref,  On_Unhandled,
};

namespace {

// The `skip`-th entry of the folder that is neither "." nor ".." nor a kept "WMPInfo.xml":
// its name and whether it is a folder; false when there is none.
bool nth_entry(const UNICHAR* folder, bool keep_info, UINT32 skip, UNICHAR* name, bool* is_folder) {
  t_DIR* dir = qnv5_opendir(folder);
  if (!dir) {
    DBG_LINE(KMTP, "[MTP] MTP_FUN_DIR_ALL_FORMAT: opendir Err : %d", static_cast<int>(qnv5_get_errno()));
    return false;
  }
  static const UNICHAR kInfo[] = u"WMPInfo.xml";
  t_stat st;
  bool found = false;
  while (t_dirent* e = qnv5_readdir_stat(dir, &st)) {
    const UNICHAR* n = e->d_name;
    if (n[0] == u'.' && (n[1] == 0 || (n[1] == u'.' && n[2] == 0))) continue;
    if (keep_info && !(st.st_mode & 0x10) && std::memcmp(n, kInfo, sizeof kInfo) == 0) continue;
    if (skip--) continue;
    UINT32 i = 0;
    while (n[i] && i < MTP_PATH_BUFFER) name[i] = n[i], ++i;
    name[i] = 0;
    *is_folder = (st.st_mode & 0x10) != 0;
    found = true;
    break;
  }
  qnv5_closedir(dir);
  return found;
}

}  // namespace

// Empties the folder tree: every file (a "WMPInfo.xml" at the top stays) and every sub-folder
// go; what the drive refuses to remove is stepped over. Only this task's own folder handles
// are opened and closed, so the other tasks' files stay open.
VOID MTP_FUN_DIR_ALL_FORMAT(const UNICHAR* folder, bool top) {
  UINT32 skip = 0, fl = 0;
  while (folder[fl]) ++fl;
  UNICHAR name[MTP_PATH_BUFFER + 1], path[MTP_PATH_BUFFER + 2];
  bool is_folder = false;
  while (nth_entry(folder, top, skip, name, &is_folder)) {
    UINT32 nl = 0;
    while (name[nl]) ++nl;
    if (fl + 1 + nl > MTP_PATH_BUFFER) {
      ++skip;
      continue;
    }
    std::memcpy(path, folder, fl * sizeof(UNICHAR));
    path[fl] = u'/';
    std::memcpy(path + fl + 1, name, (nl + 1) * sizeof(UNICHAR));
    if (is_folder) {
      MTP_FUN_DIR_ALL_FORMAT(path, false);
      if (qnv5_rmdir(path) != 0) {
        DBG_LINE(KMTP, "MTP_FUN_DIR_ALL_FORMAT rmdir Err errno = %d,  %s(%d)", static_cast<int>(qnv5_get_errno()),
                 __FILE__, __LINE__);
        ++skip;
      }
    } else if (qnv5_unlink(path) != 0) {
      DBG_LINE(KMTP, "unlink Err errno = %d,  %s(%d)", static_cast<int>(qnv5_get_errno()), __FILE__, __LINE__);
      ++skip;
    }
  }
}

namespace {
struct RefLoad {
  NU_MTPF_DRVR* d;
  UINT32 handles[100];
  UINT32 count;
};
// The object of a library row: the one whose folder and name are the row's, so two songs of
// one name in two folders are not confused.
NU_MTPF_OBJ* object_at(NU_MTPF_DRVR* d, const UNICHAR* name, const UNICHAR* location) {
  static UNICHAR path[MTP_PATH_BUFFER + 1];
  for (NU_MTPF_STORE* s = d->stores; s; s = s->next) {
    for (NU_MTPF_OBJ* o = NU_MTPF_Obj_Next(&s->root, nullptr); o; o = NU_MTPF_Obj_Next(&s->root, o)) {
      if (o->format == MTP_FMT_ASSOCIATION || !MTP_Get_FullFilePath(o, path, 0)) continue;
      UINT32 i = 0;
      while (path[i] && path[i] == location[i]) ++i;
      if (path[i] != 0 || location[i] != 0) continue;
      if (!MTP_Get_FullFilePath(o, path, 1)) continue;
      const UNICHAR* own = path + i;
      UINT32 k = 0;
      while (own[k] && own[k] == name[k]) ++k;
      if (own[k] == 0 && name[k] == 0) return o;
    }
  }
  return nullptr;
}

// A row whose file is not an object of this session (gone from the drive, or outside the
// media folders) is left out; the rows after it still count.
BOOLEAN add_ref(const UNICHAR* name, const UNICHAR* location, VOID* ctx) {
  auto* r = static_cast<RefLoad*>(ctx);
  if (r->count >= 100) return NU_FALSE;
  NU_MTPF_OBJ* item = object_at(r->d, name, location);
  if (!item) {
    DBG_LINE(KERROR, "[MTP] Global Search obj byFileName Err %s(%d)\n", __FILE__, __LINE__);
    return NU_TRUE;
  }
  r->handles[r->count++] = item->handle;
  return NU_TRUE;
}
}  // namespace

VOID MTP_DB_Set_Obj_Ref(NU_MTPF_DRVR* d, NU_MTPF_OBJ* list) {
  UNICHAR name[MTP_PATH_BUFFER] = {};
  if (!d || !list || !MTP_Get_Obj_FileName(list, name)) return;
  MTP_Get_Playlist_Name(name, name);
  static RefLoad load;
  load.d = d;
  load.count = 0;
  for (UINT8 kind = 0; kind < 3; ++kind) {
    if (GetFileNamesByPlaylist(kind, name, add_ref, &load) != 0) {
      DBG_LINE(KERROR, "[MTP] GetFileListByPlaylist Err %s(%d)\n", __FILE__, __LINE__);
    }
  }
  if (load.count) NU_MTPF_Obj_Set_Refs(d, list->handle, load.handles, load.count);
}

VOID Init_MTP() {
  const t_int32 err = ensure_folder(u"/a/Media player");
  if (err != 0) DBG_LINE(KERROR, "[MTP] qnv5_mkdir error : %d.(%d)", static_cast<int>(err), __LINE__);
  Next_Avail_Memory = U32_TO_PTR(VOID*, MTP_MEM_POOL_ADDR + MTP_MEM_POOL_SIZE);
  NU_USB_Store1_Cap = MTP_Get_VolumeSize(u"/a/");
}

VOID Init_MTP_Tflash() {
  if (ensure_folder(u"/b/Media player") != 0) {
    gTflashInserted = 0;
    return;
  }
  NU_USB_Store2_Cap = MTP_Get_VolumeSize(u"/b/");
  if (NU_USB_Store2_Cap == 0) gTflashInserted = 0;
}

namespace {
// The session's memory is the applications' working memory: the application manager ends
// every application before a session starts, and one that is still ending gets a moment to let
// go. One that keeps it keeps MTP off rather than have the session's pools written over.
bool claim_session_memory() {
  constexpr UNSIGNED kStepTicks = 20, kWaitTicks = 2000;
  UINT32 blocking = ClaimSdramAreas(kHeldByMtpSession);
  for (UNSIGNED waited = 0; blocking != 0 && waited < kWaitTicks; waited += kStepTicks) {
    NU_Sleep(kStepTicks);
    blocking = ClaimSdramAreas(kHeldByMtpSession);
  }
  if (blocking != 0) {
    DBG_LINE(KERROR, "[MTP] The %s still holds its memory: MTP not started", SdramHolderName(blocking));
    return false;
  }
  return true;
}
}  // namespace

INT mtp_demo() {
  if (!claim_session_memory()) return 0;
  if (!UMS_Create_Hisr(UMS_HISR_PRIORITY_MTP)) fail("[MTP] Create HISR Err!");
  MTP_DEMO_INIT_Reset_Counters();
  if (NU_Create_Memory_Pool(&MTP_Mem_Pool, const_cast<CHAR*>("MTP_Mem_Pool"),
                            U32_TO_PTR(VOID*, MTP_MEM_POOL_ADDR), MTP_MEM_POOL_SIZE, 50,
                            NU_FIFO) != NU_SUCCESS) {
    fail("[MTP] Create MemPool Err!");
  } else {
    g_pool_made = true;
  }
  if (gTflashInserted) Init_MTP_Tflash();
  ensure_folder(u"/a/Media player");
  if (NU_USBF_Create(&NU_USB_MTP_Singleton, "USBF", &MTP_Mem_Pool) != NU_SUCCESS) {
    fail("[MTP] NU_USBF_Create() Err!");
  } else {
    g_usbf_made = true;
  }
  if (NU_USBF_STACK_Create(&NU_USB_MTP_Stack, &NU_USB_MTP_Singleton, "USB Function Stack") != NU_SUCCESS) {
    fail("[MTP] NU_USBF_STACK_Create failed");
  } else {
    g_stack_made = true;
  }
  if (gIMEILength != 0 && gIMEILength < sizeof gMtpImei) {
    std::memcpy(gMtpImei, gIMEI, gIMEILength);
    gMtpImei[gIMEILength] = 0;
  }
  // String 3 is the IMEI, built again at each start.
  const UINT32 n = static_cast<UINT32>(std::strlen(gMtpImei));
  g_serial[0] = static_cast<UINT8>(2 + 2 * n);
  g_serial[1] = 3;
  for (UINT32 i = 0; i < n; ++i) {
    g_serial[2 + 2 * i] = static_cast<UINT8>(gMtpImei[i]);
    g_serial[3 + 2 * i] = 0;
  }
  mtp_func_device = NU_USB_DEVICE{kDevice, kConfigHigh, kConfigFull, g_strings, 4};
  mtp_func_device.os_string = kOsString;
  if (function_demo_add_hw(&NU_USB_MTP_Stack, &mtp_func_device, &MTP_Mem_Pool) != NU_SUCCESS) {
    fail("[MTP] Controller not initialized properly... Bailing Out ");
  }
  VOID* memory = nullptr;
  if (NU_Allocate_Memory(&MTP_Mem_Pool, &memory, sizeof(NU_USBF_MTP), NU_NO_SUSPEND) != NU_SUCCESS) {
    fail("[MTP] NU_Allocate_Memory failed");
  } else {
    NU_USB_MTP_Transp_Drvr = static_cast<NU_USBF_MTP*>(memory);
    if (NU_USBF_MTP_Create(NU_USB_MTP_Transp_Drvr, "USBFMTP_DRVR", &NU_USB_MTP_Stack, &MTP_Mem_Pool) !=
        NU_SUCCESS) {
      fail("[MTP] NU_USBF_MTP_Create failed ");
    }
  }
  memory = nullptr;
  if (NU_Allocate_Memory(&MTP_Mem_Pool, &memory, sizeof(NU_MTPF_DRVR), NU_NO_SUSPEND) != NU_SUCCESS) {
    fail("[MTP] NU_Allocate_Memory failed.");
    return 1;
  }
  NU_USB_MTP_Driver = static_cast<NU_MTPF_DRVR*>(memory);
  NU_USB_MTP_Tsp_Callback_Table.port = NU_USB_MTP_Transp_Drvr;
  if (NU_MTPF_Create(NU_USB_MTP_Driver, "NU_MTP", Next_Avail_Memory, &NU_USB_MTP_App_Callback_Table,
                     &NU_USB_MTP_Tsp_Callback_Table) != NU_SUCCESS) {
    fail("[MTP] NU_MTPF_Create failed");
    NU_Deallocate_Memory(NU_USB_MTP_Driver);
    NU_USB_MTP_Driver = nullptr;
    return 1;
  }
  MTP_FUN_Register_Obj_Handlers(NU_USB_MTP_Driver);
  MTP_FUN_Register_Prop_Handlers(NU_USB_MTP_Driver);
  MTP_FUN_Register_Upload_Handlers(NU_USB_MTP_Driver);
  NU_Sleep(2);
  DBG_LINE(KMTP, "[MTP] USB Device Can Now Be Connected to a PC Host.");
  MTP_DEMO_INIT_Config_dev(NU_USB_MTP_Driver, gMtpImei);
  NU_USB_Store1_Cap = MTP_Get_VolumeSize(u"/a/");
  if (gTflashInserted) {
    NU_USB_Store2_Cap = MTP_Get_VolumeSize(u"/b/");
    if (NU_USB_Store2_Cap == 0) gTflashInserted = 0;
  }
  MTP_DEMO_INIT_Wrap_Config_Store(NU_USB_MTP_Driver, gMtpImei, gTflashInserted != 0);
  MTP_DEMO_INIT_Config_Object(NU_USB_MTP_Driver, gTflashInserted == 1);
  return 1;
}

VOID mtp_delete_session() {
  if (NU_USB_MTP_Transp_Drvr) {
    if (_NU_USBF_MTP_Delete(NU_USB_MTP_Transp_Drvr) != NU_SUCCESS) {
      fail("[UMS_MTP] _NU_USBF_MTP_Delete Err!");
    } else {
      NU_USB_MTP_Transp_Drvr = nullptr;
    }
  }
  if (NU_USB_MTP_Driver) {
    if (NU_MTPF_Delete(NU_USB_MTP_Driver) != NU_SUCCESS) {
      fail("[UMS_MTP] NU_MTPF_Delete Err!");
    } else {
      NU_USB_MTP_Driver = nullptr;
    }
  }
  // A session whose start was never confirmed built no stack: there is nothing to delete.
  if (g_stack_made) {
    if (_NU_USBF_STACK_Delete(&NU_USB_MTP_Stack) != NU_SUCCESS) {
      fail("[UMS_MTP] _NU_USBF_STACK_Delete() failed");
    } else {
      g_stack_made = false;
    }
  }
  if (g_usbf_made) {
    if (NU_USBF_Delete(&NU_USB_MTP_Singleton) != NU_SUCCESS) {
      fail("[UMS_MTP] NU_USBF_Delete() failed");
    } else {
      g_usbf_made = false;
    }
  }
  if (g_pool_made) {
    NU_Delete_Memory_Pool(&MTP_Mem_Pool);
    g_pool_made = false;
  }
  ReleaseSdramAreas(kHeldByMtpSession);
}

VOID mtp_signal_reset() {
  if (NU_USB_MTP_Driver) {
    NU_Set_Events(&NU_USB_MTP_Driver->event_group, NU_MTPF_EV_END, NU_OR);
    return;
  }
  // No function driver: nobody would post the end, so it is posted here.
  UNSIGNED event = EV_USB_MTP_DISCONNECTED;
  NU_Send_To_Queue(&UMS_MTP_Queue, &event, 1, NU_SUSPEND);
}
