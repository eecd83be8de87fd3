// The application manager: one task reading "AppQueue" that turns the modem side's reports and
// the applications' commands into application starts, ends and switches. Every message is
// handled under the UI lock; the waits for an application release it.

#pragma once

#include "Apps/Common/inc/app_interface.h"
#include "UIFramework/inc/async_timer.h"
#include "UIFramework/inc/command_proc.h"
#include "UIFramework/inc/mse_agent.h"
#include "UIFramework/inc/task.h"
#include "Apps/Common/inc/command_bar.h"
#include "Apps/Common/inc/dialog_box.h"
#include "Apps/Common/inc/popup_wnd.h"
#include "base/app_notices.h"
#include "base/types.h"
#include "platform/nucleus/nucleus.h"

// Commands addressed to the manager (two words {main, sub}, then the payload); the USB and
// card notices are with their senders.
inline constexpr UNSIGNED CMD_APP_EVENT = 0x1001F001;
inline constexpr UNSIGNED CMD_DIALOG_EVENT = 0x1001F002;
inline constexpr UNSIGNED CMD_DIALOG_RESPONSE_EVENT = 0x1001F003;
inline constexpr UINT8 SUB_CMD_APP_START = 1;
inline constexpr UINT8 SUB_CMD_APP_END = 2;
inline constexpr UINT8 SUB_CMD_APP_JUMP = 5;
inline constexpr UINT8 SUB_CMD_POPUP_CLOSE = 7;

// What the manager sends the applications.
inline constexpr UNSIGNED ECMD_MAIN_SYS_CMD = 0x0220F011;
inline constexpr UNSIGNED ECMD_SYS_BACK = 155;
inline constexpr UNSIGNED ECMD_SYS_JUMP = 157;
inline constexpr UNSIGNED ECMD_MAIN_CAMERA_OPTION = 0x0108F004;
inline constexpr UNSIGNED ECMD_CAMERA_VIEWFINDER_MODE = 56;

enum AppCmd : int {
  EAppNoCmd = 0,
  EAppStart = 1,
  EAppEnd = 2,
  EAppStartWithDefault = 3,
  EAppEmbeded = 4,
  EAppBGM = 5,
};

// "EV_GRAFIX" bits of the application lifecycle.
inline constexpr UNSIGNED EV_EMERGENCY_AP_EXIT = 0x2000;
inline constexpr UNSIGNED EV_ALBUM_IMGDECODING_LAUNCH = 0x8000;
inline constexpr UNSIGNED EV_APPLICATION_EXIT = 0x20000;
// Held by an application around a step of its own (the tutorial's start, camera steps).
inline constexpr UNSIGNED EV_TMP_AP_LAUNCH = 0x20000000;
// Applications 0 to 6 each have one running bit.
inline constexpr UNSIGNED AppRunningBit(int app) { return 1u << ((app + 1) * 4); }
bool AppRunning(int app);

// How long the manager waits for a started application to come up before it reports the
// launch as failed.
inline constexpr UNSIGNED kAppLaunchWaitTicks = 10000;

// The idle timer's period: a player left alone this long is sent back.
inline constexpr UNSIGNED kAppIdleTicks = 120000;

// End-reason bytes the applications read when they close.
extern UINT8 gEbookEndStatus;
extern UINT8 gSettingEndStatus;
extern UINT8 gEndStatus;
extern UINT8 gAlbumEmergencyExit;

class CAppMsgTask;

// One row of the dispatch: the main command and its handler.
struct AppMsgRoute {
  UNSIGNED main;
  void (*handler)(CAppMsgTask& task, UNSIGNED sub, const UINT8* data, UINT size);
};
// The route for a main command, null for a command the manager drops.
const AppMsgRoute* FindAppMsgRoute(UNSIGNED main);

