// The settings application window (see settings_wnd.h).

#include "Apps/Settings/inc/settings_wnd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "Apps/AppMgr/inc/app_msg_task.h"
#include "UIFramework/inc/async_timer.h"
#include "Apps/Common/inc/bluetooth_question.h"
#include "Apps/Common/inc/dialog_manager.h"
#include "UIFramework/inc/grafix_system.h"
#include "UIFramework/inc/task.h"
#include "Apps/MainMenu/inc/main_menu_wnd.h"
#include "Apps/Settings/inc/settings_text.h"
#include "base/ipc_categories.h"
#include "base/DBGUTL/debug.h"
#include "base/base/state.h"
#include "base/base/superpage.h"
#include "base/base/system_label.h"
#include "base/key.h"
#include "drivers/video/tvout.h"

NU_QUEUE QSettings;

namespace {

CSettingsWnd* Settings = nullptr;

constexpr UNSIGNED kEndSettleTicks = 50;
constexpr UINT16 kSysDlgSwitchScreens = 4;
constexpr INT32 kIndicatorsAll = 0x1FFFF;
constexpr UINT8 kTvCableOut = 16;
constexpr UINT8 kTvCableIn = 17;
constexpr UINT8 kScreenToModem = 16;
constexpr UINT8 kScreenBack = 17;
constexpr INT32 kPairNameMax = 33;
constexpr size_t kPairTextChars = 60;
constexpr INT16 kAnswerYes = 6;
constexpr INT16 kAnswerNo = 7;
constexpr INT32 kInformMs = 3000;
constexpr UINT8 kCloseByUser = 1;

struct Subscription {
  UNSIGNED main;
  UINT8 sub;
};
constexpr Subscription kSubscriptions[] = {
    {IPC_CMD_INFO, IPC_SUB_CMD_BATT_LEVEL},          {IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY},
    {IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_EXTERNAL_EVENT}, {IPC_CMD_BLUETOOTH, IPC_SUB_CMD_REQ_PAIRING},
    {IPC_CMD_BLUETOOTH, IPC_SUB_CMD_REQ_CONFIRM},    {IPC_CMD_BLUETOOTH, IPC_SUB_CMD_INFORM_MSG},
};

UINT32 ApActive() {
  UINT32 active = 0;
  TheKey.QueryValue("DATA_AP_ACTIVE", &active, sizeof active);
  return active;
}

INT32 AppDialog(MDialogWndObserver* aObserver, DialogType aType, CmdBarType aBar, const UNICHAR* aText, INT32 aMs) {
  return gDialogManager != nullptr ? gDialogManager->RegisterAppDlg(aObserver, aType, aBar, aText, aMs, 0) : -1;
}

}  // namespace

CSettingsWnd::CSettingsWnd() : CControlGrafixWnd(FALSE) { gSettingEndStatus = kCloseByUser; }

CSettingsWnd::~CSettingsWnd() {
  delete mSettingPage;
  mSettingPage = nullptr;
  delete mDefaultname;
  mDefaultname = nullptr;
  if (mWindow != nullptr) CloseWindow(FALSE);
  CQueue* menu = CAppInterface::GetAppMsgQueue(EMainMenu);
  if (gSettingEndStatus == kCloseByUser && gMainMenuWnd != nullptr && menu != nullptr) {
    const UINT8 app = static_cast<UINT8>(EAppSetting);
    SetCommand(menu, ECMD_MAIN_MAINMENU_UIEVNET, ECMD_APPTO_MAINMENU, &app, 1, CMODE_SUSPEND);
  }
  if (TheState.m_pCS.GetPtr() != nullptr) TheState = UI_SETTINGS_END;
}

CSettingsWnd* CSettingsWnd::Instance() { return Settings; }

void CSettingsWnd::BackInFront() {
  if (Settings == nullptr || !AppRunning(EAppSetting)) return;
  CAppInterface::SetCurrentApp(static_cast<UINT8>(EAppSetting));
  if (Settings->mSettingPage != nullptr) Settings->mSettingPage->Redraw();
}

