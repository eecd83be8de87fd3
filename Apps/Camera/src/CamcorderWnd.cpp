// The camcorder window's life: construction, the first opening and the reopening over the live
// video, the hand-back to the camera and the switch from it, the commands that come back from
// the camera's queue, the key forwarding and the one timer.

#include "Apps/Camera/inc/CamcorderWnd.h"

#include "Apps/Camera/inc/CamcorderPostExpWnd.h"

#include <cstring>

#include "Apps/Camera/inc/CameraWnd.h"
#include "Apps/Common/inc/CamcorderControlPanel.h"
#include "Apps/Common/inc/app_interface.h"
#include "base/key_events.h"
#include "Apps/Common/inc/loading_wnd.h"
#include "Apps/Common/inc/spin_control.h"
#include "Apps/Common/inc/time_label.h"
#include "FSDB/MediaDB/AlbumDBMgr.h"
#include "base/DBGUTL/debug.h"
#include "base/base/superpage.h"
#include "drivers/video/osd.h"

UINT8 mSelectedCommand = ECMDNONE;
BOOL mCancel_ECAMRECORDING = FALSE;
BOOL gEmergencyClose = FALSE;
UINT8 gRecordExitstate = 0;
UINT8 BT_pairing_state = 0;
UINT32 gRecordTime = 0;
UINT16 gCheckvideoDBStatus = 0;
UNICHAR gwVideoFileName[260] = {};
UNICHAR gVideoFilePath[260] = {};

namespace {
constexpr UNSIGNED kIdleTicks = 120000;
constexpr INT32 kWidth = 320, kHeight = 240;
constexpr UINT32 kTextChars = 64;  // the 128-byte buffer of the saving label

// The live picture on video window 0, seen through the window's black pixels. A player that
// ran in between (the post view's clip, the album's) leaves the bitmap window opaque, so the
// see-through is switched on again with the video window every time the viewfinder comes back.
void ShowLivePicture() {
  H_OSD_Set_Bitmap_Transparency(OSD_BMP_WIN0, TRANSPARENT_ENABLE);
  H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 1);
}

// The payloads of the queued observer calls.
struct DialogReport {
  UINT8 event;
  INT16 opCode;
  INT32 dialogId;
};
static_assert(sizeof(DialogReport) == 8);
}  // namespace

CCamcorderWnd::CCamcorderWnd(CCameraCommonImpl* aCommonImpl, CCameraWnd* aCameraWnd, BOOL aRotateMode)
    : mCameraWnd(aCameraWnd),
      mCommonImpl(aCommonImpl),
      mCameraModel(aCommonImpl->GetCameraModel()),
      mViewfinderOption(mCameraModel->GetRecordViewfinderOptions()),
      mSetting(mCameraModel->GetRecordSettings()) {
  mRotateMode = aRotateMode;
  mCommonImpl->InitCamcorder2();
  mTimerTime = kIdleTicks;
  CreateTimer("SpinTimer", kIdleTicks, 0, NU_DISABLE_TIMER);
  mpSweeper = new CSweeper(this, nullptr);
  mKeyBlocking = FALSE;
  DisableSoundOnVerticalSweep();
}

CCamcorderWnd::~CCamcorderWnd() {
  DeleteTimer();
  if (CamcorderPostWnd != nullptr) {
    // The post view outlives nothing of the camcorder: it lets go and ends its task.
    CamcorderPostWnd->DetachFromCamera();
    TerminatePlayerWnd(TRUE);
  }
  DeletePictureGroup(mCamcorderPicA);
  DeletePictureGroup(mGuidelinePic);
  DeletePictureGroup(mCamcorderTogglePic);
  delete mpSweeper;
  delete mSpinControl;
  delete mOptionWnd;
  delete mOption;
  delete mSettingPage;
  delete mControlPanel;
  delete mAlbumDB;
  delete mTimeLabel;
  delete mRECTogglePic;
  delete[] mTextData;
  gRecordExitstate = 0;
  gEmergencyClose = FALSE;
  TerminateRotatedMode();
  mCommonImpl->ClearCamcorderNodes();
  if (mWindow != nullptr) CloseWindow(FALSE);
}

CQueue* CCamcorderWnd::CameraQueue() const { return mCameraWnd != nullptr ? mCameraWnd->GetAppQueue() : nullptr; }

void CCamcorderWnd::Post(UNSIGNED aSubCmd, const void* aData, UINT aSize, UINT8 aMode) {
  CQueue* queue = CameraQueue();
  if (queue == nullptr) return;
  SetCommand(queue, ECMD_MAIN_CAMCORDER_UIEVENT, aSubCmd, aData, aSize, aMode);
}