class CAppMsgTask : public MCommandProcA, public CTask, public CAsyncTimer,
                    public MDialogWndObserver, public MPopupWndObserver {
 public:
  CAppMsgTask();
  // Builds the manager and starts its task (once, at the window system's start).
  static CAppMsgTask* Initialize();
  STATUS Initialize2nd();

  void CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) override;
  void _CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize);
  void TaskEntry(UNSIGNED argc, VOID* argv) override;

  // The idle timer "AppManager" on the shared timer container: created disabled, armed only by
  // SetAppIdleTimer; a reset restarts an armed timer, a release disarms it. Its expiry sends
  // the current application back.
  void SetAppIdleTimer();
  void ResetAppIdleTimer();
  void ReleaseAppIdleTimer();
  void TimerExpirationRoutineA(UNSIGNED aTimerBit) override;
  BOOL mAppIdleTimerActivated = FALSE;

  void HandleAppMsg(UNSIGNED aSub, const UINT8* aData, AppCmd aCmd);
  // The headset's play key (IPC_SUB_CMD_AVRCP_PLAY): the music player comes up, in front of
  // whatever else ran, and is told to play; the headset stays linked meanwhile.
  void HandleCPCmdBluetooth(UNSIGNED aSub, const UINT8* aData);
  // The modem side's camera screen (IPC_SUB_CMD_CAMERA_UI_START): the camera starts.
  void HandleVTCallCameraStart(UNSIGNED aSub, const UINT8* aData);
  // Ends every running application in the fixed order; the last one ended, EAppNone if none.
  AppId HandleCPCmdAppEnd();
  // Ends every running application but the player of the file type (IPC_FILE_TYPE), which
  // takes the modem side's play request; EAppNone.
  AppId HandleCPCmdFileAppEnd(UINT8 aFileType);

  MSEAgent mSEAgent;
  // A copy of the message being handled.
  UNSIGNED mMCmd = 0;
  UNSIGNED mSCmd = 0;
  const void* mData = nullptr;
  UINT mSize = 0;
  // 1 once the modem side reported this processor active (it has the display), 0 after it
  // reported it inactive; the LCD requests pass only while it is 1.
  INT8 mLockStatus = 0;
  // 1 once the stored display defaults were applied; 1 once the modem side first reported this
  // processor active.
  INT32 defaultSetValue = 0;
  INT32 mAppinit = 0;
  // The stored display defaults (settings row): TV-out mode, backlight times, touch-pad light,
  // panel brightness. Applied once; a row that cannot be read, or a brightness out of range,
  // leaves defaultSetValue 0 for the next "active" report.
  void DefaultSettingValue();
  // The system dialog the manager keeps in mDialogID goes.
  void DeleteSystemDialog() { DeleteDlg(&mDialogID); }
  // A screen switch the modem side never took is given up: the lock key that gives this side
  // the screen goes to every subscriber as if the modem side had sent it.
  void ScreenComesBack();

  // ---- USB and memory-card arbitration, media library updates (app_usb_card.cpp) ----
  // 1 USB in, 2 card in, 3 USB out, 4 card out.
  void HandleEvent(int event);
  void HandleUSBConnecte();
  void CableTakesFormatDialog();
  void HandleUSBConnectePopup();
  // With the Bluetooth serial-port link open, the cable waits for the person to give the link up.
  void AskSerialPortQuestion();
  void USBRemoved();
  void _DeletePopupWidow();
  void DeletePopupWidow();
  void HandlePopupWndEvent(PopupWndEvent aEvent, INT32 aRow, void* aData) override;
  void HandleDialogWndEvent(DialogWndEvent aEvent, INT16 aOpCode, INT32 aAppDlgId) override;
  // The modem side's USB and card reports (IPC_CMD_SYS_CONTROL).
  void HandleUsbSysControl(UINT8 sub, const UINT8* data, UINT32 size);
  void HandleUMSEventHandle(UNSIGNED sub);
  void HandleMTPEventHandle(UNSIGNED sub);
  void HandleTflashEventHandle(UNSIGNED sub);
  void HandleLINKDESKEventHandle(UNSIGNED sub);
  // Whether the card's library update is pending or running.
  static bool IsMMCUpdated();
  void DisplayWattingDlg();
  void Camera_Camcorder_DefaultName();
  void SndUmsConnectMsgToDataManagerTask();
  void SndUmsDisconnectMsgToDataManagerTask();
  void SndMTPConnectMsgToDataManagerTask();
  void SndMTPDisconnectMsgToDataManagerTask();
  void SndDBUpdateStartMsgToDataManagerTask();
  void SndERRDBUpdateStartMsgToDataManagerTask();
  void SndTflashUpdateStartMsgToDataManagerTask();
  void SndTflashInsertMsgToDataManagerTask();
  void SndTflashRemoveMsgToDataManagerTask();
  void SndCPDBInitDoneMsgToDataManagerTask();

  INT32 mAppDlgCmd = -1;  // AppMsgDlgCmd: what the next automatic close means
  CPopupWnd* mPopupWnd = nullptr;
  CListBox* mPopupListBox = nullptr;  // the popup's mode list, removed with it
  INT32 mPopUpStatus = 0;
  INT32 mBTSPPConnected = 0;
  INT32 AppDlg = 0, mUmsConDlg = 0, mUmsDisconnectDlg = 0, mMTPInitDlg = 0, mLinkDeskDialogID = 0;
  INT32 mTflashConDlg = 0, mDialogID = 0, mDBInitDlg = 0, mDBUpdateDlg = 0, mERRDBUpdateDlg = 0;
  INT32 mDBReinit = 0;
  INT32 mLangDBUpdate = 0;
  UINT8 mOwedUsbMode = 0;  // a mode the modem side chose while the card's update ran, or 0
  // The USB mode manager waits for the connection notice of the modem side's latest choice to
  // close: owed until it is answered or the cable goes.
  bool mUsbNoticeOwed = false;

  // An application was not started because the USB session holds its memory: the person is
  // told the phone is connected to the PC, in a notice that closes by itself or on a key.
  void TellStartRefused();

 private:
  INT32 ShowDlg(DialogType type, int text, INT32 ms, INT32 state, CmdBarType keys = ECmdNone);
  void DeleteDlg(INT32* id);
  static bool DlgOpen(INT32 id);
  bool ToDataManager(UINT32 main, UINT32 sub);
  void StartLangDBUpdate(int target);
  void UsbDbDone(bool mtp, bool ok);
  void CardDbDone(bool ok);
  void StopLangDBUpdate();
  void UsbSessionOpens();
  void AnswerUsbNotice();
  // A command (no payload) the manager posts to its own queue, to be handled after what waits
  // there. Only this task reads the queue, so a post that waited for room would wait for good:
  // with no room left (the manager was held up while requests piled up) it is handled at once.
  // False, and nothing done, when the manager has no queue.
  bool PostToSelf(UNSIGNED aMainCmd, UNSIGNED aSubCmd);
};