void CSettingsWnd::AppInit_Settings(BOOL bActivate) {
  if (!bActivate) {
    DBG_LINE(KGRAFIX, "[Settings] Deactivate Settings");
    if (Settings != nullptr) Settings->CloseApp();
    return;
  }
  DBG_LINE(KGRAFIX, "[Settings] Activate Settings");
  for (;;) {
    UNSIGNED got = 0;
    const STATUS status = NU_Retrieve_Events(&evGrafixDefaultEvent, EV_SETTINGS_LAUNCH, NU_AND, &got, NU_NO_SUSPEND);
    if (status == NU_NOT_PRESENT) {
      if (gDialogManager != nullptr) {
        gDialogManager->DeletedSysDialogID();
        gDialogManager->DeleteAllAppDialog();
      }
      NU_Set_Events(&evGrafixDefaultEvent, ~EV_APPLICATION_EXIT, NU_AND);
      theTaskFactory->CreateTask("SettingUI", &CSettingsWnd::TaskEntry, 0x4000, 150, 10, NU_PREEMPT, NU_START);
      return;
    }
    if (status == NU_SUCCESS) {
      DBG_LINE(KGRAFIX, "[Settings] Previous instance was not deleted yet.");
      return;
    }
    NU_Sleep(1);
  }
}

void CSettingsWnd::TaskEntry(UNSIGNED argc, void*) {
  PushLabel("SettingUI");
  if (TheState.m_pCS.GetPtr() != nullptr) TheState = UI_SETTINGS_START;
  NU_Set_Events(&evGrafixDefaultEvent, EV_SETTINGS_LAUNCH, NU_OR);
  Settings = new CSettingsWnd;
  Settings->ApplicationInitialize();
  MGrafixProc::ObtainUILock();
  delete Settings;
  Settings = nullptr;
  MGrafixProc::ReleaseUILock();
  theTaskFactory->DeleteTask(static_cast<INT32>(argc));
  DBG_LINE(KGRAFIX, "[Settings] Settings Viewer now exit.");
  PopLabel();
  NU_Sleep(kEndSettleTicks);
  NU_Set_Events(&evGrafixDefaultEvent, ~EV_SETTINGS_LAUNCH, NU_AND);
}

void CSettingsWnd::ApplicationInitialize() {
  MGrafixProc::ObtainUILock();
  TK_Init_Control_Setup();
  TK_Init_Window_Setup();
  MGrafixProc::ReleaseUILock();
  CreateCommandProc(&QSettings, "QSettings");
  mSEAgent = new MSEAgent;
  mSEAgent->ActivateSea(EAppSetting, this);
  for (const Subscription& s : kSubscriptions) mSEAgent->Subscribe(s.main, s.sub);
  MGrafixProc::ObtainUILock();
  AttachSysIndicator(mSEAgent, kIndicatorsAll, FALSE);
  if (mWindow == nullptr) OpenSettings();
  mIsAppStartComplete = TRUE;
  MGrafixProc::ReleaseUILock();
  while (ReceiveCommandProc()) {
  }
}

void CSettingsWnd::OpenSettings() {
  const std::u16string title = SettingsText(LSETTINGS);
  CreateWindow(nullptr, APPLICATION, reinterpret_cast<const UNICHAR*>(title.c_str()), 0, 0, kScreenWidth,
               kScreenHeight, 0, 0);
  theWndSetUp.wBack = 32;
  theWndSetUp.wBackChangeFlag = 1;
  WindowSetup();
  SettingsUseBackground(mWindow);
  ShowSettingsWnd();
}

void CSettingsWnd::ShowSettingsWnd() {
  delete mSettingPage;
  mSettingPage = new CSettingsPage(this, this, mMainTContainer);
  mSettingPage->CreateSettingWnd(EAppSetting);
  mSettingPage->InitSettingsPage();
}

