// The camcorder's post-recording view: its task and queue, the window with the clip's first
// frame, name and control strip, the keys of the standby and of the play, the play inside the
// view through the video player's handler, and the way back to the viewfinder.

#include "Apps/Camera/inc/CamcorderPostExpWnd.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "Apps/AppMgr/inc/app_modem_events.h"
#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/Camera/inc/CamcorderWnd.h"
#include "Apps/Camera/inc/CameraWnd.h"
#include "Apps/Camera/src/CameraPostShared.h"
#include "Apps/Common/Controls/inc/ListBox.h"
#include "base/app_notices.h"
#include "Apps/Common/inc/CamcorderControlPanel.h"
#include "Apps/Common/inc/DataManager.h"
#include "Apps/Common/inc/MUIListener.h"
#include "Apps/Common/inc/PMPCommandHandler.h"
#include "Apps/Common/inc/app_interface.h"
#include "Apps/Common/inc/dialog_manager.h"
#include "Apps/Common/inc/indicator.h"
#include "base/key_events.h"
#include "UIFramework/inc/mse_agent.h"
#include "Apps/Common/inc/option_wnd.h"
#include "UIFramework/inc/task.h"
#include "VOZarod/src/vei.h"
#include "Apps/VideoPlayer/AppUI/inc/VideoCommandHandler.h"
#include "base/ipc_categories.h"
#include "base/DBGUTL/debug.h"
#include "base/GLib/bmp_holder.h"
#include "base/base/system_label.h"
#include "base/base/key.h"
#include "base/base/state.h"
#include "base/base/superpage.h"
#include "base/base/ui_state.h"
#include "drivers/audio/audio_manager.h"
#include "drivers/lcd/backlight_manager.h"
#include "drivers/lcd/lcdc_task.h"

CCamcorderPostExpWnd* CamcorderPostWnd = nullptr;
CQueue* gCamcorderQueue = nullptr;
UINT8 returnCause = 0;

namespace {

using camera_post::Copy;
using camera_post::Narrow;

NU_QUEUE QCamcorder;

constexpr UNSIGNED kNameTicks = 3000;
constexpr UINT32 kAllIndicators = 0x1FFFF;
constexpr UNSIGNED EV_TMP_AP_LAUNCH_BIT = 0x20000000;
constexpr UNSIGNED kLeaving = 0x00020000;
constexpr UNSIGNED kCommandRunning = 0x40000000;
constexpr UNSIGNED kClipPlaying = 0x40000040;
constexpr INT32 kNameChars = 19;
constexpr size_t kShownChars = 32;

struct Subscription {
  UNSIGNED main;
  unsigned char sub;
};
constexpr Subscription kSubscriptions[] = {
    {IPC_CMD_INFO, 0},
    {IPC_CMD_SYS_CONTROL, 0},
    {IPC_CMD_UI_EVENT, 0},
    {IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY},
    {IPC_CMD_SETTING, IPC_SUB_CMD_PROFILE},
    {IPC_CMD_BLUETOOTH, 9},
    {IPC_CMD_BLUETOOTH, 10},
    {IPC_CMD_BLUETOOTH, 12},
};

// A report of the settings page, queued to the view's task.
struct SettingPageReport {
  INT32 event;
  INT32 tab;
  INT32 parent;
  INT32 child;
};

// The queued key: which window, the event and the command travel by value.
struct KeyOperation {
  UINT32 target;
  UINT32 window;
  rsEvent event;
  UINT32 command;
};

void SetBits(UNSIGNED aBits) { NU_Set_Events(&evGrafixDefaultEvent, aBits, NU_OR); }
void ClearBits(UNSIGNED aBits) { NU_Set_Events(&evGrafixDefaultEvent, ~aBits, NU_AND); }

// The text's width in the name's font.
INT32 TextWidth(const std::u16string& s) {
  grafPort* port = thePort();
  if (port == nullptr || SS_18b == nullptr) return 0;
  fontRcd* old = port->txFont;
  SetFont(SS_18b);
  const INT32 width = StringWidth16(s.c_str());
  if (old != nullptr) SetFont(old);
  return width;
}

bool Playing(PMP_STATE_MACHINE s) {
  return s == PMP_STATE_START || s == PMP_STATE_PAUSE || s == PMP_STATE_RESUME || s == PMP_STATE_FF ||
         s == PMP_STATE_REW;
}

}  // namespace

CCamcorderPostExpWnd::CCamcorderPostExpWnd(CCameraCommonImpl* aCommonImpl, CCamcorderWnd* aCamcorderWnd,
                                           CCameraWnd* aCameraWnd)
    : CVideoPlayerMain(nullptr, FALSE),
      CAsyncTimer(static_cast<CAsyncTimerContainer*>(nullptr)),
      mCommonImpl(aCommonImpl),
      mCameraModel(aCommonImpl != nullptr ? aCommonImpl->GetCameraModel() : nullptr),
      mCamcorderWnd(aCamcorderWnd),
      mCameraWnd(aCameraWnd) {
  mCAppID = EAppCamcorder;
  mPMPState = PMP_STATE_NONE;
  mAppLock = FALSE;
  CreateTimer("CtrlTimer", kNameTicks, 0, NU_DISABLE_TIMER);
}

