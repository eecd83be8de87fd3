// The album's access object to the media library: its file lists in the four orders and by
// favourite folder, the favourite folders, the per-file flags, and the stored view options and
// display settings. It owns no window and holds no database connection: every call goes through
// the table accessors, each of which connects for its own statement.

#pragma once

#include <string>
#include <vector>

#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/Common/inc/CommonFileManager.h"
#include "Apps/Common/inc/grid_model.h"
#include "FSDB/MediaDB/AlbumDBMgr.h"
#include "FSDB/MediaDB/GSettingDB.h"
#include "FSDB/MediaDB/SettingDB.h"
#include "base/types.h"

// Status of the model's last album list query (the library window cleans the tables on 11 or 19).
extern UINT16 gCheckAlbumDBStatus;

struct _CFolderInfo {
  std::u16string mFolderName;
};
typedef _CFolderInfo CFolderInfo;
typedef std::vector<CFolderInfo> CFolderVector;

struct _CListInfo {
  UNICHAR mListName[256];
};
typedef _CListInfo CListInfo;
typedef std::vector<CListInfo> CListVector;

enum AlbumLibraryTab : UINT32 { EAlbumAllTab = 0, EAlbumFavouritesTab = 1 };

// The album's file kinds.
enum AlbumFileType : UINT8 { EVideoType = 0, EImageType = 1, ENotSuppotType = 2 };

class MAlbumSettingObserver {
 public:
  virtual void SettingChanged(INT32 aParentIndex, INT32 aChildIndex) = 0;
  virtual ~MAlbumSettingObserver() = default;
};

class MAlbumModelObserver {
 public:
  virtual void HideTimeChanged() = 0;
  virtual void SlideshowTimeChanged() = 0;
  virtual ~MAlbumModelObserver() = default;
};

class CAlbumModel : public MAlbumSettingObserver {
 public:
  // The All list holds no more files than this.
  static constexpr UINT32 kMaxFiles = 700;
  // A record's name and folder buffers (terminator included).
  static constexpr size_t kNameUnits = 255;
  static constexpr size_t kFolderUnits = 512;

  explicit CAlbumModel(AppCmd aAppCommand);
  ~CAlbumModel() override;
  CAlbumModel(const CAlbumModel&) = delete;
  CAlbumModel& operator=(const CAlbumModel&) = delete;

  void InitAlbumModel();
  void SetObserver(MAlbumModelObserver* aObserver) { mModelObserver = aObserver; }
  void ReSetObserver() { mModelObserver = nullptr; }
  void SetItemIndex(UINT32 aIndex) { mItemIndex = aIndex; }
  UINT32 ItemIndex() const { return mItemIndex; }
  void SetLibraryInfo(UINT32 aDepth, UINT32 aListboxIndex) {
    mDepth = aDepth;
    mListboxIndex = aListboxIndex;
  }
  void LibraryInfo(UINT32& aDepth, UINT32& aListboxIndex) const {
    aDepth = mDepth;
    aListboxIndex = mListboxIndex;
  }

  // File lists. Each frees the previous list; the records stay valid until the next list.
  CFileVector GetAllFileList(INT32 aListBy);
  UINT32 GetAllFileListCount(INT32 aListBy);
  UINT32 GetAllImageListCount(INT32 aListBy);
  CFileVector GetSelectFileList(const UNICHAR* aFolder, INT32 aListBy);
  UINT32 GetSelectFileListCount(const UNICHAR* aFolder, INT32 aListBy);
  UINT32 GetSelectImageListCount(const UNICHAR* aFolder, INT32 aListBy);
  CListVector GetListName(INT32 aListBy);
  CFileVector GetFileListByDate(const UNICHAR* aMonth);
  CFileVector GetFileListByType(const UNICHAR* aType);
  CFileVector GetFileListByName(const UNICHAR* aName);
  CFileVector GetFileListByFolder(const UNICHAR* aFolder);
  // The picture after or before aFullPath among the All list's pictures, wrapping; an empty
  // text when the list holds no picture.
  const UNICHAR* GetNextPrevImage(bool aNext, const std::u16string& aFullPath, INT32 aListBy);
  const CFileVector& FileVector() const { return mFileVector; }

  // Favourite folders.
  INT32 GetFolderCount();
  CFolderVector GetFolderList();
  bool CreateFolder(const UNICHAR* aName);
  bool RenameFolder(const std::u16string& aOld, const std::u16string& aNew);
  UINT16 DeleteFolder(const UNICHAR* aName);
  UINT16 AddToFavourite(const UNICHAR* aFolder, const std::u16string& aFullPath);
  UINT16 RemoveFromFavourite(const UNICHAR* aFolder, const std::u16string& aFullPath);

