// The camera application's life: the start and end requests, the task, the start-up to a
// running viewfinder, the command wrapper, the subscriptions, the close and the teardown.

#include "Apps/Camera/inc/CameraWnd.h"
#include "Apps/Camera/inc/CameraIPCHandler.h"
#include "Apps/Camera/inc/CameraFrameGuideWnd.h"
#include "Apps/Camera/inc/CameraPostExpWnd.h"
#include "Apps/Camera/inc/CamcorderWnd.h"

#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/AppMgr/inc/app_requests.h"
#include "Apps/Common/inc/DataManager.h"
#include "Apps/AppMgr/inc/app_modem_events.h"
#include "Apps/Common/inc/app_interface.h"
#include "Apps/Common/inc/dialog_manager.h"
#include "Apps/Common/inc/ui_text.h"
#include "UIFramework/inc/grafix_system.h"
#include "Apps/Common/inc/loading_wnd.h"
#include "Apps/Common/inc/spin_control.h"
#include "UIFramework/inc/task.h"
#include "Apps/Common/inc/text_table.h"
#include "Apps/MainMenu/inc/main_menu_wnd.h"
#include "base/ipc_categories.h"
#include "base/DBGUTL/debug.h"
#include "base/Settings/setting_manager.h"
#include "base/base/platform.h"
#include "base/base/state.h"
#include "base/base/superpage.h"
#include "base/base/system_label.h"
#include "drivers/TouchKey/touchkey_task.h"
#include "drivers/lcd/backlight_manager.h"
#include "drivers/video/osd.h"
#include "FSDB/MediaDB/AlbumDBMgr.h"
#include "FSDB/MediaDB/SettingDB.h"
#include "QNV5/API/qnv5.h"
#include "VOZarod/src/movf.h"
#include "SysUtil/byte_stream.h"

NU_QUEUE gCamQueue;
CCameraWnd* CameraWnd = nullptr;
void (*gCameraAppEntry)(BOOL aActivate, BOOL aLongKey) = &CCameraWnd::AppInit_Camera;
BOOL mCameraClosing = FALSE;
BOOL mCmdEventProcessing = FALSE;
BOOL mKeyBlocking = FALSE;
BOOL gCameraError = FALSE;

namespace {
BOOL mLongKey = FALSE;
constexpr UINT8 kUiCamera = 3;
constexpr UINT8 kUiIdle = 0;
constexpr INT32 kDialogMs = 3000;
constexpr UNSIGNED kIdleTicks = 120000;
constexpr UNSIGNED kSliderTicks = 3000;

struct Subscription {
  UNSIGNED main;
  UINT8 sub;
};
// The modem-side events the camera answers while it runs.
constexpr Subscription kSubscriptions[] = {
    {2, 1},   {2, 3},   {2, 5},   {2, 6},   {2, 4},   {8, 2},   {16, 4},  {8, 6},   {1, 3},
    {1, 2},   {1, 12},  {1, 13},  {512, 7}, {512, 8}, {512, 9}, {512, 10}, {512, 11}, {512, 12},
    {512, 14}, {256, 9}, {256, 10}, {256, 12},
};
}  // namespace

CCameraWnd::CCameraWnd() {
  mKeyBlocking = TRUE;
  mCameraClosing = FALSE;
  gLongZoomON = 0;
  CreateTimer("SpinTimer", kIdleTicks, 0, NU_DISABLE_TIMER);
}