CCamcorderPostExpWnd::~CCamcorderPostExpWnd() {
  DeleteTimer();
  if (CAudioManager::pSelf != nullptr && CAudioManager::pSelf->GetSilentPlayMode() == PLAY_IN_SILENT_MODE) {
    gSilentPlayUserConfirm = 1;
  }
  SubscribeAll(FALSE);
  // The camera takes the modem side's messages back only if it gave them up.
  if (mCameraWnd != nullptr && mTookModemEvents) mCameraWnd->IPCONOFF(TRUE);
  _CloseOptionWnd();
  delete mDetailWnd;
  mDetailWnd = nullptr;
  if (mMUIListener != nullptr) VEI_setMUIInterface(nullptr);
  camera_post::DeleteControl(mWindow, mFilePath);
  if (mWindow != nullptr) HideWindow();
}

CCamcorderPostExpWnd* CCamcorderPostExpWnd::Initialize1st(CCameraCommonImpl* aCommonImpl, CCamcorderWnd* aCamcorderWnd,
                                                          CCameraWnd* aCameraWnd) {
  if (CamcorderPostWnd == nullptr) {
    CamcorderPostWnd = new CCamcorderPostExpWnd(aCommonImpl, aCamcorderWnd, aCameraWnd);
  } else {
    DBG_LINE(KGRAFIX, "[CCamcorderPostExpWnd] Already exist CamcorderPostWnd");
  }
  return CamcorderPostWnd;
}

void CCamcorderPostExpWnd::DetachFromCamera() {
  if (mTookModemEvents && mCameraWnd != nullptr) mCameraWnd->IPCONOFF(TRUE);
  mTookModemEvents = FALSE;
  mCommonImpl = nullptr;
  mCameraModel = nullptr;
  mCamcorderWnd = nullptr;
  mCameraWnd = nullptr;
  mAlbumDB = nullptr;
  mRecordAudio = nullptr;
}

void CCamcorderPostExpWnd::CamPlayerInit() {
  if (mCameraModel != nullptr) mRecordAudio = &mCameraModel->GetRecordViewfinderOptions()->RecordAudio;
  if (mMUIListener == nullptr) mMUIListener = new MUIListener(this);
  VEI_setMUIInterface(mMUIListener);
  DisableSoundOnVerticalSweep();
}

void CCamcorderPostExpWnd::Initialize2nd() {
  CamPlayerInit();
  if (theTaskFactory == nullptr) {
    DBG_LINE(KGRAFIX, "[CCamcorderPostExpWnd] no task factory: the view waits for its task");
    return;
  }
  theTaskFactory->CreateTask("Camcorder", &CCamcorderPostExpWnd::TaskEntry, 0x8000, 100, 10, NU_PREEMPT, NU_START);
}

void CCamcorderPostExpWnd::TaskEntry(UNSIGNED argc, void*) {
  PushLabel("CCamcorderPostExpWnd::TaskEntry()");
  CCamcorderPostExpWnd* view = CamcorderPostWnd;
  if (view != nullptr) {
    view->StartCamcorderPost();
    while (view->ReceiveCommandProc()) {
    }
    view->mbFinished = TRUE;
  }
  MGrafixProc::ObtainUILock();
  if (theAppInterface != nullptr && returnCause == 0) {
    if (CQueue* camera = CAppInterface::GetAppMsgQueue(EAppCamera)) {
      view->SetCommand(camera, ECMD_MAIN_CAMCORDER_UIEVENT, ECMD_COMPLETE_EXIT_APPLICATION, nullptr, 0, CMODE_SUSPEND);
    }
  }
  delete view;
  CamcorderPostWnd = nullptr;
  gCamcorderQueue = nullptr;
  ClearBits(EV_CAMCORDER_POST_LAUNCH);
  MGrafixProc::ReleaseUILock();
  PopLabel();
  if (TheState.m_pCS.GetPtr() != nullptr) TheState = UI_CAMCORDER_END;
  theTaskFactory->DeleteTask(static_cast<INT32>(argc));
}

