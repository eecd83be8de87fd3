// The main menu window: the screen the phone shows when no application runs. The carousel is
// drawn by the engine task (tat_task.h); this window is a full-screen window with a task and a
// command queue of its own that turns keys and sweeps into main-menu commands, moves the
// focus, starts the chosen application through its start entry and stops the engine while it
// runs, starts the engine again when the application returns or the language changes, shows
// the Bluetooth pairing, confirmation and information dialogs and the privacy password entry
// over the animation, follows the key lock and the TV cable, offers the tutorial once after
// the first unlock and sends the side-key volume to the modem side.
//
// Keys arrive in the GUI dispatcher's task and only post commands; everything else runs in the
// window's task "Tat Main Menu", one command at a time under the UI lock. The window never
// touches the engine's data: it talks to the engine task through "Q_TAT" only.

#pragma once

#include "Apps/Common/inc/app_interface.h"
#include "UIFramework/inc/async_timer.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "Apps/Common/inc/dialog_box.h"
#include "UIFramework/inc/mse_agent.h"
#include "Apps/Common/inc/number_control.h"
#include "UIFramework/inc/task.h"
#include "base/types.h"
#include "Apps/AppMgr/inc/app_usb_card.h"
#include "usb/ums_mtp.h"
#include "platform/nucleus/nucleus.h"

class GSettingDB;

// The main menu's commands: main command 0x0240F011 with these subs.
inline constexpr UNSIGNED ECMD_MAIN_MAINMENU_UIEVNET = 0x0240F011;
enum : UNSIGNED {
  ECMD_MAINMENU_PREVIOUS = 151,
  ECMD_MAINMENU_NEXT = 152,
  ECMD_MAINMENU_SELECT = 153,     // data: the AppId (16 bits)
  ECMD_MAINMENU_SIDE_UP = 154,
  ECMD_MAINMENU_SIDE_DOWN = 155,
  ECMD_MAINMENU_PRIVACY = 156,
  ECMD_MAINMENU_DEL_NUMCTL = 157,
  ECMD_APPTO_MAINMENU = 158,      // data: one byte, the closing application's AppId
  ECMD_MAINMENU_TAT_STOP = 159,
};

// The system dialogs the main menu asks for.
inline constexpr UINT16 kSysDlgBatteryLow = 3;
inline constexpr UINT16 kSysDlgBluetooth = 4;

// Waits the password path, the return and the low-battery dialog keep; the UI lock is given
// up meanwhile so that other windows go on.
inline constexpr UNSIGNED kPasswordWaitTicks = 1000;
inline constexpr UNSIGNED kReturnSettleTicks = 600;
inline constexpr UNSIGNED kLowBatteryShowTicks = 300;

// The widest line of a wrapped dialog text, in pixels of SS_20b, and its limits.
inline constexpr INT32 kDialogLineWidth = 250;
inline constexpr INT32 kDialogTextChars = 512;
inline constexpr INT32 kDialogMaxBreaks = 10;

extern BOOL gCheckApp;
extern INT32 gUSBConDlg;
extern CAsyncTimerContainer* mPicAniTContainer;
extern NU_QUEUE QMainMenu;

class CMainMenuWnd : public CControlGrafixWnd, public CTask, public MDialogWndObserver {
 public:
  CMainMenuWnd();
  ~CMainMenuWnd() override;

  // The key table (GUI dispatcher's task): commands to the window's own queue. 0: consumed.
  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) override;
  // Under the UI lock: _CommandProc.
  void CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) override;
  virtual STATUS AppInit_MainMenu(void* aArg);
  // TRUE when an application may start (a charger, or a battery above empty); otherwise the
  // low-battery dialog is asked for.
  virtual BOOL CheckLowBattery();
  virtual INT32 RequestSysDlg(UINT16 aEvent, void* aData);
  virtual void RequestWaitingSysDlgDelete(INT32 aSysDlgId);
  void HandleDialogWndEvent(DialogWndEvent aEvent, INT16 aOpCode, INT32 aAppDlgId) override;
  void SoundOnSweepLeftToRight() override;
  void SoundOnSweepRightToLeft() override;
  void SoundOnKeyLeft() override;
  void SoundOnKeyRight() override;
  void SoundOnKeyCameraLong() override;

  void SetCurrentApp(UINT8 aAppID) { mCurrentApp = aAppID; }
  // Focus to the next or the previous icon around the ring video ... settings.
  void SweepForward();
  void SweepBackward();

  INT32 mCurrentApp = 0;
  INT32 mOldCurrApp = -1;
  BOOL mAppLock = FALSE;
  BOOL mCameraLongKey = FALSE;
  BOOL mIsDisplayDlg = FALSE;
  INT32 mSysDlgID = 0;
  INT32 mBtConfirmDlgID = 0;

 protected:
  virtual void _CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) = 0;
  void PostMenuCommand(UNSIGNED aSub, INT16 aData);
};

class CTatMainMenuWnd : public CMainMenuWnd, public MNumberCtrlObserver {
 public:
  CTatMainMenuWnd() = default;
  ~CTatMainMenuWnd() override;

  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) override;
  void TaskEntry(UNSIGNED argc, VOID* argv) override;
  BOOL CheckLowBattery() override;
  INT32 RequestSysDlg(UINT16 aEvent, void* aData) override;
  void RequestWaitingSysDlgDelete(INT32 aSysDlgId) override;
  void HandleDialogWndEvent(DialogWndEvent aEvent, INT16 aOpCode, INT32 aAppDlgId) override;
  void NumberControlEvent(char* aValue, NumCtrlEvent aEvent) override;
  INT32 RegisterAppDlg(MDialogWndObserver* aObserver, DialogType aType, CmdBarType aBar,
                       const UNICHAR* aText, INT32 aDisplayMs, INT32 aState);
  // Shows the menu again after an application.
  void DrawMainMenu(UINT8 aAppId);

  void TatMenuStart();
  void TatMenuStop();
  void TatMenuOverayStart();
  void TatMenuOverayRefresh();
  void TatMenuOverayStop();
  void TatMenuOverayStopOrMenuOverayRefresh();
  void TatMenuKeyEvent(int nKey);

  MSEAgent mSEAgent;
  CNumberControl* mNumberControl = nullptr;
  GSettingDB* mGSettingDB = nullptr;
  BOOL mIsVovedePlayerActive = FALSE;
  BOOL Started_Tutorial = FALSE;

 protected:
  void _CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) override;

 private:
  void OpenMainMenu();
  void MenuCommand(UNSIGNED aSub, const UINT8* aData, UINT aSize);
  void Select(INT32 aApp);
  void SideVolume(bool aUp);
  void CheckPassword();
  void DeleteNumberControl();
  void TvOutEvent(const UINT8* aData, UINT aSize);
  void KeyLockEvent(const UINT8* aData, UINT aSize);
  void BluetoothEvent(UNSIGNED aSub, const UINT8* aData, UINT aSize);
  void ClearFrame();
};

extern CTatMainMenuWnd* gMainMenuWnd;

// Creates the main menu window object and starts its task (the platform's UI start, after the
// application manager).
void Application_Initialize_MainMenu(void* first_available_memory);

// Inserts a line break (10) in front of each character that would take a line of the text
// past `kDialogLineWidth` pixels of SS_20b; at most ten breaks, and the result keeps within
// the caller's buffer of kDialogTextChars characters. Returns the new length.
INT32 AddspaceInString(UNICHAR* inputString, INT32 nLength);

// Gives up the UI lock while sleeping, when the calling task holds it.
void SleepWithoutUILock(UNSIGNED ticks);
