// The settings application: the task "SettingUI" with its queue "QSettings", a full-screen
// window and the main settings page over it, which does the settings work. The window handles
// what arrives from outside while the application runs (Bluetooth prompts, the TV cable, the
// lock key, the default-name editor's answers, file notices that refresh the memory pages),
// ends the application when the user leaves the page and tells the main menu.

#pragma once

#include "UIFramework/inc/control_grafix_wnd.h"
#include "Apps/Common/inc/default_name.h"
#include "Apps/Common/inc/dialog_box.h"
#include "UIFramework/inc/mse_agent.h"
#include "Apps/Settings/inc/settings_page.h"
#include "base/types.h"

class CDefaultname;

// The application's running bit in "EV_GRAFIX": 1 << ((EAppSetting + 1) x 4).
inline constexpr UNSIGNED EV_SETTINGS_LAUNCH = 0x01000000;

class CSettingsWnd : public CControlGrafixWnd,
                     public MSettingsPageObserver,
                     public MDialogWndObserver,
                     public MDefaultNameHost {
 public:
  CSettingsWnd();
  ~CSettingsWnd() override;

  // TRUE starts the application unless an instance still holds its running bit; FALSE closes
  // the running one.
  static void AppInit_Settings(BOOL bActivate);
  static void TaskEntry(UNSIGNED argc, void* argv);
  // The running instance, null when none.
  static CSettingsWnd* Instance();
  // The settings in front again after an application they started (the tutorial) has gone.
  static void BackInFront();

  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) override;
  void CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) override;
  virtual void SweepKeyProcedure(rsEvent* pEvent);
  virtual void ApplicationInitialize();
  virtual INT32 RequestSysDlg(UINT16 aEvent, void* aData);
  virtual void RequestWaitingSysDlgDelete(INT32 aSysDlgId);
  void HandleDialogWndEvent(DialogWndEvent aDlgEvent, INT16 aOpCode, INT32 aAppDlgId) override;
  void HandleSettingsPageEvent(rsEvent* pEvent, MainSettingPageEvent aEvnet, INT32 aTabIndex, INT32 aParentIndex,
                               INT32 aChildIndex, UNICHAR* aItemText, UNICHAR* aAdditionalText, INT32 aMainCmd,
                               INT32 aSubCmd) override;
  void EditDefaultName(CSettingPage* aPage, INT32 aMode, CameraSettingDB* aCameraTable,
                       CamcorderSettingDB* aCamcorderTable) override;

  void OpenSettings();
  void ShowSettingsWnd();
  void CloseApp();

  CSettingsPage* mSettingPage = nullptr;
  BOOL mIsAppStartComplete = FALSE;
  BOOL mIsDisplayDlg = FALSE;
  INT32 mSysDlgID = 0;
  INT32 mBtConfirmDlgID = 0;
  CDefaultname* mDefaultname = nullptr;
  MSEAgent* mSEAgent = nullptr;

 protected:
  void _CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize);

 private:
  void ExternalEvent(const UINT8* aData, UINT aSize);
  void LockKeyEvent(const UINT8* aData, UINT aSize);
  void BluetoothEvent(UNSIGNED aSub, const UINT8* aData, UINT aSize);
  void DefaultNameDone();
};
