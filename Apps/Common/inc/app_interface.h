// The application interface's table of running applications: each application's command
// queue, main window and status, the current application and the background-music mode. It is
// kept in static members, one copy for every instance of the interface. Each entry is one word
// or one byte written by one owner and read by the others, so the table has no lock.
//
// Accessors check nothing beyond the table sizes: callers pass ids within the table.

#pragma once

#include "UIFramework/inc/app_ids.h"
#include "base/types.h"
#include "platform/grafix/grafix.h"

enum DialogType : INT32;
enum CmdBarType : UINT8;
class MDialogWndObserver;


enum AppStatus : UINT8 {
  EAppNoInit = 0,
  EAppPlaying = 1,
  EAppPasued = 2,
  EAppStopped = 3,
  EAppClosing = 4,
};

enum BGMMode : int { EBgmOff = 0, EBgmEnabled = 1, EBgmActive = 2 };

class CQueue;
class MDialogWndObserver;
enum DialogType : INT32;
enum CmdBarType : UINT8;

// Applications 0 to 5 have a window and a status of their own.
inline constexpr int kAppWindowEntries = 6;

class CAppInterface {
 public:
  static void SetCurrentApp(UINT8 aAppId) { mCAppId = aAppId; }
  static UINT8 GetCurrentApp() { return mCAppId; }
  static void SetAppStatus(UINT8 aAppId, UINT8 aStatus) { mAppStatus[aAppId] = aStatus; }
  static UINT8 GetAppStatus(UINT8 aAppId) { return mAppStatus[aAppId]; }
  static void SetAppWindow(UINT8 aAppId, TK_WINDOW aWnd) { mAppWnd[aAppId] = aWnd; }
  static TK_WINDOW GetAppWindow(UINT8 aAppId) { return mAppWnd[aAppId]; }
  static void SetAppMsgQueue(UINT8 aAppId, CQueue* aQueue) { mAppQueue[aAppId] = aQueue; }
  static CQueue* GetAppMsgQueue(UINT8 aAppId) { return mAppQueue[aAppId]; }
  static BGMMode GetBGMMode() { return mBGMMode; }
  static void SetBGMMode(BGMMode aMode) { mBGMMode = aMode; }

  // LCD_ON, LCD_DIM or LCD_OFF to the LCD control task while this processor has the display
  // (the manager's lock status 1); other values, or the modem side holding it, do nothing.
  static void RequestSetLCDStatus(UINT32 status);
  // {CMD_APP_EVENT, sub, size bytes of data} to the manager's queue, waiting while it is full;
  // nothing before the manager's queue exists.
  static void SendMessage(UINT8 sub, const void* data, UINT16 size);

  // The dialogs, through the one dialog manager; before the window system made it they show
  // nothing and answer 0 or FALSE. Callers hold the UI lock, as for every dialog call.
  static INT32 RequestSysDlg(UINT16 aEvent, void* aData);
  // The window's screen lock (CGrafixWnd::ScreenLock) does nothing on this board: the UI lock
  // the caller holds keeps the screen while the dialog registers.
  static INT32 RegisterAppDlg(MDialogWndObserver* aObserver, DialogType aType, CmdBarType aBar,
                              const UNICHAR* aText, INT32 aDisplayMs, INT32 aState);
  static void RequestWaitingDlgDelete(INT32 aAppDlgId);
  // Deletes a system dialog and waits until it is gone.
  static void RequestSysDlgDelete(INT32 aSysDlgId);
  static BOOL GetDialogPopup();
  static BOOL GetisOpendAppDlg(UINT16 aAppDlgId);
  static void DeletedSysDig();
  static void DeleteAllAppDialog();
  // Signals the window system's default event group without changing a bit, so that every
  // task waiting on it looks at its bits again.
  static void GrafixKeyLockLogout();

  // The file the running application has open, for whoever asks which one it is. A path of
  // kOpenedPathUnits units or more does not fit with its terminator: it is refused (false,
  // reported) and the buffer left empty rather than holding a cut path or the previous one.
  static constexpr UINT32 kOpenedPathUnits = 512;
  bool SetOpenedFilePath(const UNICHAR* path);
  const UNICHAR* GetOpenedFilePath() const { return mOpenedFilePath; }

  // Whether the phone runs on its battery alone with nothing left in it: no charger, the
  // battery level not above 0 and no external battery with a level above 0.
  static BOOL IsLowBattery();
  // The normal backlight level (1 to 6; below 1 the last one given). It drives the panel only
  // while this processor has the display, a battery level above 0 is known, the TV does not
  // show the picture and the panel is not off; otherwise the level is only kept for later.
  void SetLCDBrightness(int aValue, bool aUnused);
  INT32 mLCDBrightness = -1;

  // Where the file the modem side hands over for playing comes from: 2 a picture/clip
  // message's temporary file, 3 an e-mail's, anything else an ordinary file.
  static INT32 GetTargetToPlayFile() { return mTargetToPlayFile; }
  static void SetTargetToPlayFile(INT32 aTarget) { mTargetToPlayFile = aTarget; }

  static CQueue* mAppQueue[EAppMax];
  static INT32 mTargetToPlayFile;
  static TK_WINDOW mAppWnd[kAppWindowEntries];
  static UINT8 mAppStatus[kAppWindowEntries];
  static UINT8 mCAppId;
  static BGMMode mBGMMode;

 private:
  UNICHAR mOpenedFilePath[kOpenedPathUnits] = {};
};

// Made at the window system's start.
extern CAppInterface* theAppInterface;

// The current application as an AppId: the table keeps it in a byte, where EAppNone is 0xFF.
inline AppId CurrentAppId() {
  return static_cast<AppId>(static_cast<INT8>(CAppInterface::GetCurrentApp()));
}