void CCamcorderPostExpWnd::StartCamcorderPost() {
  if (TheState.m_pCS.GetPtr() != nullptr) TheState = UI_CAMCORDER_START;
  SetBits(EV_CAMCORDER_POST_LAUNCH);
  MGrafixProc::ObtainUILock();
  CreateCommandProc(&QCamcorder, "QCamcorder");
  gCamcorderQueue = GetAppQueue();
  CBacklightManager::getInstance()->setExceptionState("UI_Camera!", false);
  mSEAgent = new MSEAgent;
  // The modem side's messages are this view's while it lives.
  if (mCameraWnd != nullptr) {
    mCameraWnd->IPCONOFF(FALSE);
    mTookModemEvents = TRUE;
  }
  mSEAgent->ActivateSea(EAppCamcorder, this);
  SubscribeAll(TRUE);
  if (gAlarmstatus) {
    if (gDialogManager != nullptr) gDialogManager->DeletedSysDialogID();
    if (CQueue* camera = CAppInterface::GetAppMsgQueue(EAppCamera)) {
      SetCommand(camera, IPC_CMD_UI_EVENT, 6, nullptr, 0, CMODE_SUSPEND);
    }
    const UINT8 zero = 0;
    mSEAgent->SendMessage(IPC_SEND_CMD_UI_EVENT, 1, &zero, 1);
  }
  AttachSysIndicator(mSEAgent, kAllIndicators, FALSE);
  PrepareNOpenWindow();
  ClearBits(EV_TMP_AP_LAUNCH_BIT);
  MGrafixProc::ReleaseUILock();
}

void CCamcorderPostExpWnd::SubscribeAll(BOOL aOn) {
  if (mSEAgent == nullptr) return;
  for (const Subscription& s : kSubscriptions) {
    if (aOn) {
      mSEAgent->Subscribe(s.main, s.sub);
    } else {
      mSEAgent->UnSubscribe(s.main, s.sub);
    }
  }
}

CCamcorderControlPanel* CCamcorderPostExpWnd::Panel() { return static_cast<CCamcorderControlPanel*>(mControlPanel); }

void CCamcorderPostExpWnd::DrawControl() {
  if (mControlPanel == nullptr) {
    auto* panel = new CCamcorderControlPanel(this, nullptr, mRotateMode);
    panel->SetData(CRect{0, 208, 320, 40}, ECamcorderControlPanelStyle, ECamcorderPlayerStandby);
    panel->InitControlPanel();
    panel->CreateControls();
    panel->SetTimer(3000);
    mControlPanel = panel;
  }
  if (CAudioManager::pSelf != nullptr && mRecordAudio != nullptr && *mRecordAudio != 0) {
    mVolume = CAudioManager::pSelf->GetVolume(AUDIO_CONTENT_MOVIE);
  } else {
    mVolume = 0;
  }
  mControlPanel->CreateVolumeControl(static_cast<INT16>(mVolume));
  mControlPanel->HideWindow();
}

void CCamcorderPostExpWnd::PrepareNOpenWindow() {
  mCamcorderPostWnd = CreateWindow(nullptr, APPLICATION, u"CamcorderPostExpWnd", 0, 0, 320, 240, 0x4000, 0);
  // Black is see-through: the clip's picture shows beneath the window.
  theWndSetUp.wBack = 0;
  theWndSetUp.wBackChangeFlag = 1;
  theWndSetUp.cBack = 0;
  theWndSetUp.cBackChangeFlag = 1;
  WindowSetup();
  if (mCameraModel != nullptr) mCameraModel->SetCamcorderState(ECAMSTANDBY);
  DrawControl();
  mRotateMode = TheSuperPage.HallSensing == 1 ? TRUE : FALSE;
  ShowFirstFrame();
  PreparePlayerStandby();
  if (mCamcorderWnd != nullptr) {
    mCamcorderWnd->DeleteTimeLabel();
    mCamcorderWnd->SetAppLock(FALSE);
  }
  MoveToFront();
}

void CCamcorderPostExpWnd::WindowOpen() {
  if (mCameraModel != nullptr) mCameraModel->SetCamcorderState(ECAMSTANDBY);
  if (mWindow == nullptr) return;
  UnHideWindow(false);
  MoveToFront();
  mRotateMode = TheSuperPage.HallSensing == 1 ? TRUE : FALSE;
  ShowFirstFrame();
  PreparePlayerStandby();
  if (mCamcorderWnd != nullptr) mCamcorderWnd->DeleteTimeLabel();
}

// The saved clip's first picture in the video window. The recorder keeps no decoded picture, so
// the engine decodes the file's first frame for the screen.
void CCamcorderPostExpWnd::ShowFirstFrame() {
  VEI_ChangeScreenMode(0);
  if (VEI_dispFirstFrame(gVideoFilePath, 0, TRUE, GENERAL, 320, 240) != VEI_ERR_OK) {
    DBG_LINE(KGRAFIX, "[CCamcorderPostExpWnd] no first frame of %s", Narrow(gVideoFilePath).c_str());
  }
  ShowVideoWindow(TRUE);
}

