// Configuration runs in the mode manager's task before the host can open a session. The walk
// adds an object's details only after the kit accepted the object, and stops filling a handle
// table when it is full, so a refused or surplus entry never lends its details to another.

#include "usb/mtp_config.h"

#include <cstring>

#include "DBGUTL/debug.h"
#include "QNV5/API/qnv5.h"
#include "SysUtil/textconv.h"
#include "base/panic.h"
#include "usb/mtp_paths.h"
#include "usb/mtp_prop_desc.h"

UINT32 NU_USB_Folder_Handle[MTP_MAX_FOLDERS];
UINT32 NU_USB_Image_Handle[MTP_MAX_PER_CLASS];
UINT32 NU_USB_Audio_Handle[MTP_MAX_PER_CLASS];
UINT32 NU_USB_Video_Handle[MTP_MAX_PER_CLASS];
UINT32 NU_USB_Undef_Handle[MTP_MAX_PER_CLASS];
UINT32 FolderCnt, AudioCnt, VideoCnt, ImageCnt, UndefCnt, InitLoopCnt;
UINT64 NU_USB_Store1_Cap, NU_USB_Store2_Cap;

namespace {

constexpr UINT32 kFreeObjects = 1000;
constexpr UINT32 kMaxPath = 256;  // a path reaching this many characters is left out
// A debug line holds 255 bytes: a left-out path is printed in pieces of this many characters
// (at most three bytes each in UTF-8).
constexpr UINT32 kPathPiece = 80;
// MTP 1.0's vendor extension set and the Windows Media Player portable-device extension.
const UNICHAR kVendorExtension[] = u"microsoft.com: 1.0; microsoft.com/WMPPD: 10.0";
const UNICHAR kModel[] = u"TKX-K410";

UINT32 length_of(const UNICHAR* t) {
  UINT32 n = 0;
  while (t && t[n]) ++n;
  return n;
}

VOID check(STATUS st, const char* call) {
  if (st == NU_SUCCESS) return;
  DBG_LINE(KERROR, "[MTP] %s failed.", call);
  if (st == NU_MTPF_MEM_FAIL) DBG_LINE(KERROR, "[MTP] NU_MTPF_MEM_FAIL");
  if (st == NU_MTPF_INVALID_STORE) DBG_LINE(KERROR, "[MTP] NU_MTPF_INVALID_STORE");
  if (st == NU_MTPF_INVALID_OBJECT) DBG_LINE(KERROR, "[MTP] NU_MTPF_INVALID_OBJECT");
  DBG_LINE(KERROR, "Status = %d \r\n", static_cast<int>(st));
}

VOID to_wide(const CHAR* text, UNICHAR* out, UINT32 room) {
  UINT32 i = 0;
  for (; text && text[i] && i + 1 < room; ++i) out[i] = static_cast<UNICHAR>(static_cast<UINT8>(text[i]));
  out[i] = 0;
}

VOID set_dates(NU_MTPF_DRVR* d, UINT32 store, UINT32 h, const t_stat& st) {
  UNICHAR date[25];
  MTP_DEMO_INIT_Date2String(st.st_ctime, date);
  check(NU_MTPF_Obj_Set_Cap_Date(d, store, h, date), "NU_MTPF_Obj_Set_Cap_Date");
  MTP_DEMO_INIT_Date2String(st.st_mtime, date);
  check(NU_MTPF_Obj_Set_Mod_Date(d, store, h, date), "NU_MTPF_Obj_Set_Mod_Date");
}

// What the listing cannot hold is still named, whatever the debug mask says of MTP, so that a
// person copying the phone's files over MTP learns which ones to fetch another way (mass
// storage reaches them). The path follows in pieces of kPathPiece characters.
VOID left_out(const UNICHAR* location, UINT32 ln, const UNICHAR* name, UINT32 nn, bool folder) {
  DBG_LINE(KERROR, "[MTP] left out of the listing: a %s whose path has %u characters (255 at most)%s:",
           folder ? "folder" : "file", static_cast<unsigned>(ln + nn), folder ? ", with everything in it" : "");
  UNICHAR piece[kPathPiece + 1];
  char text[kPathPiece * 3 + 1];
  UINT32 at = 0;
  while (at < ln + nn) {
    UINT32 k = 0;
    for (; k < kPathPiece && at < ln + nn; ++k, ++at) piece[k] = at < ln ? location[at] : name[at - ln];
    piece[k] = 0;
    UCS2toUTF8(text, sizeof text, piece);
    DBG_LINE(KERROR, "[MTP]   %s", text);
  }
}

bool is_dot(const UNICHAR* n) { return n[0] == u'.' && (n[1] == 0 || (n[1] == u'.' && n[2] == 0)); }

VOID add_file(NU_MTPF_DRVR* d, UINT32 store, UINT32 parent, const UNICHAR* name,
              const UNICHAR* location, const t_stat& st) {
  const UINT32 ln = length_of(location), nn = length_of(name);
  if (ln + nn >= kMaxPath) {
    DBG_LINE(KMTP, "[MTP] FullPath name overflow! Err");
    left_out(location, ln, name, nn, false);
    return;
  }
  const UINT16 format = MTP_DEMO_INIT_Get_FRMTC_For_FileName(name, location);
  if (format == 0) return;
  UINT32* table;
  UINT32* count;
  switch (format) {
    case MTP_FMT_EXIF_JPEG: case MTP_FMT_GIF: case MTP_FMT_BMP:
      table = NU_USB_Image_Handle;
      count = &ImageCnt;
      break;
    case MTP_FMT_MP3: case MTP_FMT_WMA: case MTP_FMT_WAV: case MTP_FMT_OGG: case MTP_FMT_M4A:
      table = NU_USB_Audio_Handle;
      count = &AudioCnt;
      break;
    case MTP_FMT_WMV: case MTP_FMT_ASF: table = NU_USB_Video_Handle; count = &VideoCnt; break;
    default: table = NU_USB_Undef_Handle; count = &UndefCnt; break;
  }
  if (*count >= MTP_MAX_PER_CLASS) return;
  UINT32 h = 0;
  const STATUS added = NU_MTPF_Obj_Add_New(d, store, parent, format, st.st_size, &h);
  if (added != NU_SUCCESS) {
    DBG_LINE(KMTP, "NU_MTPF_Obj_Add_New Err! status = %d", static_cast<int>(added));
    return;
  }
  table[(*count)++] = h;
  set_dates(d, store, h, st);
  check(NU_MTPF_Obj_Set_File_Name(d, store, h, name), "NU_MTPF_Obj_Set_File_Name");
  if (table == NU_USB_Image_Handle) {
    check(NU_MTPF_Obj_Set_Keywords(d, store, h, u"{DC07=Gif file1.gif}"), "NU_MTPF_Obj_Set_Keywords");
    // The picture's own size where its header gives one.
    UNICHAR path[kMaxPath + 1];
    std::memcpy(path, location, ln * sizeof(UNICHAR));
    std::memcpy(path + ln, name, (nn + 1) * sizeof(UNICHAR));
    UINT32 width = 20, height = 20;
    MTP_Get_Picture_Size(path, format, &width, &height);
    check(NU_MTPF_Obj_Set_Image(d, store, h, width, height, 20), "NU_MTPF_Obj_Set_Image");
    check(NU_MTPF_Obj_Set_Thumb(d, store, h, MTP_FMT_EXIF_JPEG, st.st_size), "NU_MTPF_Obj_Set_Thumb");
    check(NU_MTPF_Obj_Set_thumb_Image(d, store, h, 20, 20), "NU_MTPF_Obj_Set_thumb_Image");
    return;
  }
  check(NU_MTPF_Obj_Set_Keywords(d, store, h, u"{DC07=MP3 file1.mp3}"), "NU_MTPF_Obj_Set_Keywords");
  if (format != MTP_FMT_TEXT && format != MTP_FMT_HTML && format != MTP_FMT_UNDEFINED) return;
  check(NU_MTPF_Obj_Build_Supp_Prop(d, store, h), "NU_MTPF_Obj_Build_Supp_Prop");
  UNICHAR identifier[kMaxPath + 1];
  std::memcpy(identifier, location, ln * sizeof(UNICHAR));
  std::memcpy(identifier + ln, name, (nn + 1) * sizeof(UNICHAR));
  UINT8 guid[16];
  MTP_vHashWCStrToGUID(identifier, guid);
  const UINT64 size = st.st_size;
  const UINT8 one = 1;
  check(NU_MTPF_Obj_Set_PropVal_Str(d, store, h, MTP_PROP_OBJECT_FILE_NAME, name), "NU_MTPF_Obj_Set_PropVal_Str");
  check(NU_MTPF_Obj_Set_PropVal_Int(d, store, h, MTP_PROP_OBJECT_FORMAT, &format), "NU_MTPF_Obj_Set_PropVal_Int");
  check(NU_MTPF_Obj_Set_PropVal_Int(d, store, h, MTP_PROP_OBJECT_SIZE, &size), "NU_MTPF_Obj_Set_PropVal_Int");
  check(NU_MTPF_Obj_Set_PropVal_Int(d, store, h, MTP_PROP_NON_CONSUMABLE, &one), "NU_MTPF_Obj_Set_PropVal_Int");
  check(NU_MTPF_Obj_Set_PropVal_Int(d, store, h, MTP_PROP_PERSISTENT_UID, guid), "NU_MTPF_Obj_Set_PropVal_Int");
}

VOID iter_folder(NU_MTPF_DRVR* d, UINT32 store, const UNICHAR* path, UINT32 parent) {
  t_DIR* dir = qnv5_opendir(path);
  if (!dir) {
    DBG_LINE(KERROR, "[MTP] MTP Init Iter Folder: opendir Err : %s ::%d", __FILE__, __LINE__);
    return;
  }
  const UINT32 pl = length_of(path);
  t_stat st;
  while (t_dirent* e = qnv5_readdir_stat(dir, &st)) {
    // Other tasks of this priority get the processor between entries; the walk itself does
    // not wait.
    if (++InitLoopCnt % 50 != 0) NU_Relinquish();
    const UNICHAR* name = e->d_name;
    const UINT32 nn = length_of(name);
    UNICHAR location[kMaxPath + 2];
    std::memcpy(location, path, pl * sizeof(UNICHAR));
    UINT32 ll = pl;
    if (parent != 0) location[ll++] = u'/';
    location[ll] = 0;
    if (!(st.st_mode & 0x10)) {
      add_file(d, store, parent, name, location, st);
      continue;
    }
    if (is_dot(name)) continue;
    if (ll + nn >= kMaxPath) {
      DBG_LINE(KMTP, "[MTP] FullPath name overflow! Err");
      left_out(location, ll, name, nn, true);
      continue;
    }
    if (FolderCnt >= MTP_MAX_FOLDERS) continue;
    UINT32 h = 0;
    const STATUS added = NU_MTPF_Obj_Add_New(d, store, parent, MTP_FMT_ASSOCIATION, 0, &h);
    if (added != NU_SUCCESS) {
      DBG_LINE(KMTP, "NU_MTPF_Obj_Add_New Err! status = %d", static_cast<int>(added));
      continue;
    }
    NU_USB_Folder_Handle[FolderCnt++] = h;
    check(NU_MTPF_Obj_Set_Assoc(d, store, h, 1, 1), "NU_MTPF_Obj_Set_Assoc");
    set_dates(d, store, h, st);
    check(NU_MTPF_Obj_Set_Keywords(d, store, h, u"{DC07=Root Dir}"), "NU_MTPF_Obj_Set_Keywords");
    check(NU_MTPF_Obj_Set_File_Name(d, store, h, name), "NU_MTPF_Obj_Set_File_Name");
    check(NU_MTPF_Obj_Set_Protection(d, store, h, 0), "NU_MTPF_Obj_Set_Protection");
    UNICHAR sub[kMaxPath + 1];
    std::memcpy(sub, location, ll * sizeof(UNICHAR));
    std::memcpy(sub + ll, name, (nn + 1) * sizeof(UNICHAR));
    iter_folder(d, store, sub, h);
  }
  qnv5_closedir(dir);
}

VOID config_store(NU_MTPF_DRVR* d, UINT32 id, UINT64 capacity, const UNICHAR* free_of,
                  const UNICHAR* desc, const UNICHAR* label) {
  check(NU_MTPF_Store_Add_New(d, id, id == NU_USB_Store1_ID ? 3 : 4, 2, 0), "NU_MTPF_Store_Add_New");
  check(NU_MTPF_Store_Set_Capacity(d, id, static_cast<UINT32>(capacity >> 32), static_cast<UINT32>(capacity)),
        "NU_MTPF_Store_Set_Capacity");
  const UINT64 free_bytes = MTP_Get_FreeMemSize(free_of);
  check(NU_MTPF_Store_Set_FreeSpace(d, id, kFreeObjects, static_cast<UINT32>(free_bytes >> 32),
                                    static_cast<UINT32>(free_bytes)),
        "NU_MTPF_Store_Set_FreeSpace");
  check(NU_MTPF_Store_Set_Desc(d, id, desc), "NU_MTPF_Store_Set_Desc");
  check(NU_MTPF_Store_Set_Label(d, id, label), "NU_MTPF_Store_Set_Label");
  DBG_LINE(KMTP, "[MTP] Store Setup Successful.");
}

}  // namespace

