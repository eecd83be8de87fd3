// The camcorder's post-recording view: the saved clip's first frame full screen with its name
// and the control strip, in a task "Camcorder" and queue "QCamcorder" of its own while the
// camera task keeps the viewfinder. From its standby the clip plays inside the view (the video
// player's machinery), and the file commands work on it: send via, rename, lock, Bluetooth
// visibility, details and delete. Left or Down asks the camera to bring the viewfinder back,
// which ends the view's task. The camcorder's settings page opens over the view on the players'
// settings command.

#pragma once

#include <string>
#include <vector>

#include "Apps/Camera/inc/CameraPostExpWnd.h"
#include "Apps/Common/inc/DetailWnd.h"
#include "UIFramework/inc/async_timer.h"
#include "Apps/Common/inc/setting_page.h"
#include "Apps/VideoPlayer/AppUI/inc/VideoPlayerMain.h"
#include "base/types.h"

class AlbumDB;
class CCameraCommonImpl;
class CCameraModel;
class CCameraWnd;
class CCamcorderWnd;
class CCamcorderControlPanel;
class CListBox;

// The file commands whose dialog is open.
inline constexpr INT32 ECMD_CAMERA_LOCK = 61;
inline constexpr INT32 ECMD_CAMERA_DELETE = 65;
inline constexpr INT32 ECMD_CAMCORDER_BT = 1100;

// "EV_GRAFIX": the view's task lives.
inline constexpr UNSIGNED EV_CAMCORDER_POST_LAUNCH = 0x00200000;

// Why the view went back to the viewfinder: 0 the user, otherwise the camera closes and
// does not reopen the viewfinder.
extern UINT8 returnCause;

// The typed name of a clip checked for a rename: the clip's own extension typed is not doubled;
// false for an empty name, a separator, a ".." step, a character FAT refuses, or a path longer
// than the 260-character buffers (aFolder + name + aExtension).
bool ClipRenameName(const std::u16string& aTyped, const std::u16string& aFolder, const std::u16string& aExtension,
                    std::u16string* aName);
// The option menu's rows (their texts) for a recording mode: "Send via" only for a message clip.
std::vector<ENUM_LCamera> ClipOptionRows(UINT8 aRecordingMode, bool aLocked);

class CCamcorderPostExpWnd : public CVideoPlayerMain, public MSettingPageObserver, public CAsyncTimer {
 public:
  CCamcorderPostExpWnd(CCameraCommonImpl* aCommonImpl, CCamcorderWnd* aCamcorderWnd, CCameraWnd* aCameraWnd);
  ~CCamcorderPostExpWnd() override;

  // The one view: made if none exists, and returned.
  static CCamcorderPostExpWnd* Initialize1st(CCameraCommonImpl* aCommonImpl, CCamcorderWnd* aCamcorderWnd,
                                             CCameraWnd* aCameraWnd);
  void SetAlbumDB(AlbumDB* aAlbumDB) { mAlbumDB = aAlbumDB; }
  // The engine listener and the task.
  void Initialize2nd();
  // A later clip in the view that still exists.
  void WindowOpen();
  static void TaskEntry(UNSIGNED argc, void* argv);
  // Everything the task does before it takes commands (tests run it on their own queue).
  void StartCamcorderPost();

  // The camcorder goes while the view lives: nothing of it is used any more, and the view ends
  // without asking for the viewfinder.
  void DetachFromCamera();
  void PrepareNOpenWindow();
  void PreparePlayerStandby();
  void ShowFirstFrame();
  void BackToPreview();