void CSettingsWnd::CloseApp() {
  NU_Set_Events(&evGrafixDefaultEvent, EV_APPLICATION_EXIT, NU_OR);
  if (mSEAgent != nullptr) {
    for (const Subscription& s : kSubscriptions) mSEAgent->UnSubscribe(s.main, s.sub);
    DetachSysIndicator(mSEAgent);
    mSEAgent->DeActivateSea();
    delete mSEAgent;
    mSEAgent = nullptr;
  }
  DeleteCommandProc();
}

INT32 CSettingsWnd::GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
  if (pEvent == nullptr) return 0;
  if (!mIsAppStartComplete) {
    DBG_LINE(KGRAFIX, "[Settings] Application Start NOT Complete");
    return 0;
  }
  if (mSettingPage != nullptr && !mSettingPage->IsHidden()) {
    mSettingPage->GrafixWndProc(aWnd, pEvent, aCommand);
    return 0;
  }
  SoundProc(pEvent, aCommand);
  if (pEvent->eventType == tkeyClick && pEvent->eventButtons == EKEYDOWN) {
    gSettingEndStatus = kCloseByUser;
    CloseApp();
  } else if (pEvent->eventType == tkeySweep) {
    SweepKeyProcedure(pEvent);
  }
  return 0;
}

void CSettingsWnd::SweepKeyProcedure(rsEvent*) {}

void CSettingsWnd::HandleSettingsPageEvent(rsEvent* pEvent, MainSettingPageEvent aEvnet, INT32, INT32, INT32,
                                           UNICHAR*, UNICHAR*, INT32, INT32) {
  if (pEvent == nullptr) return;
  if (pEvent->eventType == tkeyClick && pEvent->eventButtons == EKEYDOWN) {
    gSettingEndStatus = kCloseByUser;
    CloseApp();
    return;
  }
  DBG_LINE(KGRAFIX, "[Settings] page event %d, key %d", aEvnet, pEvent->eventButtons);
}

INT32 CSettingsWnd::RequestSysDlg(UINT16 aEvent, void* aData) {
  if (mIsDisplayDlg) return mSysDlgID;
  mSysDlgID = gDialogManager != nullptr ? gDialogManager->RequestSysDlg(aEvent, aData) : -1;
  mIsDisplayDlg = TRUE;
  return mSysDlgID;
}

void CSettingsWnd::RequestWaitingSysDlgDelete(INT32 aSysDlgId) {
  const INT32 id = aSysDlgId == -1 ? mSysDlgID : aSysDlgId;
  if (gDialogManager != nullptr && id > 0) gDialogManager->WaitSysDlgDelete(id);
  mIsDisplayDlg = FALSE;
  mSysDlgID = 0;
}

void CSettingsWnd::HandleDialogWndEvent(DialogWndEvent aDlgEvent, INT16 aOpCode, INT32 aAppDlgId) {
  if (aDlgEvent != EDlgWndClose && aDlgEvent != EDlgWndAutoClose && aDlgEvent != EDlgWndReceivedKeyEvent) return;
  if (aAppDlgId == 0 || aAppDlgId != mBtConfirmDlgID) return;
  mBtConfirmDlgID = 0;
  AnswerBluetoothQuestion(aOpCode == kAnswerYes);
}

void CSettingsWnd::CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) {
  MGrafixProc::ObtainUILock();
  _CommandProc(aMainCmd, aSubCmd, aData, aSize);
  MGrafixProc::ReleaseUILock();
}