  // One file's row and flags, the file named by its full path.
  UINT16 RemoveFile(const std::u16string& aFullPath);
  UINT16 GetFileBTVisible(const std::u16string& aFullPath);
  UINT16 GetFileWallpaper(const std::u16string& aFullPath);
  UINT16 GetFileCallerImage(const std::u16string& aFullPath);
  UINT16 GetFileLock(const std::u16string& aFullPath);
  UINT16 GetFileLock(const UNICHAR* aName, const UNICHAR* aFolder);
  void SetFileBTVisible(const std::u16string& aFullPath, INT8 aValue);
  void SetFileWallpaper(const std::u16string& aFullPath, INT8 aValue);
  void SetFileCallerImage(const std::u16string& aFullPath, INT8 aValue);
  void SetFileLock(const std::u16string& aFullPath, INT8 aValue);
  void GetFileDetail(const std::u16string& aFullPath, AlbumDetail* aDetail);

  // Options and settings.
  GridDrawingType ViewBy(AlbumLibraryTab aTab);
  UNSIGNED ListBy(AlbumLibraryTab aTab);
  void SetViewBy(GridDrawingType aType);
  void SetListBy(UNSIGNED aCommand);
  UINT8 Library();
  void SetLibrary(UINT8 aLibrary);
  CAlbumOptionInfo GetAllOptions();
  UINT32 Brightness();
  UINT32 SystemBrightness() const { return mSystemBrightness; }
  UINT32 GetHideTime();
  UINT32 GetSlideShowTime();
  void SetHideTime(INT32 aCode);
  void SetSlideShowTime(INT32 aCode);
  void SettingChanged(INT32 aParentIndex, INT32 aChildIndex) override;
  UINT16 SetLastWallPaperPathName(const UNICHAR* aPath);
  UINT16 GetLastWallPaperPathName(UNICHAR* aPath);

  // The temporary copy of a picture set as wallpaper or caller image: "/a/" + its name, unless
  // a file of that name is there already (the picture itself, or another of the user's): then
  // the first free "/a/" + name + "_N". ReleaseTempPath deletes only a copy this model made.
  void SetTempPath(const std::u16string& aPath);
  std::u16string GetTempPath() const { return mWallpaperPath; }
  // The copy at the temporary path was written by the album and may go.
  void MarkTempPathWritten() { mTempPathOwned = !mWallpaperPath.empty(); }
  bool TempPathOwned() const { return mTempPathOwned; }
  void ReleaseTempPath();

  // Codes of the stored settings.
  static GridDrawingType DecodeViewBy(UINT8 aCode);
  static UNSIGNED DecodeListBy(UINT8 aCode);
  static UINT32 DecodeHideTime(UINT16 aCode);
  static UINT32 DecodeSlideShowTime(UINT16 aCode);
  static UINT32 DecodeBrightness(UINT8 aCode);
  // The LCD level of a brightness choice of the settings page.
  static UINT32 BrightnessLevelOfChoice(INT32 aChild);

  bool mItemDeleted = false;
  AppCmd mAppCommand;

 private:
  void ResetFileVector();
  // Reads every row of a list into the file vector; with aExitCheck reading stops when the
  // album is closing.
  void ReadRows(FSDB_ResultSet* aRows, bool aCategoryColumns, bool aExitCheck);
  // Rows of a list; with a type column only the pictures among them.
  UINT32 CountRows(UINT16 aRc, FSDB_ResultSet* aRows, int aTypeColumn);
  bool FileIdOf(const std::u16string& aFullPath, UINT32* aId);
  UINT8 NoCard() const;
  AlbumDB& Db();
  AlbumOptionDB& Options();
  AlbumSettingDB& Settings();
  GSettingDB& GSettings();

  UINT32 mHideTime = 0;
  UINT32 mSlideShowTime = 0;
  MAlbumModelObserver* mModelObserver = nullptr;
  AlbumDB* mAlbumDB = nullptr;
  AlbumOptionDB* mOptionDB = nullptr;
  AlbumSettingDB* mSettingDB = nullptr;
  CFileVector mFileVector;
  CFolderVector mFolderVector;
  CFileManager* mFileManager = nullptr;
  UINT32 mDepth = 0;
  UINT32 mListboxIndex = 0;
  std::u16string mWallpaperPath;
  bool mTempPathOwned = false;
  UINT32 mSystemBrightness = 0;
  UINT32 mItemIndex = 0;
  GSettingDB* mGSettingDB = nullptr;
  std::u16string mNextPrevPath;
};