void CCameraWnd::AppInit_Camera(BOOL aActivate, BOOL aLongKey) {
  if (!aActivate) {
    if (!mCameraClosing && CameraWnd != nullptr && CameraWnd->mCameraQueue != nullptr) {
      // A multi shot under way gives up before the camera closes.
      if (CameraWnd->mMultiShotToggle) TheSuperPage.Camera.bCamStopOpp = true;
      CameraWnd->SetCommand(ECMD_MAIN_CAMERA_MUI, ECMD_SET_POWEROFF_ACK, nullptr, 0,
                            CMODE_PRIORITY_URGENT | CMODE_SUSPEND);
    }
    NU_Set_Events(&evGrafixDefaultEvent, ~(EV_CAMERA_WAIT_EVT | EV_TMP_AP_LAUNCH), NU_AND);
    DBG_LINE(KGRAFIX, "[Camera App] request : Deactivate Camera");
    return;
  }
  for (;;) {
    UNSIGNED got = 0;
    const STATUS status = NU_Retrieve_Events(&evGrafixDefaultEvent, EV_CAMERA_LAUNCH, NU_OR, &got, NU_NO_SUSPEND);
    if (status == NU_SUCCESS) {
      DBG_LINE(KGRAFIX, "[Camera App] Previous instance was not deleted yet.");
      return;
    }
    if (status == NU_NOT_PRESENT) break;
    NU_Sleep(1);
  }
  gEndStatus = FALSE;
  mLongKey = aLongKey;
  if (gDialogManager != nullptr) {
    gDialogManager->DeletedSysDialogID();
    gDialogManager->DeleteAllAppDialog();
  }
  NU_Set_Events(&evGrafixDefaultEvent, EV_CAMERA_WAIT_EVT, NU_OR);
  NU_Set_Events(&evGrafixDefaultEvent, ~(EV_TMP_AP_LAUNCH | EV_APPLICATION_EXIT), NU_AND);
  // The running bit is taken here, before the task exists, so that a second request in the
  // meantime is refused rather than starting a second task.
  NU_Set_Events(&evGrafixDefaultEvent, EV_CAMERA_LAUNCH, NU_OR);
  theTaskFactory->CreateTask("UI_Camera", &CCameraWnd::TaskEntry, 0x8000, 100, 10, NU_PREEMPT, NU_START);
  DBG_LINE(KGRAFIX, "[Camera App] Activate Camera");
}

void CCameraWnd::TaskEntry(UNSIGNED argc, void*) {
  PushLabel("CCameraWnd::TaskEntry()");
  if (TheState.m_pCS.GetPtr() != nullptr) TheState = UI_CAMERA_START;
  CameraWnd = new CCameraWnd;
  CameraWnd->Initialize2nd(mLongKey);
  CameraWnd->StartCameraWnd();
  MGrafixProc::ObtainUILock();
  delete CameraWnd;
  CameraWnd = nullptr;
  MGrafixProc::ReleaseUILock();
  theTaskFactory->DeleteTask(static_cast<INT32>(argc));
  PopLabel();
  CAppInterface::SetAppStatus(EAppCamera, EAppNoInit);
  NU_Set_Events(&evGrafixDefaultEvent, ~(EV_CAMERA_WAIT_EVT | EV_TMP_AP_LAUNCH | EV_CAMERA_LAUNCH), NU_AND);
}

void CCameraWnd::Initialize2nd(BOOL aLongKey) {
  if (aLongKey) mLongKeyActive = TRUE;
  CameraInitWnd();
}

void CCameraWnd::CameraInitWnd() {
  if (mpSweeper == nullptr) mpSweeper = new CSweeper(this, nullptr);
  mCommonImpl = new CCameraCommonImpl(this);
  mCommonImpl->LoadSettings(ECAMERA);
  mCameraModel = mCommonImpl->GetCameraModel();
  CCamSettings* settings = mCameraModel->GetCameraSettings();
  if (gTflashStatus == 0 && settings->DefaultStorage == 1) {
    settings->DefaultStorage = 0;
    gSelectedTflash = 0;
  }
  mSEAgent = new MSEAgent;
}