void CCamcorderPostExpWnd::PreparePlayerStandby() {
  std::u16string shown(reinterpret_cast<const char16_t*>(gwVideoFileName));
  if (TextWidth(shown) > 320 && shown.size() > static_cast<size_t>(kNameChars)) shown = shown.substr(0, kNameChars) + u"...";
  if (shown.size() > kShownChars) shown.resize(kShownChars);
  mFileNameText = shown;
  camera_post::DeleteControl(mWindow, mFilePath);
  mFilePath = TK_Create_Control(mWindow, CTEXT, nullptr, 25, 22, 275, 28, nullptr, inContent,
                                static_cast<INT32>(GetCTLID(TRUE)));
  if (mFilePath != nullptr) {
    mFilePath->data = const_cast<char16_t*>(mFileNameText.c_str());
    mFilePath->font = SS_18b;
    mFilePath->cFore = 0xFFFF;
    mFilePath->cBack = 0xF81F;
  }
  mTotalTime = gRecordTime;
  if (mControlPanel != nullptr) {
    mControlPanel->InitTimeControls(static_cast<INT32>(gRecordTime));
    Panel()->RedrawControls(ECamcorderPlayerStandby, mRotateMode);
    mControlPanel->ShowControlPanel(2, TRUE);
    mControlPanel->HideVolume();
  }
  PaintWindow();
  ShowWindow(nullptr);
  DBG_LINE(KGRAFIX, "[CCamcorderPostExpWnd] standby %s", Narrow(gwVideoFileName).c_str());
  if (gCheckvideoDBStatus == 11 || gCheckvideoDBStatus == 19) {
    // The library reported damage while the clip went in: the manager rebuilds it.
    gCheckvideoDBStatus = 0;
    UNSIGNED message[2] = {CMD_UMS_EVENT, SUB_CMD_ERRDB_UPDATE_START};
    DBG_LINE(0x400, "[USB] Send SUB_CMD_ERRDB_UPDATE_START to AppComQueue...");
    NU_Send_To_Queue(&AppComQueue, message, 2, NU_NO_SUSPEND);
  }
}

void CCamcorderPostExpWnd::ShowFileName(BOOL aShow) {
  if (mFilePath == nullptr || mWindow == nullptr) return;
  if (aShow) {
    mFilePath->cAttrib &= ~HIDEATTR;
  } else {
    mFilePath->cAttrib |= HIDEATTR;
  }
  UpdateWindow(&mFilePath->cRect);
}

// ---- Commands ----

INT32 CCamcorderPostExpWnd::GrafixWndProc(TK_WINDOW, rsEvent* pEvent, INT32 aCommand) {
  if (pEvent == nullptr || gEmergencyClose || mCmdEventProcessing || GetAppQueue() == nullptr) return 0;
  KeyOperation op{3, 0, *pEvent, static_cast<UINT32>(aCommand)};
  SetCommand(ECMD_MAIN_CAMCORDER_UIEVENT, ECMD_KEY_OPERATION, &op, sizeof op, CMODE_PRIORITY_BASE);
  return 0;
}

void CCamcorderPostExpWnd::CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) {
  MGrafixProc::ObtainUILock();
  mCmdEventProcessing = TRUE;
  SetBits(kCommandRunning);
  _CommandProc(aMainCmd, aSubCmd, aData, aSize);
  mCmdEventProcessing = FALSE;
  ClearBits(kCommandRunning);
  MGrafixProc::ReleaseUILock();
}

