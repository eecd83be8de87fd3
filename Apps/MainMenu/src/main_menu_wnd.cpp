// The main menu window (see main_menu_wnd.h).

#include "Apps/MainMenu/inc/main_menu_wnd.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <cstring>
#include <string>

#include "Apps/AppMgr/inc/app_modem_events.h"
#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/Common/inc/bluetooth_question.h"
#include "Apps/Common/inc/dialog_manager.h"
#include "base/key_events.h"
#include "UIFramework/inc/text_draw.h"
#include "Apps/Common/inc/text_table.h"
#include "FSDB/MediaDB/GSettingDB.h"
#include "Apps/Tutorial/inc/tutorialMainWnd.h"
#include "Apps/MainMenu/inc/tat_task.h"
#include "Apps/Camera/inc/CameraWnd.h"
#include "Apps/EBook/inc/EbookWnd.h"
#include "Apps/Settings/inc/settings_wnd.h"
#include "base/ipc_categories.h"
#include "MsgRouter/inc/msgrouter.h"
#include "base/DBGUTL/debug.h"
#include "base/GLib/bmp_holder.h"
#include "base/Settings/setting_manager.h"
#include "MsgRouter/src/Bluetooth/bluetooth_manager.h"
#include "drivers/video/screen_manager.h"
#include "base/base/state.h"
#include "base/key.h"
#include "drivers/audio/audio_manager.h"
#include "drivers/video/tvout.h"
#include "Apps/Album/AppUI/inc/album_command.h"
#include "Apps/MusicPlayer/AppUI/inc/MusicPlayerMain.h"
#include "Apps/VideoPlayer/AppUI/inc/VideoPlayerMain.h"

CTatMainMenuWnd* gMainMenuWnd = nullptr;
CAsyncTimerContainer* mPicAniTContainer = nullptr;
NU_QUEUE QMainMenu;
BOOL gCheckApp = FALSE;

namespace {


constexpr INT32 kRing = 6;         // video 0 ... settings 5
constexpr INT32 kCamcorder = 7;    // counts as the camera icon
constexpr INT32 kPairNameMax = 33;
constexpr size_t kPairTextChars = 60;
constexpr UINT8 kKeysLocked = 0x10;
constexpr UINT8 kKeysUnlocked = 0x11;
constexpr UINT8 kTvCableOut = 16;
constexpr UINT8 kTvCableIn = 17;
constexpr INT16 kYesKey = 6;
constexpr INT16 kAnswerNo = 7;
constexpr UINT8 kMidiVolumeMax = 7;

struct Subscription {
  UNSIGNED main;
  UINT8 sub;
};
// While the menu is shown.
constexpr Subscription kMenuSubscriptions[] = {
    {IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY},
    {IPC_CMD_SETTING, IPC_SUB_CMD_LANGUAGE},
    {IPC_CMD_BLUETOOTH, IPC_SUB_CMD_REQ_PAIRING},
    {IPC_CMD_BLUETOOTH, IPC_SUB_CMD_REQ_CONFIRM},
    {IPC_CMD_BLUETOOTH, IPC_SUB_CMD_INFORM_MSG},
};

bool MenuShown() {
  const UI_STATE s = TheState.GetCurrent();
  return s == UI_MAIN_MENU_START || s == UI_MAIN_MENU;
}

std::u16string Utf16(const char* utf8) {
  std::u16string out;
  UNICHAR* text = UTF8toUCS2_String(utf8 != nullptr ? utf8 : "");
  if (text != nullptr) {
    out = text;
    delete[] text;
  }
  return out;
}

UINT16 Language() { return TheSetting.GetData(DATA_LANGUAGE); }

// The dialog manager, which the application manager makes at start-up.
INT32 AppDialog(MDialogWndObserver* observer, DialogType type, CmdBarType bar,
                const UNICHAR* text, INT32 ms) {
  return gDialogManager != nullptr ? CAppInterface::RegisterAppDlg(observer, type, bar, text, ms, 0) : -1;
}
void DeleteAppDialog(INT32 id) {
  if (id > 0) CAppInterface::RequestWaitingDlgDelete(id);
}

}  // namespace

