// The camcorder's recording: the start under a generated name with its coding and memory check,
// the recording screen with its blinking REC mark, elapsed time and control bar, pause and
// resume, the time-limited modes, every way of stopping, and the completion that enters the
// clip in the media library, deletes it or reports the failure.

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "Apps/AppMgr/inc/app_modem_events.h"
#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/AppMgr/inc/app_requests.h"
#include "Apps/Camera/inc/CamcorderPostExpWnd.h"
#include "Apps/Camera/inc/CamcorderWnd.h"
#include "Apps/Common/inc/ui_text.h"
#include "Apps/Camera/inc/CameraWnd.h"
#include "Apps/Common/inc/CamcorderControlPanel.h"
#include "Apps/Common/inc/ControlFiles.h"
#include "Apps/Common/inc/DataManager.h"
#include "Apps/Common/inc/app_interface.h"
#include "Apps/Common/inc/dialog_manager.h"
#include "Apps/Common/inc/text_table.h"
#include "Apps/Common/inc/time_label.h"
#include "FSDB/MediaDB/AlbumDBMgr.h"
#include "VOZarod/src/vei.h"
#include "QNV5/API/qnv5.h"
#include "base/DBGUTL/debug.h"
#include "base/GLib/bmp_holder.h"
#include "base/Settings/setting_manager.h"
#include "base/SysUtil/textconv.h"
#include "base/base/superpage.h"

namespace {
constexpr INT32 kDialogMs = 3000;
constexpr UINT8 kClipFileType = 5;  // the modem side's file type of a clip
constexpr UINT32 kWhite = 0xFFFF, kSeeThrough = 0xF81F;
constexpr UINT32 kTextChars = 64;
const rect kRecMark{269, 32, 312, 54};

template <typename Id>
std::u16string Text(Id id) {
  return UiText(id);
}

void Copy(UNICHAR* aTo, size_t aCapacity, const std::u16string& aFrom) {
  const size_t n = std::min(aFrom.size(), aCapacity - 1);
  std::copy_n(aFrom.data(), n, aTo);
  aTo[n] = 0;
}

std::string Narrow(const UNICHAR* aText) {
  char out[260 * 3];
  return UCS2toUTF8(out, sizeof out, aText);
}

bool FileExists(const UNICHAR* aPath) {
  t_stat st{};
  return qnv5_stat(aPath, &st) == 0;
}
}  // namespace

const char16_t* CamcorderFolder(UINT8 aStorage) {
  return aStorage == 1 ? u"/b/My video clips/" : u"/a/Videos/My video clips/";
}

const UNICHAR* CCamcorderWnd::GetFilePath(const UNICHAR* aFileName) {
  std::fill(std::begin(gVideoFilePath), std::end(gVideoFilePath), 0);
  Copy(gVideoFilePath, std::size(gVideoFilePath),
       std::u16string(CamcorderFolder(mSetting->DefaultStorage)) + reinterpret_cast<const char16_t*>(aFileName));
  return gVideoFilePath;
}

int CCamcorderWnd::ContentType() const {
  return mViewfinderOption->RecordingMode == ELIMITFORMULTIMEDIAMESSAGE ? CT_CAM_VIDEO_3GP : CT_CAM_VIDEO_MP4;
}

void CCamcorderWnd::GiveNameBack() { Cancel_File_Name(ContentType()); }

void CCamcorderWnd::ShowDialog(const std::u16string& aText) {
  mDlgText = aText;
  mDialogId = CAppInterface::RegisterAppDlg(this, EDlgConfirmation, ECmdNone, reinterpret_cast<const UNICHAR*>(mDlgText.c_str()),
                                kDialogMs, 0);
  DBG_LINE(KGRAFIX, "[CCamcorderWnd] dialog %s", Narrow(reinterpret_cast<const UNICHAR*>(mDlgText.c_str())).c_str());
}

// ---- Start ----

