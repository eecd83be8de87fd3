// The album model: lists, favourite folders, per-file flags and the stored options.

#include "Apps/Album/AppUI/inc/AlbumModel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "Apps/Common/inc/DataManager.h"
#include "Apps/Common/inc/GFunctions.h"
#include "UIFramework/inc/grafix_wnd.h"
#include "FSDB/port/fsdb.h"
#include "base/DBGUTL/debug.h"
#include "base/SysUtil/textconv.h"
#include "drivers/lcd/lcd.h"

UINT16 gCheckAlbumDBStatus = 0;

namespace {

constexpr UINT16 kNoRow = 100;
// Columns of the album lists and of the category lists.
struct Columns {
  int id, name, location, bt, locked, type;
};
constexpr Columns kAllColumns{0, 1, 2, 4, 5, 8};
constexpr Columns kCategoryColumns{0, 1, 2, 3, 4, 6};
constexpr int kAnyType = -1;

const UNICHAR* U(const std::u16string& s) { return reinterpret_cast<const UNICHAR*>(s.c_str()); }
std::u16string W(const UNICHAR* s) {
  return s == nullptr ? std::u16string() : std::u16string(reinterpret_cast<const char16_t*>(s));
}

bool ExitRequested() {
  UNSIGNED got = 0;
  return NU_Retrieve_Events(&evGrafixDefaultEvent, EV_EMERGENCY_AP_EXIT, NU_OR, &got, NU_NO_SUSPEND) == NU_SUCCESS;
}

// A text cell as UTF-8, or empty.
const char* Text(FSDB_ResultSet* aRows, int aColumn) {
  FSDB_CHAR* text = nullptr;
  FSDB_GetStr(aRows, static_cast<FSDB_UINT16>(aColumn), &text);
  return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

bool IsImageType(INT8 aType) { return aType == 1 || aType == 3; }

void AppendListName(CListVector& aList, const char* aUtf8) {
  CListInfo info{};
  UTF8toUCS2(info.mListName, static_cast<int>(std::size(info.mListName)), aUtf8);
  aList.push_back(info);
}

}  // namespace

CAlbumModel::CAlbumModel(AppCmd aAppCommand) : mAppCommand(aAppCommand) {}

CAlbumModel::~CAlbumModel() {
  ResetFileVector();
  delete mAlbumDB;
  delete mOptionDB;
  delete mSettingDB;
  delete mGSettingDB;
  delete mFileManager;
}

void CAlbumModel::InitAlbumModel() {
  Db();
  Options();
  Settings();
  GSettings();
  if (mFileManager == nullptr) mFileManager = new CFileManager;
  mSystemBrightness = CLCD::bri;
}

AlbumDB& CAlbumModel::Db() {
  if (mAlbumDB == nullptr) mAlbumDB = new AlbumDB;
  return *mAlbumDB;
}
AlbumOptionDB& CAlbumModel::Options() {
  if (mOptionDB == nullptr) mOptionDB = new AlbumOptionDB;
  return *mOptionDB;
}
AlbumSettingDB& CAlbumModel::Settings() {
  if (mSettingDB == nullptr) mSettingDB = new AlbumSettingDB;
  return *mSettingDB;
}
GSettingDB& CAlbumModel::GSettings() {
  if (mGSettingDB == nullptr) mGSettingDB = new GSettingDB;
  return *mGSettingDB;
}

UINT8 CAlbumModel::NoCard() const { return gTflashStatus == 0 ? 1 : 0; }

void CAlbumModel::ResetFileVector() {
  for (_CFileInfo* info : mFileVector) delete info;
  mFileVector.clear();
}

void CAlbumModel::ReadRows(FSDB_ResultSet* aRows, bool aCategoryColumns, bool aExitCheck) {
  if (aRows == nullptr) return;
  const Columns& c = aCategoryColumns ? kCategoryColumns : kAllColumns;
  UINT8 cardVisible = 0;
  GSettings().GetBTVisibleForMMC(&cardVisible);
  while (FSDB_Next(aRows) == FSDB_ROW) {
    const char* name = Text(aRows, c.name);
    const char* location = Text(aRows, c.location);
    const int nameUnits = UTF8toUCS2_Strlen(name);
    const int folderUnits = UTF8toUCS2_Strlen(location);
    // A name or folder longer than the record holds would be cut into another file's path:
    // such a row is left out.
    if (nameUnits >= static_cast<int>(kNameUnits) || folderUnits >= static_cast<int>(kFolderUnits) ||
        nameUnits + folderUnits >= static_cast<int>(kFolderUnits)) {
      DBG_LINE(KGRAFIX, "[CAlbumModel] row left out: name %d and folder %d units do not fit", nameUnits,
               folderUnits);
    } else {
      auto* info = new _CFileInfo{};
      FSDB_UINT32 id = 0;
      FSDB_GetUInt32(aRows, static_cast<FSDB_UINT16>(c.id), &id);
      info->mFileID = id;
      UTF8toUCS2(info->mFileName, static_cast<int>(kNameUnits), name);
      UTF8toUCS2(info->mPathName, static_cast<int>(kFolderUnits), location);
      FSDB_INT8 bt = 0, locked = 0, type = 0;
      FSDB_GetInt8(aRows, static_cast<FSDB_UINT16>(c.bt), &bt);
      FSDB_GetInt8(aRows, static_cast<FSDB_UINT16>(c.locked), &locked);
      FSDB_GetInt8(aRows, static_cast<FSDB_UINT16>(c.type), &type);
      info->mBTVisible = IsMMCPath(info->mPathName) ? static_cast<INT8>(cardVisible) : static_cast<INT8>(bt & 1);
      info->mLocked = locked;
      info->mFileType = type;
      mFileVector.push_back(info);
    }
    if (aExitCheck && ExitRequested()) break;
  }
}

CFileVector CAlbumModel::GetAllFileList(INT32 aListBy) {
  DBG_LINE(KGRAFIX, "[CAlbumModel] GetAllFileList::GetAllFileList() +");
  const UNSIGNED start = NU_Retrieve_Clock();
  gCheckAlbumDBStatus = 0;
  ResetFileVector();
  FSDB_ResultSet* rows = nullptr;
  gCheckAlbumDBStatus = Db().GetFileListAll(&rows, static_cast<UINT8>(aListBy), kMaxFiles, NoCard());
  if (gCheckAlbumDBStatus == 0) ReadRows(rows, false, true);
  if (rows != nullptr) FSDB_CloseResultSet(&rows);
  DBG_LINE(KGRAFIX, "[CAlbumModel] GetAllFileList mFileVector.size = %d && lodingTime = %d",
           static_cast<int>(mFileVector.size()), static_cast<int>(NU_Retrieve_Clock() - start));
  return mFileVector;
}

UINT32 CAlbumModel::CountRows(UINT16 aRc, FSDB_ResultSet* aRows, int aTypeColumn) {
  UINT32 count = 0;
  if (aRc == 0 && aRows != nullptr) {
    while (FSDB_Next(aRows) == FSDB_ROW) {
      if (aTypeColumn >= 0) {
        FSDB_INT8 type = 0;
        FSDB_GetInt8(aRows, static_cast<FSDB_UINT16>(aTypeColumn), &type);
        if (!IsImageType(type)) continue;
      }
      ++count;
    }
  }
  if (aRows != nullptr) FSDB_CloseResultSet(&aRows);
  return count;
}

UINT32 CAlbumModel::GetAllFileListCount(INT32 aListBy) {
  DBG_LINE(KGRAFIX, "[CAlbumModel] GetAllFileListCount ++++++");
  const UNSIGNED start = NU_Retrieve_Clock();
  gCheckAlbumDBStatus = 0;
  FSDB_ResultSet* rows = nullptr;
  gCheckAlbumDBStatus = Db().GetFileListAll(&rows, static_cast<UINT8>(aListBy), kMaxFiles, NoCard());
  const UINT32 count = CountRows(gCheckAlbumDBStatus, rows, kAnyType);
  DBG_LINE(KGRAFIX, "[CAlbumModel] GetAllFileListCount --  lodingTime = %d",
           static_cast<int>(NU_Retrieve_Clock() - start));
  return count;
}

UINT32 CAlbumModel::GetAllImageListCount(INT32 aListBy) {
  FSDB_ResultSet* rows = nullptr;
  const UINT16 rc = Db().GetFileListAll(&rows, static_cast<UINT8>(aListBy), kMaxFiles, NoCard());
  return CountRows(rc, rows, kAllColumns.type);
}

CFileVector CAlbumModel::GetSelectFileList(const UNICHAR* aFolder, INT32 aListBy) {
  ResetFileVector();
  if (aFolder == nullptr) return mFileVector;
  FSDB_ResultSet* rows = nullptr;
  if (Db().GetFileListByCategory(&rows, aFolder, static_cast<UINT8>(aListBy), NoCard()) == 0) ReadRows(rows, true, false);
  if (rows != nullptr) FSDB_CloseResultSet(&rows);
  return mFileVector;
}

UINT32 CAlbumModel::GetSelectFileListCount(const UNICHAR* aFolder, INT32 aListBy) {
  if (aFolder == nullptr) return 0;
  FSDB_ResultSet* rows = nullptr;
  const UINT16 rc = Db().GetFileListByCategory(&rows, aFolder, static_cast<UINT8>(aListBy), NoCard());
  return CountRows(rc, rows, kAnyType);
}

UINT32 CAlbumModel::GetSelectImageListCount(const UNICHAR* aFolder, INT32 aListBy) {
  if (aFolder == nullptr) return 0;
  FSDB_ResultSet* rows = nullptr;
  const UINT16 rc = Db().GetFileListByCategory(&rows, aFolder, static_cast<UINT8>(aListBy), NoCard());
  return CountRows(rc, rows, kCategoryColumns.type);
}

CListVector CAlbumModel::GetListName(INT32 aListBy) {
  CListVector names;
  FSDB_ResultSet* rows = nullptr;
  switch (aListBy) {
    case ECMD_ALBUM_LIST_BY_DATE:
      gCheckAlbumDBStatus = 0;
      gCheckAlbumDBStatus = Db().GetFileListNameByDate(&rows, NoCard());
      if (gCheckAlbumDBStatus == 0 && rows != nullptr) {
        while (FSDB_Next(rows) == FSDB_ROW) {
          FSDB_UINT32 month = 0;
          FSDB_GetUInt32(rows, 0, &month);
          char text[16];
          std::snprintf(text, sizeof text, "%06u", static_cast<unsigned>(month));
          AppendListName(names, text);
        }
      }
      break;
    case ECMD_ALBUM_LIST_BY_TYPE:
      if (!GetFileListByType(U(u"Images")).empty()) AppendListName(names, "Images");
      if (!GetFileListByType(U(u"Videos")).empty()) AppendListName(names, "Videos");
      return names;
    case ECMD_ALBUM_LIST_BY_NAME:
      gCheckAlbumDBStatus = 0;
      gCheckAlbumDBStatus = Db().GetFileListAll(&rows, ECMD_ALBUM_LIST_BY_NAME, kMaxFiles, NoCard());
      if (gCheckAlbumDBStatus == 0 && rows != nullptr) {
        while (FSDB_Next(rows) == FSDB_ROW) {
          const char* name = Text(rows, kAllColumns.name);
          // The entry is the key of the name's own list: a name that does not fit is not listed.
          if (UTF8toUCS2_Strlen(name) < static_cast<int>(kNameUnits)) AppendListName(names, name);
        }
      }
      break;
    case ECMD_ALBUM_LIST_BY_FOLDERS:
      gCheckAlbumDBStatus = 0;
      gCheckAlbumDBStatus = Db().GetFileListNameByLocation(&rows, NoCard());
      if (gCheckAlbumDBStatus == 0 && rows != nullptr) {
        while (FSDB_Next(rows) == FSDB_ROW) {
          const char* folder = Text(rows, 0);
          if (UTF8toUCS2_Strlen(folder) < 256) AppendListName(names, folder);
        }
      }
      break;
    default:
      break;
  }
  if (rows != nullptr) FSDB_CloseResultSet(&rows);
  return names;
}

CFileVector CAlbumModel::GetFileListByDate(const UNICHAR* aMonth) {
  ResetFileVector();
  UINT32 month = 0;
  for (const UNICHAR* p = aMonth; p != nullptr && *p >= u'0' && *p <= u'9' && month < 100000000; ++p) {
    month = month * 10 + (*p - u'0');
  }
  FSDB_ResultSet* rows = nullptr;
  if (Db().GetFileListByDate(&rows, month, NoCard()) == 0) ReadRows(rows, false, false);
  if (rows != nullptr) FSDB_CloseResultSet(&rows);
  return mFileVector;
}

CFileVector CAlbumModel::GetFileListByType(const UNICHAR* aType) {
  ResetFileVector();
  FSDB_ResultSet* rows = nullptr;
  gCheckAlbumDBStatus = 0;
  gCheckAlbumDBStatus = W(aType) == u"Videos" ? Db().GetFileListVideo(&rows, NoCard()) : Db().GetFileListImage(&rows, NoCard());
  if (gCheckAlbumDBStatus == 0) ReadRows(rows, false, false);
  if (rows != nullptr) FSDB_CloseResultSet(&rows);
  return mFileVector;
}

CFileVector CAlbumModel::GetFileListByName(const UNICHAR* aName) {
  ResetFileVector();
  if (aName == nullptr) return mFileVector;
  FSDB_ResultSet* rows = nullptr;
  if (Db().GetFileListByName(&rows, aName, NoCard()) == 0) ReadRows(rows, false, false);
  if (rows != nullptr) FSDB_CloseResultSet(&rows);
  return mFileVector;
}

CFileVector CAlbumModel::GetFileListByFolder(const UNICHAR* aFolder) {
  ResetFileVector();
  if (aFolder == nullptr) return mFileVector;
  FSDB_ResultSet* rows = nullptr;
  if (Db().GetFileListByLocation(&rows, aFolder) == 0) ReadRows(rows, false, false);
  if (rows != nullptr) FSDB_CloseResultSet(&rows);
  return mFileVector;
}

const UNICHAR* CAlbumModel::GetNextPrevImage(bool aNext, const std::u16string& aFullPath, INT32 aListBy) {
  ResetFileVector();
  FSDB_ResultSet* rows = nullptr;
  if (Db().GetFileListAll(&rows, static_cast<UINT8>(aListBy), kMaxFiles, NoCard()) == 0) ReadRows(rows, false, false);
  if (rows != nullptr) FSDB_CloseResultSet(&rows);
  // Only the pictures count, in list order.
  CFileVector images;
  for (_CFileInfo* info : mFileVector) {
    if (IsImageType(info->mFileType)) images.push_back(info);
  }
  mNextPrevPath.clear();
  if (images.empty()) return U(mNextPrevPath);
  size_t index = 0;
  for (size_t i = 0; i < images.size(); ++i) {
    if (W(images[i]->mPathName) + W(images[i]->mFileName) == aFullPath) {
      index = i;
      break;
    }
  }
  if (aNext) {
    index = index + 1 >= images.size() ? 0 : index + 1;
  } else {
    index = index == 0 ? images.size() - 1 : index - 1;
  }
  mNextPrevPath = W(images[index]->mPathName) + W(images[index]->mFileName);
  return U(mNextPrevPath);
}

INT32 CAlbumModel::GetFolderCount() {
  FSDB_ResultSet* rows = nullptr;
  const UINT16 rc = Db().GetCategory(&rows);
  return static_cast<INT32>(CountRows(rc, rows, kAnyType));
}

CFolderVector CAlbumModel::GetFolderList() {
  mFolderVector.clear();
  FSDB_ResultSet* rows = nullptr;
  if (Db().GetCategory(&rows) == 0 && rows != nullptr) {
    while (FSDB_Next(rows) == FSDB_ROW) {
      const char* name = Text(rows, 0);
      std::u16string wide(static_cast<size_t>(UTF8toUCS2_Strlen(name)) + 1, u'\0');
      UTF8toUCS2(reinterpret_cast<UNICHAR*>(wide.data()), static_cast<int>(wide.size()), name);
      wide.pop_back();
      mFolderVector.push_back(CFolderInfo{wide});
    }
  }
  if (rows != nullptr) FSDB_CloseResultSet(&rows);
  return mFolderVector;
}

bool CAlbumModel::CreateFolder(const UNICHAR* aName) {
  if (aName == nullptr) return false;
  const std::u16string name = W(aName);
  for (const CFolderInfo& f : GetFolderList()) {
    if (f.mFolderName == name) return false;
  }
  return Db().AddCategory(aName) == 0;
}

bool CAlbumModel::RenameFolder(const std::u16string& aOld, const std::u16string& aNew) {
  for (const CFolderInfo& f : GetFolderList()) {
    if (f.mFolderName == aNew) return false;
  }
  return Db().RenameCategory(aOld, aNew) == 0;
}

UINT16 CAlbumModel::DeleteFolder(const UNICHAR* aName) {
  if (aName == nullptr) return 1;
  return Db().RemoveCategory(aName);
}

bool CAlbumModel::FileIdOf(const std::u16string& aFullPath, UINT32* aId) {
  *aId = 0;
  const UINT16 rc = Db().GetFileIDByName(GetFileName(aFullPath), GetFilePath(aFullPath), aId);
  return rc == 0 && *aId != 0;
}

UINT16 CAlbumModel::AddToFavourite(const UNICHAR* aFolder, const std::u16string& aFullPath) {
  UINT32 id = 0;
  if (aFolder == nullptr || !FileIdOf(aFullPath, &id)) return 0;
  return Db().AddFileToCategory(id, aFolder);
}

UINT16 CAlbumModel::RemoveFromFavourite(const UNICHAR* aFolder, const std::u16string& aFullPath) {
  UINT32 id = 0;
  if (aFolder == nullptr || !FileIdOf(aFullPath, &id)) return 0;
  return Db().RemoveFileFromCategory(id, aFolder);
}

UINT16 CAlbumModel::RemoveFile(const std::u16string& aFullPath) {
  UINT32 id = 0;
  if (!FileIdOf(aFullPath, &id)) return kNoRow;
  return Db().RemoveFile(id);
}

UINT16 CAlbumModel::GetFileBTVisible(const std::u16string& aFullPath) {
  UINT32 id = 0;
  char v = 0;
  if (!FileIdOf(aFullPath, &id) || Db().GetFileBTVisible(id, &v) != 0) return kNoRow;
  return v != 0 ? 1 : 0;
}

UINT16 CAlbumModel::GetFileWallpaper(const std::u16string& aFullPath) {
  UINT32 id = 0;
  char v = 0;
  if (!FileIdOf(aFullPath, &id) || Db().GetFileWallpaperFromMultiField(id, &v) != 0) return kNoRow;
  return v != 0 ? 1 : 0;
}

UINT16 CAlbumModel::GetFileCallerImage(const std::u16string& aFullPath) {
  UINT32 id = 0;
  char v = 0;
  if (!FileIdOf(aFullPath, &id) || Db().GetFileCallerImageFromMultiField(id, &v) != 0) return kNoRow;
  return v != 0 ? 1 : 0;
}

UINT16 CAlbumModel::GetFileLock(const std::u16string& aFullPath) {
  UINT32 id = 0;
  char v = 0;
  if (!FileIdOf(aFullPath, &id) || Db().GetFileLock(id, &v) != 0) return kNoRow;
  return static_cast<UINT8>(v);
}

UINT16 CAlbumModel::GetFileLock(const UNICHAR* aName, const UNICHAR* aFolder) {
  return GetFileLock(W(aFolder) + W(aName));
}

void CAlbumModel::SetFileBTVisible(const std::u16string& aFullPath, INT8 aValue) {
  UINT32 id = 0;
  if (FileIdOf(aFullPath, &id)) Db().SetFileBTVisible(id, aValue == 1 ? 1 : 0);
}

void CAlbumModel::SetFileWallpaper(const std::u16string& aFullPath, INT8 aValue) {
  UINT32 id = 0;
  if (FileIdOf(aFullPath, &id)) Db().SetFileWallpaperToMultiField(id, aValue == 1 ? 1 : 0);
}

void CAlbumModel::SetFileCallerImage(const std::u16string& aFullPath, INT8 aValue) {
  UINT32 id = 0;
  if (FileIdOf(aFullPath, &id)) Db().SetFileCallerImageToMultiField(id, aValue == 1 ? 1 : 0);
}

void CAlbumModel::SetFileLock(const std::u16string& aFullPath, INT8 aValue) {
  UINT32 id = 0;
  if (FileIdOf(aFullPath, &id)) Db().SetFileLock(id, static_cast<char>(aValue));
}

void CAlbumModel::GetFileDetail(const std::u16string& aFullPath, AlbumDetail* aDetail) {
  if (aDetail == nullptr) return;
  AlbumDetail detail{};
  const UINT16 rc = Db().GetFileDetail(GetFileName(aFullPath), GetFilePath(aFullPath), &detail);
  if (rc != 0 || detail.FileName[0] == 0) {
    DBG_LINE(KGRAFIX, "[ALBUM] CAlbumModel::GetFileDetail() . err");
    return;
  }
  *aDetail = detail;
}

GridDrawingType CAlbumModel::DecodeViewBy(UINT8 aCode) {
  return aCode >= 1 && aCode <= 3 ? static_cast<GridDrawingType>(aCode) : EAlbum4X3;
}

UNSIGNED CAlbumModel::DecodeListBy(UINT8 aCode) {
  return aCode >= 1 && aCode <= 3 ? ECMD_ALBUM_LIST_BY_DATE + aCode : ECMD_ALBUM_LIST_BY_DATE;
}

UINT32 CAlbumModel::DecodeHideTime(UINT16 aCode) {
  static constexpr UINT32 kMs[] = {3000, 5000, 7000, 10000};
  return aCode < 4 ? kMs[aCode] : kMs[0];
}

UINT32 CAlbumModel::DecodeSlideShowTime(UINT16 aCode) {
  static constexpr UINT32 kMs[] = {2000, 5000, 10000, 20000};
  return aCode < 4 ? kMs[aCode] : kMs[0];
}

UINT32 CAlbumModel::DecodeBrightness(UINT8 aCode) {
  static constexpr UINT32 kLevel[] = {2, 2, 3, 4, 5, 6};
  return aCode < 6 ? kLevel[aCode] : kLevel[3];
}

UINT32 CAlbumModel::BrightnessLevelOfChoice(INT32 aChild) {
  if (aChild <= 1) return 2;
  return aChild >= 5 ? 6 : static_cast<UINT32>(aChild) + 1;
}

GridDrawingType CAlbumModel::ViewBy(AlbumLibraryTab aTab) {
  CAlbumOptionInfo o = GetAllOptions();
  return DecodeViewBy(aTab == EAlbumFavouritesTab ? o.mFavouriteViewBy : o.mViewBy);
}

UNSIGNED CAlbumModel::ListBy(AlbumLibraryTab aTab) {
  CAlbumOptionInfo o = GetAllOptions();
  return DecodeListBy(aTab == EAlbumFavouritesTab ? o.mFavouriteListBy : o.mListBy);
}

void CAlbumModel::SetViewBy(GridDrawingType aType) {
  CAlbumOptionInfo o = GetAllOptions();
  const UINT8 code = aType >= 1 && aType <= 3 ? static_cast<UINT8>(aType) : 0;
  (o.mLibrary != 0 ? o.mFavouriteViewBy : o.mViewBy) = code;
  Options().SetOptions(&o);
}

void CAlbumModel::SetListBy(UNSIGNED aCommand) {
  CAlbumOptionInfo o = GetAllOptions();
  const UINT8 code = aCommand >= ECMD_ALBUM_LIST_BY_TYPE && aCommand <= ECMD_ALBUM_LIST_BY_FOLDERS
                         ? static_cast<UINT8>(aCommand - ECMD_ALBUM_LIST_BY_DATE)
                         : 0;
  (o.mLibrary != 0 ? o.mFavouriteListBy : o.mListBy) = code;
  Options().SetOptions(&o);
}

UINT8 CAlbumModel::Library() {
  UINT8 v = 0;
  Options().GetLibrary(&v);
  return v == 1 ? 1 : 0;
}

void CAlbumModel::SetLibrary(UINT8 aLibrary) { Options().SetLibrary(aLibrary == 1 ? 1 : 0); }

CAlbumOptionInfo CAlbumModel::GetAllOptions() {
  CAlbumOptionInfo o;
  Options().GetOptions(&o);
  return o;
}

UINT32 CAlbumModel::Brightness() {
  UINT8 code = 0;
  Settings().GetBrightness(&code);
  if (code >= 6) {
    code = 3;
    Settings().SetBrightness(code);
  }
  return DecodeBrightness(code);
}

UINT32 CAlbumModel::GetHideTime() {
  UINT16 code = 0;
  Settings().GetHideTime(&code);
  mHideTime = DecodeHideTime(code);
  return mHideTime;
}

UINT32 CAlbumModel::GetSlideShowTime() {
  UINT16 code = 0;
  Settings().GetTimePerSlideshow(&code);
  mSlideShowTime = DecodeSlideShowTime(code);
  return mSlideShowTime;
}

void CAlbumModel::SetHideTime(INT32 aCode) {
  Settings().SetHideTime(aCode >= 0 && aCode <= 3 ? static_cast<UINT16>(aCode) : 0);
  if (mModelObserver != nullptr) mModelObserver->HideTimeChanged();
}

void CAlbumModel::SetSlideShowTime(INT32 aCode) {
  Settings().SetTimePerSlideshow(aCode >= 0 && aCode <= 3 ? static_cast<UINT16>(aCode) : 0);
  if (mModelObserver != nullptr) mModelObserver->SlideshowTimeChanged();
}

void CAlbumModel::SettingChanged(INT32 aParentIndex, INT32 aChildIndex) {
  switch (aParentIndex) {
    case 0: Settings().SetBrightness(static_cast<UINT8>(aChildIndex & 0xFF)); break;
    case 1: SetHideTime(aChildIndex); break;
    case 2: SetSlideShowTime(aChildIndex); break;
    default: break;
  }
}

UINT16 CAlbumModel::SetLastWallPaperPathName(const UNICHAR* aPath) { return Settings().SetLastWallPaperPathName(aPath); }

UINT16 CAlbumModel::GetLastWallPaperPathName(UNICHAR* aPath) { return Settings().GetLastWallPaperPathName(aPath); }

void CAlbumModel::SetTempPath(const std::u16string& aPath) {
  if (mFileManager == nullptr) mFileManager = new CFileManager;
  const std::u16string name = GetFileName(aPath);
  std::u16string candidate = u"/a/" + name;
  // The album's own copy from before may be replaced; anything else at that name is the user's.
  if (!(mTempPathOwned && candidate == mWallpaperPath)) {
    const std::u16string base = GetOnlyFileName(name);
    const std::u16string ext = name.substr(base.size());
    for (int n = 1; mFileManager->IsExistFile(candidate) && n < 10000; ++n) {
      std::string digits = std::to_string(n);
      candidate = u"/a/" + base + u"_" + std::u16string(digits.begin(), digits.end()) + ext;
    }
    mTempPathOwned = false;
  }
  mWallpaperPath = candidate;
}

void CAlbumModel::ReleaseTempPath() {
  if (mTempPathOwned && !mWallpaperPath.empty()) {
    if (mFileManager == nullptr) mFileManager = new CFileManager;
    mFileManager->DeleteFile(mWallpaperPath);
  }
  mTempPathOwned = false;
}