void CCameraWnd::StartCameraWnd() {
  if (gAlarmstatus == 1) gAlarmstatus = 0;
  CreateCommandProc(&gCamQueue, "QCamera");
  mCameraQueue = GetAppQueue();
  MGrafixProc::ObtainUILock();
  PreparePreviewWindow();
  if (mCameraModel->GetCurrentCamMode() == ECAMERA && mPostExpWnd == nullptr) {
    mPostExpWnd = new CCameraPostExpWnd;
    mPostExpWnd->Initialize2nd(mCommonImpl);
    mPostExpWnd->PrepareWindow(this, this);
    MoveToFront();
  }
  if (mWaitWnd == nullptr) {
    mWaitWnd = new CLoadingWnd;
    mWaitWnd->SetWindow(0, 0, kScreenWidth, kScreenHeight, ELoadingWndNormalStyle);
    mWaitWnd->LoadingStart(2);
  }
  MGrafixProc::ReleaseUILock();
  IPCONOFF(TRUE);
  RequestAppStatus(kUiCamera);
  MGrafixProc::ObtainUILock();
  if (PreviewNow() != 0) {
    DBG_LINE(KGRAFIX, "[CCameraWnd]:StartCameraWnd() preview start failed!!! try restart!!!!\n");
    if (PreviewNow() != 0) {
      gEndStatus = TRUE;
      DBG_LINE(KGRAFIX, "[CCameraWnd]:StartCameraWnd() preview start failed!!! Into Main Menu  \n");
      ErrReportCamera(EPOWERONFAIL);
      SetCommand(ECMD_MAIN_CAMERA_MUI, ECMD_SET_POWEROFF_ACK, nullptr, 0, CMODE_PRIORITY_URGENT | CMODE_SUSPEND);
    }
  }
  MGrafixProc::ReleaseUILock();
  DrawLoadingWaitAlarm(FALSE);
  while (ReceiveCommandProc()) {
  }
}

void CCameraWnd::PreparePreviewWindow() {
  CAppInterface::SetCurrentApp(static_cast<UINT8>(EAppCamera));
  mPreviewWnd = CreateWindow(nullptr, APPLICATION, u"CameraWnd", 0, 0, kScreenWidth, kScreenHeight, HIDEATTR, 0);
  mCommonImpl->SetWindow(mPreviewWnd, EPREVIEWWND);
  mCommonImpl->InitCountIndicator(nullptr, this);
  mCommonImpl->HideCountBar();
  CAppInterface::SetAppStatus(EAppCamera, EAppPlaying);
  CAppInterface::SetAppWindow(EAppCamera, mPreviewWnd);
  theWndSetUp.cBack = 32;
  theWndSetUp.cBackChangeFlag = 1;
  WindowSetup();
}

INT32 CCameraWnd::PreviewNow() {
  const bool camcorder = mCameraModel->GetPreviewSettings()->CamMode == 1;
  const PIC_CAM_ERR on = CI_PowerOn(camcorder ? CMR_INITSETTING_CAMCORDER : CMR_INITSETTING_CAMERA);
  gPowerStatus = 1;
  if (on != UICAM_OK) return on;
  mCameraModel->SetCameraState(EPOWERON);
  DBG_LINE(KGRAFIX, "[CCameraWnd]:[PREVIEW NOW ~~~~]");
  if (mWaitWnd != nullptr) mWaitWnd->LoadingStop();
  MGrafixProc::ReleaseUILock();
  NU_Sleep(100);
  MGrafixProc::ObtainUILock();
  const PIC_CAM_ERR preview = CI_StartPreview(*mCameraModel->GetPreviewSettings());
  if (preview != UICAM_OK) return preview;
  OpenOverPreview();
  // Black pixels of the window let the live picture of video window 0 through.
  H_OSD_Set_Bitmap_Transparency(OSD_BMP_WIN0, TRANSPARENT_ENABLE);
  H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 1);
  DrawPreviewWindow();
  PaintWindow();
  HideWaitWnd();
  MoveToFront();
  ShowWindow(nullptr);
  RestoreScrPort();
  mCameraModel->SetCameraState(EPREVIEW);
  SetShutterSound();
  SendToModem(IPC_SEND_CMD_SYS_CONTROL, IPC_SEND_SUB_REQUEST_KEY_SEND, nullptr, 0);
  TheSuperPage.Available3_4key = 1;
  DBG_LINE(KGRAFIX, "[CAM] Send Message (IPC_SEND_CMD_SYS_CONTROL/IPC_SEND_SUB_REQUEST_KEY_SEND)");
  if (TheSuperPage.HallSensing == 1) {
    TheSuperPage.APKeyDisable = 1;
    DBG_LINE(KGRAFIX, "[CAM] AP Key disable !! (CP 3 x 4 Key enable)");
  }
  mTimerMode = 0;
  mKeyBlocking = FALSE;
  Timer120Sec(TRUE);
  return 0;
}

void CCameraWnd::HideWaitWnd() {
  if (mWaitWnd != nullptr) mWaitWnd->HideWindow();
  mKeyBlocking = FALSE;
}

