// The data manager: the access object through which the players, the album, the documents
// application, the file server and the USB side read and change the media library. It keeps
// no library state of its own; every operation goes to the database through the table
// objects, and the object holds only scratch state.

#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "Apps/Common/inc/CommonFileManager.h"
#include "MsgRouter/src/FileMgr/file_manager.h"
#include "QNV5/API/qnv5.h"
#include "Apps/DB/MetaDBCommonDef.h"
#include "base/types.h"
#include "pending/movie.h"
#include "pending/music.h"

inline constexpr UINT32 MAX_NAME_SIZE = 256;

struct _tagGenre {
  int id;
  const char* pString;
};
using Genre = _tagGenre;
// The ID3 genre names by id 0..147, then the end entry {255, null}; the rest zero.
extern const Genre GenreMap[256];

enum ExtType : UINT8 {
  EXT_UNKNOWN = 0,
  EXT_IMAGE = 1,
  EXT_VIDEO = 2,
  EXT_SOUND = 3,
  EXT_FILEVIEWER = 4,
  EXT_VIDEOSOUND = 5,
};

enum OptionType : UINT8 {
  TAB_NONE = 0,
  NOALLTAB_FROM_ALL = 1,
  NOALLTAB_DEFAULT_LIST_RECENT = 2,
  NOALLTAB_DEFAULT_LIST_MOST = 3,
  NOALLTAB_OTHER = 4,
  ALLTAB_LIST = 5,
  ALLTAB_OTHER = 6,
};

enum ExistType : UINT8 { DB_NONE = 0, DB_EXIST = 1, DB_OVERFILENAME = 2, DB_SAVED = 3 };

// Results of the library's drive operations.
inline constexpr UINT16 DB_SUCCESS = 0;
inline constexpr UINT16 DB_NO_ACCESS = 2;  // a drive went away, or a folder could not be read
inline constexpr UINT16 DB_NO_DIR = 3;     // a folder could not be opened
inline constexpr UINT16 DB_UPDATE_STOP = 6;  // the tag refresh was asked to stop

// The kinds a rebuild root enters: every kind by extension, or one table's.
inline constexpr UINT16 APP_ID_NONE = 0;
inline constexpr UINT16 APP_ID_MUSIC = 1;
inline constexpr UINT16 APP_ID_VIDEO = 2;
inline constexpr UINT16 APP_ID_ALBUM = 3;
inline constexpr UINT16 APP_ID_FILEVIEWER = 4;

// Nonzero asks a running tag refresh to stop (the application manager sets it, the data
// manager task clears it).
extern INT gLangDBUpdateStop;

struct tagListInfo {
  UNICHAR list[MAX_NAME_SIZE];
};
using ListInfo = tagListInfo;
using CPlayList = std::vector<tagListInfo>;

struct TableFileVector {
  UNICHAR FileName[MAX_NAME_SIZE];
  UNICHAR Location[MAX_NAME_SIZE];
  UINT32 ModifiedDate;
  UINT16 Update;
};
using CTableFileVector = TableFileVector;
using CUpdateFileVector = std::vector<TableFileVector>;
using CFilePath = std::vector<t_char*>;

struct TablefileName {
  UNICHAR FileName[MAX_NAME_SIZE];
};
using CTablefileName = TablefileName;
using CBTVisibleFileName = std::vector<TablefileName>;

struct image;
class CIPTCParser;

// One play-queue entry; the owner releases the three texts with delete[] before clearing.
struct CPlayFileInfo {
  UINT32 mFileId = 0;
  UNICHAR* mFilePath = nullptr;      // [512]
  UNICHAR* mPlaylistName = nullptr;  // [256]
  bool mBTVisibility = false;
  bool mLocked = false;
  bool mDoNotPlay = false;
  UNICHAR* mAlbumName = nullptr;  // [256]
};
using CPlaylistVector = std::vector<CPlayFileInfo>;

// Nonzero while a memory card is present (kept by the application manager).
extern INT gTflashStatus;

