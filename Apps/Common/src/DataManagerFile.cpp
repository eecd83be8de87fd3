// Single-file events: the file server follows each change it makes on a drive with one of
// these, so the library keeps up without a rebuild. A new file is entered with its details, a
// renamed or deleted file's row follows it, a removed or renamed folder takes every row below
// it along. Also the start-up helpers of the data manager task and the small operations of the
// library windows and the drive managers.
//
// A new file may land in a table the running application reads (or be the file it plays), so
// that application is ended first, through the application manager. Only that application is
// ended; one that does not confirm in time is reported and the file is left to the next
// rebuild (the update flag stays set), never a panic.

#include <algorithm>
#include <cstring>
#include <memory>

#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/Common/inc/DataManager.h"
#include "Apps/Common/inc/app_interface.h"
#include "Apps/Common/src/DataManagerRows.h"
#include "UIFramework/inc/grafix_system.h"
#include "Apps/Common/inc/text_table.h"
#include "FSDB/MediaDB/AlbumDBMgr.h"
#include "FSDB/MediaDB/FMDB.h"
#include "FSDB/MediaDB/FileViewerDBMgr.h"
#include "FSDB/MediaDB/MusicDBMgr.h"
#include "FSDB/MediaDB/SettingDB.h"
#include "FSDB/MediaDB/VideoDBMgr.h"
#include "DBGUTL/debug.h"
#include "base/ipc_categories.h"
#include "Settings/setting_manager.h"
#include "SysUtil/textconv.h"
#include "base/semaphore.h"
#include "base/platform.h"
#include "VOZarod/ImageService/Image_Interface.h"

namespace {

using U16 = std::u16string;

constexpr UNSIGNED kExitWaitTicks = 60000;
constexpr UNSIGNED kAppsEndedBit = 0x4;
constexpr UINT32 kMinFreeForArt = 0x100000;

// The demonstration files the factory leaves in the internal drive's root.
const char16_t* const kDemoFiles[] = {u"/a/Sample music.mp3", u"/a/Sample video.mp4"};

const UNICHAR* W(const U16& s) { return reinterpret_cast<const UNICHAR*>(s.c_str()); }
U16 Str(const t_char* s) { return s == nullptr ? U16() : U16(reinterpret_cast<const char16_t*>(s)); }

std::string Utf8(const U16& s) {
  char out[1024];
  UCS2toUTF8(out, sizeof out, W(s));
  return out;
}

// A path split into its name and its folder (with the closing "/").
struct Split {
  U16 name, folder;
  explicit Split(const U16& path) {
    const size_t slash = path.rfind(u'/');
    name = slash == U16::npos ? path : path.substr(slash + 1);
    folder = slash == U16::npos ? U16() : path.substr(0, slash + 1);
  }
};

using datamgr::Text;

// Whether the running application reads the table a file of this class goes to.
bool AppReadsTable(ExtType ext) {
  switch (ext) {
    case EXT_SOUND: return AppRunning(EAppMusicPlayer);
    case EXT_VIDEO: return AppRunning(EAppVideoPlayer) || AppRunning(EAppAlbum);
    case EXT_IMAGE: return AppRunning(EAppAlbum);
    case EXT_FILEVIEWER: return AppRunning(EAppEbookViewer);
    default: return false;
  }
}

}  // namespace

// ---- The file server's table ----

FileServerLibrary CDataManager::ForFileServer() {
  return {
      &CDataManager::IsOpenedFile,
      &CDataManager::GetUpdateFlag,
      &CDataManager::SetUpdateFlag,
      &CDataManager::AppExitHandshake,
      [](const t_char* path) { return CDataManager().InsertFile(path); },
      [](const t_char* path) { return CDataManager().DeleteFile(path); },
      [](const t_char* from, const t_char* to) { return CDataManager().RenameFile(from, to); },
      [](const t_char* from, const t_char* to) { return CDataManager().renameFolder(from, to); },
      [](const t_char* path) { return CDataManager().removeFolder(path); },
      [](const t_char* path, UINT8 protect) { return CDataManager().SetProtection(path, protect); },
      [] { return CDataManager().ExternalDBFormat(); },
  };
}

// ---- The application-exit handshake ----

