// The library rebuild from the drives: the media roots of /a/ and the whole card are walked,
// every file is matched against the rows of its root, new files are entered with what can be
// read from them, and the rows of files that are gone are removed. The same walk, lighter,
// re-reads the music tags after a change of language, and a formatted card loses its rows.
//
// A row is precious (play counts, locks, playlist places hang on its FileID), so the walk
// removes a row only where it has seen the folder's whole listing: a drive that goes away
// stops the walk with nothing removed, a folder that cannot be read keeps its rows and makes
// the result DB_NO_ACCESS (the update flag then stays set and the next start tries again), and
// files over the walk's limits keep the rows they have. A file whose time changed keeps its
// row, refreshed in place.

#include <algorithm>
#include <cstring>
#include <memory>

#include "Apps/Common/inc/DataManager.h"
#include "Apps/Common/inc/IPTCParser.h"
#include "Apps/Common/inc/app_interface.h"
#include "Apps/Common/inc/dialog_manager.h"
#include "UIFramework/inc/grafix_wnd.h"
#include "Apps/Common/inc/text_table.h"
#include "Apps/AppMgr/inc/app_requests.h"
#include "FSDB/MediaDB/ipc_file_type.h"
#include "FSDB/MediaDB/AlbumDBMgr.h"
#include "FSDB/MediaDB/FileViewerDBMgr.h"
#include "FSDB/MediaDB/MusicDBMgr.h"
#include "FSDB/MediaDB/SettingDB.h"
#include "FSDB/MediaDB/VideoDBMgr.h"
#include "Apps/Common/src/DataManagerRows.h"
#include "DBGUTL/debug.h"
#include "Settings/setting_manager.h"
#include "SysUtil/textconv.h"
#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "VOZarod/src/vei.h"

INT gLangDBUpdateStop = 0;