void CCamcorderWnd::StartRecording() {
  gRecordExitstate = 0;
  PlayCameraSound(BIN_SOUND_CAMERA_CAMCORDER_START_0MUSICAL01, true);
  const bool mms = mViewfinderOption->RecordingMode == ELIMITFORMULTIMEDIAMESSAGE;
  UNICHAR defaultName[31] = {};
  std::copy_n(mSetting->DefaultName, 30, defaultName);
  std::fill(std::begin(gwVideoFileName), std::end(gwVideoFileName), 0);
  INT32 result = -1;
  bool named = false;
  if (Generate_File_Name(reinterpret_cast<unsigned short*>(gwVideoFileName), ContentType(),
                         reinterpret_cast<unsigned short*>(defaultName), mSetting->DefaultStorage) >= 0) {
    named = true;
    // A clip for a message is H.263 at the sensor's quality code 3.
    if (mms) CI_Control(CMR_CONF_QUALITY, 3);
    result = Cam_Start(GetFilePath(gwVideoFileName), mms ? 1 : 0, mViewfinderOption->RecordAudio, &mReports);
  }
  if (result == -11) {
    GiveNameBack();
    if (mTimerActive) {
      mMulitCount = 0;
      mCommonImpl->UnhideCountBar();
      mCommonImpl->UpdateCountBar(0, mTimerCountTal);
    }
    Timer120Sec(TRUE);
    ShowDialog(Text(LDLG_MEMORY_FULL));
    return;
  }
  if (result != 0) {
    // Refused: no recording runs and no completion will come, so the viewfinder stays.
    DBG_LINE(KGRAFIX, "[CCamcorderWnd] start refused: %d", static_cast<int>(result));
    if (named) GiveNameBack();
    Timer120Sec(TRUE);
    ShowDialog(Text(LCAMERA_SAVING_FAIL));
    return;
  }
  Timer120Sec(FALSE);
  mCameraModel->SetCamcorderState(ECAMRECORDING);
  DrawRecordingWindow();
  PaintWindow();
  mRecordingWndCreated = TRUE;
  mControlPanel->ShowControlPanel(PMP_STATE_START, FALSE);
  ShowWindow(nullptr);
  DBG_LINE(KGRAFIX, "[CCamcorderWnd] recording %s", Narrow(gVideoFilePath).c_str());
}

void CCamcorderWnd::DrawRecordingWindow() {
  if (mTimerActive) {
    mMulitCount = 0;
    mCommonImpl->HideCountBar();
  }
  INT pictures[] = {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, EID_CamNULL};
  mCommonImpl->UpdateIndicator(pictures, EHIDE, this);
  if (mRotateMode) {
    INT hints[] = {EID_CamRKey0, EID_CamRKey2, EID_CamRKey3, EID_CamRKeyPound, EID_CamRKey1, EID_CamRKeyStar,
                   EID_CamNULL};
    mCommonImpl->UpdateIndicator(hints, EHIDE, this);
  }
  if (mRECTogglePic != nullptr) {
    mRECTogglePic->ShowControl();
  } else {
    mRECToggle = CToggleStruct{{BMP_IMG_CAMERA_CAMCORDER_REC2, BMP_IMG_CAMERA_CAMCORDER_REC, kNoPicture},
                               269, 32, 43, 22, static_cast<INT32>(GetCTLID(TRUE)), 0};
    mRECTogglePic = new CPictureBoxToggle(this);
    mRECTogglePic->SetData(&mRECToggle);
    mRECTogglePic->PrepareControl();
    mRECTogglePic->ShowControl();
  }
  if (mTimeLabel == nullptr) {
    mTimeLabel = new CTimeLabel(this);
    mTimeLabel->SetData(235, 54);
    mTimeLabel->InitTimeLabel();
  }
  if (mControlPanel != nullptr) {
    mControlPanel->RedrawControls(ECamcorderRecording, mRotateMode);
  } else {
    mControlPanel = new CCamcorderControlPanel(this, nullptr, mRotateMode);
    mControlPanel->SetData(CRect{0, 208, 320, 40}, ECamcorderControlPanelStyle, ECamcorderRecording);
    mControlPanel->InitControlPanel();
    mControlPanel->CreateControls();
  }
}

// ---- Pause, resume, time, blink ----

void CCamcorderWnd::ControlRecording() {
  const CamcorderState state = mCameraModel->GetCamcorderState();
  if (state == ECAMRECORDING || state == ECAMRESUME) {
    mCameraModel->SetCamcorderState(ECAMPAUSE);
    if (Cam_Pause() != 0) return;
    if (mRECTogglePic != nullptr) mRECTogglePic->ToggleTo(0);
    UpdateWindow(&kRecMark);
    if (mControlPanel != nullptr) mControlPanel->ShowControlPanel(PMP_STATE_PAUSE, FALSE);
    Timer120Sec(TRUE);
    DBG_LINE(KGRAFIX, "[CCamcorderWnd] paused");
  } else if (state == ECAMPAUSE) {
    mCameraModel->SetCamcorderState(ECAMRECORDING);
    if (Cam_Resume() != 0) return;
    if (mControlPanel != nullptr) mControlPanel->ShowControlPanel(PMP_STATE_RESUME, FALSE);
    Timer120Sec(FALSE);
    DBG_LINE(KGRAFIX, "[CCamcorderWnd] resumed");
  }
}