bool CDataManager::AppExitHandshake(const char* who, UNSIGNED ticks) {
  const UNSIGNED start = NU_Retrieve_Clock();
  DBG_LINE(KCOMMON, "[%s] APP Exit++", who);
  NU_Set_Events(&evGrafixDefaultEvent, EV_EMERGENCY_AP_EXIT, NU_OR);
  UNSIGNED request[2] = {IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_AP_APP_EXIT_IN_APSIDE};
  STATUS status = NU_Send_To_Front_Of_Queue(&AppComQueue, request, 2, NU_SUSPEND);
  UNSIGNED got = 0;
  if (status == NU_SUCCESS) {
    status = NU_Retrieve_Events(&GetSysInfoPtr(T_CAMERA)->evGrp, kAppsEndedBit, NU_OR_CONSUME, &got, ticks);
  }
  const UNSIGNED took = NU_Retrieve_Clock() - start;
  const bool ended = status == NU_SUCCESS;
  if (ended) {
    DBG_LINE(KCOMMON, "[%s] SUCCESS : APP Exit-- [T:%dms]", who, static_cast<int>(took));
  } else {
    NU_Set_Events(&evGrafixDefaultEvent, ~EV_EMERGENCY_AP_EXIT, NU_AND);
    DBG_LINE(KCOMMON | KERROR, "[%s] ERROR : APP Exit-- ( %s ) [T:%dms]", who,
             status == NU_TIMEOUT ? "Timeout !!!!" : "refused", static_cast<int>(took));
  }
  return ended;
}

bool CDataManager::RequestApplicationExit(const char* who) {
  Semaphore_P(SM_CP_COMMAND);
  const bool ended = AppExitHandshake(who, kExitWaitTicks);
  Semaphore_V(SM_CP_COMMAND);
  return ended;
}

// ---- Rows from files ----

bool CDataManager::FillPictureRow(const t_char* path, const std::u16string& name, const std::u16string& folder,
                                  const t_stat& st, const std::u16string& title, _Image_t* row) {
  ImageInfo_t image{};
  if (!fileManager.GetImageInfo(path, image)) return false;
  row->FileName = name;
  row->Location = folder;
  Put(row->Title, title);
  row->FileSize = static_cast<int>(st.st_size);
  Put(row->Format, U16(image.mType));
  row->Xres = image.mWidth;
  row->Yres = image.mHeight;
  row->CreatedDate = st.st_ctime;
  row->ModifiedDate = st.st_mtime;
  return true;
}

void CDataManager::SaveTagAlbumArt(const t_char* path, MHINFO* header) {
  UNICHAR album[31] = {};
  MEI_GetTextFromID3Tag(album, header->ID3Info.Album, 31);
  const UINT32 bytes = MEI_ReadAPICData(path, 0, 1, GENERAL, header->ID3Info.Apic.Size);
  DBG_LINE(KMUSIC, "[Album art] Album art image is READY!!!");
  SaveAlbumArt(header, bytes, reinterpret_cast<const char16_t*>(album));
}

// ---- Single-file events ----

INT32 CDataManager::InsertFile(const t_char* fullpath) {
  const U16 path = Str(fullpath);
  t_stat st{};
  if (qnv5_stat(fullpath, &st) != 0) {
    DBG_LINE(KERROR, "[InsertFile] %s: no such file (%d)", Utf8(path).c_str(), qnv5_get_errno());
    return 1;
  }
  const Split s(path);
  const ExtType ext = static_cast<ExtType>(GetFormatByExtension(path));
  if ((IsOpenedFile(fullpath) || AppReadsTable(ext)) && !RequestApplicationExit("InsertFile")) {
    SetUpdateFlag(1);
    return 0;
  }
  UINT32 id = 0;
  switch (ext) {
    case EXT_IMAGE: {
      _Image_t row;
      if (!FillPictureRow(fullpath, s.name, s.folder, st, Text(LNONE), &row)) break;
      mAlbumDBManager.AddImageFile(&row, 0);
      break;
    }
    case EXT_VIDEO: {
      mVideoDBManager.GetFileIDByName(s.name, s.folder, &id);
      if (id != 0) break;
      VEI_File_INFO info{};
      const bool ok = VEI_GetFileInfo(fullpath, 0, 1, GENERAL, &info) == VEI_ERR_OK;
      if (!ok) info = VEI_File_INFO{};
      SetVideoData(info, st, s.name, s.folder, !ok);
      break;
    }
    case EXT_SOUND: {
      mMusicDBManager.GetFileIDByName(s.name, s.folder, &id);
      if (id != 0) break;
      MHINFO header = MEI_GetFileInfo(fullpath, 0, 1, GENERAL);
      if (header.ID3Info.Apic.Size != 0) {
        if (GetRootFreeMemSize() <= kMinFreeForArt) {
          header.ID3Info.Apic.Size = 0;
        } else {
          SaveTagAlbumArt(fullpath, &header);
        }
      }
      if (header.PRes != 0) {
        AddFileInfoToDB(&header, st, s.name, s.folder, false);
      } else {
        const MHINFO none{};
        AddFileInfoToDB(&none, st, s.name, s.folder, true);
      }
      MEI_ReleaseID3Buffer(&header.ID3Info);
      break;
    }
    case EXT_FILEVIEWER:
      mFileViewerDBManager.GetFileIDByName(s.name, s.folder, &id);
      if (id == 0) AddFileInfoToDBFV(s.name, s.folder, path, false);
      break;
    default: break;
  }
  DBG_LINE(KMUSIC, "[CDataManager::InsertFile] %s", Utf8(path).c_str());
  return 1;
}