VOID MTP_DEMO_INIT_Reset_Counters() {
  FolderCnt = AudioCnt = VideoCnt = ImageCnt = UndefCnt = InitLoopCnt = 0;
}

UINT64 MTP_Get_VolumeSize(const UNICHAR* dir) {
  t_statfs s;
  if (qnv5_statfs(dir, &s) != 0) {
    DBG_LINE(KUMS, "[MTP] qnv5_statfs Err error=%d (Line:%d)", static_cast<int>(qnv5_get_errno()), __LINE__);
    return 0;
  }
  return UINT64{s.f_blocks} * s.f_bsize;
}

UINT64 MTP_Get_FreeMemSize(const UNICHAR* dir) {
  t_statfs s;
  if (qnv5_statfs(dir, &s) != 0) {
    DBG_LINE(KUMS, "[MTP] qnv5_statfs Err error=%d (Line:%d)", static_cast<int>(qnv5_get_errno()), __LINE__);
    return 0;
  }
  return UINT64{s.f_bfree} * s.f_bsize;
}

VOID MTP_DEMO_INIT_Config_dev(NU_MTPF_DRVR* d, const CHAR* imei) {
  UNICHAR serial[32];
  to_wide(imei, serial, 32);
  check(NU_MTPF_Dev_Set_Manuf(d, u"TALVORA"), "NU_MTPF_Dev_Set_Manuf");
  check(NU_MTPF_Dev_Set_Model(d, kModel), "NU_MTPF_Dev_Set_Model");
  check(NU_MTPF_Dev_Set_Serial(d, serial), "NU_MTPF_Dev_Set_Serial");
  check(NU_MTPF_Dev_Set_Vender_Ext(d, kVendorExtension), "NU_MTPF_Dev_Set_Vender_Ext");
  check(NU_MTPF_Dev_Set_Version(d, u"VERSION 1.0"), "NU_MTPF_Dev_Set_Version");
  check(NU_MTPF_PROP_Dev_Add_New(d, MTP_DPROP_BATTERY_LEVEL, MTP_TYPE_UINT8, 0, MTP_FORM_RANGE), "NU_MTPF_PROP_Dev_Add_New");
  check(NU_MTPF_PROP_Dev_Add_New(d, MTP_DPROP_FRIENDLY_NAME, MTP_TYPE_STR, 1, MTP_FORM_NONE), "NU_MTPF_PROP_Dev_Add_New");
  check(NU_MTPF_PROP_Dev_Add_New(d, MTP_DPROP_SYNC_PARTNER, MTP_TYPE_STR, 1, MTP_FORM_NONE), "NU_MTPF_PROP_Dev_Add_New");
  // The battery's range holds its value: 0 to 100 in steps of 10.
  const UINT8 min = 0, max = 100, step = 10, full = 100;
  check(NU_MTPF_PROP_Set_Range_Int(d, 0, MTP_DPROP_BATTERY_LEVEL, &min, &max, &step), "NU_MTPF_PROP_Set_Range_Int");
  check(NU_MTPF_PROP_Set_Def_Int(d, 0, MTP_DPROP_BATTERY_LEVEL, &full), "NU_MTPF_PROP_Set_Def_Int");
  check(NU_MTPF_PROP_Dev_Set_Curr_Int(d, MTP_DPROP_BATTERY_LEVEL, &full), "NU_MTPF_PROP_Dev_Set_Curr_Int");
  check(NU_MTPF_PROP_Set_Def_String(d, 0, MTP_DPROP_FRIENDLY_NAME, kModel), "NU_MTPF_PROP_Set_Def_String");
  const t_int32 fd = qnv5_open(u"/c/mtp_info.dat", O_RDONLY);
  if (fd < 0) {
    DBG_LINE(KMTP, "[MTP] mtp_info.dat file not exist, %s(%d)", __FILE__, __LINE__);
    check(NU_MTPF_PROP_Dev_Set_Curr_Str(d, MTP_DPROP_FRIENDLY_NAME, kModel), "NU_MTPF_PROP_Dev_Set_Curr_Str");
  } else {
    UNICHAR name[257] = {};
    const t_int32 got = qnv5_read(fd, name, 512);
    if (got < 0) DBG_LINE(KERROR, "[MTP] Friendly name read Err=%d, %s(%d)", static_cast<int>(qnv5_get_errno()), __FILE__, __LINE__);
    qnv5_close(fd);
    check(NU_MTPF_PROP_Dev_Set_Curr_Str(d, MTP_DPROP_FRIENDLY_NAME, name), "NU_MTPF_PROP_Dev_Set_Curr_Str");
  }
  check(NU_MTPF_PROP_Set_Def_String(d, 0, MTP_DPROP_SYNC_PARTNER, kModel), "NU_MTPF_PROP_Set_Def_String");
  check(NU_MTPF_PROP_Dev_Set_Curr_Str(d, MTP_DPROP_SYNC_PARTNER, kModel), "NU_MTPF_PROP_Dev_Set_Curr_Str");
  DBG_LINE(KMTP, "[MTP] Device Properties Successfully Set.");
}