void SleepWithoutUILock(UNSIGNED ticks) {
  CCriticalSectionEx* ui = TheUILock.GetPtr();
  const bool held = ui != nullptr && ui->m_pCurTask == NU_Current_Task_Pointer();
  if (held) MGrafixProc::ReleaseUILock();
  NU_Sleep(ticks);
  if (held) MGrafixProc::ObtainUILock();
}

INT32 AddspaceInString(UNICHAR* inputString, INT32 nLength) {
  grafPort* port = thePort();
  fontRcd* old = port != nullptr ? port->txFont : nullptr;
  if (port != nullptr && SS_20b != nullptr) SetFont(SS_20b);
  UNICHAR out[kDialogTextChars] = {};
  INT32 n = 0, breaks = 0, lineStart = 0;
  for (INT32 i = 0; i < nLength && n < kDialogTextChars - 1; ++i) {
    if (inputString[i] == 10) lineStart = i + 1;
    if (breaks < kDialogMaxBreaks && i > lineStart && port != nullptr) {
      UNICHAR line[kDialogTextChars] = {};
      std::memcpy(line, inputString + lineStart, sizeof(UNICHAR) * size_t(i - lineStart + 1));
      if (TextWidth16(line, 0, i - lineStart + 1) > kDialogLineWidth && n < kDialogTextChars - 2) {
        out[n++] = 10;
        ++breaks;
        lineStart = i;
      }
    }
    out[n++] = inputString[i];
  }
  out[n] = 0;
  std::memcpy(inputString, out, sizeof(UNICHAR) * size_t(n + 1));
  if (port != nullptr && old != nullptr) SetFont(old);
  return n;
}

// ---- CMainMenuWnd ----

CMainMenuWnd::CMainMenuWnd() : CControlGrafixWnd(FALSE) {
  mMainTContainer = CAsyncTimerContainer::CreateContainer("MainTContainer");
  mPicAniTContainer = CAsyncTimerContainer::CreateContainer("PicAniTContainer");
}

CMainMenuWnd::~CMainMenuWnd() {
  for (CAsyncTimerContainer** c : {&mMainTContainer, &mPicAniTContainer}) {
    if (*c != nullptr) (*c)->DeleteContainer();
    *c = nullptr;
  }
}

STATUS CMainMenuWnd::AppInit_MainMenu(void*) {
  return CreateTask("Tat Main Menu", 0, nullptr, 0x28000, 150, 10, NU_PREEMPT, NU_START);
}

void CMainMenuWnd::PostMenuCommand(UNSIGNED aSub, INT16 aData) {
  SetCommand(ECMD_MAIN_MAINMENU_UIEVNET, aSub, &aData, sizeof aData, CMODE_SUSPEND);
}

INT32 CMainMenuWnd::GrafixWndProc(TK_WINDOW, rsEvent* pEvent, INT32 aCommand) {
  const INT16 button = pEvent->eventButtons;
  auto select = [&](bool cameraLong) {
    if (cameraLong) {
      mOldCurrApp = mCurrentApp;
      mCurrentApp = EAppCamera;
      mCameraLongKey = TRUE;
    }
    if (gPrivacyLock) {
      gCheckApp = TRUE;
      PostMenuCommand(ECMD_MAINMENU_PRIVACY, 0);
      return;
    }
    if (!cameraLong) mCameraLongKey = FALSE;
    PostMenuCommand(ECMD_MAINMENU_SELECT, static_cast<INT16>(mCurrentApp));
  };
  SoundProc(pEvent, aCommand);
  switch (pEvent->eventType) {
    case tkeyClick:
      if (button == EKEYLEFT) {
        PostMenuCommand(ECMD_MAINMENU_PREVIOUS, 0);
      } else if (button == EKEYRIGHT) {
        PostMenuCommand(ECMD_MAINMENU_NEXT, 0);
      } else if (button == EKEYCENTER) {
        if (mCurrentApp == EAppSetting || CheckLowBattery()) select(false);
      } else if (button == EKEYCPSIDEUP) {
        PostMenuCommand(ECMD_MAINMENU_SIDE_UP, 0);
      } else if (button == EKEYCPSIDEDOWN) {
        PostMenuCommand(ECMD_MAINMENU_SIDE_DOWN, 0);
      }
      break;
    case tkeySweep: {
      const INT16 speed = pEvent->eventUser[0], direction = pEvent->eventUser[1];
      if (speed != ESWEEPSLOW && speed != ESWEEPNORMAL && speed != ESWEEPFAST) break;
      if (button != ESWEEPONUP && button != ESWEEPONDOWN) break;
      if (direction == ESWEEPRIGHT2LEFT) PostMenuCommand(ECMD_MAINMENU_PREVIOUS, 0);
      if (direction == ESWEEPLEFT2RIGHT) PostMenuCommand(ECMD_MAINMENU_NEXT, 0);
      break;
    }
    case tkeyLongPressNHold:
      if (button == EKEYCAMERA && CheckLowBattery()) select(true);
      break;
    default: break;
  }
  return 0;
}

