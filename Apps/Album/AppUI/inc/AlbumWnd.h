// The photo album application: the task "ALBUM" with its queue "AlbumQueue" and its top
// window, which owns the model, the library window, the settings page and the engine listener.
// Started from the main menu it opens its library, from the camera the embedded picker, from
// the application manager (a picture the modem side shows) its viewer. Its window procedure
// routes each key to the album window on top; the keys none of them takes, and every command,
// are handled in the album's own task.

#pragma once

#include <string>

#include "Apps/Album/AppUI/inc/AlbumModel.h"
#include "Apps/Album/AppUI/inc/AlbumSettings.h"
#include "Apps/Album/AppUI/inc/album_command.h"
#include "Apps/Common/inc/app_interface.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "Apps/Common/inc/DetailWnd.h"
#include "Apps/Common/inc/dialog_box.h"
#include "UIFramework/inc/mse_agent.h"
#include "Apps/Common/inc/ThumbnailGenerator.h"

class CAlbumCommand;
class CAlbumIVWnd;
class CAlbumOptions;
class CAlbumVideoPlayer;
class CAlbumLibraryWnd;
class MUIListener;

inline constexpr UNSIGNED ECMD_MAIN_CAMERA_ALBUM_UIEVENT = 0x0108F00D;
inline constexpr UNSIGNED ECMD_ALBUM_KEY_EVENT = 255;
inline constexpr UNSIGNED ECMD_ALBUM_BACK = 141;
inline constexpr UNSIGNED ECMD_ALBUM_SETTINGS = 95;
inline constexpr UNSIGNED ECMD_ALBUM_SETAS_WALLPAPER_FAIL = 262;
inline constexpr UNSIGNED ECMD_ALBUM_VIEW = 180;
inline constexpr UNSIGNED ECMD_ALBUM_PLAY_VIA_PHONE = 98;
inline constexpr UNSIGNED ECMD_ALBUM_PLAY_VIA_BT_HEADSET = 99;
inline constexpr UNSIGNED ECMD_ALBUM_SET_AS_CALLER_IMAGE = 85;
inline constexpr UNSIGNED ECMD_ALBUM_VIEWBY4X3 = 244;
inline constexpr UNSIGNED ECMD_ALBUM_VIEWBY3X2 = 245;
inline constexpr UNSIGNED ECMD_ALBUM_FILMSTRIP = 246;
inline constexpr UNSIGNED ECMD_ALBUM_LIST = 247;
inline constexpr UNSIGNED ECMD_ALBUM_FAVOURITES_FOLDER_OPEN = 248;
inline constexpr UNSIGNED ECMD_ALBUM_FAVOURITES_FOLDER_CREATE = 249;
inline constexpr UNSIGNED ECMD_ALBUM_FAVOURITES_FOLDER_DELETE = 250;
inline constexpr UNSIGNED ECMD_ALBUM_FAVOURITES_FOLDER_RENAME = 251;
// The multimedia message and caller-image size limits.
inline constexpr UINT32 kAlbumMessageLimit = 307200;
inline constexpr UINT32 kAlbumCallerImageLimit = 153600;

enum AlbumState : UINT16 {
  EAlbumNotRunning = 0,
  EAlbumStarted = 1,
  EAlbumTaskCreaded = 2,
  EAlbumLibraryActivated = 16,
  EAlbumImageViewerActivated = 128,
  EAlbumVideoPlayerActivated = 256,
  EAlbumWallpaperImageOpened = 512,
  EAlbumExiting = 1024,
};

// The album's shared state; one album runs at a time.
extern UINT16 gAlbumState;
extern bool isJumpExitCommand;
extern bool gRefreshWindow;
extern bool gReStartDecodeAGIFbyFlipIt;
extern UINT32 gCurrentImageIndex;
extern bool gAttachFile;
extern NU_QUEUE gAlbumQueue;
// How many times an exit may find thumbnails still decoding before it stops the generator
// itself and goes on.
inline constexpr UINT32 kAlbumExitRetries = 100;

// How a viewer shown for the modem side ended: the user is sent to the modem side's screen.
enum AlbumSwitchScreenEndState : UINT8 {
  AlbumNormalEnd = 0,
  AlbumDecodingFailEnd = 1,
  AlbumEmptyFileEnd = 2,
  AlbumSetasWallpaperFailEnd = 3,
};