VOID MTP_DEMO_INIT_Wrap_Config_Store(NU_MTPF_DRVR* d, const CHAR* imei, BOOLEAN card) {
  UNICHAR label[40];
  to_wide(imei, label, 38);
  const UINT32 n = length_of(label);
  label[n] = u'1';
  label[n + 1] = 0;
  config_store(d, NU_USB_Store1_ID, NU_USB_Store1_Cap, u"/a/", u"PMP", label);
  if (!card) return;
  label[n] = u'2';
  config_store(d, NU_USB_Store2_ID, NU_USB_Store2_Cap, u"/b/", u"Memory card", label);
}

VOID MTP_DEMO_INIT_Config_Object(NU_MTPF_DRVR* d, BOOLEAN card) {
  MTP_DEMO_INIT_OPropDesc_setup(d);
  DBG_LINE(KMTP, "[MTP] ------- Filling Store1.");
  iter_folder(d, NU_USB_Store1_ID, u"/a/Media player/", 0);
  DBG_LINE(KMTP, "[MTP] Store1 Store Successfully filled.");
  if (card) {
    DBG_LINE(KMTP, "[MTP] ------- Filling Store2.");
    iter_folder(d, NU_USB_Store2_ID, u"/b/Media player/", 0);
    DBG_LINE(KMTP, "[MTP] Store2 Store Successfully filled.");
  }
  DBG_LINE(KMTP, "[MTP] total object Count : %d EA",
           static_cast<int>(FolderCnt + AudioCnt + VideoCnt + ImageCnt + UndefCnt));
}

VOID MTP_DEMO_INIT_Set_Root_Desc_Prop(NU_MTPF_DRVR* d, UINT32 store, UINT32 h, const UNICHAR* name) {
  const UINT64 size = 0;
  const UINT16 format = MTP_FMT_ASSOCIATION;
  const UINT8 consumable = 0;
  check(NU_MTPF_Obj_Set_PropVal_Str(d, store, h, MTP_PROP_OBJECT_FILE_NAME, name), "NU_MTPF_Obj_Set_PropVal_Str");
  check(NU_MTPF_Obj_Set_PropVal_Int(d, store, h, MTP_PROP_OBJECT_SIZE, &size), "NU_MTPF_Obj_Set_PropVal_Int");
  check(NU_MTPF_Obj_Set_PropVal_Int(d, store, h, MTP_PROP_OBJECT_FORMAT, &format), "NU_MTPF_Obj_Set_PropVal_Int");
  check(NU_MTPF_Obj_Set_PropVal_Int(d, store, h, MTP_PROP_NON_CONSUMABLE, &consumable), "NU_MTPF_Obj_Set_PropVal_Int");
}
