// The data manager: the access object through which the players, the album, the documents
// application, the file server and the USB side read and change the media library. It keeps
// no library state of its own; every operation goes to the database through the table
// objects, and the object holds only scratch state.

#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "Apps/Common/inc/CommonFileManager.h"
#include "MsgRouter/src/FileMgr/drive_managers.h"
#include "MsgRouter/src/FileMgr/file_manager.h"
#include "MsgRouter/src/FileMgr/ipc_file_control.h"
#include "QNV5/API/qnv5.h"
#include "FSDB/MediaDB/MetaDBCommonDef.h"
#include "base/types.h"
#include "base/file_type.h"
#include "VOZarod/src/vei.h"
#include "VOZarod/MusicEngine/MusicEngineInterface.h"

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
class CListBox;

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
// Result code of the video list query VideoListBy ran last.
extern UINT16 gCheckvideoDBerrStatus;
// Set by MusicListBy when an opened playlist turned out empty; the music player clears it.
extern bool remove_fileID;

// The list codes of the two built-in lists, as the players pass them with a play.
inline constexpr INT32 PLAYLIST_RECENTLY_PLAYED = -1;
inline constexpr INT32 PLAYLIST_MOST_PLAYED = -2;

// The players' and the documents application's command codes the list fills take (with the
// two Bluetooth selections, which the list box itself knows).
inline constexpr INT32 ECMD_PMP_OPEN_PLAYLIST = 21;
inline constexpr INT32 ECMD_PMP_DO_NOT_PLAY_MULTIPLE = 44;
inline constexpr INT32 ECMD_FILEVIEWER_DELETE_MULTIPLE = 53;
inline constexpr INT32 ECMD_PMP_ADD_MUSIC_FROM_ALL = 167;
inline constexpr INT32 ECMD_PMP_DELETE_MULTIPLE = 236;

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
  // A document's row from its directory entry (a read-only document is entered locked).
  void AddFileInfoToDBFV(const std::u16string& aFileName, const std::u16string& aPath, const std::u16string& aFullPath,
                         bool updateFlag);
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
  // the header has no picture, the picture is larger than the engine's picture buffer (1 MB) or
  // it cannot be decoded.
  void SaveAlbumArt(const MHINFO* aFileInfo, UINT32 aImageSize, const std::u16string& wAlbum);
  // The album's file from the JPEG the PC left (then deleted, unless empty or over 1 MB).
  void SaveWMIDAlbumArt(const std::u16string& aFullPath, const std::u16string& wAlbum);
  // After an MTP session, completes the album art of every song under `rootpath` (ending with
  // "/"): the PC's JPEGs become album files while "/c/" has over 1 MB free (else they go and the
  // songs are marked as having none), and songs with a picture of their own get its file.
  // DB_SUCCESS, DB_NO_ACCESS when the drive went away, DB_NO_DIR when `rootpath` cannot be
  // opened. Folders deeper than FileManager::kMaxDepth or paths over its limit are skipped.
  UINT16 MTPAlbumArtSave(const std::u16string& rootpath);
  // Deletes the album's file unless a song of that album remains.
  void DeleteAlbumArt(const std::u16string& aAlbumName);
  // A song's album, artist (30 characters and terminator each) and album-art size.
  void GetAlbum(const std::u16string& fullpath, UNICHAR* wAlbum, UNICHAR* wArtist, UINT32* imageSize);
  // The song's album-art size, 0 when it has none or no row.
  UINT32 GetAlbumartImageSize(const std::u16string& fullpath);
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

  // ---- Lists for the library windows' list boxes ----
  // Each appends to `pListbox` (never clears it): file rows with their Bluetooth, lock,
  // do-not-play and removed-card marks, folding rows with their files under them.
  // One built-in list (`aSortType` 163 recently played, 162 most played), at most 10 files.
  void SetMusicDefaultList(CListBox* pListbox, const UNICHAR* pCategory, INT32 aSortType);
  void SetMovieDefaultList(CListBox* pListbox, const UNICHAR* pCategory, INT32 aSortType);
  // One library tab: tab 1 the playlists (with `alistby` ECMD_PMP_OPEN_PLAYLIST only the list
  // named `aSubTitle`), any other tab the files by `alistby` (-1: by file name), of one group
  // when `aSubTitle` is given, else folded under their groups.
  void MusicListBy(CListBox* pListbox, INT32 aListboxOption, INT32 alistby, UINT32 aTabIndex,
                   const UNICHAR* aMainTitle, const UNICHAR* aSubTitle);
  void VideoListBy(CListBox* pListbox, INT32 aListboxOption, INT32 alistby, UINT32 aTabIndex,
                   const UNICHAR* aMainTitle, const UNICHAR* aSubTitle);
  // Check-box lists for a selection (`aSelectOpt`); row 0 stands for all files. True when the
  // Bluetooth selection listed a file on the memory card.
  BOOL OpenSelectList(CListBox* pListbox, INT32 aListboxOption, UINT32 aTabIndex, INT32 alistby, INT32 aSelectOpt,
                      const UNICHAR* aText);
  BOOL OpenSelectListV(CListBox* pListbox, INT32 aListboxOption, UINT32 aTabIndex, INT32 alistby, INT32 aSelectOpt,
                       const UNICHAR* aText);
  BOOL OpenSelectListDocument(CListBox* pListbox, INT32 aListboxOption, INT32 aSelectOpt);

  // ---- Playlists, flags and deletion ----
  // The playlist names, in order of creation, into pList.
  void GetPlaylist(int* pSize);
  void GetPlaylistV(int* pSize);
  void CreateCategory(const UNICHAR* pCategory);
  void CreateCategoryV(const UNICHAR* pCategory);
  UINT16 DeletePlaylistMusic(const UNICHAR* pCategory);
  UINT16 DeletePlaylistVideo(const UNICHAR* pCategory);
  void AddToPlaylist(UINT32 aFID, const UNICHAR* pCategory);
  void AddToPlaylistV(UINT32 aFID, const UNICHAR* pCategory);
  // Takes a file out of a list: out of a built-in list (`listId` PLAYLIST_RECENTLY_PLAYED or
  // PLAYLIST_MOST_PLAYED) by clearing its last-played time or play count, out of a named
  // playlist by removing it there. The built-in lists are told apart by their ids, never by
  // their names, which a user's playlist may share.
  UINT16 RemoveFileFromPlaylistMusic(UINT32 fileID, INT32 listId, const UNICHAR* pCategory);
  UINT16 RemoveFileFromPlaylistVideo(UINT32 fileID, INT32 listId, const UNICHAR* pCategory);
  // Empties a list except `fileID` (the file the player keeps): a built-in list by clearing
  // every other file's last-played time or play count, a named playlist by removing every other
  // file from it.
  UINT16 RemoveAllFileFromPlaylistMusic(UINT32 fileID, INT32 listId, const UNICHAR* pCategory);
  UINT16 RemoveAllFileFromPlaylistVideo(UINT32 fileID, INT32 listId, const UNICHAR* pCategory);
  UINT16 SetMusicPlayOrder(const UNICHAR* pCategory, UINT32 fileID, UINT16 currentOrd, UINT16 newOrd);
  UINT16 SetVideoPlayOrder(const UNICHAR* pCategory, UINT32 fileID, UINT16 currentOrd, UINT16 newOrd);
  void UpdatePlayInfo(UINT32 fID, INT32 pID, const UNICHAR* pCategory);
  void UpdatePlayInfoV(UINT32 fID, INT32 pID, const UNICHAR* pCategory);

  UINT16 SetDoNotPlayMusic(UINT32 fileID, INT8 doNotPlay);
  UINT16 SetDoNotPlayVideo(UINT32 fileID, INT8 doNotPlay);
  UINT16 SetFileLockMusic(UINT32 fileID, INT8 locked);
  UINT16 SetFileLockVideo(UINT32 fileID, INT8 locked);
  UINT16 SetFileBTVisibleMusic(UINT32 fileID, INT8 visible);
  UINT16 SetFileBTVisibleVideo(UINT32 fileID, INT8 visible);
  UINT16 SetFileBTVisibleDocument(UINT32 fileID, INT8 visible);
  UINT16 GetFileBTVisibleMusic(UINT32 fileID, INT8* visible);
  UINT16 GetFileBTVisibleVideo(UINT32 fileID, INT8* visible);
  UINT16 GetFileBTVisibleDocument(UINT32 fileID, INT8* visible);
  // False as well when the flag cannot be read (no row).
  bool IsLockMusicItem(UINT32 fileID);
  bool IsLockVideoItem(UINT32 fileID);
  bool IsLockDocumentItem(UINT32 fileID);
  void GetDetailMusic(UINT32 fileId, TagDetail* tagDetail);
  void GetDetailVideo(UINT32 fileId, TagDetail* tagDetail);
  // The Bluetooth flag of one file by its path, from the table of its kind; 0 and `bt`
  // untouched for a file of no library kind.
  UINT16 GetBT(const std::u16string& fullpath, INT8* bt);

  UINT16 GetListBy(UINT8* aListby);
  UINT16 GetListVBy(UINT8* aListby);
  void RemoveNotUpdatedFiles(UINT16 app, BOOL isInternalMemory);

  // Deletes the file and then, only when that worked, its row (and a song's album art when
  // no song of its album remains).
  void DeleteMusicFile(UINT32 fileID, const t_char* filePath, FILE_TYPE filetype);
  void DeleteVideoFile(UINT32 fileID, const t_char* filePath, FILE_TYPE filetype);
  void DeleteDocumentFile(UINT32 fileID, const t_char* filePath);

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
  static void LeftOut(const std::u16string& path, const char* why);
  UINT16 SaveToDB(UINT16 app, const t_char* folder);
  UINT16 IsExistInMusicDB(const UNICHAR* name, UINT32 modifiedTime, const UNICHAR* folder);
  UINT16 IsExistInVideoAlbumDB(const UNICHAR* name, UINT32 modifiedTime, const UNICHAR* folder);
  UINT16 IsExistInFileviewerDB(const UNICHAR* name, UINT32 modifiedTime, const UNICHAR* folder);
  static bool IsAPMusicFormat(const t_char* path);
  void RemoveToDB(UINT16 app);
  void RemoveInMusicDB();
  void RemoveInVideoAlbumDB();
  void RemoveInFileviewerDB();
  // Re-reads the tags of every music file below the folder (after a change of language).
  UINT16 UpdateMusicFilesToDB(const t_char* folder);
  // Removes every card row after the card was formatted.
  INT32 ExternalDBFormat();

  // The application-exit handshake with the application manager, for a caller that already
  // holds the board semaphore SM_CP_COMMAND: the running application is asked to end and the
  // manager's confirmation awaited for `ticks`. False when it did not come (logged with `who`).
  static bool AppExitHandshake(const char* who, UNSIGNED ticks);

  // The file server's way to the library (start-up installs it): each change it makes on a
  // drive goes to a data manager of its own.
  static FileServerLibrary ForFileServer();
  // The internal drive's Bluetooth marks, for the drive managers (start-up installs them).
  static DriveBluetoothMarks ForDriveManagers();

 private:
  // The handshake under SM_CP_COMMAND, with the library's own wait.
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
  // A row change (a new file's row, or the removal of a gone file's row): held for the next
  // group while a walk or a removal pass is on, else made now.
  void EnterRow(std::function<void()> change);
  // Makes the held row changes in one transaction, then runs the steps they left for after it.
  void FlushRows();

 public:

  t_char* aFileName = nullptr;
 private:
  bool WriteAlbumArt(UINT32 size, const TAG_ELEMENT& apic, const std::u16string& wAlbum);
  UINT16 AlbumArtOfTree(const std::u16string& rootpath, UINT32 depth);
  void AlbumArtOfFile(const std::u16string& folder, const std::u16string& name);

 public:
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
  // The walk enters the rows of new files, and the removal pass removes the rows of gone
  // files, in groups of kRowBatch, each group in one transaction: a power cut leaves the
  // groups before it whole and none of its own, and the next rebuild does what is missing.
  static constexpr size_t kRowBatch = 64;
  bool mBatchRows = false;
  std::vector<std::function<void()>> mHeldRows;
  // What a group's row changes leave for after its commit (a removed song's album picture,
  // which goes only once no committed row can point at it any more).
  std::vector<std::function<void()>> mAfterRows;
  FileManager mFileManager;
  UINT16 mDecodedYUVWidth = 0, mDecodedYUVHeight = 0, mResizedWidth = 0, mResizedHeight = 0;
  image* mAlbumArtImage = nullptr;  // ALBUM_ART_SIZE bytes, owned
  // The source picture mAlbumArtImage was decoded from, when it was small enough to keep
  // (empty when it was not).
  std::vector<UINT8> mArtSource;
  bool mArtSourceWbmp = false;
  // The album file found or made holding mAlbumArtImage during the walk (empty: none yet).
  std::u16string mArtHeldBy;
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