void CCamcorderWnd::PostToCamera(UNSIGNED aMainCmd, UNSIGNED aSubCmd, UINT8 aMode) {
  CQueue* queue = CameraQueue();
  if (queue == nullptr) return;
  SetCommand(queue, aMainCmd, aSubCmd, nullptr, 0, aMode);
}

void CCamcorderWnd::PrepareNOpenWindow() {
  mKeyBlocking = TRUE;
  const bool camcorder = mCameraModel->GetPreviewSettings()->CamMode == 1;
  if (CI_PowerOn(camcorder ? CMR_INITSETTING_CAMCORDER : CMR_INITSETTING_CAMERA) != UICAM_OK) {
    mCameraWnd->ErrReportCamera(EPOWERONFAIL);
    return;
  }
  gPowerStatus = 1;
  mKeyBlocking = TRUE;
  const PIC_CAM_ERR preview = CI_StartPreview(*mCameraModel->GetPreviewSettings());
  ShowLivePicture();
  mCameraModel->SetCamcorderState(ECAMVIEWFINDER);
  if (preview == UICAM_OK) {
    mCamcorderWnd = CreateWindow(nullptr, APPLICATION, u"CamcorderWnd", 0, 0, kWidth, kHeight, 0, 0);
    mCommonImpl->SetWindow(mCamcorderWnd, ERECORDWND);
    mCameraModel->SetCameraState(ERECORDING);
    theWndSetUp.cBack = 0;
    theWndSetUp.cBackChangeFlag = 1;
    WindowSetup();
    DrawPreviewWindow();
    UpdatePreviewWindow();
    if (TheSuperPage.HallSensing == 1) RotateMode(1);
    PaintWindow();
    ShowWindow(nullptr);
    mTimerCancel = FALSE;
    mTimerMode = 0;
    Timer120Sec(TRUE);
    DBG_LINE(KGRAFIX, "[CCamcorderWnd] viewfinder");
  }
  if (mAlbumDB == nullptr) mAlbumDB = new AlbumDB;
  delete[] mTextData;
  mTextData = new UNICHAR[kTextChars]();
  mCameraWnd->HideWaitWnd();
  if (mWindow != nullptr) MoveToFront();
  mCameraWnd->DrawLoadingWaitAlarm(FALSE);
  CAsyncTimerContainer::mEnableTimerEvent = TRUE;
  mKeyBlocking = FALSE;
}

void CCamcorderWnd::WindowOpen(BOOL aRotateMode) {
  mRotateMode = aRotateMode;
  const CamSetting_t* p = mCameraModel->GetPreviewSettings();
  PIC_CAM_ERR preview = UICAM_OK;
  if (gPowerStatus && gCameraSleepStatus) {
    // The phone slept with the sensor on and switched it off: power it again.
    CI_PowerOff();
    CI_PowerOn(p->CamMode == 1 ? CMR_INITSETTING_CAMCORDER : CMR_INITSETTING_CAMERA);
    preview = CI_StartPreview(*p);
    gCameraSleepStatus = 0;
  } else {
    preview = CI_ReStartPreview(static_cast<UINT16>(p->SkinMode), static_cast<UINT16>(p->ZoomIndex),
                                static_cast<UINT16>(p->Brightness));
  }
  mCameraModel->SetCameraState(ERECORDING);
  mCameraModel->SetCamcorderState(ECAMVIEWFINDER);
  if (preview != UICAM_OK || mWindow == nullptr) return;
  UnHideWindow(false);
  MoveToFront();
  mCameraWnd->HideWaitWnd();
  UpdatePreviewWindow();
  if (TheSuperPage.HallSensing == 1) RotateMode(1);
  PaintWindow();
  ShowWindow(nullptr);
  ShowLivePicture();
  MoveToFront();
  mTimerMode = 0;
  CAsyncTimerContainer::mEnableTimerEvent = TRUE;
  Timer120Sec(TRUE);
  DBG_LINE(KGRAFIX, "[CCamcorderWnd] viewfinder again");
}

void CCamcorderWnd::ChangeCameraWnd() {
  Timer120Sec(FALSE);
  MGrafixProc::ReleaseUILock();
  NU_Sleep(300);
  MGrafixProc::ObtainUILock();
  CI_PreviewStop();
  MGrafixProc::UpdateUILock();
  H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 0);
  mCameraModel->SetSettings();
  mCameraModel->ChangeCamMode(ECAMERA);
  CI_CameraSettingMode(CMR_INITSETTING_CAMERA);
  MGrafixProc::UpdateUILock();
  mCommonImpl->ChangeCountData();
  CI_StartPreview(*mCameraModel->GetPreviewSettings());
  ShowLivePicture();
  mCameraWnd->Timer120Sec(TRUE);
  if (mWindow != nullptr) HideWindow();
  mCameraModel->SetCamcorderState(ECAMNOTYET);
  CAsyncTimerContainer::mEnableTimerEvent = TRUE;
  BrightZoomvalue = 3;
  DBG_LINE(KGRAFIX, "[CCamcorderWnd] back to the camera");
}