// Every move of the carousel sounds alike; the camera's long press has the window sound of
// the camera coming up.
void CMainMenuWnd::SoundOnSweepLeftToRight() { SoundOnMoveMainMenu(); }
void CMainMenuWnd::SoundOnSweepRightToLeft() { SoundOnMoveMainMenu(); }
void CMainMenuWnd::SoundOnKeyLeft() { SoundOnMoveMainMenu(); }
void CMainMenuWnd::SoundOnKeyRight() { SoundOnMoveMainMenu(); }
void CMainMenuWnd::SoundOnKeyCameraLong() { PlayWindowSound(BIN_SOUND_CP_ACTIVE); }

void CMainMenuWnd::CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) {
  MGrafixProc::ObtainUILock();
  _CommandProc(aMainCmd, aSubCmd, aData, aSize);
  MGrafixProc::ReleaseUILock();
}

void CMainMenuWnd::SweepForward() {
  if (mCurrentApp == kCamcorder) mCurrentApp = EAppCamera;
  if (mCurrentApp >= 0 && mCurrentApp < kRing) mCurrentApp = (mCurrentApp + 1) % kRing;
}

void CMainMenuWnd::SweepBackward() {
  if (mCurrentApp == kCamcorder) mCurrentApp = EAppCamera;
  if (mCurrentApp >= 0 && mCurrentApp < kRing) mCurrentApp = (mCurrentApp + kRing - 1) % kRing;
}

BOOL CMainMenuWnd::CheckLowBattery() {
  if (gTAConnStatus == 1 || gBatteryLevel > 0 || (gExtBattConnStatus && gExtBatteryLevel > 0)) {
    return TRUE;
  }
  sprintln("[Main menu] Battery low alert - App. launch fail.");
  RequestSysDlg(kSysDlgBatteryLow, nullptr);
  return FALSE;
}

INT32 CMainMenuWnd::RequestSysDlg(UINT16 aEvent, void* aData) {
  if (gDialogManager == nullptr || mIsDisplayDlg ||
      gDialogManager->isOpendSysDialogWidthSubCMD(1) ||
      gDialogManager->isOpendSysDialogWidthSubCMD(2)) {
    return 0;
  }
  mSysDlgID = CAppInterface::RequestSysDlg(aEvent, aData);
  mIsDisplayDlg = TRUE;
  return mSysDlgID;
}

void CMainMenuWnd::RequestWaitingSysDlgDelete(INT32 aSysDlgId) {
  const INT32 id = aSysDlgId == -1 ? mSysDlgID : aSysDlgId;
  if (id > 0) CAppInterface::RequestSysDlgDelete(id);
  mIsDisplayDlg = FALSE;
  mSysDlgID = 0;
}

void CMainMenuWnd::HandleDialogWndEvent(DialogWndEvent aEvent, INT16 aOpCode, INT32 aAppDlgId) {
  if (aEvent != EDlgWndClose && aEvent != EDlgWndAutoClose && aEvent != EDlgWndReceivedKeyEvent) {
    return;
  }
  if (aAppDlgId == 0 || aAppDlgId != mBtConfirmDlgID) return;
  mBtConfirmDlgID = 0;
  AnswerBluetoothQuestion(aOpCode == kYesKey);
}

// ---- CTatMainMenuWnd ----

CTatMainMenuWnd::~CTatMainMenuWnd() { delete mNumberControl; }