void CCamcorderPostExpWnd::_CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) {
  const auto* data = static_cast<const UINT8*>(aData);
  if (data == nullptr) aSize = 0;
  if (aMainCmd == ECMD_MAIN_CAMCORDER_UIEVENT) {
    switch (aSubCmd) {
      case ECMD_KEY_OPERATION: {
        KeyOperation op{};
        if (aSize < sizeof op) return;
        std::memcpy(&op, data, sizeof op);
        GrafixWndCommandProc(mWindow, &op.event, static_cast<INT32>(op.command));
        return;
      }
      case ECMD_POPUP_CLOSE_AND_EXIT_APPLICATION:
        returnCause = aSize >= 1 ? data[0] : 0;
        BackToPreview();
        return;
      case ECMD_SET_TIMER_ACK: TimerExpirationRoutineB(); return;
      case ECMD_HANDLE_SETTINGPAGE: {
        SettingPageReport r{};
        if (aSize < sizeof r) return;
        std::memcpy(&r, data, sizeof r);
        _HandleSettingPageEvent(static_cast<SettingPageEvent>(r.event), r.parent, r.child);
        return;
      }
      case ECMD_HANDLE_OPTIONWND: {
        CamPostOptionReport r{};
        if (aSize < sizeof r) return;
        std::memcpy(&r, data, sizeof r);
        _HandleOptionWndEvent(static_cast<OptionWndEvent>(r.event), r.parent, r.child);
        return;
      }
      case ECMD_HANDLE_DIALOGWND: {
        CamPostDialogReport r{};
        if (aSize < sizeof r) return;
        std::memcpy(&r, data, sizeof r);
        _HandleDialogWndEvent(static_cast<DialogWndEvent>(r.event), r.opCode, r.dialogId);
        return;
      }
      default: return;
    }
  }
  if (aMainCmd == ECMD_MAIN_TIMER_EVENT) {
    if (aSize >= sizeof(INT32)) HandleTimerEvent(aSubCmd, aData);
    const bool pageShown = mSettingPage != nullptr && !mSettingPage->IsHidden();
    if (mCameraModel != nullptr && mCameraModel->GetCamcorderState() == ECAMSTANDBY && mControlPanel != nullptr &&
        !pageShown) {
      mControlPanel->ShowControlPanel(2, TRUE);
      PaintWindow();
      ShowWindow(nullptr);
    }
    return;
  }
  if (aMainCmd == ECMD_MAIN_PMP_MUI) {
    MUIEventHandler(aSubCmd, aData, aSize);
    return;
  }
  if (aMainCmd == ECMD_MAIN_PMP_UIEVENT && aSubCmd == ECMD_PMP_SETTINGS) {
    // The players' settings command, in standby as well as during the play.
    ShowSettingWnd();
    return;
  }
  if (aMainCmd == ECMD_MAIN_PMP_UIEVENT && (aSubCmd == ECMD_PMP_BACK || aSubCmd == ECMD_SYS_BACK)) {
    CloseApplication();
    return;
  }
  if (aMainCmd == ECMD_MAIN_PMP_UIEVENT || aMainCmd == ECMD_MAIN_SYS_CMD) {
    if (mCmdHandler != nullptr) CVideoPlayerMain::_CommandProc(aMainCmd, aSubCmd, aData, aSize);
    return;
  }
  switch (aMainCmd) {
    case IPC_CMD_INFO:
      if (aSubCmd == 2 && mOptionWnd != nullptr && !mOptionWnd->IsHidden()) {
        mOptionWnd->CommandProc(aMainCmd, aSubCmd, aData, aSize);
      } else if (aSubCmd == 2 && mDetailWnd != nullptr && !mDetailWnd->IsHidden()) {
        mDetailWnd->CommandProc(aMainCmd, aSubCmd, aData, aSize);
      }
      return;
    case IPC_CMD_SETTING:
      if (aSubCmd != IPC_SUB_CMD_LOCK_KEY || aSize < 2) return;
      if (Playing(mPMPState)) {
        CPMPPlayer::CommandProc(aMainCmd, aSubCmd, aData, aSize);
      } else if (data[1] == 16 && mIsDisplayDlg) {
        CAppInterface::RequestSysDlgDelete(dialogID);
        mIsDisplayDlg = FALSE;
        dialogID = 0;
        if (mSEAgent != nullptr) mSEAgent->UnSubscribe(IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY);
      } else if (data[1] == 17 && mCameraWnd != nullptr) {
        // The screen back in standby: the camera's own procedure for it, which ends the clip's
        // play on the TV output.
        mCameraWnd->IPCLockProcess(1);
      }
      return;
    case IPC_CMD_FILE:
      if (aSubCmd == IPC_SUB_CMD_RESPONSE_INPUTED_STRING) {
        if (mSEAgent != nullptr) mSEAgent->UnSubscribe(IPC_CMD_FILE, IPC_SUB_CMD_RESPONSE_INPUTED_STRING);
        receiveRename(aSize, data);
        if (mFlitItDlgID != 0) CAppInterface::RequestSysDlgDelete(mFlitItDlgID);
        mFlitItDlgID = 0;
      } else if (aSubCmd == IPC_SUB_CMD_MEMORY_CONFIRM) {
        ProcessMemoryConfirm(data, aSize);
      }
      return;
    case IPC_CMD_UI_EVENT:
    case IPC_CMD_SYS_CONTROL:
    case IPC_CMD_BLUETOOTH:
      // The player's own answers (a call pauses the clip) while it plays.
      if (Playing(mPMPState)) CPMPPlayer::CommandProc(aMainCmd, aSubCmd, aData, aSize);
      return;
    default: return;
  }
}

void CCamcorderPostExpWnd::AskCamera(UNSIGNED aSubCmd) {
  if (CQueue* camera = CAppInterface::GetAppMsgQueue(EAppCamera)) {
    SetCommand(camera, ECMD_MAIN_CAMCORDER_UIEVENT, aSubCmd, nullptr, 0, CMODE_SUSPEND);
  }
}