INT32 CDataManager::RenameFile(const t_char* oldpath, const t_char* newpath) {
  const Split o(Str(oldpath)), n(Str(newpath));
  switch (GetFormatByExtension(Str(newpath))) {
    case EXT_IMAGE: mAlbumDBManager.RenameFile(W(o.name), W(o.folder), W(n.name), W(n.folder)); break;
    case EXT_VIDEO: mVideoDBManager.RenameFile(W(o.name), W(o.folder), W(n.name), W(n.folder)); break;
    case EXT_SOUND: mMusicDBManager.RenameFile(W(o.name), W(o.folder), W(n.name), W(n.folder)); break;
    case EXT_FILEVIEWER: mFileViewerDBManager.RenameFile(W(o.name), W(o.folder), W(n.name), W(n.folder)); break;
    default: break;
  }
  DBG_LINE(KMUSIC, "[CDataManager::RenameFile]");
  return 0;
}

INT32 CDataManager::DeleteFile(const t_char* fullpath) {
  const Split s(Str(fullpath));
  DBG_LINE(KMUSIC, "[CDataManager::DeleteFile]");
  UINT32 id = 0;
  switch (GetFormatByExtension(Str(fullpath))) {
    case EXT_IMAGE:
      if (mAlbumDBManager.GetFileIDByName(s.name, s.folder, &id) == 0 && id != 0) mAlbumDBManager.RemoveFile(id);
      break;
    case EXT_VIDEO:
      if (mVideoDBManager.GetFileIDByName(s.name, s.folder, &id) == 0 && id != 0) mVideoDBManager.RemoveFile(id);
      break;
    case EXT_SOUND: {
      mMusicDBManager.GetFileIDByName(s.name, s.folder, &id);
      if (id == 0) break;
      UNICHAR album[30] = {}, artist[30] = {};
      UINT32 art = 0;
      mMusicDBManager.GetAlbumInfoToMusicDB(W(s.name), W(s.folder), album, artist, &art);
      mMusicDBManager.RemoveFile(id);
      if (art != 0) DeleteAlbumArt(reinterpret_cast<const char16_t*>(album));
      break;
    }
    case EXT_FILEVIEWER:
      mFileViewerDBManager.GetFileIDByName(s.name, s.folder, &id);
      if (id != 0) mFileViewerDBManager.RemoveFile(id);
      break;
    default: break;
  }
  return 0;
}

INT32 CDataManager::removeFolder(const t_char* wpath) {
  DBG_LINE(KGRAFIX, "CDataManager::removeFolder");
  FSDB_ResultSet* rs = nullptr;
  if (mFMDBManager.DeleteDBByLocation(W(Str(wpath)), &rs) == 0) {
    DBG_LINE(KGRAFIX, "[DELETE]FILE DELETE");
    while (rs != nullptr && FSDB_Next(rs) == FSDB_ROW) {
      FSDB_INT32 size = 0;
      FSDB_GetInt32(rs, 2, &size);
      if (size != 0) DeleteAlbumArt(Cell(rs, 0).substr(0, 29));
    }
  }
  if (rs != nullptr) FSDB_CloseResultSet(&rs);
  return 0;
}

INT32 CDataManager::renameFolder(const t_char* oldPath, const t_char* newPath) {
  DBG_LINE(KGRAFIX, "CDataManager::renameFolder");
  return mFMDBManager.RenameDBByLocation(W(Str(oldPath)), W(Str(newPath)));
}