void CCamcorderWnd::RecordingRestart() {
  const CamSetting_t* p = mCameraModel->GetPreviewSettings();
  CI_ReStartPreview(static_cast<UINT16>(p->SkinMode), static_cast<UINT16>(p->ZoomIndex),
                    static_cast<UINT16>(p->Brightness));
  NU_Sleep(200);
  ControlRecording();
}

void CCamcorderWnd::RecordingTime(UINT32 aSeconds) {
  mRecordTime = static_cast<INT32>(aSeconds * 1000);
  if (mRecordingWndCreated && mTimeLabel != nullptr) mTimeLabel->SetTimeLabel(static_cast<UINT32>(mRecordTime));
  const UINT8 mode = mViewfinderOption->RecordingMode;
  if ((mode == TEN_SEC && mRecordTime == 10000) || (mode == THIRTY_SEC && mRecordTime == 30000)) {
    DBG_LINE(KGRAFIX, "[CCamcorderWnd] time limit %d ms", static_cast<int>(mRecordTime));
    mCameraModel->SetCamcorderState(ECAMSAVING);
    mKeyBlocking = TRUE;
    Timer120Sec(FALSE);
    DrawSavingWindow(TRUE);
    mSelectedCommand = ECMDSAVE;
    NU_Sleep(600);
    Cam_Stop();
  }
}

void CCamcorderWnd::RecordingIconTimer() {
  if (mRECTogglePic == nullptr || mDrawBlocking) return;
  mRECTogglePic->Toggle();
  // The dot alone is see-through around it: drawn over the other state it would leave "REC"
  // standing, so the place is painted again from the window.
  UpdateWindow(&kRecMark);
}

// ---- Stopping ----

void CCamcorderWnd::StopWithSave() {
  mCameraModel->SetCamcorderState(ECAMSAVING);
  Timer120Sec(FALSE);
  DrawSavingWindow(TRUE);
  mSelectedCommand = ECMDSAVE;
  Cam_Stop();
}

void CCamcorderWnd::StopWithDelete() {
  mCameraModel->SetCamcorderState(ECAMSAVING);
  Timer120Sec(FALSE);
  if (mRECTogglePic != nullptr) mRECTogglePic->HideControl();
  mSelectedCommand = ECMDDELETE;
  Cam_Stop();
}

void CCamcorderWnd::StopRecording() {
  if (mAppLock) return;
  mCameraModel->SetCamcorderState(ECAMRECSTOP);
  mAppLock = TRUE;
  Timer120Sec(FALSE);
  mSelectedCommand = ECMDCPSWITCH;
  Cam_Stop();
  if (mRECTogglePic != nullptr) mRECTogglePic->HideControl();
  delete mTimeLabel;
  mTimeLabel = nullptr;
  if (mControlPanel != nullptr) mControlPanel->HideWindow();
  PaintWindow();
  ShowWindow(nullptr);
  mAppLock = FALSE;
}

void CCamcorderWnd::StopAndPReview() {
  mSelectedCommand = ECMDCALL;
  Cam_Stop();
  mAppLock = TRUE;
}

void EmergencyClose() {
  mSelectedCommand = ECMDForceClose;
  gEmergencyClose = TRUE;
  Cam_Stop();
}

// ---- Completion ----

void CCamcorderWnd::HideRecordingScreen() {
  if (mRECTogglePic != nullptr) mRECTogglePic->HideControl();
  if (mTimeLabel != nullptr) mTimeLabel->HideTimeLabel();
  if (mControlPanel != nullptr) mControlPanel->HideWindow();
}