class CDataManager {
 public:
  CDataManager();
  virtual ~CDataManager();

  void ClearList() { pList.clear(); }
  void TflashDBUpdate() {}
  void CleanDB();

  // Classification by the text after the last "." (an extension over 10 characters is none).
  UINT32 GetFormatByExtension(const std::u16string& s);
  // The word of a row's Format column.
  const char16_t* GetFormatByFileName(UINT16 AppID, const std::u16string& s);
  const char16_t* GetDetailFormatByFileName(UINT16 AppID, const std::u16string& s);
  // Document type code 0..9.
  UINT8 GetFileType(const std::u16string& aFileName);

  // New heap blocks, released by the caller with free().
  t_char* GetFilepath(const std::u16string& fullpath);
  t_char* GetFilename(const std::u16string& s);

  // A media file's row from its information (the texts with their fallbacks, the format
  // word, the genre, sizes and times), stored in its table; with `updateFlag` an existing row
  // is refreshed.
  void AddFileInfoToDB(const MHINFO* pFileInfo, const t_stat& aState, const std::u16string& aFileName,
                       const std::u16string& aPath, bool updateFlag);
  void SetVideoData(const VEI_File_INFO& aFileInfo, const t_stat& aState, const std::u16string& aFileName,
                    const std::u16string& aPath, bool updateFlag);
  // The rows alone, as the two above store them; FillVideoRow answers whether the clip belongs
  // to the album's rows (a camcorder clip) rather than the video rows.
  void FillMusicRow(const MHINFO& info, const t_stat& st, const std::u16string& name,
                    const std::u16string& path, Music_t* row);
  bool FillVideoRow(const VEI_File_INFO& info, const t_stat& st, const std::u16string& name,
                    const std::u16string& path, Video_t* row);
  // The genre text of a music header (the ID3v1 byte, a numeric reference or plain text).
  static void GenreOf(const MHINFO& info, UNICHAR out[30]);

  // Album art: one ready-to-draw picture file per album name, at most 88 x 88 in RGB565.
  // The picture is in MPEAttachedPictureBuffer (aImageSize bytes); nothing is written when
  // the header has no picture, the picture is over 2 MB or it cannot be decoded.
  void SaveAlbumArt(const MHINFO* aFileInfo, UINT32 aImageSize, const std::u16string& wAlbum);
  // Deletes the album's file unless a song of that album remains.
  void DeleteAlbumArt(const std::u16string& aAlbumName);
  // The album's file: named by a hash of the album text inside the album-art folder, so no
  // tag text can name or climb to another file of the system drive.
  static std::u16string AlbumArtPath(const std::u16string& album);

  // Empties a media folder (given without a closing "/"), keeping only a "WMPInfo.xml" file
  // directly in it. 0, or -1 when the folder cannot be opened. Trees deeper than
  // FileManager::kMaxDepth and paths over 255 characters are skipped with a log line.
  INT32 MtpFunDirAllFormat(const std::u16string& fullPath);

  // Play queue: appends the files of the named list (all files, the two history lists or a
  // playlist), or with callbyMain of the last-played list, whose last file goes to *aFileID.
  void GetInitialPlaylist(bool aMusicFlag, const UNICHAR* aPlaylist, UINT32* aFileID, CPlaylistVector& aVector,
                          bool callbyMain);
  UINT32 GetLastPlayedMusic(UNICHAR* pCategory);
  UINT32 GetLastPlayedMovie(UNICHAR* pCategory);
  // The order of the all-files queue for the library's list-by code.
  static UINT8 QueueOrder(bool music, UINT8 listBy);

  // The library update flag (the settings' UMSUpdated): 1 while storage may differ from the
  // library, so the next start rebuilds it.
  static UINT16 SetUpdateFlag(UINT8 flag);
  static UINT16 GetUpdateFlag(UINT8* flag);