void CSettingsWnd::_CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) {
  if (mSettingPage != nullptr && !mSettingPage->IsHidden()) {
    mSettingPage->CControlGrafixWnd::CommandProc(aMainCmd, aSubCmd, aData, aSize);
  } else {
    CControlGrafixWnd::CommandProc(aMainCmd, aSubCmd, aData, aSize);
  }
  const UINT8* data = static_cast<const UINT8*>(aData);
  if (aMainCmd == IPC_CMD_SYS_CONTROL && aSubCmd == IPC_SUB_CMD_EXTERNAL_EVENT) {
    ExternalEvent(data, aSize);
  } else if (aMainCmd == IPC_CMD_SETTING && aSubCmd == IPC_SUB_CMD_LOCK_KEY) {
    LockKeyEvent(data, aSize);
  } else if (aMainCmd == IPC_CMD_FILE && aSubCmd == IPC_SUB_CMD_RESPONSE_INPUTED_STRING) {
    if (mDefaultname != nullptr) {
      // The name ends inside the message, whatever the modem side left after it.
      std::u16string name(data != nullptr ? aSize / 2 : 0, u'\0');
      if (!name.empty()) std::memcpy(name.data(), data, name.size() * 2);
      name = name.c_str();
      mDefaultname->receiveIPC(reinterpret_cast<const UNICHAR*>(name.c_str()));
      DefaultNameDone();
    }
  } else if (aMainCmd == IPC_CMD_BLUETOOTH) {
    BluetoothEvent(aSubCmd, data, aSize);
  } else if (aMainCmd == APP_DEFINED_EVENT) {
    if (aSubCmd == APP_FILE_DELETE_INFO || aSubCmd == APP_FILE_COPY_INFO || aSubCmd == APP_FILE_MOVE_INFO ||
        aSubCmd == APP_FOLDER_CREATE_INFO || aSubCmd == APP_FOLDER_DELETE_INFO) {
      DBG_LINE(KGRAFIX, "[Settings] APP_DEFINED_EVENT");
      if (mSettingPage != nullptr && mSettingPage->IsActiveMemoryStatus()) mSettingPage->RefreshMemoryStatus();
      if (mSettingPage != nullptr && mSettingPage->IsActiveMemoryCardDetails()) {
        mSettingPage->RefreshMemoryCardDetails();
      }
    }
  }
}

void CSettingsWnd::EditDefaultName(CSettingPage* aPage, INT32 aMode, CameraSettingDB* aCameraTable,
                                   CamcorderSettingDB* aCamcorderTable) {
  delete mDefaultname;
  mDefaultname = new CDefaultname(mSEAgent, aPage, aCameraTable, aCamcorderTable, nullptr, nullptr);
  mDefaultname->setMode(aMode);
  mDefaultname->request();
}

void CSettingsWnd::DefaultNameDone() {
  if (mDefaultname != nullptr && mDefaultname->IsComplete()) {
    delete mDefaultname;
    mDefaultname = nullptr;
  }
}

void CSettingsWnd::ExternalEvent(const UINT8* aData, UINT aSize) {
  if (aData == nullptr || aSize < 1) return;
  if (aData[0] == kTvCableOut) {
    if (ApActive() == 1) {
      TVoutStop(TVOUT_VID_WIN_OFF, TVOUT_UI_BMP);
      return;
    }
    if (gTVoutSet == 1) TVoutStop(TVOUT_VID_WIN_OFF, TVOUT_UI_BMP);
    TVoutStopActiveCP(TVOUT_UI_BMP);
  } else if (aData[0] == kTvCableIn && ApActive() == 1) {
    TVoutStart(TVOUT_VID_WIN_OFF, TVOUT_UI_BMP);
  }
}

void CSettingsWnd::LockKeyEvent(const UINT8* aData, UINT aSize) {
  if (mBtConfirmDlgID != 0) {
    const INT32 id = mBtConfirmDlgID;
    if (gDialogManager != nullptr) gDialogManager->WaitingDlgDelete(id);
    HandleDialogWndEvent(EDlgWndClose, kAnswerNo, id);
  }
  if (aData == nullptr || aSize < 2) return;
  const UINT8 screen = aData[1];
  if (TheSuperPage.TVout == 1 && CurrentAppId() == EAppSetting) {
    if (screen == kScreenToModem) {
      TVoutStop(TVOUT_VID_WIN_OFF, TVOUT_UI_TAT);
    } else if (ApActive() == 1) {
      TVoutStart(TVOUT_VID_WIN_OFF, TVOUT_UI_TAT);
    }
  }
  if (screen == kScreenToModem && mIsDisplayDlg) RequestWaitingSysDlgDelete(-1);
  if (screen == kScreenBack && mDefaultname != nullptr) {
    mDefaultname->receiveLOCK();
    DefaultNameDone();
  }
}