INT32 CCamcorderPostExpWnd::GrafixWndCommandProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
  if (pEvent == nullptr) return 0;
  if (mOptionWnd != nullptr && !mOptionWnd->IsHidden()) {
    mOptionWnd->GrafixWndProc(aWnd, pEvent, aCommand);
    return 0;
  }
  if (mSettingPage != nullptr && !mSettingPage->IsHidden()) {
    mSettingPage->GrafixWndProc(aWnd, pEvent, aCommand);
    return 0;
  }
  if (mDetailWnd != nullptr && !mDetailWnd->IsHidden()) {
    mDetailWnd->GrafixWndProc(aWnd, pEvent, aCommand);
    if (mDetailWnd->IsHidden()) {
      PaintWindow();
      ShowWindow(nullptr);
    }
    return 0;
  }
  if (mKeyBlocking) return 0;
  SoundProc(pEvent, aCommand);
  const INT16 key = pEvent->eventButtons;
  const UINT8 type = pEvent->eventType;
  const bool standby = mCameraModel == nullptr || mCameraModel->GetCamcorderState() == ECAMSTANDBY;
  if (type == tkeySweep) {
    if (mSweeper != nullptr) mSweeper->SweepProcess(pEvent, false);
    return 0;
  }
  if (type == tkeyClick) {
    CpKeyProcessing(key);
    if (standby) {
      switch (key) {
        case EKEYLEFT:
          mKeyBlocking = TRUE;
          SetBits(kLeaving);
          AskCamera(ECMD_POPUP_CLOSE_AND_EXIT_APPLICATION);
          mKeyBlocking = FALSE;
          break;
        case EKEYDOWN:
          SetBits(kLeaving);
          AskCamera(ECMD_POPUP_CLOSE_AND_EXIT_APPLICATION);
          break;
        case EKEYUP: PopOptionWnd(); break;
        case EKEYCAMERA:
          if (!mRotateMode) break;
          [[fallthrough]];
        case EKEYCENTER:
          if (Is_lcd_stats() == LCD_DIM) CAppInterface::RequestSetLCDStatus(LCD_ON);
          PlayerPlaying();
          break;
        case EKEYRIGHT: AskDelete(FALSE); break;
        default: break;
      }
      return 0;
    }
    switch (key) {
      case EKEYLEFTUP:
      case EKEYRIGHTUP: VolumeStep(TRUE); break;
      case EKEYLEFTDOWN:
      case EKEYRIGHTDOWN: VolumeStep(FALSE); break;
      case EKEYCAMERA:
        if (!mRotateMode) break;
        if (Is_lcd_stats() == LCD_DIM) CAppInterface::RequestSetLCDStatus(LCD_ON);
        CommandProc(ECMD_MAIN_PMP_UIEVENT, ECMD_PMP_PLAY, nullptr, 0);
        break;
      case EKEYCENTER: CommandProc(ECMD_MAIN_PMP_UIEVENT, ECMD_PMP_PLAY, nullptr, 0); break;
      case EKEYDOWN: CommandProc(ECMD_MAIN_PMP_UIEVENT, ECMD_PMP_BACK, nullptr, 0); break;
      default: break;
    }
    return 0;
  }
  if (standby) return 0;
  if (type == tkeyLongPressNHold && (key == EKEYLEFT || key == EKEYRIGHT) &&
      (mPMPState == PMP_STATE_START || mPMPState == PMP_STATE_RESUME)) {
    mSearchFlag = key == EKEYLEFT ? ECMD_PMP_REW : ECMD_PMP_FF;
    CommandProc(ECMD_MAIN_PMP_UIEVENT, mSearchFlag, nullptr, 0);
  } else if (type == tkeyLongPressRelease && (mPMPState == PMP_STATE_FF || mPMPState == PMP_STATE_REW)) {
    mSearchFlag = 0;
    CommandProc(ECMD_MAIN_PMP_UIEVENT, ECMD_PMP_SEARCH_RESUME, nullptr, 0);
  }
  return 0;
}

void CCamcorderPostExpWnd::CpKeyProcessing(INT16 aKey) {
  const bool standby = mCameraModel == nullptr || mCameraModel->GetCamcorderState() == ECAMSTANDBY;
  switch (aKey) {
    case EKEYCPHALLSENSINGOFF:
      TheSuperPage.HallSensing = 0;
      RotateMode(FALSE);
      return;
    case EKEYCPHALLSENSINGON:
      if (!standby && (mSearchFlag == ECMD_PMP_REW || mSearchFlag == ECMD_PMP_FF)) {
        mSearchFlag = 0;
        CommandProc(ECMD_MAIN_PMP_UIEVENT, ECMD_PMP_SEARCH_RESUME, nullptr, 0);
      }
      TheSuperPage.HallSensing = 1;
      RotateMode(TRUE);
      return;
    case EKEYCP1:
      if (standby) {
        SetBits(kLeaving);
        AskCamera(ECMD_POPUP_CLOSE_AND_EXIT_APPLICATION);
      } else {
        CommandProc(ECMD_MAIN_PMP_UIEVENT, ECMD_PMP_BACK, nullptr, 0);
      }
      return;
    case EKEYCPSTAR:
      if (standby) AskDelete(TRUE);
      return;
    default: return;
  }
}