  // Single-file events: the file server calls them after each change it makes on a drive.
  // InsertFile answers 1 when the file went to the library (or has no table), 0 when the
  // running application would not let go of it: the update flag is then left set, so the next
  // start rebuilds the library.
  INT32 InsertFile(const t_char* path);
  INT32 DeleteFile(const t_char* path);
  INT32 RenameFile(const t_char* old_path, const t_char* new_path);
  INT32 renameFolder(const t_char* old_path, const t_char* new_path);
  INT32 removeFolder(const t_char* path);
  INT32 SetProtection(const t_char* path, UINT8 protect);
  // Whether the running application has the path open, or the folder the path names holds
  // the open file (whole names compared, so /a/x.mp is not /a/x.mp3).
  static bool IsOpenedFile(const t_char* path);
  // Start-up: the documents application's leftover copy of a modem-side file, and the two
  // demonstration files of the internal drive.
  void DeleteCPTempFileForDocuments();
  void DefaultFile();
  // Whether a playlist of exactly this name exists.
  bool IsExistPlaylist(bool isMusicPlayer, const UNICHAR* pCategory);
  CPlayList GetList() { return pList; }
  UINT16 SetListBy(UINT8 aListby);
  UINT16 SetListVBy(UINT8 aListby);
  // GetFormatByExtension, except that "3gp" is EXT_VIDEOSOUND.
  ExtType _GetFormatByExtension(const t_char* s);

  // The Bluetooth flag of one file, of every file of a folder, and whether every file of a
  // folder has it (status 1 when the folder has none or one without it; untouched otherwise).
  UINT16 SetBT(const t_char* fullpath, INT8 bt);
  INT32 SetBTVisible(const t_char* fullpath, char bt);
  UINT16 GetBTVisibleAll(const t_char* fullpath, INT8* status);
  // The names of the folder's visible files, and whether a file's name is among them.
  void SetBTVisibleFileList(const t_char* fullpath, std::vector<std::u16string>& list);
  bool GetVisibleBluetoothtype(const t_char* fullpath, const std::vector<std::u16string>& list);
  // A folder as the library's rows name it: with its closing "/".
  static std::u16string FolderOfRows(const t_char* folder);

  // ---- Library rebuild from the drives ----
  // The five media roots of /a/, or the card: 0, or DB_NO_ACCESS when a drive went away or a
  // folder could not be read (whose rows are then kept).
  UINT16 InitializeToDB();
  UINT16 InitializeSDToDB();
  void SetFileVector(UINT16 app, const char* rootName);
  void SetMusicVector(const char* rootName);
  void SetVideoAlbumVector(const char* rootName);
  void SetFileviewerVector(const char* rootName);
  UINT16 UpdateDirectory(UINT16 app, const t_char* root);
  UINT16 SetDirectory(const t_char* folder);
  UINT16 SaveToDB(UINT16 app, const t_char* folder);
  UINT16 IsExistInMusicDB(const UNICHAR* name, UINT32 modifiedTime, const UNICHAR* folder);
  UINT16 IsExistInVideoAlbumDB(const UNICHAR* name, UINT32 modifiedTime, const UNICHAR* folder);
  UINT16 IsExistInFileviewerDB(const UNICHAR* name, const UNICHAR* folder);
  static bool IsAPMusicFormat(const t_char* path);
  void RemoveToDB(UINT16 app);
  void RemoveInMusicDB();
  void RemoveInVideoAlbumDB();
  void RemoveInFileviewerDB();
  // Re-reads the tags of every music file below the folder (after a change of language).
  UINT16 UpdateMusicFilesToDB(const t_char* folder);
  // Removes every card row after the card was formatted.
  INT32 ExternalDBFormat();
  // A document's row.
  void AddFileInfoToDBFV(const std::u16string& aFileName, const std::u16string& aPath, const std::u16string& aFullPath,
                         bool updateFlag);