void CCameraWnd::SetShutterSound() {
  static constexpr IMAGE_INDEX kShutters[] = {BIN_SOUND_CAMERA_SHUTTER_01, BIN_SOUND_CAMERA_SHUTTER_02,
                                              BIN_SOUND_CAMERA_SHUTTER_03};
  const UINT8 sound = mCameraModel->GetCameraSettings()->ShutterSound;
  if (sound < 3) {
    mBeepSound = kShutters[sound];
    mSoundOff = FALSE;
  } else if (sound == 3) {
    mSoundOff = TRUE;
  }
}

void CCameraWnd::DrawLoadingWaitAlarm(BOOL aOn) {
  if (aOn) {
    NU_Set_Events(&evGrafixDefaultEvent, EV_CAMERA_WAIT_EVT, NU_OR);
  } else {
    NU_Set_Events(&evGrafixDefaultEvent, ~EV_CAMERA_WAIT_EVT, NU_AND);
  }
}

void CCameraWnd::CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) {
  MGrafixProc::ObtainUILock();
  mCmdEventProcessing = TRUE;
  NU_Set_Events(&evGrafixDefaultEvent, EV_CAMERA_WAIT_EVT, NU_OR);
  _CommandProc(aMainCmd, aSubCmd, aData, aSize);
  NU_Set_Events(&evGrafixDefaultEvent, ~EV_CAMERA_WAIT_EVT, NU_AND);
  mCmdEventProcessing = FALSE;
  MGrafixProc::ReleaseUILock();
}

void CCameraWnd::IPCONOFF(BOOL aOn) {
  if (aOn) {
    if (mSEAgent == nullptr) mSEAgent = new MSEAgent;
    mSEAgent->ActivateSea(EAppCamera, this);
    for (const auto& s : kSubscriptions) mSEAgent->Subscribe(s.main, s.sub);
    return;
  }
  if (mSEAgent == nullptr) return;
  mSEAgent->UnSubscribe(IPC_CMD_FILE, IPC_SUB_CMD_MEMORY_CONFIRM);
  for (const auto& s : kSubscriptions) mSEAgent->UnSubscribe(s.main, s.sub);
  mSEAgent->DeActivateSea();
}

void CCameraWnd::SendToModem(UNSIGNED aMain, UINT8 aSub, const void* aData, UINT aSize) {
  if (mSEAgent != nullptr) mSEAgent->SendMessage(aMain, aSub, aData, aSize);
}

void CCameraWnd::UpdateUILock() { MGrafixProc::UpdateUILock(); }

void CCameraWnd::CloseCameraApp() {
  mCameraClosing = TRUE;
  ResetTimer(kSliderTicks, 0, NU_DISABLE_TIMER);
  DBG_LINE(KGRAFIX, "[CCameraWnd] CloseCameraApp - >>> EV_TMP_AP_LAUNCH");
  NU_Set_Events(&evGrafixDefaultEvent, EV_APPLICATION_EXIT | EV_TMP_AP_LAUNCH, NU_OR);
  mKeyBlocking = TRUE;
  if (mWindow != nullptr) {
    // The ending animation over the last picture of the viewfinder.
    if (mWaitWnd != nullptr) {
      DBG_LINE(KGRAFIX, "[CAM] Old LoadingWnd Delete+");
      mWaitWnd->LoadingStop();
      mWaitWnd->AnimationEnded();
      mWaitWnd = nullptr;
      DBG_LINE(KGRAFIX, "[CAM] Old LoadingWnd Delete-");
    }
    mWaitWnd = new CLoadingWnd;
    mWaitWnd->SetWindow(0, 0, kScreenWidth, kScreenHeight, ELoadingWndEndingStyle);
    mWaitWnd->LoadingStart(2);
    DBG_LINE(KGRAFIX, "[CAM] New Ending Wnd---");
    MGrafixProc::ReleaseUILock();
    NU_Sleep(250);
    MGrafixProc::ObtainUILock();
  }
  UpdateUILock();
  if (mWindow != nullptr) {
    PaintWindow();
    ShowWindow(nullptr);
  }
  MGrafixProc::ReleaseUILock();
  NU_Sleep(200);
  MGrafixProc::ObtainUILock();
  UpdateUILock();
  SendToModem(IPC_SEND_CMD_SYS_CONTROL, IPC_SEND_SUB_REQUEST_KEY_SEND_OFF, nullptr, 0);
  TheSuperPage.Available3_4key = 0;
  TheSuperPage.APKeyDisable = 0;
  DBG_LINE(KGRAFIX, "[CAM] AP Key enable !! (CP 3 x 4 Key disable)");
  DBG_LINE(KGRAFIX, "[CAM] Send Message (IPC_SEND_CMD_SYS_CONTROL/IPC_SEND_SUB_REQUEST_KEY_SEND_OFF)");
  NU_Set_Events(&GetSysInfoPtr(T_TOUCHKEY)->evGrp, EV_TOUCHKEY_ENABLE, NU_OR);
  H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 0);
  H_OSD_Set_Bitmap_Transparency(OSD_BMP_WIN0, TRANSPARENT_DISABLE);
  mCameraModel->SaveDBCameraCamcorder();
  mCommonImpl->CameraStop();
  if (mWindow != nullptr && mSEAgent != nullptr) {
    CAppInterface::SetAppStatus(EAppCamera, EAppClosing);
    IPCONOFF(FALSE);
    delete mSEAgent;
    mSEAgent = nullptr;
  }
  UpdateUILock();
  mLongKeyActive = FALSE;
  gCameraError = FALSE;
  DeleteCommandProc();
}