namespace {

// The walk enters and looks up at most this many files of a kind per root.
constexpr UINT16 kKindCap = 1000;
constexpr size_t kMaxFileName = 76;
constexpr size_t kMaxFolderName = 56;
// Path buffers of the walk: a folder of the list, a file's full path, the tag refresh's path.
constexpr size_t kFolderRoom = 256;
constexpr size_t kFullPathRoom = 260;
constexpr size_t kRefreshRoom = 512;
constexpr UINT32 kMinFreeForRows = 0x100000;
constexpr t_uint32 kFolderBit = 0x10;
// The rows of VNIFiles are held in four sets: 1000 in each of the first three.
constexpr size_t kVniSetSize = 1000;
// A log line every so many files shows a long rebuild going on.
constexpr UINT32 kProgressEvery = 250;

struct Root {
  const char16_t* folder;
  const char* name;
  UINT16 app;
  const char* label;
};
const Root kInternalRoots[] = {
    {u"/a/Media player/", "a/Media player", APP_ID_NONE, "APP_ID_NONE"},
    {u"/a/Sounds/", "a/Sounds", APP_ID_MUSIC, "APP_ID_MUSIC"},
    {u"/a/Videos/", "a/Videos", APP_ID_VIDEO, "APP_ID_VIDEO"},
    {u"/a/Images/", "a/Images", APP_ID_ALBUM, "APP_ID_ALBUM"},
    {u"/a/Other files/", "a/Other files", APP_ID_FILEVIEWER, "APP_ID_FILEVIEWER"},
};

using U16 = std::u16string;

const UNICHAR* W(const U16& s) { return reinterpret_cast<const UNICHAR*>(s.c_str()); }
U16 Str(const UNICHAR* s) { return s == nullptr ? U16() : U16(reinterpret_cast<const char16_t*>(s)); }

using datamgr::Gone;
bool Dotted(const t_char* name) { return name[0] == u'.'; }


using datamgr::Text;
std::string Utf8(const U16& s) {
  char out[1024];
  UCS2toUTF8(out, sizeof out, W(s));
  return out;
}

// Appends the rows of a result set to `sets` (a new set every `per` rows, the rest in the
// last), then closes it. A failed query leaves nothing: every file then counts as new.
void Load(UINT16 rc, FSDB_ResultSet* rs, bool times, std::initializer_list<CUpdateFileVector*> sets, size_t per) {
  if (rc == 0 && rs != nullptr) {
    size_t n = 0;
    const size_t last = sets.size() - 1;
    while (FSDB_Next(rs) == FSDB_ROW) {
      TableFileVector e{};
      Put(e.FileName, Cell(rs, 1));
      Put(e.Location, Cell(rs, 2));
      FSDB_INT32 time = 0;
      if (times) FSDB_GetInt32(rs, 3, &time);
      e.ModifiedDate = static_cast<UINT32>(time);
      e.Update = 0;
      sets.begin()[std::min(n++ / per, last)]->push_back(e);
    }
  }
  if (rs != nullptr) FSDB_CloseResultSet(&rs);
}

bool Matches(const TableFileVector& e, const UNICHAR* name, const UNICHAR* folder) {
  return Str(e.FileName) == Str(name) && Str(e.Location) == Str(folder);
}

// Marks the rows of a file the walk does not look up (over a limit), so they stay.
void Keep(CUpdateFileVector& v, const UNICHAR* name, const UNICHAR* folder) {
  for (TableFileVector& e : v) {
    if (Matches(e, name, folder)) e.Update = 1;
  }
}

U16 Parent(const U16& folder) {
  if (folder.size() < 2) return U16();
  const size_t slash = folder.rfind(u'/', folder.size() - 2);
  return slash == U16::npos ? U16() : folder.substr(0, slash + 1);
}

bool Contains(const std::vector<U16>& v, const U16& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

}  // namespace

// ---- Loading the scan sets ----

void CDataManager::SetMusicVector(const char* rootName) {
  MusicVector.clear();
  MusicCountor = 0;
  FSDB_ResultSet* rs = nullptr;
  const UINT16 rc = mMusicDBManager.GetFileListAllForDBUpdate(&rs, rootName);
  Load(rc, rs, true, {&MusicVector}, SIZE_MAX);
}

void CDataManager::SetVideoAlbumVector(const char* rootName) {
  FSDB_ResultSet* rs = nullptr;
  const UINT16 rc = mVideoDBManager.GetFileListAllForDBUpdate(&rs, rootName);
  Load(rc, rs, true, {&VideoAlbumVector1, &VideoAlbumVector2, &VideoAlbumVector3, &VideoAlbumVector4}, kVniSetSize);
}

void CDataManager::SetFileviewerVector(const char* rootName) {
  FileviewerVector.clear();
  FileviewerCountor = 0;
  FSDB_ResultSet* rs = nullptr;
  const UINT16 rc = mFileViewerDBManager.GetFileListAllForDBUpdate(&rs, rootName);
  Load(rc, rs, true, {&FileviewerVector}, SIZE_MAX);
}

namespace {
void EmptyVni(CDataManager& dm) {
  for (CUpdateFileVector* v : {&dm.VideoAlbumVector1, &dm.VideoAlbumVector2, &dm.VideoAlbumVector3,
                               &dm.VideoAlbumVector4}) {
    v->clear();
  }
}
}  // namespace

void CDataManager::SetFileVector(UINT16 app, const char* rootName) {
  switch (app) {
    case APP_ID_NONE:
      SetMusicVector(rootName);
      EmptyVni(*this);
      VideoCountor = 0;
      AlbumCountor = 0;
      SetVideoAlbumVector(rootName);
      SetFileviewerVector(rootName);
      break;
    case APP_ID_MUSIC: SetMusicVector(rootName); break;
    case APP_ID_VIDEO:
    case APP_ID_ALBUM: SetVideoAlbumVector(rootName); break;
    case APP_ID_FILEVIEWER: SetFileviewerVector(rootName); break;
    default: break;
  }
}

// ---- The drives ----

UINT16 CDataManager::InitializeToDB() {
  DBG_LINE(KMUSIC, "[DB] InitializeToDB");
  UINT16 result = DB_SUCCESS;
  for (const Root& root : kInternalRoots) {
    if (root.app == APP_ID_VIDEO) {
      EmptyVni(*this);
      VideoCountor = 0;
    } else if (root.app == APP_ID_ALBUM) {
      EmptyVni(*this);
      AlbumCountor = 0;
    }
    SetFileVector(root.app, root.name);
    const UINT16 walked = UpdateDirectory(root.app, reinterpret_cast<const t_char*>(root.folder));
    // A drive that went away leaves this root and the later ones as they are.
    if (mEjected) {
      DBG_LINE(KMUSIC, "[DB] InitializeToDB  >> DB_NO_ACCESS  >> %s", root.label);
      return DB_NO_ACCESS;
    }
    RemoveToDB(root.app);
    if (walked != DB_SUCCESS) result = walked;
    DBG_LINE(KMUSIC, "[DB] InitializeToDB  >> %s  >> %s", walked == DB_SUCCESS ? "DB_SUCCESS" : "DB_NO_ACCESS",
             root.label);
  }
  return result;
}

UINT16 CDataManager::InitializeSDToDB() {
  DBG_LINE(KMUSIC, "[DB] InitializeSDToDB");
  SetFileVector(APP_ID_NONE, "b");
  const UINT16 walked = UpdateDirectory(APP_ID_NONE, tflashpath);
  if (mEjected) return walked;
  RemoveToDB(APP_ID_NONE);
  if (walked == DB_SUCCESS) DBG_LINE(KMUSIC, "[DB] InitializeSDToDB  >> DB_SUCCESS");
  return walked;
}

// ---- The walk ----

UINT16 CDataManager::UpdateDirectory(UINT16 app, const t_char* root) {
  mWalked.clear();
  mKept.clear();
  mEjected = false;
  mUnreadable = false;
  mFilesSeen = 0;
  // What the album pictures' files held is looked at afresh by every walk.
  mArtHeldBy.clear();
  for (size_t i = 1; i < mpath.size(); ++i) delete[] mpath[i];
  mpath.clear();
  mpath.push_back(const_cast<t_char*>(root));
  mBatchRows = true;
  UINT16 result = SetDirectory(root);
  if (result != DB_NO_ACCESS) {
    result = DB_SUCCESS;
    for (size_t i = 0; i < mpath.size() && !mEjected; ++i) SaveToDB(app, mpath[i]);
  }
  // The rows of the files read so far go in, also when the drive went away after them.
  FlushRows();
  mBatchRows = false;
  for (size_t i = 1; i < mpath.size(); ++i) delete[] mpath[i];
  mpath.clear();
  return mEjected || mUnreadable ? DB_NO_ACCESS : result;
}

UINT16 CDataManager::SetDirectory(const t_char* folder) {
  t_DIR* dir = qnv5_opendir(folder);
  if (dir == nullptr) return DriveGone("Err [DB] Drive ejected >> NU_NO_START.") ? DB_NO_ACCESS : DB_NO_DIR;
  const U16 base = reinterpret_cast<const char16_t*>(folder);
  t_stat st{};
  UINT16 result = DB_SUCCESS;
  for (;;) {
    const t_dirent* e = qnv5_readdir_stat(dir, &st);
    if (e == nullptr) {
      if (DriveGone("Err [DB] Drive ejected >> NU_NO_START.")) result = DB_NO_ACCESS;
      break;
    }
    if (!(st.st_mode & kFolderBit) || Dotted(e->d_name)) continue;
    const U16 name = reinterpret_cast<const char16_t*>(e->d_name);
    const U16 sub = base + name + u"/";
    if (name.size() > kMaxFolderName) {
      LeftOut(sub, "the folder's name is over 56 characters");
      continue;
    }
    // A tree deeper than the folder buffer is not walked; its rows stay.
    if (sub.size() >= kFolderRoom) {
      mKept.push_back(sub);
      continue;
    }
    auto* copy = new t_char[kFolderRoom]();
    std::copy(sub.begin(), sub.end(), copy);
    mpath.push_back(copy);
    if (SetDirectory(copy) == DB_NO_ACCESS && mEjected) {
      result = DB_NO_ACCESS;
      break;
    }
  }
  qnv5_closedir(dir);
  return result;
}

UINT16 CDataManager::SaveToDB(UINT16 app, const t_char* folder) {
  const U16 path = reinterpret_cast<const char16_t*>(folder);
  t_DIR* dir = qnv5_opendir(folder);
  if (dir == nullptr) {
    const t_int32 error = qnv5_get_errno();
    DBG_LINE(KMUSIC, "[DB]pDir == NULL");
    if (Gone(error)) {
      mEjected = true;
      return DB_NO_ACCESS;
    }
    // A folder that is not there holds no file; one that would not open keeps its rows.
    if (error == QNV5_ENOENT || error == QNV5_ENOTDIR) {
      mWalked.push_back(path);
    } else {
      DBG_LINE(KERROR, "[DB] %s cannot be read (%d): its rows are kept", Utf8(path).c_str(), error);
      mKept.push_back(path);
      mUnreadable = true;
    }
    return DB_NO_DIR;
  }
  CIPTCParser iptc;
  t_stat st{};
  UINT16 result = DB_SUCCESS;
  for (;;) {
    const t_dirent* e = qnv5_readdir_stat(dir, &st);
    if (e == nullptr) {
      if (DriveGone("Err [DB] Drive ejected.")) {
        result = DB_NO_ACCESS;
      } else {
        mWalked.push_back(path);
      }
      break;
    }
    if (st.st_mode & kFolderBit) {
      DBG_LINE(KMUSIC, " [DB] SaveToDB >> folder ");
      continue;
    }
    SaveFile(app, path, reinterpret_cast<const char16_t*>(e->d_name), st, iptc);
  }
  qnv5_closedir(dir);
  return result;
}

namespace {
struct Kind {
  UINT16* counter;
  ExtType ext;
};
}  // namespace

void CDataManager::SaveFile(UINT16 app, const std::u16string& folder, const std::u16string& name, const t_stat& st,
                            CIPTCParser& iptc) {
  const U16 full = folder + name;
  const ExtType ext = static_cast<ExtType>(GetFormatByExtension(full));
  UINT16 kind = app;
  if (app == APP_ID_NONE) {
    switch (ext) {
      case EXT_SOUND: kind = APP_ID_MUSIC; break;
      case EXT_VIDEO: kind = APP_ID_VIDEO; break;
      case EXT_IMAGE: kind = APP_ID_ALBUM; break;
      case EXT_FILEVIEWER: kind = APP_ID_FILEVIEWER; break;
      default: return;
    }
  }
  Kind k{};
  switch (kind) {
    case APP_ID_MUSIC: k = {&MusicCountor, EXT_SOUND}; break;
    case APP_ID_VIDEO: k = {&VideoCountor, EXT_VIDEO}; break;
    case APP_ID_ALBUM: k = {&AlbumCountor, EXT_IMAGE}; break;
    case APP_ID_FILEVIEWER: k = {&FileviewerCountor, EXT_FILEVIEWER}; break;
    default: return;
  }
  ++mFilesSeen;
  if (mFilesSeen % kProgressEvery == 0 && DBG_ON(KCOMMON)) {
    sprintln("[DB] rebuild: %u files in %s", static_cast<unsigned>(mFilesSeen), Utf8(folder).c_str());
  }
  // A file over the limits is neither looked up nor entered; a row it has stays.
  if (*k.counter >= kKindCap || full.size() >= kFullPathRoom) {
    if (ext == k.ext && full.size() >= kFullPathRoom) LeftOut(full, "the path is over 259 characters");
    if (kind == APP_ID_MUSIC) Keep(MusicVector, W(name), W(folder));
    if (kind == APP_ID_FILEVIEWER) Keep(FileviewerVector, W(name), W(folder));
    if (kind == APP_ID_VIDEO || kind == APP_ID_ALBUM) {
      for (CUpdateFileVector* v : {&VideoAlbumVector1, &VideoAlbumVector2, &VideoAlbumVector3, &VideoAlbumVector4}) {
        Keep(*v, W(name), W(folder));
      }
    }
    return;
  }
  UINT16 found = DB_NONE;
  mRowChanged = false;
  switch (kind) {
    case APP_ID_MUSIC: found = IsExistInMusicDB(W(name), st.st_mtime, W(folder)); break;
    case APP_ID_VIDEO:
    case APP_ID_ALBUM: found = IsExistInVideoAlbumDB(W(name), st.st_mtime, W(folder)); break;
    default: found = IsExistInFileviewerDB(W(name), st.st_mtime, W(folder)); break;
  }
  if (found == DB_EXIST) ++*k.counter;
  if (found == DB_OVERFILENAME && ext == k.ext) LeftOut(full, "the name is over 76 characters");
  if (found != DB_SAVED || ext != k.ext || GetRootFreeMemSize() <= kMinFreeForRows) return;
  ++*k.counter;
  EnterFile(kind, folder, name, st, iptc, mRowChanged);
}

void CDataManager::EnterFile(UINT16 kind, const std::u16string& folder, const std::u16string& name, const t_stat& st,
                             CIPTCParser& iptc, bool refresh) {
  const U16 full = folder + name;
  const t_char* path = reinterpret_cast<const t_char*>(full.c_str());
  // A changed file's row is read and rewritten in place: the held rows go in first, so that
  // what it reads (an album's other songs) is the table as the walk has made it.
  if (refresh) FlushRows();
  switch (kind) {
    case APP_ID_MUSIC: {
      UNICHAR oldAlbum[30] = {}, oldArtist[30] = {};
      UINT32 oldArt = 0;
      if (refresh) mMusicDBManager.GetAlbumInfoToMusicDB(W(name), W(folder), oldAlbum, oldArtist, &oldArt);
      MHINFO header{};
      const bool read = IsAPMusicFormat(path);
      if (read) {
        header = MEI_GetFileInfo(path, 0, 1, GENERAL);
        if (header.ID3Info.Apic.Size != 0) SaveTagAlbumArt(path, &header);
      }
      MHINFO entered = header;
      if (entered.PRes == 0) entered = MHINFO{};
      AddFileInfoToDB(&entered, st, name, folder, refresh);
      if (read) MEI_ReleaseID3Buffer(&header.ID3Info);
      if (refresh) {
        mMusicDBManager.SetModifiedDate(W(name), W(folder), st.st_mtime);
        // The song's old picture goes unless its album is still someone's.
        if (oldArt != 0) DeleteAlbumArt(Str(oldAlbum));
      }
      break;
    }
    case APP_ID_VIDEO: {
      VEI_File_INFO info{};
      const bool ok = VEI_GetFileInfo(path, 0, 1, GENERAL, &info) == VEI_ERR_OK;
      if (!ok) info = VEI_File_INFO{};
      SetVideoData(info, st, name, folder, refresh || !ok);
      if (refresh) mVideoDBManager.SetModifiedDate(W(name), W(folder), st.st_mtime);
      break;
    }
    case APP_ID_ALBUM: {
      const U16 title = iptc.Parse(path) == 0 ? Str(iptc.mObjectName) : Text(LNONE);
      _Image_t row;
      if (!FillPictureRow(path, name, folder, st, title, &row)) return;
      if (refresh) {
        mAlbumDBManager.UpdateOrAddImageFile(&row);
        mVideoDBManager.SetModifiedDate(W(name), W(folder), st.st_mtime);
      } else {
        auto held = std::make_shared<_Image_t>(row);
        EnterRow([this, held] { mAlbumDBManager.AddImageFile(held.get(), 0); });
      }
      break;
    }
    default: AddFileInfoToDBFV(name, folder, full, refresh); break;
  }
}

void CDataManager::EnterRow(std::function<void()> change) {
  if (!mBatchRows) {
    change();
    for (const auto& after : mAfterRows) after();
    mAfterRows.clear();
    return;
  }
  mHeldRows.push_back(std::move(change));
  if (mHeldRows.size() >= kRowBatch) FlushRows();
}

// One transaction for the group: one journal and one commit instead of one per row. A group
// whose commit fails is rolled back and its changes made one by one, as without a group.
void CDataManager::FlushRows() {
  if (mHeldRows.empty()) return;
  std::vector<std::function<void()>> rows;
  rows.swap(mHeldRows);
  FSDB_Fsdb db = nullptr;
  FSDB_Connect(&db);
  const bool begun = FSDB_Begin(db) == 0;
  for (const auto& change : rows) change();
  if (begun && FSDB_Commit(db) != 0) {
    DBG_LINE(KERROR, "[DB] a group of %u rows could not be committed: changed one by one",
             static_cast<unsigned>(rows.size()));
    FSDB_Rollback(db);
    mAfterRows.clear();
    for (const auto& change : rows) change();
  }
  FSDB_Disconnect(&db);
  std::vector<std::function<void()>> after;
  after.swap(mAfterRows);
  for (const auto& step : after) step();
}

// A file or folder the library cannot hold leaves a line saying which and why.
void CDataManager::LeftOut(const std::u16string& path, const char* why) {
  DBG_LINE(KERROR, "[DB] left out of the library: %s (%s)", Utf8(path).c_str(), why);
}

bool CDataManager::DriveGone(const char* line) {
  if (!Gone(qnv5_get_errno())) return false;
  DBG_LINE(KMUSIC, "%s", line);
  mEjected = true;
  return true;
}

// ---- Look-ups ----

UINT16 CDataManager::IsExistInMusicDB(const UNICHAR* name, UINT32 modifiedTime, const UNICHAR* folder) {
  if (Str(name).size() > kMaxFileName) {
    Keep(MusicVector, name, folder);
    return DB_OVERFILENAME;
  }
  return Search({&MusicVector}, name, modifiedTime, folder, true);
}

UINT16 CDataManager::IsExistInVideoAlbumDB(const UNICHAR* name, UINT32 modifiedTime, const UNICHAR* folder) {
  auto sets = {&VideoAlbumVector1, &VideoAlbumVector2, &VideoAlbumVector3, &VideoAlbumVector4};
  if (Str(name).size() > kMaxFileName) {
    for (CUpdateFileVector* v : sets) Keep(*v, name, folder);
    return DB_OVERFILENAME;
  }
  return Search(sets, name, modifiedTime, folder, true);
}

// A document's row keeps the file's time as its date: a file the PC changed has another.
UINT16 CDataManager::IsExistInFileviewerDB(const UNICHAR* name, UINT32 modifiedTime, const UNICHAR* folder) {
  if (Str(name).size() > kMaxFileName) {
    Keep(FileviewerVector, name, folder);
    return DB_OVERFILENAME;
  }
  return Search({&FileviewerVector}, name, modifiedTime, folder, true);
}

// The first entry of the file (exact name and folder) answers. One whose time differs belongs
// to a changed file: it is kept and the file is entered again over its row (mRowChanged).
UINT16 CDataManager::Search(std::initializer_list<CUpdateFileVector*> sets, const UNICHAR* name, UINT32 modifiedTime,
                            const UNICHAR* folder, bool timed) {
  for (CUpdateFileVector* v : sets) {
    for (TableFileVector& e : *v) {
      if (!Matches(e, name, folder)) continue;
      e.Update = 1;
      if (!timed || e.ModifiedDate == modifiedTime) return DB_EXIST;
      mRowChanged = true;
      return DB_SAVED;
    }
  }
  return DB_SAVED;
}

bool CDataManager::IsAPMusicFormat(const t_char* path) {
  const U16 p = reinterpret_cast<const char16_t*>(path);
  const size_t dot = p.rfind(u'.');
  if (dot == U16::npos || p.size() - dot - 1 > 10) return false;
  U16 ext = p.substr(dot + 1);
  for (char16_t& c : ext) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return ext == u"mp3" || ext == u"ogg" || ext == u"m4a" || ext == u"aac" || ext == u"wma";
}

// ---- Removal of the rows the walk did not find ----

// Whether the walk read the listing that should have held a file of this folder: the folder's
// own, or that of the nearest folder above it the walk knows (a folder that is gone, or that
// the walk leaves out by its rules, is then absent from it).
bool CDataManager::WalkedOver(const std::u16string& location) const {
  for (U16 f = location; !f.empty(); f = Parent(f)) {
    if (Contains(mKept, f)) return false;
    if (Contains(mWalked, f)) return true;
  }
  return false;
}

// The rows of gone files go a group at a time, as the walk's new rows come in.
void CDataManager::RemoveToDB(UINT16 app) {
  mBatchRows = true;
  switch (app) {
    case APP_ID_MUSIC: RemoveInMusicDB(); break;
    case APP_ID_VIDEO:
    case APP_ID_ALBUM: RemoveInVideoAlbumDB(); break;
    case APP_ID_FILEVIEWER: RemoveInFileviewerDB(); break;
    default:
      RemoveInMusicDB();
      RemoveInVideoAlbumDB();
      RemoveInFileviewerDB();
      break;
  }
  FlushRows();
  mBatchRows = false;
}

void CDataManager::RemoveInMusicDB() {
  for (const TableFileVector& e : MusicVector) {
    if (e.Update != 0 || !WalkedOver(Str(e.Location))) continue;
    const U16 name = Str(e.FileName), folder = Str(e.Location);
    EnterRow([this, name, folder] {
      UNICHAR album[30] = {}, artist[30] = {};
      UINT32 art = 0;
      mMusicDBManager.GetAlbumInfoToMusicDB(W(name), W(folder), album, artist, &art);
      if (mMusicDBManager.RemovedToMusicDB(W(name), W(folder)) == 0 && art != 0) {
        mAfterRows.push_back([this, gone = Str(album)] { DeleteAlbumArt(gone); });
      }
    });
  }
  MusicVector.clear();
}

void CDataManager::RemoveInVideoAlbumDB() {
  UNICHAR wallpaper[512] = {};
  mAlbumSettingDBManager.GetLastWallPaperPathName(wallpaper);
  const U16 paper = Str(wallpaper);
  t_char* paperName = GetFilename(paper);
  t_char* paperFolder = GetFilepath(paper);
  for (CUpdateFileVector* v : {&VideoAlbumVector1, &VideoAlbumVector2, &VideoAlbumVector3, &VideoAlbumVector4}) {
    for (const TableFileVector& e : *v) {
      if (e.Update != 0 || !WalkedOver(Str(e.Location))) continue;
      if (!paper.empty() && Str(e.FileName) == reinterpret_cast<const char16_t*>(paperName) &&
          Str(e.Location) == reinterpret_cast<const char16_t*>(paperFolder)) {
        DBG_LINE(KMUSIC, "\nCDataManager::RemoveInVideoAlbumDB ==> fullpath: %s\n", Utf8(paper).c_str());
        RequestDeleteCPFile(EImage, W(paper));
      }
      const U16 name = Str(e.FileName), folder = Str(e.Location);
      EnterRow([this, name, folder] { mVideoDBManager.RemovedToVideoDB(W(name), W(folder)); });
    }
    v->clear();
  }
  free(paperName);
  free(paperFolder);
}

void CDataManager::RemoveInFileviewerDB() {
  for (const TableFileVector& e : FileviewerVector) {
    if (e.Update != 0 || !WalkedOver(Str(e.Location))) continue;
    const U16 name = Str(e.FileName), folder = Str(e.Location);
    EnterRow([this, name, folder] { mFileViewerDBManager.RemovedToFileviewerDB(W(name), W(folder)); });
  }
  FileviewerVector.clear();
}

// ---- Music tags after a change of language ----

UINT16 CDataManager::UpdateMusicFilesToDB(const t_char* folder) {
  t_DIR* dir = qnv5_opendir(folder);
  if (dir == nullptr) return DB_NO_DIR;
  if (gLangDBUpdateStop != 0) {
    qnv5_closedir(dir);
    return DB_UPDATE_STOP;
  }
  const U16 base = reinterpret_cast<const char16_t*>(folder);
  std::vector<U16> subs;
  t_stat st{};
  UINT16 result = DB_SUCCESS;
  const t_dirent* e = qnv5_readdir_stat(dir, &st);
  if (e == nullptr && Gone(qnv5_get_errno())) {
    qnv5_closedir(dir);
    DBG_LINE(KMUSIC, "Err [DB] Drive ejected >> DB_NO_ACCESS.");
    return DB_NO_ACCESS;
  }
  while (e != nullptr) {
    const U16 name = reinterpret_cast<const char16_t*>(e->d_name);
    const U16 full = base + name;
    if (st.st_mode & kFolderBit) {
      if (!Dotted(e->d_name) && name.size() <= kMaxFolderName && full.size() + 1 < kRefreshRoom) subs.push_back(name);
    } else if (full.size() < kRefreshRoom && IsAPMusicFormat(reinterpret_cast<const t_char*>(full.c_str()))) {
      MHINFO header = MEI_GetFileInfo(reinterpret_cast<const t_char*>(full.c_str()), 0, 1, GENERAL);
      if (header.PRes != 0) AddFileInfoToDB(&header, st, name, base, true);
      MEI_ReleaseID3Buffer(&header.ID3Info);
    }
    e = qnv5_readdir_stat(dir, &st);
    if (e == nullptr) {
      if (Gone(qnv5_get_errno())) {
        DBG_LINE(KMUSIC, "Err [DB] Drive ejected >> NU_NO_START.");
        result = DB_NO_ACCESS;
      }
    } else if (gLangDBUpdateStop != 0) {
      result = DB_UPDATE_STOP;
      break;
    }
  }
  qnv5_closedir(dir);
  if (result == DB_SUCCESS) {
    for (const U16& sub : subs) {
      const U16 next = base + sub + u"/";
      // A stop or a drive gone below ends the refresh here too.
      const UINT16 r = UpdateMusicFilesToDB(reinterpret_cast<const t_char*>(next.c_str()));
      if (r == DB_UPDATE_STOP || r == DB_NO_ACCESS) return r;
    }
  }
  return result;
}

// ---- The card after a format ----

INT32 CDataManager::ExternalDBFormat() {
  DBG_LINE(KMUSIC, "[CDataManager::ExternalDBFormat]");
  if (!RequestApplicationExit("ExternalDBFormat")) {
    // The library keeps the card's rows; the update flag makes the next start rebuild them.
    SetUpdateFlag(1);
    return -1;
  }
  NU_Sleep(100);
  const U16 text = Text(LDLG_DB_UPDATING);
  INT32 dialog = -1;
  if (gDialogManager != nullptr) {
    MGrafixProc::ObtainUILock();
    dialog = CAppInterface::RegisterAppDlg(nullptr, EDlgWaiting, ECmdNone, W(text), 3000, EUMS_notconnect);
    MGrafixProc::ReleaseUILock();
  }
  SetFileVector(APP_ID_NONE, "b");
  mWalked.assign(1, U16(u"/b/"));
  mKept.clear();
  RemoveToDB(APP_ID_NONE);
  if (dialog > 0) {
    MGrafixProc::ObtainUILock();
    CAppInterface::RequestWaitingDlgDelete(dialog);
    MGrafixProc::ReleaseUILock();
  }
  return 0;
}