 private:
  // Ends the running application through the application manager; false when it did not
  // confirm in time (logged with `who`).
  bool RequestApplicationExit(const char* who);
  void SaveFile(UINT16 app, const std::u16string& folder, const std::u16string& name, const t_stat& st,
                CIPTCParser& iptc);
  void EnterFile(UINT16 kind, const std::u16string& folder, const std::u16string& name, const t_stat& st,
                 CIPTCParser& iptc, bool refresh);
  UINT16 Search(std::initializer_list<CUpdateFileVector*> sets, const UNICHAR* name, UINT32 modifiedTime,
                const UNICHAR* folder, bool timed);
  bool WalkedOver(const std::u16string& location) const;
  // A listing that ended or would not open: true when the drive went away (the walk stops).
  bool DriveGone(const char* line);
  // A picture's row from its header analysis; false when the picture cannot be analysed.
  bool FillPictureRow(const t_char* path, const std::u16string& name, const std::u16string& folder,
                      const t_stat& st, const std::u16string& title, _Image_t* row);
  // The album art of a song's tag picture, read from the file and saved under its album.
  void SaveTagAlbumArt(const t_char* path, MHINFO* header);

 public:

  t_char* aFileName = nullptr;
  std::u16string mszLastPlayedMusic, mszLastPlayedMovie;
  CPlayList pList;
  CUpdateFileVector MusicVector;
  UINT16 MusicCountor = 0;
  CUpdateFileVector VideoAlbumVector1, VideoAlbumVector2, VideoAlbumVector3, VideoAlbumVector4;
  UINT16 VideoCountor = 0, AlbumCountor = 0;
  CUpdateFileVector FileviewerVector;
  UINT16 FileviewerCountor = 0;
  CFilePath mpath;
  // The rebuild's account of the folders of the root being walked: read to their end (a
  // missing folder counts as read and empty), or kept (unreadable, or beyond the path
  // buffers). An unmatched row goes only when its folder, or the nearest folder above it that
  // the walk knows, was read.
  std::vector<std::u16string> mWalked, mKept;
  bool mEjected = false;     // the drive went away during the walk
  bool mUnreadable = false;  // some folder of the root could not be read
  bool mRowChanged = false;  // the last look-up matched a row whose file changed since
  UINT32 mFilesSeen = 0;     // files of the root's kinds the walk came to
  FileManager mFileManager;
  UINT16 mDecodedYUVWidth = 0, mDecodedYUVHeight = 0, mResizedWidth = 0, mResizedHeight = 0;
  image* mAlbumArtImage = nullptr;  // ALBUM_ART_SIZE bytes, owned
  void* mFileInfo = nullptr;
  UINT32 mImageSize = 0;
};

// The memory card's drive prefix.
extern const t_char* const tflashpath;
// The album-art folder and the size of every album-art file (image header and 88 x 88 x 2).
inline constexpr const char16_t* DB_ALBUMART_ROOT = u"/c/AlbumArt/";
inline constexpr UINT32 ALBUM_ART_SIZE = 15508;
inline constexpr UINT16 ALBUM_ART_SIDE = 88;
// Free bytes of the system drive /c/, saturated at 0xFFFFFFFF; 0 with `error` set to the
// file system's error when its status cannot be read.
UINT32 GetRootFreeMemSize(INT32* error = nullptr);

class MusicDB;
class VideoDB;
class AlbumDB;
class AlbumSettingDB;
class FileViewerDB;
class FileViewerSettingDB;
class GSettingDB;
class FMDB;
class MusicSettingDB;
class VideoSettingDB;
// The table objects every data manager instance works through (they hold no data).
extern MusicDB mMusicDBManager;
extern VideoDB mVideoDBManager;
extern AlbumDB mAlbumDBManager;
extern AlbumSettingDB mAlbumSettingDBManager;
extern FileViewerDB mFileViewerDBManager;
extern FileViewerSettingDB mFileViewerSettingDBManager;
extern GSettingDB gSetting;
extern FMDB mFMDBManager;
extern MusicSettingDB gDBMusicSetting;
extern VideoSettingDB gDBVideoSetting;
extern CFileManager fileManager;