void CTatMainMenuWnd::TaskEntry(UNSIGNED, VOID*) {
  TheState = UI_MAIN_MENU_START;
  UNSIGNED got = 0;
  const STATUS status = NU_Retrieve_Events(&evGrafixDefaultEvent, EV_GRAFIX_STARTED, NU_OR, &got,
                                           NU_SUSPEND);
  if (status != NU_SUCCESS) {
    sprintln("[TatMainMenu] Grafix Init Fail : %d", status);
    ERC_System_Error(status);
  }
  CreateCommandProc(&QMainMenu, "QMainMenu");
  mSEAgent.ActivateSea(EMainMenu, this);
  MGrafixProc::ObtainUILock();
  TK_Init_Control_Setup();
  TK_Init_Window_Setup();
  OpenMainMenu();
  MGrafixProc::ReleaseUILock();
  mSEAgent.Subscribe(IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_EXTERNAL_EVENT);
  NU_Set_Events(&evGrafixDefaultEvent, EV_APP_IPC_INIT_END, NU_OR);
  while (ReceiveCommandProc()) {
  }
}

// The window draws nothing of its own: its background is 0, which the engine's overlay takes
// as "no pixel", so only dialogs and the number entry show over the animation.
void CTatMainMenuWnd::OpenMainMenu() {
  CreateWindow(nullptr, APPLICATION, u"TatMainMenu", 0, 0, kTatWidth, kTatHeight, 0x4000, 0);
  theWndSetUp.wBack = 0;
  theWndSetUp.wBackChangeFlag = 1;
  theWndSetUp.wTitle = u"Tat Main Menu";
  WindowSetup();
  CAppInterface::SetCurrentApp(static_cast<UINT8>(EMainMenu));
  TatMenuStart();
  ClearFrame();
}

void CTatMainMenuWnd::ClearFrame() {
  PaintWindow();
  ShowWindow(nullptr);
}

INT32 CTatMainMenuWnd::GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
  DBG_LINE(KGRAFIX, "[TatMainMenu] GrafixWndProc type 0x%02X buttons %d", pEvent->eventType,
           pEvent->eventButtons);
  if (CNumberControl* control = mNumberControl) {
    const INT32 result = control->GrafixWndProc(aWnd, pEvent, aCommand);
    if (control != mNumberControl) delete control;  // it closed on this key
    TatMenuOverayRefresh();
    return result;
  }
  return CMainMenuWnd::GrafixWndProc(aWnd, pEvent, aCommand);
}

void CTatMainMenuWnd::TatMenuStart() {
  const INT32 focus = (mCurrentApp >= EAppMusicPlayer && mCurrentApp <= EAppEbookViewer) ||
                              mCurrentApp == EAppSetting
                          ? mCurrentApp
                      : mCurrentApp == EAppCamera || mCurrentApp == kCamcorder ? EAppCamera
                                                                               : 0;
  TatSendCommand(TAT_CMD_MAIN_MENU_PLAY, static_cast<UINT8>(focus),
                 static_cast<UINT8>(Language()), 0);
  TheScreenManager.SetOwner(SCREEN_TAT);
  mIsVovedePlayerActive = TRUE;
  for (const Subscription& s : kMenuSubscriptions) mSEAgent.Subscribe(s.main, s.sub);
  mSEAgent.SendMessage(IPC_SEND_CMD_SYS_CONTROL, IPC_SEND_SUB_REQUEST_SIDEKEY_SEND, nullptr, 0);
}

void CTatMainMenuWnd::TatMenuStop() {
  for (const Subscription& s : kMenuSubscriptions) mSEAgent.UnSubscribe(s.main, s.sub);
  mSEAgent.SendMessage(IPC_SEND_CMD_SYS_CONTROL, IPC_SEND_SUB_REQUEST_SIDEKEY_SEND_OFF, nullptr, 0);
  TatSendCommand(TAT_CMD_MAIN_MENU_STOP);
  mIsVovedePlayerActive = FALSE;
}

// The window's overlay requests share the flag of the overlay calls that other tasks make.
void CTatMainMenuWnd::TatMenuOverayStart() { _TatMenuOverayStart(); }
void CTatMainMenuWnd::TatMenuOverayRefresh() { _TatMenuOverayRefresh(); }
void CTatMainMenuWnd::TatMenuOverayStop() { _TatMenuOverayStop(); }