CCameraWnd::~CCameraWnd() {
  RequestAppStatus(kUiIdle);
  DeleteTimer();
  delete mpSweeper;
  mpSweeper = nullptr;
  delete mOptionWnd;
  mOptionWnd = nullptr;
  delete mOption;
  mOption = nullptr;
  delete mDefaultname;
  mDefaultname = nullptr;
  delete mIPCHandler;
  mIPCHandler = nullptr;
  delete mSettingPage;
  mSettingPage = nullptr;
  delete mSpinControl;
  mSpinControl = nullptr;
  DeletePictureGroup(CameraPicA);
  DeletePictureGroup(mToggleCamPic);
  for (auto* group : {&mGuidelinePic[0], &mGuidelinePic[1], &mGuidelinePic[2], &mGuidelinePic[3], &mRotateKeyPic[0],
                      &mRotateKeyPic[1], &mKeyPic[0], &mKeyPic[1], &mKeyPic[2], &mKeyPic[3], &mKeyPic[4], &mKeyPic[5],
                      &mNightShotBGPic[0], &mNightShotPic[0], &mTFCardPic[0], &mTFCardPic[1]}) {
    delete *group;
    *group = nullptr;
  }
  DeleteFrameGuideWnd();
  delete mPostExpWnd;
  mPostExpWnd = nullptr;
  TerminateCamcorder();
  delete mCommonImpl;
  mCommonImpl = nullptr;
  mCameraModel = nullptr;
  if (mWindow != nullptr) {
    MoveToFront();
    CloseWindow(FALSE);
  }
  CBacklightManager::getInstance()->setExceptionState("UI_Camera!", false);
  if (mWaitWnd != nullptr) {
    mWaitWnd->LoadingStop();
    MGrafixProc::ReleaseUILock();
    NU_Sleep(100);
    MGrafixProc::ObtainUILock();
    mWaitWnd->AnimationEnded();
    mWaitWnd = nullptr;
    DBG_LINE(KGRAFIX, "[CameraWnd!!!]  LoadingWnd Delete!");
  }
  if (mCameraQueue != nullptr && GetAppQueue() != nullptr) DeleteCommandProc();
  if (TheState.m_pCS.GetPtr() != nullptr) TheState = UI_CAMERA_END;
  CAsyncTimerContainer::mEnableTimerEvent = TRUE;
  mCameraClosing = FALSE;
  if (CurrentAppId() == EAppCamera) CAppInterface::SetCurrentApp(static_cast<UINT8>(EMainMenu));
  if (gEndStatus && gMainMenuWnd != nullptr) {
    CQueue* menu = gMainMenuWnd->GetAppQueue() != nullptr ? gMainMenuWnd->GetAppQueue()
                                                         : CAppInterface::GetAppMsgQueue(EMainMenu);
    if (menu != nullptr) {
      const UINT8 app = static_cast<UINT8>(EAppCamera);
      SetCommand(menu, ECMD_MAIN_MAINMENU_UIEVNET, ECMD_APPTO_MAINMENU, &app, 1, CMODE_SUSPEND);
    }
  }
}