class MAlbumOptionsObserver {
 public:
  virtual void HandleCommand(UNSIGNED aCommand) = 0;
  virtual ~MAlbumOptionsObserver() = default;
};

class MAlbumCommandObserver {
 public:
  virtual void RefreshLibrary() = 0;
  virtual void ShutdownAlbum() = 0;
  virtual ~MAlbumCommandObserver() = default;
};

class CAlbumWnd : public CControlGrafixWnd,
                  public MDialogWndObserver,
                  public MAlbumOptionsObserver,
                  public MAlbumCommandObserver {
 public:
  CAlbumWnd();
  ~CAlbumWnd() override;

  static void TaskEntry(UNSIGNED argc, void* argv);
  // The running album's window, or null.
  static CAlbumWnd* Instance();
  void StartAlbum();
  void OpenAlbum();
  void OpenLibraryWindow();
  AlbumState State() const { return mAlbumState; }
  void SetState(AlbumState aState);
  void ExitApplication(bool aIsJumpExit);
  void ExitApplicationEnd();
  void AlbumToCamera();
  void StartCPKeyReceive();
  void StopCPKeyReceive();
  void CpKeyProcessing(INT16 aButton);
  void HideWindow();
  void UnHideWindow();

  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) override;
  bool CheckInvalidKeyEvent(rsEvent* pEvent);
  INT32 GrafixWndCommandProc(rsEvent* pEvent);
  void CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) override;
  void AlbumCommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize);
  void HandleDialogWndEvent(DialogWndEvent aDlgEvent, INT16 aOpCode, INT32 aAppDlgId) override;
  void HandleCommand(UNSIGNED aCommand) override;
  void RefreshLibrary() override { RefreshLibraryWnd(); }
  void ShutdownAlbum() override;
  void RefreshLibraryWnd();
  void RefreshWndBy_APP_DEFINED_EVENT(UNSIGNED aEvent);
  TGState GetTGState() const;
  void OpenSettingsWindow();
  void OpenOptionsWindow();
  void OpenFile();
  // The viewer's half: a picture into the viewer (made on first use), a clip to the player,
  // and the way back to the library focused on the item the viewer ended on.
  void OpenIVFile(const std::u16string& aFilePath);
  void OpenIVWindow(const std::u16string& aFilePath);
  void OpenVPWindow(const std::u16string& aFilePath, UNSIGNED aPlayCommand);
  void ReturnToLibrary();
  // A picture the modem side asks this side to show (the album started viewer-only): a file of
  // this side it names (IPC_SUB_CMD_PLAY_FILE) or one of its own (IPC_SUB_CMD_DIRECT_FILE_PLAY).
  // A payload without its fixed fields or a terminated path inside it is logged and dropped.
  void ShowFileForModem(UNSIGNED aSubCmd, const UINT8* aData, UINT aSize);
  // Shows mAppData in the viewer and tells the modem side the decoding result; a wallpaper
  // request opens the wallpaper preview; a type the album does not show is answered 0 and
  // ends the album.
  void IPCFilePlay(UINT8 aFileType, UNSIGNED aFileSize);
  // Asks the modem side for the date of the picture it keeps, under "Waiting..."; its answer
  // (IPC_SUB_CMD_FILE_DETAIL: year, month, day, hour, minute, second) opens the details.
  void RequestModemFileDetail(const std::u16string& aPath);
  void OnModemFileDetail(const UINT8* aData, UINT aSize);
  // Ends a viewer shown for the modem side: the next hand-over of the display to the modem side
  // leaves it; meanwhile a dialog tells the user to switch screens.
  void AlbumIVWndEnd_ByIPCFlipIt(AlbumSwitchScreenEndState aEndState);
  // The modem side takes the display (aActiveCP) or gives it back.
  void DisplayHandOver(bool aActiveCP);
  // With the TV output on, it stops as the modem side takes the display and starts again as
  // the display comes back (a stopped clip's picture laid out again first).
  void TvOutForHandOver(bool aActiveCP);
  // The lock key answers a Bluetooth question still open "no".
  void AnswerBluetoothQuestionNo();
  // The TV cable's report (16 out, 17 in): the TV output follows on this side's screen or
  // stops for the modem side's, a stopped clip's picture first.
  void FollowTvCable(UINT8 aEvent);
  void HandleCommandIV(UNSIGNED aCommand);
  // Option commands while the library is shown, by tab and depth.
  void HandleCommandLibrary(UNSIGNED aCommand);
  void DoListBy(UNSIGNED aCommand);
  void DoViewBy(UNSIGNED aCommand);
  // The first free favourites-folder name: "User category", then "User category 1" ... 255.
  std::u16string ProposeFolderName();
  // Asks the modem side for a folder name: aKind 20 for a new folder, 18 for a rename; the
  // proposed name is cut to what the 256-byte request holds (126 characters).
  void RequestStringInput(UINT8 aKind, const std::u16string& aName);
  // Refused before anything is sent: a picture of 307,200 bytes or more by multimedia message,
  // a JPEG of 153,600 bytes or more as caller image (a warning is shown).
  bool RefusedForSize(UNSIGNED aCommand, const std::u16string& aPath, UNSIGNED aIPCFileSize);
  // Keeps the panel lit: every key wakes it.
  static void KeepLcdOn();

  // The modem side's requests to the album (a picture to show or make the wallpaper, its memory
  // answer and read notice, folder names, a file's date and attributes, its multiple delete,
  // Bluetooth): true when the message was one of them. Short or unterminated payloads are
  // refused, counts bounded by the bytes that came, names cut to their buffers.
  bool ModemRequest(UNSIGNED aMainCmd, UNSIGNED aSubCmd, const UINT8* aData, UINT aSize);
  void ProcessMemoryConfirm(const UINT8* aData, UINT aSize);
  // After a setting message: a wallpaper the modem side has read ends the album.
  void EndWallpaperOnSetting();
  // A favourites folder of exactly this name (its first 255 characters) exists.
  BOOL IsSameFolder(const std::u16string& aName);
  // Six little-endian UINT16 (year, month, day, hour, minute, second) as a FAT date (high half)
  // and time; a year outside what the date holds is clamped to 1980 or 2107.
  static UINT32 PackModemDate(const UINT8* aTwelveBytes);

  // The file commands of the library and the viewer (made with the first of them).
  CAlbumCommand* AlbumCommand();
  CAlbumCommand* mAlbumCommand = nullptr;
  CAlbumLibraryWnd* mAlbumLibraryWnd = nullptr;
  CAlbumIVWnd* mAlbumIVWnd = nullptr;
  // The clip player, made with the first clip and kept for the next ones.
  CAlbumVideoPlayer* mVideoPlayer = nullptr;
  // Where the viewer's picture comes from (AlbumFilePlayMode).
  UINT8 mAlbumFilePlayMode = 0;
  // The text of the album window's last message, kept while its dialog shows it.
  std::u16string mDialogText;
  CAlbumSettings* mAlbumSettings = nullptr;
  CAlbumOptions* mAlbumOptions = nullptr;
  bool mWndEndByIPCFlipIt = false;
  bool mResumeAGIFDecodingByFlipIt = false;
  INT32 mEndStatus = -1;
  CAlbumModel* mAlbumModel = nullptr;
  AlbumState mAlbumState = EAlbumNotRunning;
  bool mIsHidden = false;
  CAppInterface* mAppInterface = nullptr;
  MSEAgent* mSEAgent = nullptr;
  INT32 mDialogID = -1;
  bool mIsDisplayDlg = false;
  UNSIGNED mCommand = 0;
  std::u16string mAppData;
  MUIListener* mMUIListener = nullptr;
  UNSIGNED mPlayCommand = 37;
  INT32 mCreateAndRename_DialogID = -1;
  UNSIGNED mTimeStamp = 0;
  UINT8 mFileOpenTarget = 0;
  // The record of a file the modem side asked to have shown.
  TagDetail mCPFileInfo;
  INT32 mDetailCreateTimeWaitingDlgID = 0;
  bool mRefreshWindow = true;
  // Exits put off while the library's thumbnails decoded.
  UINT32 mExitRetries = 0;
  // The modem side's requests.
  bool mIsWallpaperImageSended = false;
  INT32 mMemoryLowDlgBoxID = 0;
  INT32 mBtConfirmDlgID = 0;
};