void CCamcorderWnd::RecordComplete(UINT8 aError) {
  DBG_LINE(KGRAFIX, "[CCamcorderWnd] complete: error %d, stop %d", aError, mSelectedCommand);
  if (aError == kRecordDriveFull) {
    gEndStatus = TRUE;
    DrawSavingWindow(FALSE);
    ShowWindow(nullptr);
    ShowDialog(Text(LDLG_MEMORY_FULL));
    mMemoryFullDlgOpened = TRUE;
    RequestSaveCPFile(kClipFileType, gVideoFilePath);
    return;
  }
  const bool failed = aError == kRecordWriteFailed || aError == kRecordTooShort;
  const std::u16string failure = Text(aError == kRecordTooShort ? LCAMERA_RECORDING_TIME_SHORT : LCAMERA_SAVING_FAIL);
  auto failDialog = [&] {
    GiveNameBack();
    if (mTextLabel != nullptr) CTRL_Delete_Control(mTextLabel, mWindow);
    mTextLabel = nullptr;
    ShowDialog(failure);
    mSavingFailDlgOpened = TRUE;
  };
  switch (mSelectedCommand) {
    case ECMDNONE:
      if (failed) {
        failDialog();
        if (mRECTogglePic != nullptr) mRECTogglePic->HideControl();
        delete mTimeLabel;
        mTimeLabel = nullptr;
        if (mControlPanel != nullptr) mControlPanel->HideWindow();
        const CamSetting_t* p = mCameraModel->GetPreviewSettings();
        CI_ReStartPreview(0, static_cast<UINT16>(p->ZoomIndex), static_cast<UINT16>(p->Brightness));
        if (mRotateMode) TheSuperPage.Available3_4key = 1;
        Timer120Sec(TRUE);
        mCameraModel->SetCamcorderState(ECAMVIEWFINDER);
        RotateMode(TheSuperPage.HallSensing == 1 ? 1 : 0);
        DrawAndPreview();
        mKeyBlocking = FALSE;
        return;
      }
      Timer120Sec(FALSE);
      DrawSavingWindow(TRUE);
      ShowWindow(nullptr);
      NU_Sleep(50);
      SaveRecordData();
      RequestSaveCPFile(kClipFileType, gVideoFilePath);
      break;
    case ECMDSAVE:
      if (failed) {
        failDialog();
      } else {
        SaveRecordData();
        RequestSaveCPFile(kClipFileType, gVideoFilePath);
      }
      break;
    case ECMDCPSWITCH:
      mAppLock = FALSE;
      if (failed) {
        // Nothing was written: no row and no view of a missing file.
        GiveNameBack();
      } else {
        SaveRecordData();
        RequestSaveCPFile(kClipFileType, gVideoFilePath);
      }
      break;
    case ECMDForceClose:
      ResetTimer(mTimerTime, 0, NU_DISABLE_TIMER);
      if (failed) {
        GiveNameBack();
      } else {
        ParsingDB(gVideoFilePath);
      }
      gEndStatus = TRUE;
      mCameraModel->SetCamcorderState(ECAMVIEWFINDER);
      PostToCamera(ECMD_MAIN_CAMERA_MUI, ECMD_SET_POWEROFF_ACK, CMODE_PRIORITY_URGENT | CMODE_SUSPEND);
      if (!failed) RequestSaveCPFile(kClipFileType, gVideoFilePath);
      break;
    case ECMDDELETE:
      PlayCameraSound(BIN_SOUND_CAMERA_CAMCORDER_END_0MUSICAL01, true);
      if (FileExists(gVideoFilePath) && qnv5_unlink(gVideoFilePath) != 0)
        DBG_LINE(KGRAFIX, "[CCamcorderWnd::RecordComplete] failed file delete : %d", static_cast<int>(qnv5_get_errno()));
      // The name is free again only when no file holds it.
      if (!FileExists(gVideoFilePath)) GiveNameBack();
      BackToPreview();
      break;
    case ECMDCALL:
      if (mRECTogglePic != nullptr) mRECTogglePic->HideControl();
      if (failed) {
        GiveNameBack();
      } else {
        ParsingDB(gVideoFilePath);
      }
      BackToPreview();
      if (!failed) RequestSaveCPFile(kClipFileType, gVideoFilePath);
      break;
    case ECMDBT:
      BT_pairing_state = 1;
      if (failed) {
        failDialog();
      } else {
        SaveRecordDataToBT();
        RequestSaveCPFile(kClipFileType, gVideoFilePath);
      }
      break;
    default: break;
  }
  mRecordingWndCreated = FALSE;
  mKeyBlocking = FALSE;
  mSelectedCommand = ECMDNONE;
}