// The modem side's lengths are checked against what it sent: a message too short for the
// length it claims is dropped with a line, rather than read beyond its end.
void CSettingsWnd::BluetoothEvent(UNSIGNED aSub, const UINT8* aData, UINT aSize) {
  const UINT16 language = SettingsLanguage();
  if (aSub == IPC_SUB_CMD_REQ_PAIRING) {
    const INT32 length = aData != nullptr && aSize >= 1 ? aData[0] : 0;
    DBG_LINE(KGRAFIX, "[Settings][BT] Pairing Request (name length:%d)", length);
    if (aData == nullptr || aSize < 1 || (length >= 1 && length <= kPairNameMax && UINT(length) + 1 > aSize)) {
      sprintln("[Settings][ERROR] short Bluetooth message (%u bytes)", aSize);
      return;
    }
    std::string name = "Other Device";
    if (length >= 1 && length <= kPairNameMax) name.assign(reinterpret_cast<const char*>(aData + 1), size_t(length));
    name = name.c_str();
    char text[kPairTextChars * 4 + 1] = {};
    std::snprintf(text, sizeof text, get_text(LDLG_BT_SWITCH_TO_PAIR, language), name.c_str());
    std::u16string wide = SettingsUtf16(text);
    if (wide.size() > kPairTextChars) wide.resize(kPairTextChars);
    RequestSysDlg(kSysDlgSwitchScreens, wide.data());
    return;
  }
  if (aSub == IPC_SUB_CMD_REQ_CONFIRM) {
    if (aData == nullptr || aSize < 2 || 2 + UINT(aData[1]) * 2 > aSize) {
      sprintln("[Settings][ERROR] short Bluetooth message (%u bytes)", aSize);
      return;
    }
    const INT32 seconds = aData[0];
    const UINT chars = aData[1];
    DBG_LINE(KGRAFIX, "[Settings][BT] Confirm Request (timeout:%d, text length:%d)", seconds, chars);
    std::u16string text;
    if (chars == 0) {
      text = SettingsText(LPMP_EXCHANGE_DATA);
    } else {
      text.assign(chars, u'\0');
      std::memcpy(text.data(), aData + 2, chars * 2);
    }
    text.resize(std::min<size_t>(text.size(), kDialogTextChars - kDialogMaxBreaks - 1));
    UNICHAR buffer[kDialogTextChars] = {};
    std::memcpy(buffer, text.data(), text.size() * 2);
    mBtConfirmDlgID = AppDialog(this, EDlgQuestionTimelimit, ECmdYesNo, buffer, seconds * 1000);
    return;
  }
  if (aSub == IPC_SUB_CMD_INFORM_MSG) {
    const INT32 length = aData != nullptr && aSize >= 1 ? aData[0] : 0;
    DBG_LINE(KGRAFIX, "[Settings][BT] Information Message (name length:%d)", length);
    if (aData == nullptr || aSize < 1 || 1 + UINT(length) * 2 > aSize) {
      sprintln("[Settings][ERROR] short Bluetooth message (%u bytes)", aSize);
      return;
    }
    if (length == 0) {
      sprintln("[Settings][ERROR] invalid text length : %d", length);
      return;
    }
    UNICHAR buffer[kDialogTextChars] = {};
    const size_t units = std::min<size_t>(size_t(length), kDialogTextChars - 1);
    std::memcpy(buffer, aData + 1, units * 2);
    AppDialog(this, EDlgConfirmation, ECmdNone, buffer, kInformMs);
  }
}