void CCamcorderPostExpWnd::RotateMode(BOOL aRotate) {
  mRotateMode = aRotate;
  const bool standby = mCameraModel == nullptr || mCameraModel->GetCamcorderState() == ECAMSTANDBY;
  if (Panel() != nullptr) Panel()->RedrawControls(standby ? ECamcorderPlayerStandby : ECamcorderPlayerPlay, aRotate);
  if (standby) CBacklightManager::getInstance()->setExceptionState("UI_Camera!", false);
  PaintWindow();
  ShowWindow(nullptr);
}

void CCamcorderPostExpWnd::VolumeStep(BOOL aUp) {
  if (mControlPanel == nullptr) return;
  if (mRecordAudio == nullptr || *mRecordAudio == 0) {
    // A clip without sound: the control only shows where the level stands.
    mControlPanel->ShowVolume();
    return;
  }
  mVolume = std::clamp(mVolume + (aUp ? 1 : -1), 0, static_cast<INT32>(mControlPanel->GetVolumeMaxLevel()));
  if (CAudioManager::pSelf != nullptr) CAudioManager::pSelf->SetVolume(mVolume, AUDIO_CONTENT_MOVIE);
  if (aUp) {
    mControlPanel->VolumeUp();
  } else {
    mControlPanel->VolumeDown();
  }
}

void CCamcorderPostExpWnd::SweepProc(INT16 aDirection) {
  if (CAudioManager::pSelf != nullptr && CAudioManager::pSelf->GetSilentPlayMode() == SILENT_MODE) return;
  if (aDirection == 5 || aDirection == 6) {
    VolumeStep(FALSE);
  } else if (aDirection == 7 || aDirection == 8) {
    VolumeStep(TRUE);
  }
}

// ---- The settings page ----

void CCamcorderPostExpWnd::ShowSettingWnd() {
  if (mControlPanel != nullptr) mControlPanel->HideWindow();
  if (mSettingPage != nullptr) {
    mSettingPage->UnHideWindow();
    return;
  }
  mSettingPage = new CSettingPage(this, this, nullptr);
  mSettingPage->CreateSettingWnd(EAppCamcorder);
  mSettingPage->InitSettingPage(FALSE);
}

// The page reports from inside its own key handling; its closing deletes it, so the report
// waits for the view's task.
void CCamcorderPostExpWnd::HandleSettingPageEvent(rsEvent*, SettingPageEvent aEvent, INT32 aTabIndex,
                                                  INT32 aParentIndex, INT32 aChildIndex, UNICHAR*, UNICHAR*, INT32,
                                                  INT32) {
  const SettingPageReport r{static_cast<INT32>(aEvent), aTabIndex, aParentIndex, aChildIndex};
  if (GetAppQueue() != nullptr) {
    SetCommand(ECMD_MAIN_CAMCORDER_UIEVENT, ECMD_HANDLE_SETTINGPAGE, &r, sizeof r, CMODE_SUSPEND);
  }
}

// The camcorder's page has the camcorder's rows only: quality, storage and the default name
// (which the camera window or the settings application edits).
void CCamcorderPostExpWnd::_HandleSettingPageEvent(SettingPageEvent aEvent, INT32 aParentIndex, INT32 aChildIndex) {
  switch (aEvent) {
    case ESettingPopupItemValueChanged:
    case ESettingPopupSavedAndClosed: {
      if (mCameraModel == nullptr || aChildIndex < 0) return;
      CRecordSettings* record = mCameraModel->GetRecordSettings();
      if (aParentIndex == 0 && aChildIndex < 3) {
        record->Quality = static_cast<UINT8>(aChildIndex);
        mCameraModel->GetPreviewSettings()->Quality = static_cast<UINT8>(aChildIndex + 1);
      } else if (aParentIndex == 1) {
        // The card only while one is in.
        record->DefaultStorage = gTflashStatus != 0 && aChildIndex == 1 ? 1 : 0;
      }
      return;
    }
    case ESettingWndClosed:
      if (mSettingPage == nullptr) return;
      mKeyBlocking = TRUE;
      mSettingPage->HideWindow();
      delete mSettingPage;
      mSettingPage = nullptr;
      if (mControlPanel != nullptr) {
        const bool standby = mCameraModel == nullptr || mCameraModel->GetCamcorderState() == ECAMSTANDBY;
        mControlPanel->UnHideWindow();
        mControlPanel->ShowControlPanel(standby ? 2 : static_cast<UINT32>(mPMPState), TRUE);
      }
      PaintWindow();
      ShowWindow(nullptr);
      mKeyBlocking = FALSE;
      return;
    default: return;
  }
}

// ---- Play ----