// Unlike the shared call, the window's own does not wait for the merge.
void CTatMainMenuWnd::TatMenuOverayStopOrMenuOverayRefresh() {
  if (MenuOverlayStillWanted()) {
    TatMenuOverayRefresh();
  } else {
    TatMenuOverayStop();
  }
}

void CTatMainMenuWnd::TatMenuKeyEvent(int nKey) {
  TatSendCommand(TAT_CMD_KEY, static_cast<UINT8>(nKey));
}

void CTatMainMenuWnd::_CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) {
  const UINT8* data = static_cast<const UINT8*>(aData);
  if (aMainCmd == ECMD_MAIN_MAINMENU_UIEVNET) {
    if (!mAppLock) MenuCommand(aSubCmd, data, aSize);
    return;
  }
  if (aMainCmd == IPC_CMD_SYS_CONTROL && aSubCmd == IPC_SUB_CMD_EXTERNAL_EVENT) {
    if (CurrentAppId() == EMainMenu) TvOutEvent(data, aSize);
    return;
  }
  if (aMainCmd == IPC_CMD_SETTING && aSubCmd == IPC_SUB_CMD_LANGUAGE) {
    if (MenuShown()) {
      TatMenuStop();
      SleepWithoutUILock(10);
      TatMenuStart();
    }
    return;
  }
  if (aMainCmd == IPC_CMD_SETTING && aSubCmd == IPC_SUB_CMD_LOCK_KEY) {
    KeyLockEvent(data, aSize);
    return;
  }
  if (aMainCmd == IPC_CMD_BLUETOOTH) {
    BluetoothEvent(aSubCmd, data, aSize);
    return;
  }
  CControlGrafixWnd::CommandProc(aMainCmd, aSubCmd, aData, aSize);
}

void CTatMainMenuWnd::MenuCommand(UNSIGNED aSub, const UINT8* aData, UINT aSize) {
  switch (aSub) {
    case ECMD_MAINMENU_PREVIOUS:
      TatMenuKeyEvent(kTatKeyPrevious);
      SweepBackward();
      break;
    case ECMD_MAINMENU_NEXT:
      TatMenuKeyEvent(kTatKeyNext);
      SweepForward();
      break;
    case ECMD_MAINMENU_SELECT: {
      INT16 app = 0;
      if (aData != nullptr && aSize >= sizeof app) std::memcpy(&app, aData, sizeof app);
      Select(app);
      break;
    }
    case ECMD_MAINMENU_SIDE_UP: SideVolume(true); break;
    case ECMD_MAINMENU_SIDE_DOWN: SideVolume(false); break;
    case ECMD_MAINMENU_PRIVACY: CheckPassword(); break;
    case ECMD_MAINMENU_DEL_NUMCTL: DeleteNumberControl(); break;
    case ECMD_APPTO_MAINMENU: {
      const UINT8 app = aData != nullptr && aSize >= 1 ? aData[0] : 0;
      CAppInterface::DeletedSysDig();
      CAppInterface::DeleteAllAppDialog();
      mAppLock = TRUE;
      DrawMainMenu(app);
      NU_Set_Events(&evGrafixDefaultEvent, ~EV_APPLICATION_EXIT, NU_AND);
      mAppLock = FALSE;
      break;
    }
    case ECMD_MAINMENU_TAT_STOP:
      mAppLock = TRUE;
      TatMenuStop();
      mAppLock = FALSE;
      break;
    default: break;
  }
}

void CTatMainMenuWnd::Select(INT32 aApp) {
  if (gCallStatus_VT) {
    DBG_LINE(KCOMMON, "[TatMainMenu][VCAM] ECMD_MAINMENU_SELECT event is ignored !");
    return;
  }
  // A song playing in the background ends unless the music player itself is chosen.
  if (CAppInterface::GetAppStatus(EAppMusicPlayer) != EAppNoInit && aApp != EAppMusicPlayer) {
    if (CQueue* music = CAppInterface::GetAppMsgQueue(EAppMusicPlayer)) {
      SetCommand(music, ECMD_MAIN_SYS_CMD, ECMD_SYS_JUMP, nullptr, 0, CMODE_SUSPEND);
    }
    WaitAppExit(EAppMusicPlayer);
  }
  TheScreenManager.SetOwner(SCREEN_GRAFIX);
  if (aApp < 0 || aApp >= kRing) {
    TheScreenManager.SetOwner(SCREEN_TAT);
    return;
  }
  StartFromMainMenu(static_cast<AppId>(aApp), mCameraLongKey);
  mAppLock = TRUE;
  TatMenuStop();
  CAppInterface::SetCurrentApp(static_cast<UINT8>(aApp));
  mAppLock = FALSE;
}