void CCamcorderWnd::AlbomToCamcorder() {
  mCameraWnd->DrawLoadingWaitAlarm(TRUE);
  const CamSetting_t* p = mCameraModel->GetPreviewSettings();
  if (CI_PowerOn(p->CamMode == 1 ? CMR_INITSETTING_CAMCORDER : CMR_INITSETTING_CAMERA) != UICAM_OK) {
    mCameraWnd->ErrReportCamera(EPOWERONFAIL);
    return;
  }
  gPowerStatus = 1;
  CI_StartPreview(*p);
  MGrafixProc::ReleaseUILock();
  NU_Sleep(200);
  MGrafixProc::ObtainUILock();
  ShowLivePicture();
  Timer120Sec(TRUE);
  mCameraModel->SetCameraState(ERECORDING);
  mCameraWnd->DrawLoadingWaitAlarm(FALSE);
  if (mWindow != nullptr) {
    UnHideWindow(false);
    ShowWindow(nullptr);
    MoveToFront();
  }
  mCameraWnd->HideWaitWnd();
  CAsyncTimerContainer::mEnableTimerEvent = TRUE;
}

void CCamcorderWnd::CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) {
  if (aMainCmd != ECMD_MAIN_CAMCORDER_UIEVENT) return;
  if (aData == nullptr) aSize = 0;
  mCmdEventProcessing = TRUE;
  switch (aSubCmd) {
    case ECMD_SET_TIMER_ACK: TimerExpirationRoutineB(); break;
    case ECMD_POPUP_CLOSE_AND_EXIT_APPLICATION: TerminatePlayerWnd(FALSE); break;
    case ECMD_COMPLETE_EXIT_APPLICATION:
      if (!gEmergencyClose) {
        CAppInterface::SetCurrentApp(static_cast<UINT8>(EAppCamera));
        WindowOpen(TheSuperPage.HallSensing == 1 ? TRUE : FALSE);
        mCameraWnd->DrawLoadingWaitAlarm(FALSE);
      }
      NU_Set_Events(&evGrafixDefaultEvent, ~(EV_TMP_AP_LAUNCH | EV_APPLICATION_EXIT), NU_AND);
      break;
    case ECMD_OPTION_WND_CLOSE: _CloseOptionWnd(); break;
    case ECMD_HANDLE_OPTIONWND:
      if (aSize >= sizeof(OptionWndReport)) {
        OptionWndReport r{};
        std::memcpy(&r, aData, sizeof r);
        _HandleOptionWndEvent(static_cast<OptionWndEvent>(r.event));
      }
      break;
    case ECMD_HANDLE_DIALOGWND:
      if (aSize >= sizeof(DialogReport)) {
        DialogReport r{};
        std::memcpy(&r, aData, sizeof r);
        _HandleDialogWndEvent(static_cast<DialogWndEvent>(r.event));
      }
      break;
    case ECMD_HANDLE_CAM_OPTION:
      if (aSize >= sizeof(CameraOptionReport)) {
        CameraOptionReport r{};
        std::memcpy(&r, aData, sizeof r);
        _HandleCameraOptionEvent(static_cast<CameraOptionEvent>(r.event), r.menu, r.first);
      }
      break;
    case ECMD_HANDLE_SETTINGPAGE:
      if (aSize >= sizeof(CameraSettingReport)) {
        CameraSettingReport r{};
        std::memcpy(&r, aData, sizeof r);
        _HandleSettingPageEvent(static_cast<SettingPageEvent>(r.kind), r.parent, r.child);
      }
      break;
    default: break;
  }
  mCmdEventProcessing = FALSE;
}

INT32 CCamcorderWnd::GrafixWndProc(TK_WINDOW, rsEvent* pEvent, INT32 aCommand) {
  if (pEvent == nullptr || mCmdEventProcessing || gEmergencyClose || mCameraWnd == nullptr) return 0;
  CQueue* queue = CameraQueue();
  if (queue == nullptr) return 0;
  CameraKeyOperation op{};
  op.target = 2;
  op.event = *pEvent;
  op.command = static_cast<UINT32>(aCommand);
  SetCommand(queue, ECMD_MAIN_CAMERA_MUI, ECMD_KEY_OPERATION, &op, sizeof op, CMODE_PRIORITY_BASE);
  return 0;
}

void CCamcorderWnd::HandleDialogWndEvent(DialogWndEvent aDlgEvent, INT16 aOpCode, INT32 aAppDlgId) {
  if (theAppInterface == nullptr) return;
  DialogReport r{static_cast<UINT8>(aDlgEvent), aOpCode, aAppDlgId};
  Post(ECMD_HANDLE_DIALOGWND, &r, sizeof r, CMODE_SUSPEND);
}

