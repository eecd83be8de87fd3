// The common base of every media player window (music, video, the album's and the
// camcorder's clip players): it owns what every player has (control panel, library, option
// window, settings page, sweeper, engine listener, option-command handler), keeps the play
// state and the pending command, and decides where each key, sweep and command goes: to a
// child window that shows, or to the player itself. It also answers the modem side's events
// (calls, alarms, ear jack, profile, lock key, Bluetooth, files handed over).

#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>

#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/Common/inc/ControlPanel.h"
#include "Apps/Common/inc/PMPDefs.h"
#include "Apps/Common/inc/app_interface.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "Apps/Common/inc/dialog_box.h"
#include "Apps/Common/inc/option_wnd.h"
#include "Apps/Common/inc/sweeper.h"
#include "FSDB/MediaDB/MetaDBCommonDef.h"
#include "base/types.h"
#include "Apps/Common/inc/DetailWnd.h"
#include "Apps/Common/inc/LibraryWndPMP.h"

class CControlPanel;
class CPlayIndicator;
class CSettingPage;
class CListBox;
class CPMPCommandHandler;
class MUIListener;
class CAlbumLibraryWnd;
class CLoadingWnd;
#include "VOZarod/MusicEngine/MusicEngineInterface.h"


// The play state and library tab the option list was built for.
struct COptionState {
  PMP_STATE_MACHINE mPMPState = PMP_STATE_NONE;
  UINT32 mCurrentTab = 0;
  BOOL mUpdateForce = FALSE;
  bool NeedtoUpdate(PMP_STATE_MACHINE aState, UINT32 aTab) const {
    return mUpdateForce || aState != mPMPState || aTab != mCurrentTab;
  }
};

class CPMPPlayer;

// Makers of a player's command handler and library, by application id: the music and video
// players register their handlers (tests a recording one). Without a library maker the
// players' own library is made.
using PMPHandlerMaker = CPMPCommandHandler* (*)(CPMPPlayer* aPlayer, AppId aApp);
using PMPLibraryMaker = CLibraryWndPMP* (*)(CPMPPlayer* aPlayer, AppId aApp);
void SetPMPFactory(PMPHandlerMaker aHandler, PMPLibraryMaker aLibrary);

// The player's file kind for the modem side: ESound for music, EVideo otherwise.
UINT8 PlayerFileKind(AppId aApp);

// Whether this processor's interface has the display ("DATA_AP_ACTIVE" is 1).
bool ApOwnsScreen();

// One category a player application's agent listens to; sub 0 stands for every sub category
// of the main one.
struct PMPSubscription {
  UNSIGNED main;
  unsigned char sub;
};