void CTatMainMenuWnd::SideVolume(bool aUp) {
  const int volume = TheAudioManager.GetMidiVolume();
  int result;
  if (aUp) {
    result = volume >= kMidiVolumeMax ? kMidiVolumeMax : TheAudioManager.SetMidiVolume(volume + 1);
  } else {
    result = volume < 1 ? 0 : TheAudioManager.SetMidiVolume(volume - 1);
  }
  SoundOnMoveFocus();
  const UINT8 payload = static_cast<UINT8>(result);
  mSEAgent.SendMessage(IPC_SEND_CMD_AUDIO, IPC_SEND_SUB_CMD_CHANGE_MIDI_VOL, &payload, 1);
}

void CTatMainMenuWnd::DrawMainMenu(UINT8 aAppId) {
  if (!MenuShown()) {
    mCurrentApp = aAppId;
    CAppInterface::SetCurrentApp(static_cast<UINT8>(EMainMenu));
    TatMenuStart();
  } else {
    sprintln("[TatMainMenu][WARN] TAT is already running.");
  }
  MoveToFront();
  ClearFrame();
  TheAudioManager.SetPlayInSilent(false);
  gSilentPlayUserConfirm = 0;
  SleepWithoutUILock(kReturnSettleTicks);
  if (TheBluetooth.IsAVConnected()) {
    sprintln("[BT][ERROR] AV is yet connected.");
    TheBluetooth.DisconnectAV();
  }
}

BOOL CTatMainMenuWnd::CheckLowBattery() {
  if (!mIsVovedePlayerActive) return FALSE;
  if (CMainMenuWnd::CheckLowBattery()) return TRUE;
  TatMenuOverayStart();
  SleepWithoutUILock(kLowBatteryShowTicks);
  return FALSE;
}

INT32 CTatMainMenuWnd::RequestSysDlg(UINT16 aEvent, void* aData) {
  if (!mIsVovedePlayerActive) return 0;
  const INT32 id = CMainMenuWnd::RequestSysDlg(aEvent, aData);
  if (id > 0) TatMenuOverayStart();
  return id;
}

void CTatMainMenuWnd::RequestWaitingSysDlgDelete(INT32 aSysDlgId) {
  if (!mIsVovedePlayerActive) return;
  CMainMenuWnd::RequestWaitingSysDlgDelete(aSysDlgId);
  TatMenuOverayStopOrMenuOverayRefresh();
}

INT32 CTatMainMenuWnd::RegisterAppDlg(MDialogWndObserver* aObserver, DialogType aType,
                                      CmdBarType aBar, const UNICHAR* aText, INT32 aDisplayMs,
                                      INT32) {
  if (!mIsVovedePlayerActive) return 0;
  const INT32 id = AppDialog(aObserver, aType, aBar, aText, aDisplayMs);
  if (id > 0) TatMenuOverayStart();
  return id;
}

void CTatMainMenuWnd::HandleDialogWndEvent(DialogWndEvent aEvent, INT16 aOpCode,
                                           INT32 aAppDlgId) {
  CMainMenuWnd::HandleDialogWndEvent(aEvent, aOpCode, aAppDlgId);
  if (aEvent == EDlgWndClose || aEvent == EDlgWndAutoClose || aEvent == EDlgWndReceivedKeyEvent) {
    TatMenuOverayStopOrMenuOverayRefresh();
  } else {
    TatMenuOverayRefresh();
  }
}

void CTatMainMenuWnd::CheckPassword() {
  SleepWithoutUILock(kPasswordWaitTicks);
  if (gUSBConDlg != 0) {
    DeleteAppDialog(gUSBConDlg);
    gUSBConDlg = 0;
  }
  TatMenuOverayStart();
  delete mNumberControl;
  mNumberControl = new CNumberControl(this, this);
  mNumberControl->SetData();
  mNumberControl->InitControl();
  TatMenuOverayRefresh();
}