extern CAppMsgTask* theAppMsgTask;

// The manager's command queue "AppQueue" (AppComQueue) and the alarm flag gAlarmstatus are
// declared below the manager, in base/app_notices.h, with the notices posted on the queue.
// 1 while the phone's key lock is on (the modem side's setting); 0 at start.
extern UINT8 gKeyLockStatus;

// Which entry starts which application, the one table the manager and the main menu read: a
// start command (AppCmd) starts the application, 0 closes it; the camera's entry also takes
// whether its key was held long. False when the application was not started: a start is
// refused while a USB session keeps the application's working memory (the person is told).
bool AppStartEntry(AppId app, int cmd, BOOL aLongKey = FALSE);
// Starts the application of a main menu icon with the command its row keeps for the menu.
bool StartFromMainMenu(AppId app, BOOL aLongKey);
// The fixed SDRAM areas (memory_map.h's holders) the running applications work in: the query
// start-up installs for the areas' holders.
UINT32 RunningAppHolders();
// Ends every running application (the manager's HandleCPCmdAppEnd).
void EndAllApplications();
// Starts an application for a request of the modem side, taking the screen from the menu
// engine first; one already running only confirms its launch (EV_LAUNCH_COMPLETE). False when
// the start was refused (AppStartEntry).
bool StartApplication(AppId app);
// Hands an application, on its own queue, the message the manager is handling, unchanged;
// an application without a queue (not running) gets nothing.
void ForwardToApplication(AppId app, UINT32 main, UINT8 sub, const UINT8* data, UINT32 size);

// Waits, with the UI lock released, until the application's running bit clears.
void WaitAppExit(AppId app);
// The waits before a system dialog, each yielding the UI lock every 10 ticks: until no
// application is closing; while the camera runs, until its loading and its own step are done;
// while the tutorial runs, until its start step is done.
void WaitingEventAppExiting();
void CameraLoadingWaitEvent();
void DrawTutorialWaitEvent();
// Waits, with the UI lock released, at most kAppLaunchWaitTicks for the running bit; false
// (reported) when the application never came up.
bool WaitAppLaunch(AppId app);