// Reports wait for the application frame: without it the camcorder is being torn down.
void CCamcorderWnd::PostReport(UNSIGNED aSubCmd, const void* aData, UINT aSize) {
  if (theAppInterface == nullptr) return;
  Post(aSubCmd, aData, aSize, CMODE_SUSPEND);
}

// ---- The timer ----

INT32 CCamcorderWnd::Timer120Sec(BOOL bEnable) {
  mTimerTime = kIdleTicks;
  ResetTimer(mTimerTime, 0, NU_DISABLE_TIMER);
  if (bEnable) StartTimer();
  mTimerMode = 0;
  return 0;
}

void CCamcorderWnd::TimerExpirationRoutineA(UNSIGNED) { Post(ECMD_SET_TIMER_ACK, nullptr, 0, CMODE_SUSPEND); }

void CCamcorderWnd::TimerExpirationRoutineB() {
  switch (mTimerMode) {
    case 0:
      ResetTimer(mTimerTime, 0, NU_DISABLE_TIMER);
      if (mCameraModel->GetCamcorderState() == ECAMPAUSE) {
        DBG_LINE(KGRAFIX, "[CCamcorderWnd] two minutes paused");
        EmergencyClose();
        return;
      }
      if (mCameraModel->GetCamcorderState() == ECAMVIEWFINDER) {
        // Two idle minutes: the exit key, on the camera's own queue so that nothing else that
        // holds the focus receives it.
        DBG_LINE(KGRAFIX, "[CCamcorderWnd] idle time over");
        CQueue* queue = CameraQueue();
        if (queue == nullptr) return;
        CameraKeyOperation op{};
        op.target = 2;
        op.event.eventType = tkeyClick;
        op.event.eventButtons = EKEYDOWN;
        SetCommand(queue, ECMD_MAIN_CAMERA_MUI, ECMD_KEY_OPERATION, &op, sizeof op, CMODE_SUSPEND);
      }
      break;
    case 1: SpinTimeout(); break;
    case 2: CountDownStep(); break;
    default: break;
  }
}

// ---- The recording interface's reports ----

void CCamcorderWnd::Reports::RecordingComplete(UINT8 aError) {
  CQueue* queue = mOwner->CameraQueue();
  if (queue != nullptr) mOwner->SetCommand(queue, ECMD_MAIN_CAMERA_MUI, ECMD_SET_RECORD_COMPLETE_ACK, &aError, 1, CMODE_SUSPEND);
}

void CCamcorderWnd::Reports::RecordingTime(UINT32 aSeconds) {
  CQueue* queue = mOwner->CameraQueue();
  if (queue != nullptr) mOwner->SetCommand(queue, ECMD_MAIN_CAMERA_MUI, ECMD_SET_RECORD_TIME, &aSeconds, 4, CMODE_SUSPEND);
}

void CCamcorderWnd::Reports::RecordingIconTimer() {
  CQueue* queue = mOwner->CameraQueue();
  if (queue != nullptr) mOwner->SetCommand(queue, ECMD_MAIN_CAMERA_MUI, ECMD_SET_RECORD_ICON_TIMER, nullptr, 0, CMODE_SUSPEND);
}

// ---- The camera window's side of the switch ----

void CCameraWnd::GoRecord() {
  if (mCamcorderWnd != nullptr && mCameraModel->GetCurrentCamMode() == ECamcorder) {
    mCamcorderWnd->ChangeCameraWnd();
    TerminateCamcorder();
    UnHideWindow(false);
    UpdatePreviewWindow(TRUE);
    PaintWindow();
    ShowWindow(nullptr);
    MoveToFront();
    mKeyBlocking = FALSE;
    return;
  }
  mKeyBlocking = TRUE;
  Timer120Sec(FALSE);
  if (SliderShown()) SpinControl();
  CI_PreviewStop();
  mCameraModel->SetSettings();
  mCommonImpl->LoadSettings(ECamcorder);
  CI_CameraSettingMode(CMR_INITSETTING_CAMCORDER);
  mCommonImpl->ChangeCountData();
  HideWindow();
  if (mCamcorderWnd == nullptr) {
    mCamcorderWnd = new CCamcorderWnd(mCommonImpl, this, TheSuperPage.HallSensing == 1 ? TRUE : FALSE);
    mCamcorderWnd->PrepareNOpenWindow();
  } else {
    mCamcorderWnd->WindowOpen(TheSuperPage.HallSensing == 1 ? TRUE : FALSE);
  }
}

void CCameraWnd::TerminateCamcorder() {
  delete mCamcorderWnd;
  mCamcorderWnd = nullptr;
}