void CTatMainMenuWnd::DeleteNumberControl() {
  if (mNumberControl == nullptr) return;
  ScreenLock();
  mNumberControl->HideControl();
  delete mNumberControl;
  mNumberControl = nullptr;
  ScreenUnlock();
  PaintWindow();
}

void CTatMainMenuWnd::NumberControlEvent(char* aValue, NumCtrlEvent aEvent) {
  // The control reports from inside its own key handling: GrafixWndProc deletes it once that
  // has returned.
  if (mNumberControl != nullptr) mNumberControl->HideControl();
  mNumberControl = nullptr;
  if (aEvent != CenterKeyClosed) {
    TatMenuOverayStop();
    return;
  }
  const bool same = gPhonePassword != nullptr && aValue != nullptr &&
                    std::strcmp(aValue, gPhonePassword) == 0;
  if (!same) {
    TatMenuOverayStart();
    const std::u16string text = Utf16(get_text(LDLG_INVAILD_PASSWORD, Language()));
    gUSBConDlg = AppDialog(this, EDlgWaiting, ECmdNone, text.c_str(), 3000);
    TatMenuOverayRefresh();
    SleepWithoutUILock(kPasswordWaitTicks);
    DeleteAppDialog(gUSBConDlg);
    gUSBConDlg = 0;
    TatMenuOverayRefresh();
    CheckPassword();
    return;
  }
  TatMenuOverayStop();
  if (!gCheckApp) {
    HandlePrivacy();
    return;
  }
  mCameraLongKey = FALSE;
  PostMenuCommand(ECMD_MAINMENU_SELECT, static_cast<INT16>(mCurrentApp));
}

void CTatMainMenuWnd::TvOutEvent(const UINT8* aData, UINT aSize) {
  if (aData == nullptr || aSize < 1) return;
  UINT32 active = 0;
  TheKey.QueryValue("DATA_AP_ACTIVE", &active, sizeof active);
  DBG_LINE(KCOMMON, "[TatMainMenu] TV-out event %d", aData[0]);
  if (aData[0] == kTvCableOut) {
    if (active == 1) {
      TVoutStop(TVOUT_VID_WIN_OFF, TVOUT_UI_TAT);
      return;
    }
    if (gTVoutSet == 1) TVoutStop(TVOUT_VID_WIN_OFF, TVOUT_UI_TAT);
    TVoutStopActiveCP(TVOUT_UI_TAT);
  } else if (aData[0] == kTvCableIn && active == 1) {
    TVoutStart(TVOUT_VID_WIN_OFF, TVOUT_UI_TAT);
  }
}

void CTatMainMenuWnd::KeyLockEvent(const UINT8* aData, UINT aSize) {
  if (aData == nullptr || aSize < 2) return;
  const UINT8 lock = aData[1];
  if (mIsDisplayDlg) RequestWaitingSysDlgDelete(-1);
  if (mBtConfirmDlgID != 0) {
    const INT32 id = mBtConfirmDlgID;
    DeleteAppDialog(id);
    HandleDialogWndEvent(EDlgWndClose, kAnswerNo, id);
  }
  if (TheSuperPage.TVout == 1 && CurrentAppId() == EMainMenu) {
    if (lock == kKeysLocked) {
      TVoutStop(TVOUT_VID_WIN_OFF, TVOUT_UI_TAT);
    } else {
      UINT32 active = 0;
      TheKey.QueryValue("DATA_AP_ACTIVE", &active, sizeof active);
      if (active == 1 && TheState.GetCurrent() != ENGINE_PREVIEW_RESTART) {
        TVoutStart(TVOUT_VID_WIN_OFF, TVOUT_UI_TAT);
      }
    }
  }
  if (lock != kKeysUnlocked) return;
  // The tutorial is offered at the first unlock of a power-on only: the settings accessor,
  // once made, stays.
  UINT8 updated = 0;
  GSettingDB probe;
  if (probe.GetUMSUpdated(&updated) == 0 && updated != 0) {
    if (mGSettingDB == nullptr) mGSettingDB = new GSettingDB;
    mGSettingDB->SetTutorialStart(0);
  }
  if (mGSettingDB != nullptr || gAccess_Tutorial) return;
  mGSettingDB = new GSettingDB;
  UINT8 tutorial = 0;
  if (mGSettingDB->GetTutorialStart(&tutorial) != 0 || tutorial == 0) return;
  Started_Tutorial = TRUE;
  TheScreenManager.SetOwner(SCREEN_GRAFIX);
  CAppInterface::SetCurrentApp(static_cast<UINT8>(EAppTutorial));
  CTutorialMainWnd::AppInit_Tutorial(1);
  TatMenuStop();
}