void CCameraWnd::ErrReportCamera(UINT8 aCameraError) {
  DBG_LINE(KGRAFIX, "CCameraWnd::ErrReportCamera()");
  gCameraError = TRUE;
  if (mWaitWnd != nullptr) mWaitWnd->LoadingStop();
  MGrafixProc::ReleaseUILock();
  NU_Sleep(100);
  MGrafixProc::ObtainUILock();
  if (aCameraError == EPOWERONFAIL) LaunchDlg(ECamPowerOnFail);
  if (aCameraError == ECAPTUREFAIL) LaunchDlg(ECamShotFail);
}

void CCameraWnd::ShowAppDialog(DialogType aType, CmdBarType aBar, const std::u16string& aText, INT32 aMs, INT32* aId) {
  mDlgText = aText;
  const INT32 id = gDialogManager != nullptr
                       ? gDialogManager->RegisterAppDlg(this, aType, aBar, reinterpret_cast<const UNICHAR*>(mDlgText.c_str()),
                                                        aMs, 0)
                       : -1;
  if (aId != nullptr) *aId = id;
}

namespace {
template <typename Id>
std::u16string Text(Id id) {
  return UiText(id);
}
}  // namespace

void CCameraWnd::LaunchDlg(Cam_Dialog_Type aType) {
  switch (aType) {
    case ECamDlgFlipIt: CAppInterface::RequestSysDlg(SUB_CMD_FLIP_IT, nullptr); break;
    case ECamPowerOnFail: ShowAppDialog(EDlgWarning, ECmdNone, Text(LCAMERA_POWER_FAIL), kDialogMs, &mFlitItAppDlgID); break;
    case ECamShotFail:
      ShowAppDialog(EDlgWarning, ECmdNone, Text(LCAMERA_CHECK_CAMERA_CONNECT), kDialogMs, &mFlitItAppDlgID);
      break;
    case ECamDlgMemoryFull:
      ShowAppDialog(EDlgConfirmation, ECmdNone, Text(LDLG_MEMORY_FULL), kDialogMs, nullptr);
      mMemoryFullDlgOpened = TRUE;
      break;
  }
}

BOOL CCameraWnd::CheckMMC() const {
  return mCameraModel != nullptr && mCameraModel->GetCameraSettings()->DefaultStorage == 1;
}

void CCameraWnd::RefreshPreviewWindow() {
  if (gCallStatus != 0 || gAlarmstatus != 0) return;
  const CamSetting_t* preview = mCameraModel->GetPreviewSettings();
  CI_ReStartPreview(static_cast<UINT16>(preview->SkinMode), static_cast<UINT16>(preview->ZoomIndex),
                    static_cast<UINT16>(preview->Brightness));
  H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 1);
  UnHideWindow(false);
  UpdatePreviewWindow(TRUE);
  ShowWindow(nullptr);
}

namespace {
// The modem side's requests for a picture: set as (sub 9) and send via (sub 8); the answer
// of either is the memory confirmation (32, 18). Each request has its fixed buffer there.
constexpr UINT8 kSetAsSub = 9, kSendViaSub = 8;
constexpr size_t kSetAsBuffer = 1024, kSendViaBuffer = 1036, kRequestHeader = 5;
constexpr UINT32 kCallerImageLimit = 153599, kMessageLimit = 307199;

void PutUtf16z(std::vector<UINT8>& aOut, const std::u16string& aText) {
  for (char16_t c : aText) {
    bytes::AppendLe16(&aOut, c);
  }
  aOut.push_back(0);
  aOut.push_back(0);
}

void PutSizeHeader(std::vector<UINT8>& aOut, UINT8 aFirst, UINT32 aSize) {
  aOut.push_back(aFirst);
  for (int i = 0; i < 4; ++i) aOut.push_back(static_cast<UINT8>(aSize >> (8 * i)));
  aOut.push_back(0);
}

UINT32 FileSize(const std::u16string& aPath) {
  t_stat st{};
  return qnv5_stat(reinterpret_cast<const t_char*>(aPath.c_str()), &st) == 0 ? static_cast<UINT32>(st.st_size) : 0;
}
}  // namespace