void CCamcorderWnd::_HandleDialogWndEvent(DialogWndEvent aDlgEvent) {
  if (aDlgEvent != EDlgWndAutoClose) return;
  if (mMemoryFullDlgOpened) {
    SaveRecordData();
    mMemoryFullDlgOpened = FALSE;
    PostToCamera(ECMD_MAIN_CAMERA_MUI, ECMD_SET_POWEROFF_ACK, CMODE_PRIORITY_URGENT | CMODE_SUSPEND);
  } else if (mSavingFailDlgOpened) {
    BackToPreview();
    mSavingFailDlgOpened = FALSE;
  }
}

void CCamcorderWnd::DrawSavingWindow(BOOL aLabel) {
  ResetTimer(mTimerTime, 0, NU_DISABLE_TIMER);
  HideDefaultIndicator(EHIDE);
  HideRecordingScreen();
  INT guides[] = {EID_CamGuidelineH1, EID_CamGuidelineH2, EID_CamGuidelineV1, EID_CamGuidelineV2, EID_CamNULL};
  mCommonImpl->UpdateIndicator(guides, EHIDE, this);
  if (!aLabel || mTextLabel != nullptr || mWindow == nullptr) return;
  if (mTextData == nullptr) mTextData = new UNICHAR[kTextChars]();
  std::fill_n(mTextData, kTextChars, 0);
  Copy(mTextData, kTextChars, Text(LCAMERA_SAVING));
  mTextLabel = TK_Create_Control(mWindow, CTEXT, nullptr, 100, 100, 120, 50, nullptr, inContent,
                                 static_cast<INT32>(GetCTLID(TRUE)));
  if (mTextLabel != nullptr) {
    mTextLabel->data = mTextData;
    mTextLabel->font = SS_18b;
    mTextLabel->cFore = static_cast<INT32>(kWhite);
    mTextLabel->cBack = static_cast<INT32>(kSeeThrough);
  }
  PaintWindow();
  DBG_LINE(KGRAFIX, "[CCamcorderWnd] saving");
}

void CCamcorderWnd::ParsingDB(const UNICHAR* aPath) {
  t_stat st{};
  if (qnv5_stat(aPath, &st) != 0) {
    // No file, no row: the library never lists a clip that is not there.
    DBG_LINE(KGRAFIX, "[CCamcorderWnd] no clip at %s", Narrow(aPath).c_str());
    gRecordTime = 0;
    gCheckvideoDBStatus = 0;
    return;
  }
  VEI_File_INFO info{};
  if (VEI_GetFileInfo(aPath, 0, 1, GENERAL, &info) != VEI_ERR_OK) info = VEI_File_INFO{};
  Video_t row{};
  Copy(row.FileName, std::size(row.FileName), reinterpret_cast<const char16_t*>(gwVideoFileName));
  Copy(row.Location, std::size(row.Location),
       Text(mSetting->DefaultStorage == 1 ? LCAMCORDER_TAGDETAIL_LOCATION_MMC : LCAMCORDER_TAGDETAIL_LOCATION_PHONE));
  Copy(row.Title, std::size(row.Title), Text(LNONE));
  row.FileSize = static_cast<UINT32>(st.st_size);
  Copy(row.Format, std::size(row.Format),
       Text(mViewfinderOption->RecordingMode == ELIMITFORMULTIMEDIAMESSAGE ? LCAMCORDER_TAGDETAIL_FORMAT_3GP
                                                                            : LCAMCORDER_TAGDETAIL_FORMAT_MP4));
  static const UINT16 kSizes[3][2] = {{320, 240}, {176, 144}, {128, 96}};
  const UINT8 size = std::min<UINT8>(mViewfinderOption->Size, 2);
  row.Xres = kSizes[size][0];
  row.Yres = kSizes[size][1];
  row.Duration = info.TimeDuration;
  gRecordTime = info.TimeDuration;
  row.CreatedDate = static_cast<UINT32>(st.st_ctime);
  row.ModifiedDate = static_cast<UINT32>(st.st_mtime);
  gCheckvideoDBStatus = mAlbumDB != nullptr ? mAlbumDB->AddVideoFile(&row, 0) : 0;
  DBG_LINE(KGRAFIX, "[CCamcorderWnd] entered %s: %u ms, result %d", Narrow(aPath).c_str(),
           static_cast<unsigned>(row.Duration), gCheckvideoDBStatus);
}