void CCamcorderPostExpWnd::PlayerPlaying() {
  SetBits(kClipPlaying);
  if (mCameraModel != nullptr) mCameraModel->SetCamcorderState(ECAMPLAYING);
  if (Panel() != nullptr) Panel()->RedrawControls(ECamcorderPlayerPlay, mRotateMode);
  ShowWindow(nullptr);
  if (mControlPanel != nullptr) mControlPanel->ShowControlPanel(PMP_STATE_START, TRUE);
  ResetTimer(kNameTicks, 0, NU_DISABLE_TIMER);
  StartTimer();
  VEI_ChangeScreenMode(0);
  if (mCmdHandler == nullptr) mCmdHandler = new CVideoCommandHandler(this);
  mVideoFileInfo = MOV_File_INFO_t{};
  if (mMUIListener == nullptr) mMUIListener = new MUIListener(this);
  mPMPState = PMP_STATE_STOP;
  mCmdHandler->ON_ECMD_PMP_PLAY_VIA_PHONE(gVideoFilePath, 0, GENERAL);
  DBG_LINE(KGRAFIX, "[CCamcorderPostExpWnd] play %s", Narrow(gVideoFilePath).c_str());
}

void CCamcorderPostExpWnd::CloseApplication() {
  CBacklightManager::getInstance()->setExceptionState("VIDEO_PLAYING", false);
  if (Playing(mPMPState)) {
    mPMPState = PMP_STATE_STOP_IN_PROGRESS;
    if (VEI_playStop(1) != VEI_ERR_OK) {
      DBG_LINE(KGRAFIX, "[CCamcorderPostExpWnd] Movie Player Stop error. Stop Retry");
    }
  } else {
    ResetTimer(kNameTicks, 0, NU_DISABLE_TIMER);
    mPMPState = PMP_STATE_NONE;
    SetVideoStatus(0);
    if (mControlPanel != nullptr) {
      Panel()->RedrawControls(ECamcorderPlayerStandby, mRotateMode);
      mControlPanel->UnHideProgressBar();
      mControlPanel->SetCurrentPlayTime(0, TRUE);
      mControlPanel->ShowControlPanel(2, TRUE);
    }
    ShowFileName(TRUE);
    if (mCameraModel != nullptr) mCameraModel->SetCamcorderState(ECAMSTANDBY);
    if (CAudioManager::pSelf != nullptr && CAudioManager::pSelf->GetSilentPlayMode() == SILENT_MODE) {
      gSilentPlayUserConfirm = 0;
    }
    PaintWindow();
    ShowWindow(nullptr);
    DBG_LINE(KGRAFIX, "[CCamcorderPostExpWnd] standby again");
  }
  ClearBits(kClipPlaying);
}

void CCamcorderPostExpWnd::MUIEventHandler(UNSIGNED aSubCmd, void* aData, UINT aSize) {
  if (aSubCmd == ECMD_SET_DECODE_DONE) {
    mPMPState = PMP_STATE_STOP;
    mVideoStart = FALSE;
    mAppLock = FALSE;
    CloseApplication();
    return;
  }
  CVideoPlayerMain::MUIEventHandler(aSubCmd, aData, aSize);
}

void CCamcorderPostExpWnd::TimerExpirationRoutineA(UNSIGNED) {
  if (GetAppQueue() != nullptr) SetCommand(ECMD_MAIN_CAMCORDER_UIEVENT, ECMD_SET_TIMER_ACK, nullptr, 0, CMODE_SUSPEND);
}

void CCamcorderPostExpWnd::TimerExpirationRoutineB() {
  ResetTimer(kNameTicks, 0, NU_DISABLE_TIMER);
  if (mKeyBlocking) return;
  mKeyBlocking = TRUE;
  ShowFileName(FALSE);
  mKeyBlocking = FALSE;
}

// ---- Leaving ----

void CCamcorderPostExpWnd::BackToPreview() {
  SetBits(EV_TMP_AP_LAUNCH_BIT);
  if (theAppInterface != nullptr) theAppInterface->SetOpenedFilePath(u"NULL");
  if (mSEAgent != nullptr) {
    SubscribeAll(FALSE);
    mSEAgent->UnSubscribe(IPC_CMD_FILE, IPC_SUB_CMD_RESPONSE_INPUTED_STRING);
    mSEAgent->UnSubscribe(IPC_CMD_FILE, IPC_SUB_CMD_MEMORY_CONFIRM);
    mSEAgent->DeActivateSea();
    DetachSysIndicator(mSEAgent);
    delete mSEAgent;
    mSEAgent = nullptr;
  }
  ShowVideoWindow(FALSE);
  if (mWindow != nullptr) HideWindow();
  DBG_LINE(KGRAFIX, "[CCamcorderPostExpWnd] back to the viewfinder");
  DeleteCommandProc();
}