std::vector<UINT8> CameraSetAsRequest(UINT8 aKind, UINT32 aSize, const std::u16string& aFirst,
                                      const std::u16string& aPhoto) {
  const size_t l1 = aKind == 0 ? aFirst.size() + 1 : 0, l2 = aPhoto.size() + 1;
  if (kRequestHeader + 10 + 2 * (l1 + l2) > kSetAsBuffer) return {};
  std::vector<UINT8> out;
  PutSizeHeader(out, aKind, aSize);
  for (size_t l : {l1, l2}) {
    bytes::AppendLe16(&out, l);
  }
  if (aKind == 0) PutUtf16z(out, aFirst);
  PutUtf16z(out, aPhoto);
  return out;
}

std::vector<UINT8> CameraSendViaRequest(UINT8 aWay, UINT32 aSize, const std::u16string& aPath) {
  if (kRequestHeader + 6 + 2 * (aPath.size() + 1) > kSendViaBuffer) return {};
  std::vector<UINT8> out;
  PutSizeHeader(out, aWay, aSize);
  PutUtf16z(out, aPath);
  return out;
}

CameraRefusal CameraCommandRefusal(INT32 aCommand, UINT32 aFileSize, UINT32 aFree) {
  switch (aCommand) {
    case ECMD_CAMERA_SET_AS_WALLPAPER:
      return static_cast<UINT64>(aFree) < static_cast<UINT64>(aFileSize) + 20 ? ECameraRefusedMemoryFull
                                                                               : ECameraNotRefused;
    case ECMD_CAMERA_SET_AS_CALLER_IMAGE:
      return aFileSize > kCallerImageLimit ? ECameraRefusedLargeImage : ECameraNotRefused;
    case ECMD_CAMERA_SEND_VIA_MESSAGE:
    case ECMD_CAMERA_SEND_VIA_EMAIL: return aFileSize > kMessageLimit ? ECameraRefusedMessageSize : ECameraNotRefused;
    default: return ECameraNotRefused;
  }
}