  // Keys and commands.
  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) override;
  INT32 GrafixWndCommandProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand);
  void CpKeyProcessing(INT16 aKey);
  void CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) override;
  void _CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize);
  void CloseApplication() override;
  void MUIEventHandler(UNSIGNED aSubCmd, void* aData, UINT aSize) override;
  void SweepProc(INT16 aDirection) override;
  void PlayerPlaying();
  void RotateMode(BOOL aRotate);
  void TimerExpirationRoutineA(UNSIGNED aTimerBit) override;
  void TimerExpirationRoutineB();

  // The observers' calls, queued to the view's task.
  void HandleOptionWndEvent(OptionWndEvent aEvent, INT32 aParentIndex, INT32 aChildIndex, UNICHAR* aItemText,
                            UNICHAR* aAdditionalText, INT32 aCmd) override;
  void HandleDialogWndEvent(DialogWndEvent aDlgEvent, INT16 aOpCode, INT32 aAppDlgId) override;
  void HandleSettingPageEvent(rsEvent* pEvent, SettingPageEvent aEvent, INT32 aTabIndex, INT32 aParentIndex,
                              INT32 aChildIndex, UNICHAR* aItemText, UNICHAR* aAdditionalText, INT32 aMainCmd,
                              INT32 aSubCmd) override;

  // The camcorder's settings page over the view: its rows write the camcorder's settings.
  void ShowSettingWnd() override;
  void _HandleSettingPageEvent(SettingPageEvent aEvent, INT32 aParentIndex, INT32 aChildIndex);

  // The file commands.
  void PopOptionWnd() override;
  void _HandleOptionWndEvent(OptionWndEvent aEvent, INT32 aParentIndex, INT32 aChildIndex);
  void _CloseOptionWnd();
  void HandleCommand(INT32 aCommand, const UNICHAR* aPath);
  void ProcessMemoryConfirm(const UINT8* aData, UINT aSize);
  INT32 requestRename(const UNICHAR* aFileName);
  void receiveRename(UINT aSize, const UINT8* aData);
  INT8 CheckLocked(const UNICHAR* aPath, BOOL aJustCheck);
  void CheckBTVisibility(const UNICHAR* aPath);
  void PopDetailWnd(const UNICHAR* aPath);
  void LaunchDialog(CamPostDialog aType);
  // The right key (aTurned FALSE) or the turned keypad's star: a locked clip is refused either way.
  void AskDelete(BOOL aTurned);
  void DeleteRecordData();
  // TRUE when the clip's file is gone.
  BOOL DeleteVideoImage();
  void _HandleDialogWndEvent(DialogWndEvent aDlgEvent, INT16 aOpCode, INT32 aAppDlgId);

  // Folder, extension and file kind of the clip by the current settings.
  std::u16string ClipFolder() const;
  std::u16string ClipExtension() const;

  CCameraCommonImpl* mCommonImpl;
  CCameraModel* mCameraModel;
  CCamcorderWnd* mCamcorderWnd;
  CCameraWnd* mCameraWnd;
  TK_WINDOW mCamcorderPostWnd = nullptr;
  CListBox* mListBox = nullptr;
  CTRL* mFilePath = nullptr;
  INT32 mCommand = 0;
  INT32 mDeleteDlgId = 0;
  CDetailWnd* mDetailWnd = nullptr;
  TagDetail tagDetail;
  AlbumDB* mAlbumDB = nullptr;
  INT32 mIpcCMD = 0;
  INT32 dialogID = 0;
  INT32 DialogID2 = 0;
  BOOL bLock = FALSE;
  UINT32 mTotalTime = 0;
  BOOL mRotateMode = FALSE;
  const UINT8* mRecordAudio = nullptr;
  BOOL mbFinished = FALSE;
  INT32 mMMCBTConfirmDlgID = 0;
  BOOL mBTEnableConfirmDlgOpened = FALSE;
  BOOL mBTDisableConfirmDlgOpened = FALSE;
  INT32 mFlitItDlgID = 0;
  INT32 mDeletedDlgId = 0;
  UINT16 mSearchFlag = 0;
  BOOL mTookModemEvents = FALSE;

 private:
  void CamPlayerInit();
  void DrawControl();
  CCamcorderControlPanel* Panel();
  void ShowFileName(BOOL aShow);
  void AskCamera(UNSIGNED aSubCmd);
  void VolumeStep(BOOL aUp);
  void SubscribeAll(BOOL aOn);
  INT32 OpenDialog(DialogType aType, CmdBarType aBar, const std::u16string& aText);
  std::u16string mDlgText;
  std::u16string mFileNameText;
};

extern CCamcorderPostExpWnd* CamcorderPostWnd;
extern CQueue* gCamcorderQueue;