bool CDataManager::IsOpenedFile(const t_char* fullpath) {
  const U16 opened =
      theAppInterface == nullptr ? U16() : Str(reinterpret_cast<const t_char*>(theAppInterface->GetOpenedFilePath()));
  const U16 p = Str(fullpath);
  const bool open = !opened.empty() && !p.empty() &&
                    (opened == p || (opened.size() > p.size() && opened.compare(0, p.size(), p) == 0 &&
                                     (p.back() == u'/' || opened[p.size()] == u'/')));
  DBG_LINE(KGRAFIX, open ? "[Data Manager] This File is Current Opened File - A or B Drive File"
                         : "[Data Manager] This File is NOT Current Opened File");
  return open;
}

// ---- Start-up helpers ----

void CDataManager::DeleteCPTempFileForDocuments() {
  DBG_LINE(KCOMMON, "[Documents] CDataManager::DeleteCPTempFileForDocuments");
  U16 path;
  mFileViewerSettingDBManager.GetCPFileTempPath(path);
  if (path.empty() || !fileManager.IsExistFile(path)) {
    DBG_LINE(KGRAFIX, "[File Viewer] Already Deleted Direct Play File");
    return;
  }
  if (fileManager.DeleteFile(path) != 0) {
    DBG_LINE(KGRAFIX, "[File Viewer] Deleting Fail for Direct Play File");
    return;
  }
  const Split s(path);
  UINT32 id = 0;
  mFileViewerDBManager.GetFileIDByName(s.name, s.folder, &id);
  if (id != 0) mFileViewerDBManager.RemoveFile(id);
  DBG_LINE(KGRAFIX, "[File Viewer] Deleting Success for Direct Play File");
}

void CDataManager::DefaultFile() {
  for (const char16_t* demo : kDemoFiles) {
    const t_char* path = reinterpret_cast<const t_char*>(demo);
    const t_int32 fd = qnv5_open(path, O_RDONLY);
    if (fd < 0) {
      DBG_LINE(KSERIAL, "[DefaultFile] %s: %d", Utf8(demo).c_str(), static_cast<int>(qnv5_get_errno()));
      continue;
    }
    qnv5_close(fd);
    InsertFile(path);
  }
}

// ---- Small operations ----

bool CDataManager::IsExistPlaylist(bool isMusicPlayer, const UNICHAR* pCategory) {
  FSDB_ResultSet* rs = nullptr;
  const UINT16 rc = isMusicPlayer ? mMusicDBManager.GetPlaylist(&rs) : mVideoDBManager.GetPlaylist(&rs);
  const U16 wanted = reinterpret_cast<const char16_t*>(pCategory);
  bool found = false;
  while (rc == 0 && rs != nullptr && !found && FSDB_Next(rs) == FSDB_ROW) found = Cell(rs, 0) == wanted;
  if (rs != nullptr) FSDB_CloseResultSet(&rs);
  return found;
}

UINT16 CDataManager::SetListBy(UINT8 aListby) { return gDBMusicSetting.SetListBy(aListby); }
UINT16 CDataManager::SetListVBy(UINT8 aListby) { return gDBVideoSetting.SetListBy(aListby); }

ExtType CDataManager::_GetFormatByExtension(const t_char* s) {
  U16 p = Str(s);
  const size_t dot = p.rfind(u'.');
  if (dot != U16::npos) {
    U16 ext = p.substr(dot + 1);
    for (char16_t& c : ext) {
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    }
    if (ext == u"3gp") return EXT_VIDEOSOUND;
  }
  return static_cast<ExtType>(GetFormatByExtension(p));
}

// The library's folders end with "/"; the file server names them either way.
U16 CDataManager::FolderOfRows(const t_char* folder) {
  U16 f = Str(folder);
  if (f.empty() || f.back() != u'/') f += u'/';
  return f;
}

INT32 CDataManager::SetBTVisible(const t_char* fullpath, char bt) {
  return mFMDBManager.SetFileBTVisibleByLocation(W(FolderOfRows(fullpath)), static_cast<UINT8>(bt));
}

void CDataManager::SetBTVisibleFileList(const t_char* fullpath, std::vector<std::u16string>& list) {
  list.clear();
  FSDB_ResultSet* rs = nullptr;
  if (mFMDBManager.GetFileListBTVisibleOnByLocation(W(FolderOfRows(fullpath)), &rs) == 0) {
    while (rs != nullptr && FSDB_Next(rs) == FSDB_ROW) list.push_back(Cell(rs, 0));
  }
  if (rs != nullptr) FSDB_CloseResultSet(&rs);
}

// Whole names: a visible "a.mp3" does not make "a.mp" visible.
bool CDataManager::GetVisibleBluetoothtype(const t_char* fullpath, const std::vector<std::u16string>& list) {
  const Split s(Str(fullpath));
  return std::find(list.begin(), list.end(), s.name) != list.end();
}