void CCamcorderWnd::OpenPostView() {
  if (theAppInterface != nullptr) theAppInterface->SetOpenedFilePath(gVideoFilePath);
  // The view covers the recording screen; what it leaves behind is the viewfinder.
  HideRecordingScreen();
  delete mTimeLabel;
  mTimeLabel = nullptr;
  DBG_LINE(KGRAFIX, "[CCamcorderWnd] post view %s", Narrow(gVideoFilePath).c_str());
  const bool existed = CamcorderPostWnd != nullptr;
  CCamcorderPostExpWnd* view = CCamcorderPostExpWnd::Initialize1st(mCommonImpl, this, mCameraWnd);
  view->SetAlbumDB(mAlbumDB);
  if (existed) {
    view->WindowOpen();
  } else {
    view->Initialize2nd();
  }
}

void CCamcorderWnd::SaveRecordData() {
  PlayCameraSound(BIN_SOUND_CAMERA_CAMCORDER_END_0MUSICAL01, true);
  mCameraWnd->DrawLoadingWaitAlarm(TRUE);
  if (mTextLabel != nullptr) {
    const rect area = mTextLabel->cRect;
    CTRL_Delete_Control(mTextLabel, mWindow);
    mTextLabel = nullptr;
    UpdateWindow(&area);
  }
  ParsingDB(gVideoFilePath);
  OpenPostView();
  mCameraWnd->DrawLoadingWaitAlarm(FALSE);
}

void CCamcorderWnd::SaveRecordDataToBT() {
  PlayCameraSound(BIN_SOUND_CAMERA_CAMCORDER_END_0MUSICAL01, true);
  ParsingDB(gVideoFilePath);
}

void CCamcorderWnd::Lock_Key_OpenPlayer() {
  if (mAppLock) return;
  mAppLock = TRUE;
  OpenPostView();
}

void CCamcorderWnd::TerminatePlayerWnd(BOOL aCause) {
  // The view ends its own task, then reports back with ECMD_COMPLETE_EXIT_APPLICATION unless
  // the camera closes (a cause other than 0).
  if (CamcorderPostWnd == nullptr || gCamcorderQueue == nullptr) return;
  const UINT8 cause = aCause ? 1 : 0;
  SetCommand(gCamcorderQueue, ECMD_MAIN_CAMCORDER_UIEVENT, ECMD_POPUP_CLOSE_AND_EXIT_APPLICATION, &cause, 1,
             CMODE_SUSPEND);
}

void CCamcorderWnd::DeleteTimeLabel() {
  delete mTimeLabel;
  mTimeLabel = nullptr;
  PaintWindow();
}

void CCamcorderWnd::BackToPreview() {
  const bool interrupted = gCallStatus != 0 || gAlarmstatus != 0;
  if (!interrupted) mCameraModel->SetCamcorderState(ECAMVIEWFINDER);
  if (mTextLabel != nullptr) CTRL_Delete_Control(mTextLabel, mWindow);
  mTextLabel = nullptr;
  delete mTimeLabel;
  mTimeLabel = nullptr;
  if (mControlPanel != nullptr) mControlPanel->HideWindow();
  if (mRECTogglePic != nullptr) mRECTogglePic->HideControl();
  UpdatePreviewWindow();
  if (mRotateMode) RotateMode(1);
  PaintWindow();
  ShowWindow(nullptr);
  if (!interrupted) {
    const CamSetting_t* p = mCameraModel->GetPreviewSettings();
    CI_ReStartPreview(static_cast<UINT16>(p->SkinMode), static_cast<UINT16>(p->ZoomIndex),
                      static_cast<UINT16>(p->Brightness));
  }
  mAppLock = FALSE;
  if (!interrupted) Timer120Sec(TRUE);
  DBG_LINE(KGRAFIX, "[CCamcorderWnd] back to the viewfinder");
}

void CCamcorderWnd::DrawAndPreview() {
  if (mControlPanel != nullptr) mControlPanel->HideWindow();
  PaintWindow();
  UpdatePreviewWindow();
  if (TheSuperPage.HallSensing == 1) {
    mRotateMode = TRUE;
    RotateMode(1);
  }
  PaintWindow();
  ShowWindow(nullptr);
  if (mTimerActive) mTimerCancel = FALSE;
}