void CTatMainMenuWnd::BluetoothEvent(UNSIGNED aSub, const UINT8* aData, UINT aSize) {
  if (!mIsVovedePlayerActive) return;
  const UINT16 language = Language();
  if (aSub == IPC_SUB_CMD_REQ_PAIRING) {
    std::string name = "Other Device";
    if (aData != nullptr && aSize >= 1) {
      const INT32 length = aData[0];
      // The name must lie inside the message as well as within its limit.
      if (length >= 1 && length <= kPairNameMax && UINT(length) + 1 <= aSize) {
        name.assign(reinterpret_cast<const char*>(aData + 1), size_t(length));
      }
    }
    char text[kPairTextChars * 4 + 1] = {};
    std::snprintf(text, sizeof text, get_text(LDLG_BT_SWITCH_TO_PAIR, language), name.c_str());
    std::u16string wide = Utf16(text);
    if (wide.size() > kPairTextChars) wide.resize(kPairTextChars);
    RequestSysDlg(kSysDlgBluetooth, wide.data());
    return;
  }
  if (aSub == IPC_SUB_CMD_REQ_CONFIRM) {
    if (aData == nullptr || aSize < 2) return;
    const INT32 seconds = aData[0];
    const UINT chars = aData[1];
    UNICHAR text[kDialogTextChars] = {};
    INT32 length = 0;
    if (chars == 0) {
      const std::u16string t = Utf16(get_text(LPMP_EXCHANGE_DATA, language));
      length = INT32(std::min<size_t>(t.size(), kDialogTextChars - kDialogMaxBreaks - 1));
      std::memcpy(text, t.data(), sizeof(UNICHAR) * size_t(length));
    } else {
      // The length the modem side gives is checked against what it sent: the text ends at the
      // message's end (and within the dialog's buffer) whatever it claims.
      const UINT available = (aSize - 2) / 2;
      length = INT32(std::min<UINT>({chars, available, UINT(kDialogTextChars - kDialogMaxBreaks - 1)}));
      std::memcpy(text, aData + 2, sizeof(UNICHAR) * size_t(length));
    }
    text[length] = 0;
    AddspaceInString(text, length);
    gAlbumIPCFirstDisplay = true;
    TatMenuOverayStart();
    mBtConfirmDlgID = RegisterAppDlg(this, EDlgQuestionTimelimit, ECmdYesNo, text, seconds * 1000, 0);
    gAlbumIPCFirstDisplay = false;
    TatMenuOverayRefresh();
    return;
  }
  if (aSub == IPC_SUB_CMD_INFORM_MSG) {
    if (aData == nullptr || aSize < 1 || aData[0] == 0) {
      sprintln("[Settings][ERROR] invalid text length : %d", aData != nullptr && aSize ? aData[0] : 0);
      return;
    }
    const UINT available = (aSize - 1) / 2;
    const INT32 length = INT32(std::min<UINT>({UINT(aData[0]), available, UINT(kDialogTextChars - 1)}));
    UNICHAR text[kDialogTextChars] = {};
    std::memcpy(text, aData + 1, sizeof(UNICHAR) * size_t(length));
    TatMenuOverayStart();
    RegisterAppDlg(this, EDlgConfirmation, ECmdNone, text, 3000, 0);
    TatMenuOverayRefresh();
    return;
  }
  if (aSub == IPC_SUB_CMD_REQ_RENAME) RequestSysDlg(kSysDlgBluetooth, nullptr);
}

void Application_Initialize_MainMenu(void*) {
  gMainMenuWnd = new CTatMainMenuWnd;
  gMainMenuWnd->AppInit_MainMenu(gMainMenuWnd);
}