class CPMPPlayer : public CControlGrafixWnd,
                   public MSweepObserver,
                   public MDialogWndObserver,
                   public MOptionWndObserver,
                   public MLibraryObserver,
                   public MDetailWndObserver {
 public:
  CPMPPlayer(CControlGrafixWnd* aContainerWnd, BOOL aShowLoadingWnd);
  ~CPMPPlayer() override;

  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) override;
  void CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) override;

  virtual INT32 ApplicationEntry(AppCmd, void*) { return 0; }
  virtual void CloseApplication() {}
  // 0 when a child window consumed the event, 1 otherwise.
  virtual INT32 SetWndProcOwnership(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand);
  void HandleOptionWndEvent(OptionWndEvent aEvent, INT32 aParentIndex, INT32 aChildIndex,
                            UNICHAR* aItemText, UNICHAR* aAdditionalText, INT32 aCmd) override;
  void HandleLibraryEvent(LibraryEvent aEvent, INT32 aParentIndex, INT32 aChildIndex,
                          UNICHAR* aItemText, UNICHAR* aAdditionalText, INT32 aMainCmd,
                          INT32 aSubCmd) override;
  void HandleDetailWndEvent(DetailWndEvent aEvent) override;
  void SweepProc(INT16 aDirection) override;
  virtual void MUIEventHandler(UNSIGNED, void*, UINT) {}
  void HandleDialogWndEvent(DialogWndEvent aDlgEvent, INT16 aOpCode, INT32 aAppDlgId) override;
  virtual void PopOptionWnd();
  virtual void RefreshOptionItems(PMP_STATE_MACHINE) {}
  virtual void ShowSettingWnd() {}
  virtual void CreateVolumeControl() {}
  virtual void ShowLibraryWnd(BOOL bUpdate);
  virtual INT32 GetMusicOverriderValue() { return 0; }
  virtual void InitDisplayBrightness() {}
  virtual void RemoveTitle() {}
  virtual void OpenDialog(UNSIGNED) {}

  void CreateControls(UNSIGNED aControlPanelHiddenInterval, ControlPanelStyle aStyle);
  ILibraryPMP* GetLibWnd();
  INT32 GrafixWndCommandProc(rsEvent* pEvent);
  INT32 RequestSysDlg(UINT16 aEvent, void* aData);
  void RequestWaitingSysDlgDelete(INT32 aSysDlgId);
  BOOL CheckDisplaySilentPlayDialog(INT Command);
  void ProcessMemoryConfirm(const void* aData, UINT aSize);
  UCHAR Lock(const UNICHAR* path, FilePlayMode playmode);
  void ToggleBTVisibility(FilePlayMode playmode);
  void SetLCDOffTimer();
  void Init_Control_time();
  void RefreshWndBy_APP_DEFINED_EVENT(UNSIGNED) {}

  PMP_STATE_MACHINE GetPMPState() const { return mPMPState; }
  void SetPMPState(PMP_STATE_MACHINE aState) { mPMPState = aState; }
  void SetAppLock(BOOL aLock) { mAppLock = aLock; }
  AppId CurAppID() const { return mCAppID; }
  CPlayIndicator* GetPlayIndicator() { return mpAppIndicator; }
  MUIListener* GetMUIlistener() { return mMUIListener; }
  CSettingPage* GetSettingPage() { return mSettingPage; }
  COptionWnd* GetOptionWnd() { return mOptionWnd; }
  CControlPanel* GetControlPanel() { return mControlPanel; }
  FilePlayMode GetFilePlayMode() { return mCommandStack.PlayMode(); }

  // The start command of the launch in progress, read by the player's entry.
  static AppCmd mAppCommand;

  COptionState mOptionState;
  INT32 mSysDlgID = 0;
  BOOL mIsDisplayDlg = FALSE;
  INT PmpDialogCmd = 0;
  INT32 mSilentChkDlgID = 0;
  CControlPanel* mControlPanel = nullptr;
  CPlayIndicator* mpAppIndicator = nullptr;
  CLibraryWndPMP* mLibraryWnd = nullptr;
  ILibraryPMP* mAlbumLibrary = nullptr;
  CSettingPage* mSettingPage = nullptr;
  COptionWnd* mOptionWnd = nullptr;
  CListBox* mOptionListBox = nullptr;
  INT32 mPlayCtlID = 0, mPgIndex = 0;
  INT32 mVolume = 0;
  PMP_STATE_MACHINE mPMPState = PMP_STATE_STOP;
  PMP_STATE_MACHINE mPMPStateStack[3] = {};
  PMP_STATE_MACHINE mPrePMPState = PMP_STATE_NONE;
  PMP_STATE_MACHINE Backup_Video_State = PMP_STATE_NONE;
  UNICHAR mRecentFilename[128] = {};
  AppId mCAppID = EAppNone;
  INT32 mEndStatus = -1;
  MSEAgent* mSEAgent = nullptr;
  BOOL mAppLock = TRUE;
  BOOL mErrorStatus = FALSE;
  INT32 mCurrentPlayTime = 0;
  MUIListener* mMUIListener = nullptr;
  CPMPCommandHandler* mCmdHandler = nullptr;
  // Made by the derived window while a start or an end waits for the engine; the player's
  // teardown stops and ends it.
  CLoadingWnd* mLoadingWnd = nullptr;
  BOOL mShowLoadingWnd;
  UINT32 mEnableVol = 1;
  INT32 mListBoxItemPlayIndex = 0, mListBoxItemActivateIndex = 0, mListBoxItemLockIndex = 0;
  INT8 mLibraryStatus = 0;
  UINT8 NextPMPCommand = 0;
  CControlGrafixWnd* mContainerWnd;
  CSweeper* mSweeper = nullptr;
  UINT8 mPmpFilePlayMode = 0;
  BOOL mListNeedtoUpdate = FALSE;
  INT32 mDialogID = 0;
  INT32 mBtConfirmDlgID = 0;
  UCHAR mIsLock = 0;
  UCHAR mIsBTVisibility = 0;
  BOOL mPlayfromDlg = FALSE;
  TagDetail mCPFileInfo;
  INT32 mDlgId = 0;
  BOOL mProfileMusic = FALSE;
  UINT8 mFileOpenTarget = 0;
  BOOL mWakeUpMode = FALSE;
  bool mAttachfile = false;
  BOOL mBrowsing = FALSE;
  BOOL mKeyClick = FALSE, mLastPlay = FALSE;
  BOOL mNeedSwitch = TRUE;
  BOOL mVideoMainActive = TRUE;
  MHINFO* mFileInfo = nullptr;
  BOOL mShowLib = TRUE;
  BOOL mAllSearch = FALSE;
  BOOL mPMPInit = FALSE;
  BOOL mIsRemotePlayFirstTime = FALSE;
  BOOL mIsOSDOn = FALSE;
  // Puts the clip's video window on or off; while on, the black of the bitmap window lets it
  // through.
  void ShowVideoWindow(BOOL aOn);
  BOOL gInitBrightMode = FALSE;
  BOOL mVideoStart = FALSE;

 protected:
  // The option menu's rows, as both players build them: a command row, a group of command rows,
  // the rows of the play state (play or play via, transfer, stop, add to, do not play; false for
  // a state that has none), and the file's rows (Bluetooth visibility, lock or unlock, details,
  // settings for a library file).
  struct OptionSubRow {
    std::u16string text;
    INT32 cmd;
  };
  static void AddRow(CListBox* aList, const std::u16string& aText, INT32 aCmd);
  static void AddGroup(CListBox* aList, const std::u16string& aText, std::initializer_list<OptionSubRow> aRows);
  bool AddPlayStateRows(CListBox* aList, PMP_STATE_MACHINE aState, bool aLibraryFile, bool aToFavourites) const;
  static void AddFileRows(CListBox* aList, bool aLocked, bool aLibraryFile);

  // The handler's play/pause (pauses, resumes, or starts the pending clip).
  void Toggle();
  void StackResume() { mCommandStack.SetSub(ECMD_PMP_PLAY); }
  void EndSearch();
  // Stops a video search through the engine and returns to the state before it.
  void StopVideoSearch();
  // A pause the player itself asks the movie engine for; the old state comes back if refused.
  void AutoPause();
  void HideChildWindows();
  INT32 OpenQuestion(DialogType aType, CmdBarType aBar, const UNICHAR* aText, INT32 aTime);
  void ShowPanel();

  // The life of a player application with a task of its own (music, video).
  // The launch: the factory of its handler, the old dialogs gone, and its task started.
  static void StartPlayerTask(AppCmd aAppCommand, PMPHandlerMaker aMaker, const char* aTaskName,
                              void (*aEntry)(UNSIGNED, void*));
  // The task's end once the player is deleted: the task goes, the application reads as not
  // started, and aLaunchEvents are cleared.
  static void EndPlayerTask(UNSIGNED argc, AppId aApp, UNSIGNED aLaunchEvents);
  // The start of the set-up: the toolkit, the queue, and the agent with its subscriptions.
  void OpenApplication(AppId aApp, NU_QUEUE* aQueue, const char* aQueueName,
                       const PMPSubscription* aSubscriptions, size_t aCount);
  // A start with the default clip takes the library's current one, or its next when the
  // current lies on a card that is not there.
  void TakeDefaultClip();
  // Takes the queue's commands until the player ends; aName is the player's in the log.
  INT32 RunCommandLoop(const char* aName);
  // The agent's subscriptions undone and the agent deleted.
  void ReleaseSEAgent(const PMPSubscription* aSubscriptions, size_t aCount);
  // The switch-screens dialog taken down and the queue deleted.
  void EndCommandQueue();
  // The temporary folder of a file opened from an e-mail or a message; aName is the player's
  // in the log.
  void RemoveTempFolder(const char* aName);
  // The commands that reach the player however it is: a queued key and the library's
  // multiple operation. TRUE when aMainCmd/aSubCmd was one of them.
  BOOL HandlePassThroughCommand(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize);
  // A timer's expiry, for its timer unless the player is on its way out.
  void HandleTimerEvent(UNSIGNED aSubCmd, void* aData);
  // A move that waited for the stop (play via phone, previous, next) is taken up; FALSE for
  // any other stacked command.
  BOOL ResumeStackedMove(UNSIGNED aSub);

 private:
  void HandleModemEvent(UNSIGNED aMainCmd, UNSIGNED aSubCmd, const UINT8* aData, UINT aSize);
  void OnCallOffering(const UINT8* aData, UINT aSize);
  void OnAlarm();
  void BreakOffSearch();
  void OnEarJack(UINT8 aInserted);
  void OnAppResume(UINT8 aValue);
  void OnProfile(UINT8 aValue);
  void OnLockKey(const UINT8* aData, UINT aSize);
  void OnPlayFile(const UINT8* aData, UINT aSize);
  void OnDirectFilePlay(const UINT8* aData, UINT aSize);
  void OnResponseBrowsing(const UINT8* aData, UINT aSize);
  void OnFileDetail(const UINT8* aData, UINT aSize);
  void OnAttributeChange(const UINT8* aData, UINT aSize);
  void OnBluetooth(UNSIGNED aSubCmd, const UINT8* aData, UINT aSize);
  void OnMp3(UNSIGNED aSubCmd, const UINT8* aData, UINT aSize);
  void VolumeStep(bool aUp, bool aFromSweep);
  void AvrcpKey(UINT8 aKey, UNSIGNED& aCmd, UNSIGNED& aFirst);
  void PostCommand(UNSIGNED aSub);
};

// Packs a modem-side creation time as FAT keeps it: date in the upper half, time in the lower.
// A year before 1980 cannot be expressed and gives 0.
UINT32 PackFatDateTime(UINT16 year, UINT16 month, UINT16 day, UINT16 hour, UINT16 minute,
                       UINT16 second);
// The path of a modem-side payload: UCS-2 little-endian units from aData up to a 0 unit or
// the end of the bytes given, cut to aCapacity - 1 units; always terminated.
void PayloadPath(UNICHAR* aOut, UINT32 aCapacity, const UINT8* aData, UINT aBytes);

// Player globals: the option key opens the player's own option window (there is a current
// file), and the library was opened by a sweep.
extern BOOL PMPOption_flag;
extern BOOL gLibraryWndOpend;

// The player whose application runs these (the album and camcorder players are embedded).
inline bool IsOwnTaskPlayer(AppId a) { return a == EAppMusicPlayer || a == EAppVideoPlayer; }