// The picture commands of the post view: a picture beyond the limit of its target is refused
// with its notice; otherwise the album marks it (wallpaper or caller image), the memory
// confirmation is subscribed to, and the modem side gets the request, which it carries out.
void CCameraWnd::HandleCommand(INT32 aCommand, const UNICHAR* aPath, MSEAgent* aAgent) {
  DBG_LINE(0x8, "[CCameraIPCHandler::HandleCommand() ,%d", static_cast<int>(aCommand));
  const bool setAs = aCommand == ECMD_CAMERA_SET_AS_WALLPAPER || aCommand == ECMD_CAMERA_SET_AS_CALLER_IMAGE;
  const bool sendVia = aCommand >= ECMD_CAMERA_SEND_VIA_MESSAGE && aCommand <= ECMD_CAMERA_SEND_VIA_BT;
  if (aPath == nullptr || (!setAs && !sendVia)) return;
  mCommand = aCommand;
  const std::u16string photo(reinterpret_cast<const char16_t*>(aPath));
  const UINT32 photoSize = FileSize(photo);
  const UINT32 free = aCommand == ECMD_CAMERA_SET_AS_WALLPAPER ? GetFreeMemSize() : 0;
  if (aCommand == ECMD_CAMERA_SET_AS_WALLPAPER) {
    DBG_LINE(0x200000, "[Camera] wallpaper: %u free, %u bytes", static_cast<unsigned>(free),
             static_cast<unsigned>(photoSize));
  }
  static std::u16string notice;  // the dialog shows the text after this call
  switch (CameraCommandRefusal(aCommand, photoSize, free)) {
    case ECameraRefusedMemoryFull: notice = UiText(LDLG_MEMORY_FULL); break;
    case ECameraRefusedLargeImage: notice = UiText(LDLG_LARGE_IMAGE); break;
    case ECameraRefusedMessageSize: notice = UiText(LPMP_FILESIZE_LIMIT); break;
    case ECameraNotRefused: notice.clear(); break;
  }
  if (!notice.empty()) {
    CAppInterface::RegisterAppDlg(nullptr,
                                  aCommand == ECMD_CAMERA_SET_AS_WALLPAPER ? EDlgConfirmation : EDlgWarning,
                                  ECmdNone, reinterpret_cast<const UNICHAR*>(notice.c_str()), 3000, 0);
    return;
  }
  std::vector<UINT8> request;
  if (setAs) {
    const bool wallpaper = aCommand == ECMD_CAMERA_SET_AS_WALLPAPER;
    const size_t slash = photo.rfind(u'/');
    const std::u16string name = slash == std::u16string::npos ? photo : photo.substr(slash + 1);
    const std::u16string copy = u"/a/" + name;
    request = CameraSetAsRequest(wallpaper ? 0 : 1, wallpaper ? FileSize(copy) : photoSize, copy, photo);
  } else {
    request = CameraSendViaRequest(static_cast<UINT8>(5 + aCommand - ECMD_CAMERA_SEND_VIA_MESSAGE), photoSize, photo);
  }
  if (request.empty()) {
    DBG_LINE(KGRAFIX, "[CCameraWnd] path too long for the request");
    return;
  }
  if (setAs) {
    // A picture the library does not know is not marked; the request goes all the same.
    const size_t slash = photo.rfind(u'/');
    AlbumDB album;
    UINT32 id = 0;
    album.GetFileIDByName(photo.substr(slash + 1), photo.substr(0, slash + 1), &id);
    if (aCommand == ECMD_CAMERA_SET_AS_WALLPAPER) {
      if (id != 0) album.SetFileWallpaperToMultiField(id, 1);
      AlbumSettingDB().SetLastWallPaperPathName(aPath);
    } else if (id != 0) {
      album.SetFileCallerImageToMultiField(id, 1);
    }
  }
  MSEAgent* agent = aAgent != nullptr ? aAgent : mSEAgent;
  if (agent != nullptr) {
    agent->Subscribe(IPC_CMD_FILE, IPC_SUB_CMD_MEMORY_CONFIRM);
    agent->SendMessage(IPC_SEND_CMD_FILE, setAs ? kSetAsSub : kSendViaSub, request.data(),
                          static_cast<UINT>(request.size()));
  }
  DBG_LINE(KGRAFIX, "[CCameraWnd] picture command %d: %u bytes", static_cast<int>(aCommand),
           static_cast<unsigned>(request.size()));
}

// The modem side's answer to a set-as or send-via request: 1 it takes the screen ("Switch
// screens" once), 0 it has too little memory ("Memory low"); the subscription ends either way.
void CCameraWnd::ProcessMemoryConfirm(const UINT8* aData, UINT aSize) {
  const int answer = aData != nullptr && aSize >= 1 ? aData[0] : -1;
  DBG_LINE(0x200000, "[Camera] Async Command IPC_SUB_CMD_MEMORY_CONFIRM data %d - %d", answer, answer);
  if (answer == 1) {
    DBG_LINE(0x200000, "[Camera] Async Command IPC_SUB_CMD_MEMORY_CONFIRM data %d - %d", answer, answer);
    if (!mMemoryConfirmDlgShown) {
      mMemoryConfirmDlgId = CAppInterface::RequestSysDlg(4, nullptr);
      mMemoryConfirmDlgShown = TRUE;
    }
  } else if (answer == 0) {
    DBG_LINE(0x200000, "[Album view] Async Command IPC_SUB_CMD_MEMORY_CONFIRM data 2");
    static const std::u16string text = UiText(LDLG_MEMORY_LOW);
    mMemoryLowDlgId = CAppInterface::RegisterAppDlg(nullptr, EDlgConfirmation, ECmdNone,
                                                    reinterpret_cast<const UNICHAR*>(text.c_str()), 3000, 0);
  }
  if (mSEAgent != nullptr) mSEAgent->UnSubscribe(IPC_CMD_FILE, IPC_SUB_CMD_MEMORY_CONFIRM);
}
