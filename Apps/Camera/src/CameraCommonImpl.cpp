// The camera's shared indicators, counter and settings (see CameraCommonImpl.h).

#include "Apps/Camera/inc/CameraCommonImpl.h"

#include <cstdio>

#include "base/DBGUTL/debug.h"
#include "drivers/video/osd.h"

UINT8 gPowerStatus = 0;
UINT8 gCameraSleepStatus = 0;
INT32 gCountOffset = 320;

int GetUIPowerStatus() { return gPowerStatus; }
void SetUICameraSleepStatus(unsigned char status) { gCameraSleepStatus = status; }

namespace {
constexpr IMAGE_INDEX kDot = BMP_IMG_CAMERA_TOP_DOTBG_LINE;
constexpr IMAGE_INDEX kSweepL = BMP_IMG_CAMERA_BOT_SWEEP_LEFT;
constexpr IMAGE_INDEX kSweepR = BMP_IMG_CAMERA_BOT_SWEEP_RIGHT;
constexpr IMAGE_INDEX kRadio = BMP_IMG_CAMERA_RADIO_240X180;
constexpr IMAGE_INDEX kArrow = BMP_IMG_CAMERA_SIDE_ARROW;
constexpr IMAGE_INDEX kNum0 = BMP_IMG_CAMERA_ROTATE_NUM_00;
constexpr IMAGE_INDEX kSharp = BMP_IMG_CAMERA_ROTATE_NUM_SHARP;

// The counter: two current digits, the slash, two total digits, all 15 high at y 188.
constexpr INT32 kCountY = 188, kCountH = 15, kDigitW = 10, kSlashX = 206, kSlashW = 11;
constexpr INT32 kCurrentX[2] = {184, 194};
constexpr INT32 kTotalX[2] = {217, 227};
const CRect kCountBar(86, 189, 93, 14);

IMAGE_INDEX Digit(int d) {
  return static_cast<IMAGE_INDEX>(static_cast<INT32>(BMP_IMG_CAMERA_VIDEOPLAYER_TIME_00) + d * gCountOffset);
}

void HideCtrl(CTRL* c, bool hide) {
  if (c == nullptr) return;
  if (hide) {
    c->cAttrib |= HIDEATTR;
  } else {
    c->cAttrib &= ~HIDEATTR;
  }
}
}  // namespace

const CPictureStruct gCameraPic[kCameraPicCount] = {
    {kDot, 32, 2, 2, 25}, {kDot, 64, 2, 2, 25}, {kDot, 96, 2, 2, 25}, {kDot, 128, 2, 2, 25},
    {kDot, 160, 2, 2, 25}, {kDot, 192, 2, 2, 25}, {kDot, 223, 2, 2, 25},
    {BMP_IMG_CAMERA_TAP_ICON_OPTION, 0, 47, 28, 24}, {BMP_IMG_CAMERA_TAP_ICON_ARROW_LETF, 1, 34, 22, 13},
    {BMP_IMG_CAMERA_TAP_ICON_SETTING, 291, 47, 28, 24}, {BMP_IMG_CAMERA_TAP_ICON_ARROW_RIGHT, 297, 34, 22, 13},
    {kArrow, 6, 96, 13, 22}, {kArrow, 301, 96, 13, 22}, {BMP_IMG_CAMERA_SIDE_BRIGHT, 298, 123, 19, 19},
    {BMP_IMG_CAMERA_SIDE_ZOOM, 3, 123, 19, 19}, {kSweepL, 2, 217, 16, 13}, {kSweepR, 304, 217, 16, 13},
    {BMP_IMG_ALBUM_ALBUM_ROTATE, 294, 78, 24, 86}, {BMP_IMG_CAMERA_BOT_VIEWFINDER, 18, 210, 29, 28},
    {BMP_IMG_CAMERA_BOT_CENTER_SAVE, 147, 210, 21, 21}, {BMP_IMG_CAMERA_SEND, 147, 210, 29, 28},
    {BMP_IMG_CAMERA_BOT_DELETE, 277, 210, 29, 28}, {kSweepL, 2, 217, 16, 13}, {kSweepR, 304, 217, 16, 13},
    {kSweepL, 47, 187, 16, 13}, {kSweepR, 262, 187, 16, 13}, {kRadio, 0, 0, 320, 240}, {kRadio, 0, 0, 320, 240},
    {kRadio, 0, 0, 320, 240}, {BMP_IMG_ALBUM_ALBUM_ROTATE, 294, 78, 24, 86},
    {BMP_IMG_CAMERA_BOT_VIEWFINDER, 18, 210, 29, 28}, {BMP_IMG_CAMERA_BOT_CENTER_SAVE, 147, 210, 21, 21},
    {BMP_IMG_CAMERA_SEND, 147, 210, 29, 28}, {BMP_IMG_CAMERA_BOT_DELETE, 277, 210, 29, 28},
    {kSweepL, 2, 217, 16, 13}, {kSweepR, 304, 217, 16, 13}, {BMP_IMG_CAMERA_BOT_GOTOALBUM, 18, 210, 29, 28},
    {BMP_IMG_CAMERA_BOT_TAKE, 145, 210, 29, 28}, {BMP_IMG_CAMERA_BOT_RECORD, 273, 210, 29, 28},
    {kSweepL, 2, 217, 16, 13}, {kSweepR, 304, 217, 16, 13}, {BMP_IMG_CAMERA_BOT_TAKE, 145, 210, 29, 28},
    {BMP_IMG_CAMERA_GUIDELINEH, 0, 80, 320, 1}, {BMP_IMG_CAMERA_GUIDELINEH, 0, 159, 320, 1},
    {BMP_IMG_CAMERA_GUIDELINEV, 107, 0, 1, 240}, {BMP_IMG_CAMERA_GUIDELINEV, 212, 0, 1, 240},
    {BMP_IMG_CAMERA_SIDE_BRIGHT, 298, 123, 19, 19}, {BMP_IMG_CAMERA_SIDE_ZOOM, 3, 123, 19, 19},
    {kNum0, 299, 103, 16, 18}, {BMP_IMG_CAMERA_ROTATE_NUM_01, 1, 215, 16, 18},
    {BMP_IMG_CAMERA_ROTATE_NUM_02, 5, 103, 16, 18}, {BMP_IMG_CAMERA_ROTATE_NUM_03, 5, 84, 16, 18},
    {BMP_IMG_CAMERA_ROTATE_NUM_STAR, 303, 215, 16, 18}, {kSharp, 299, 84, 16, 18},
    {BMP_IMG_CAMERA_ROTATE_BOT_VIEWFINDER, 18, 210, 29, 28}, {BMP_IMG_CAMERA_ROTATE_BOT_DELECT, 273, 210, 29, 28},
    {BMP_IMG_CAMERA_ROTATE_ALBUM_ROTATE_R, 294, 78, 24, 86}, {BMP_IMG_CAMERA_BOT_CENTER_SAVE, 147, 210, 21, 21},
    {kNum0, 299, 122, 16, 18}, {BMP_IMG_CAMERA_ROTATE_NUM_01, 1, 215, 16, 18},
    {BMP_IMG_CAMERA_ROTATE_NUM_05, 130, 215, 16, 18}, {BMP_IMG_CAMERA_ROTATE_NUM_STAR, 302, 215, 16, 18},
    {kSharp, 299, 102, 16, 18}, {kSharp, 270, 102, 16, 18}, {kNum0, 270, 122, 16, 18}, {kArrow, 287, 112, 13, 22},
    {kSharp, 270, 102, 16, 18}, {kNum0, 270, 122, 16, 18}, {kArrow, 287, 112, 13, 22}, {kDot, 255, 2, 2, 25},
    {BMP_IMG_CAMERA_TOP_SCENE_MODE_NIGHT, 133, 2, 24, 25},
};

const CPictureStruct gCamcorderPic[kCamcorderPicCount] = {
    {kDot, 32, 2, 2, 25}, {kDot, 64, 2, 2, 25}, {kDot, 96, 2, 2, 25}, {kDot, 128, 2, 2, 25},
    {kDot, 160, 2, 2, 25}, {BMP_IMG_CAMERA_TAP_ICON_OPTION, 0, 47, 28, 24},
    {BMP_IMG_CAMERA_TAP_ICON_ARROW_LETF, 1, 34, 22, 13}, {BMP_IMG_CAMERA_TAP_ICON_SETTING, 291, 47, 28, 24},
    {BMP_IMG_CAMERA_TAP_ICON_ARROW_RIGHT, 297, 34, 22, 13}, {kArrow, 6, 96, 13, 22},
    {BMP_IMG_CAMERA_SIDE_ZOOM, 3, 123, 19, 19}, {kArrow, 301, 96, 13, 22},
    {BMP_IMG_CAMERA_SIDE_BRIGHT, 298, 123, 19, 19}, {kSweepL, 2, 217, 16, 13}, {kSweepR, 304, 217, 16, 13},
    {BMP_IMG_CAMERA_BOT_SEND, 18, 210, 29, 28}, {BMP_IMG_CAMERA_BOT_RECORD, 145, 210, 29, 28},
    {BMP_IMG_CAMERA_BOT_CHANGE_TAKE, 273, 210, 29, 28}, {BMP_IMG_CAMERA_GUIDELINEH, 0, 80, 320, 1},
    {BMP_IMG_CAMERA_GUIDELINEH, 0, 159, 320, 1}, {BMP_IMG_CAMERA_GUIDELINEV, 107, 0, 1, 240},
    {BMP_IMG_CAMERA_GUIDELINEV, 212, 0, 1, 240}, {kNum0, 299, 103, 16, 18},
    {BMP_IMG_CAMERA_ROTATE_NUM_01, 1, 215, 16, 18}, {BMP_IMG_CAMERA_ROTATE_NUM_02, 5, 103, 16, 18},
    {BMP_IMG_CAMERA_ROTATE_NUM_03, 5, 84, 16, 18}, {BMP_IMG_CAMERA_ROTATE_NUM_STAR, 303, 215, 16, 18},
    {kSharp, 299, 84, 16, 18},
};

#define WB_PICTURES                                                                               \
  BMP_IMG_CAMERA_TOP_WB_AUTO, BMP_IMG_CAMERA_TOP_WB_CLOUD, BMP_IMG_CAMERA_TOP_WB_SUN,             \
      BMP_IMG_CAMERA_TOP_WB_TUNGSTEN, BMP_IMG_CAMERA_TOP_WBB_FLUO
#define TIMER_PICTURES \
  BMP_IMG_CAMERA_TOP_TIMER_3SEC, BMP_IMG_CAMERA_TOP_TIMER_5SEC, BMP_IMG_CAMERA_TOP_TIMER_10SEC
#define METERING_PICTURES BMP_IMG_CAMERA_TOP_SET_CENTER_WEIGHTED, BMP_IMG_CAMERA_TOP_SET_METERINGEXPOSURE
#define SHOOTING_PICTURES                                                                            \
  BMP_IMG_CAMERA_TOP_TAKESAVE, BMP_IMG_CAMERA_TOP_AUTOSAVE, BMP_IMG_CAMERA_TOP_MOSAIC,               \
      BMP_IMG_CAMERA_TOP_MULTI1_HIGH, BMP_IMG_CAMERA_TOP_MULTI2_HIGH, BMP_IMG_CAMERA_TOP_MULTI3_HIGH, \
      BMP_IMG_CAMERA_TOP_MULTI1, BMP_IMG_CAMERA_TOP_MULTI2, BMP_IMG_CAMERA_TOP_MULTI3

const CMultiToggleStruct gCamTogglePic[kCameraToggleCount] = {
    {{BMP_IMG_CAMERA_TOP_CAMERA, BMP_IMG_CAMERA_TOP_CAMCORDER}, 2, 2, 30, 25, 0, 0},
    {{BMP_IMG_CAMERA_TOP_SIZE_1600X1200, BMP_IMG_CAMERA_TOP_SIZE_1280X960, BMP_IMG_CAMERA_TOP_SIZE_1024X768,
      BMP_IMG_CAMERA_TOP_SIZE_800X600, BMP_IMG_CAMERA_TOP_SIZE_640X480, BMP_IMG_CAMERA_TOP_SIZE_320X240,
      BMP_IMG_CAMERA_TOP_SIZE_176X144},
     34, 2, 29, 25, 0, 3},
    {{BMP_IMG_CAMERA_TOP_QUALITY1, BMP_IMG_CAMERA_TOP_QUALITY2, BMP_IMG_CAMERA_TOP_QUALITY3,
      BMP_IMG_CAMERA_TOP_QUALITY4},
     69, 2, 24, 25, 0, 0},
    {{BMP_IMG_CAMERA_TOP_ISO_100, BMP_IMG_CAMERA_TOP_ISO_200, BMP_IMG_CAMERA_TOP_ISO_400, BMP_IMG_CAMERA_TOP_ISO_AUTO},
     101, 2, 23, 25, 0, 3},
    {{METERING_PICTURES}, 130, 2, 28, 25, 0, 0},
    {{WB_PICTURES}, 165, 2, 25, 25, 0, 2},
    {{SHOOTING_PICTURES}, 194, 2, 30, 25, 0, 0},
    {{TIMER_PICTURES}, 225, 2, 30, 25, 0, 0},
    {{BMP_IMG_CAMERA_BOT_GOTOALBUM, BMP_IMG_CAMERA_BOT_GOTOALBUM}, 18, 210, 29, 28, 0, 0},
    {{BMP_IMG_CAMERA_BOT_CHANGE_RECORD, BMP_IMG_CAMERA_BOT_CHANGE_RECORD}, 273, 210, 29, 28, 0, 0},
    {{BMP_IMG_CAMERA_BOT_TAKE, BMP_IMG_CAMERA_BOT_TAKE}, 145, 210, 29, 28, 0, 0},
};

const CMultiToggleStruct gRecordTogglePic[kCamcorderToggleCount] = {
    {{BMP_IMG_CAMERA_TOP_CAMCORDER, BMP_IMG_CAMERA_TOP_CAMERA}, 2, 2, 30, 25, 0, 0},
    {{BMP_IMG_CAMERA_TOP_SIZE_320X240, BMP_IMG_CAMERA_TOP_SIZE_176X144, BMP_IMG_CAMERA_TOP_SIZE_128X96},
     34, 2, 29, 25, 0, 0},
    {{WB_PICTURES}, 67, 2, 25, 25, 0, 2},
    {{BMP_IMG_CAMERA_TOP_MMS, BMP_IMG_CAMERA_TOP_MMS_10SEC, BMP_IMG_CAMERA_TOP_MMS_30SEC, BMP_IMG_CAMERA_TOP_MMS_FULL},
     98, 2, 28, 25, 0, 3},
    {{BMP_IMG_CAMERA_TOP_AUDIO1_OFF, BMP_IMG_CAMERA_TOP_AUDIO1_ON}, 130, 2, 28, 25, 0, 1},
    {{TIMER_PICTURES}, 162, 2, 30, 25, 0, 0},
    {{BMP_IMG_CAMERA_CAMCORDER_REC, BMP_IMG_CAMERA_CAMCORDER_REC2}, 10, 32, 43, 22, 0, 1},
};

const CMultiToggleStruct gCamNightTogglePic[4] = {
    {{METERING_PICTURES}, 162, 2, 28, 25, 0, 0},
    {{WB_PICTURES}, 196, 2, 25, 25, 0, 2},
    {{SHOOTING_PICTURES}, 225, 2, 30, 25, 0, 0},
    {{TIMER_PICTURES}, 257, 2, 30, 25, 0, 0},
};

CCameraCommonImpl::CCameraCommonImpl(CCameraWnd* pCameraWnd) : mCameraWnd(pCameraWnd) {
  mCameraModel = new CCameraModel;
  mCTRLManager = new CNodeManager;
  InitCamcorder();
}

CCameraCommonImpl::~CCameraCommonImpl() {
  delete mCTRLManager;
  delete mCameraModel;
  delete mCamSettingDB;
  delete mCamOptionDB;
  DeleteCounterControl();
}

void CCameraCommonImpl::InitCamcorder() {
  mRecordWnd = nullptr;
  mRecordPostExpWnd = nullptr;
  mCamcorderCTRLManager = nullptr;
  for (auto*& p : mRecordCurrentCount) p = nullptr;
  for (auto*& p : mRecordTotalCount) p = nullptr;
  mRecordSlash = nullptr;
  mRecordCountBg = nullptr;
  mRecordTmpProgBar = nullptr;
  mRecordSettingDB = nullptr;
  mRecordOptionDB = nullptr;
}

void CCameraCommonImpl::InitCamcorder2() {
  if (mCamcorderCTRLManager == nullptr) mCamcorderCTRLManager = new CNodeManager;
}

void CCameraCommonImpl::ClearCamcorderNodes() {
  delete mCamcorderCTRLManager;
  mCamcorderCTRLManager = nullptr;
  // The camcorder's counter pictures go with its window; the shown set forgets them.
  for (int i = 0; i < 2; ++i) {
    if (mCurrentCount[i] == mRecordCurrentCount[i]) mCurrentCount[i] = nullptr;
    if (mTotalCount[i] == mRecordTotalCount[i]) mTotalCount[i] = nullptr;
    delete mRecordCurrentCount[i];
    mRecordCurrentCount[i] = nullptr;
    delete mRecordTotalCount[i];
    mRecordTotalCount[i] = nullptr;
  }
  if (mSlash == mRecordSlash) mSlash = nullptr;
  if (mTmpProgBar == mRecordTmpProgBar) mTmpProgBar = nullptr;
  delete mRecordSlash;
  mRecordSlash = nullptr;
  delete mRecordTmpProgBar;
  mRecordTmpProgBar = nullptr;
}

void CCameraCommonImpl::DeleteCamcorder() {
  delete mCamcorderCTRLManager;
  mCamcorderCTRLManager = nullptr;
  for (auto*& p : mRecordCurrentCount) {
    delete p;
    p = nullptr;
  }
  for (auto*& p : mRecordTotalCount) {
    delete p;
    p = nullptr;
  }
  delete mRecordSlash;
  mRecordSlash = nullptr;
  delete mRecordTmpProgBar;
  mRecordTmpProgBar = nullptr;
  delete mRecordCountBg;
  mRecordCountBg = nullptr;
  delete mRecordSettingDB;
  mRecordSettingDB = nullptr;
  delete mRecordOptionDB;
  mRecordOptionDB = nullptr;
}

void CCameraCommonImpl::LoadSettings(CamMode aCamMode) {
  if (aCamMode == ECamcorder) {
    if (mRecordSettingDB == nullptr) mRecordSettingDB = new CamcorderSettingDB;
    if (mRecordOptionDB == nullptr) mRecordOptionDB = new CamcorderOptionDB;
    mCameraModel->LoadCamcorderSettings(mRecordSettingDB, mRecordOptionDB);
    return;
  }
  if (mCamSettingDB == nullptr) mCamSettingDB = new CameraSettingDB;
  if (mCamOptionDB == nullptr) mCamOptionDB = new CameraOptionDB;
  mCameraModel->LoadCameraSettings(mCamSettingDB, mCamOptionDB);
}

void CCameraCommonImpl::SetWindow(TK_WINDOW pWnd, WindowType aType) {
  switch (aType) {
    case EPREVIEWWND: mPrevWnd = pWnd; break;
    case EPOSTCAPTUREWND: mPostExpWnd = pWnd; break;
    case ERECORDWND: mRecordWnd = pWnd; break;
    case EPOSTRECORDWND: mRecordPostExpWnd = pWnd; break;
    default: break;
  }
}

TK_WINDOW CCameraCommonImpl::GetWindow(WindowType aType) {
  switch (aType) {
    case EPREVIEWWND: mReturnWnd = mPrevWnd; break;
    case EPOSTCAPTUREWND: mReturnWnd = mPostExpWnd; break;
    case ERECORDWND: mReturnWnd = mRecordWnd; break;
    case EPOSTRECORDWND: mReturnWnd = mRecordPostExpWnd; break;
    default: break;
  }
  return mReturnWnd;
}

CameraState CCameraCommonImpl::CameraStop() {
  const CameraState state = mCameraModel->GetCameraState();
  // A capture or a save has already stopped the preview.
  if (state != ECAPTURE && state != ESAVING) CI_PreviewStop();
  CI_PowerOff();
  gPowerStatus = 0;
  gCameraSleepStatus = 0;
  H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 0);
  mCameraModel->SetCameraState(EPOWEROFF);
  return state;
}

bool CCameraCommonImpl::Recording() const { return mCameraModel->GetCameraState() == ERECORDING; }

CNodeManager* CCameraCommonImpl::Manager() {
  return Recording() && mCamcorderCTRLManager != nullptr ? mCamcorderCTRLManager : mCTRLManager;
}

void CCameraCommonImpl::DrawIndicator(CCamSettings*, CPictureBoxBase** pPic, CControlGrafixWnd* pWindow, INT* pIndex) {
  const bool recording = Recording();
  const CPictureStruct* table = recording ? gCamcorderPic : gCameraPic;
  const INT entries = recording ? kCamcorderPicCount : kCameraPicCount;
  const INT ownSlots = recording ? 17 : 16;
  CNodeManager* manager = Manager();
  INT highSlot = 0;
  for (INT* index = pIndex; *index != EID_NULL; ++index) {
    const INT id = *index;
    if (id < 0 || id >= entries) continue;
    CPictureBoxBase** slot = id <= ownSlots ? &pPic[id] : &pPic[highSlot++];
    if (*slot != nullptr) continue;
    auto* box = new CPictureBoxBase(pWindow);
    box->SetData(&table[id]);
    CTRL* ctrl = box->PrepareControl(static_cast<INT32>(pWindow->GetCTLID(TRUE)));
    box->isShowControl = TRUE;
    *slot = box;
    manager->AddNode(new CNode(id, ctrl));
  }
}

void CCameraCommonImpl::drawIndicator2(CPictureStruct* pic, CPictureBoxBase** pBase, CControlGrafixWnd* pWindow,
                                       INT pIndex) {
  CNodeManager* manager = Manager();
  delete *pBase;
  *pBase = nullptr;
  if (manager->SearchNode(pIndex) != nullptr) {
    DBG_LINE(KGRAFIX, "[CAMERA drawIndicator2]DUPLICATE node : %d.", pIndex);
    manager->DeleteNode(pIndex);
  }
  auto* box = new CPictureBoxBase(pWindow);
  box->SetData(pic);
  CTRL* ctrl = box->PrepareControl(static_cast<INT32>(pWindow->GetCTLID(TRUE)));
  box->isShowControl = TRUE;
  *pBase = box;
  manager->AddNode(new CNode(pIndex, ctrl));
}

void CCameraCommonImpl::UpdateIndicator(INT* pIndex, CamIndicator aIndicator, CControlGrafixWnd* pWindow) {
  for (INT* index = pIndex; *index != EID_NULL; ++index) {
    CNodeManager* manager = Manager();
    CNode* node = manager->SearchNode(*index);
    if (node == nullptr) continue;
    auto* ctrl = static_cast<CTRL*>(node->mInstance);
    switch (aIndicator) {
      case EHIDE: HideCtrl(ctrl, true); break;
      case EUNHIDE: HideCtrl(ctrl, false); break;
      case EUPDATENOW:
        if (ctrl != nullptr && pWindow != nullptr) pWindow->UpdateWindowRect(&ctrl->cRect);
        break;
      case EDELETE: manager->DeleteNode(*index); break;
      default: break;
    }
  }
}

void CCameraCommonImpl::DrawToggleIndicator(CCamSettings*, CPictureBoxMultiToggle** pPic, CControlGrafixWnd* pWindow,
                                            INT* pIndex) {
  const bool recording = Recording();
  for (int i = 0; i < kCameraToggleCount; ++i) {
    mCamToggles[i] = gCamTogglePic[i];
    mCamToggles[i].mID = static_cast<INT32>(pWindow->GetCTLID(TRUE));
  }
  for (int i = 0; i < kCamcorderToggleCount; ++i) {
    mRecordToggles[i] = gRecordTogglePic[i];
    mRecordToggles[i].mID = static_cast<INT32>(pWindow->GetCTLID(TRUE));
  }
  CMultiToggleStruct* table = recording ? mRecordToggles : mCamToggles;
  const INT entries = recording ? kCamcorderToggleCount : kCameraToggleCount;
  for (INT* index = pIndex; *index != EID_Tog_NULL; ++index) {
    const INT id = *index;
    if (id < 0 || id >= entries) continue;
    auto* toggle = new CPictureBoxMultiToggle(pWindow);
    pPic[id] = toggle;
    SetDefaultSetting(id, &table[id]);
    toggle->SetData(&table[id]);
    toggle->PrepareControl();
    toggle->isShowControl = TRUE;
  }
}

void CCameraCommonImpl::SetDefaultSetting(INT aIndex, CMultiToggleStruct* pToggleStruct) {
  const CameraState state = mCameraModel->GetCameraState();
  if (state == ECAPTURE) return;
  if (state == ERECORDING) {
    const CRecordViewfinderOptions* r = mCameraModel->GetRecordViewfinderOptions();
    if (r == nullptr) return;
    switch (aIndex) {
      case EID_CamSize: pToggleStruct->mCurrentIndexCount = r->Size; break;
      case EID_CamWB: pToggleStruct->mCurrentIndexCount = r->WhiteBalance; break;
      case EID_CamSave: pToggleStruct->mCurrentIndexCount = r->RecordingMode; break;
      case EID_CamAudio: pToggleStruct->mCurrentIndexCount = r->RecordAudio; break;
      default: break;
    }
    return;
  }
  const CCamViewfinderOptions* v = mCameraModel->GetViewfinderOptions();
  const CCamSettings* s = mCameraModel->GetCameraSettings();
  if (v == nullptr || s == nullptr) return;
  switch (aIndex) {
    case EID_Size: pToggleStruct->mCurrentIndexCount = v->Size; break;
    case EID_Quality: pToggleStruct->mCurrentIndexCount = s->Quality; break;
    case EID_ISO: pToggleStruct->mCurrentIndexCount = v->ISO; break;
    case EID_ExpMetering: pToggleStruct->mCurrentIndexCount = s->ExposureMetering; break;
    case EID_WB: pToggleStruct->mCurrentIndexCount = v->WhiteBalance; break;
    case EID_Shooting_Mode:
      if (v->ShootingMode == MULTISHOT && v->Frames != 1) {
        // Six, nine and fifteen shots show the three multi-shot pictures from the last one back.
        if (v->MultiShotMode <= 2) pToggleStruct->mCurrentIndexCount = static_cast<UINT8>(8 - v->MultiShotMode);
      } else {
        pToggleStruct->mCurrentIndexCount = s->SingleShotMode;
      }
      break;
    default: break;
  }
}

void CCameraCommonImpl::UpdateToggleIndicator(INT* pIndex, UINT8 aIndexCount, CamIndicator aIndicator,
                                              CPictureBoxMultiToggle** pPic) {
  for (INT* index = pIndex; *index != EID_Tog_NULL; ++index) {
    CPictureBoxMultiToggle* toggle = pPic[*index];
    if (toggle == nullptr) continue;
    switch (aIndicator) {
      case ETOGGLEHIDE: toggle->HideControl(); break;
      case ETOGGLEUNHIDE: toggle->ShowControl(); break;
      case ETOGGLE: toggle->ToggleTo(aIndexCount); break;
      default: break;
    }
  }
}

void CCameraCommonImpl::ChangeNightShotMode(BOOL aNightShotMode, CPictureBoxMultiToggle** pPic,
                                            CControlGrafixWnd* pWindow) {
  for (int i = 0; i < 4; ++i) {
    mNightToggles[i] = gCamNightTogglePic[i];
    mNightToggles[i].mID = static_cast<INT32>(pWindow->GetCTLID(TRUE));
  }
  for (int slot = EID_ExpMetering; slot <= EID_Timer; ++slot) {
    delete pPic[slot];
    pPic[slot] = nullptr;
  }
  if (aNightShotMode) {
    for (int slot = EID_ExpMetering; slot <= EID_Timer; ++slot) {
      CMultiToggleStruct& entry = mNightToggles[slot - EID_ExpMetering];
      auto* toggle = new CPictureBoxMultiToggle(pWindow);
      pPic[slot] = toggle;
      SetDefaultSetting(slot, &entry);
      toggle->SetData(&entry);
      toggle->PrepareControl();
      toggle->isShowControl = TRUE;
    }
    return;
  }
  INT list[] = {EID_ExpMetering, EID_WB, EID_Shooting_Mode, EID_Timer, EID_Tog_NULL};
  DrawToggleIndicator(nullptr, pPic, pWindow, list);
}

void CCameraCommonImpl::SetPictureStruct(CPictureStruct* pStruct, IMAGE_INDEX aImage, INT32 x, INT32 y, INT32 width,
                                         INT32 height) {
  *pStruct = CPictureStruct{aImage, x, y, width, height};
}

void CCameraCommonImpl::InitCountIndicator(CAsyncTimerContainer*, CControlGrafixWnd* aWindow) {
  for (int i = 0; i < 2; ++i) {
    delete mCurrentCount[i];
    SetPictureStruct(&mCurrentStruct[i], Digit(0), kCurrentX[i], kCountY, kDigitW, kCountH);
    mCurrentCount[i] = new CPictureBoxBase(aWindow);
    mCurrentCount[i]->SetAndPrepare(&mCurrentStruct[i], static_cast<INT32>(aWindow->GetCTLID(TRUE)));
    delete mTotalCount[i];
    SetPictureStruct(&mTotalStruct[i], Digit(0), kTotalX[i], kCountY, kDigitW, kCountH);
    mTotalCount[i] = new CPictureBoxBase(aWindow);
    mTotalCount[i]->SetAndPrepare(&mTotalStruct[i], static_cast<INT32>(aWindow->GetCTLID(TRUE)));
  }
  delete mSlash;
  SetPictureStruct(&mSlashStruct, BMP_IMG_CAMERA_TOP_TIMER_NUMBER_SLASH, kSlashX, kCountY, kSlashW, kCountH);
  mSlash = new CPictureBoxBase(aWindow);
  mSlash->SetAndPrepare(&mSlashStruct, static_cast<INT32>(aWindow->GetCTLID(TRUE)));
  delete mTmpProgBar;
  mTmpProgBar = new CProgressBar(aWindow);
  mTmpProgBar->SetData(kCountBar, ECameraProgressBarStyle);
  mIsHideCount = FALSE;
  mTmpProgBar->PrepareControl();
  SetCountData();
}

void CCameraCommonImpl::SetTwoDigits(INT32 aValue, CPictureStruct* aStructs, CPictureBoxBase** aBoxes) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", static_cast<int>(aValue > 99 ? 99 : aValue < 0 ? 0 : aValue));
  for (int i = 0; i < 2; ++i) {
    aStructs[i].mImageIndex = Digit(text[i] - '0');
    if (aBoxes[i] == nullptr) continue;
    aBoxes[i]->SetData(&aStructs[i]);
    aBoxes[i]->PrepareControl(aBoxes[i]->GetID());
  }
}

void CCameraCommonImpl::SetCurrentCount(INT32 aValue) { SetTwoDigits(aValue, mCurrentStruct, mCurrentCount); }
void CCameraCommonImpl::SetTotalCount(INT32 aValue) { SetTwoDigits(aValue, mTotalStruct, mTotalCount); }

void CCameraCommonImpl::UpdateCountBar(INT32 aCurrentValue, INT32 aTotalValue) {
  if (mIsHideCount) return;
  SetCurrentCount(aCurrentValue);
  SetTotalCount(aTotalValue);
  if (mTmpProgBar == nullptr) return;
  mTmpProgBar->SetFullTime(aTotalValue * 1000);
  mTmpProgBar->SetCurTime(aCurrentValue * 1000);
  mTmpProgBar->DrawProgressBar();
}

void CCameraCommonImpl::HideCountBar() {
  if (mTmpProgBar != nullptr) mTmpProgBar->Hide();
  if (mSlash != nullptr) mSlash->HideControl();
  for (int i = 0; i < 2; ++i) {
    if (mCurrentCount[i] != nullptr) mCurrentCount[i]->HideControl();
    if (mTotalCount[i] != nullptr) mTotalCount[i]->HideControl();
  }
  mIsHideCount = TRUE;
}

void CCameraCommonImpl::UnhideCountBar() {
  if (mTmpProgBar != nullptr) mTmpProgBar->UnHide();
  if (mSlash != nullptr) mSlash->ShowControl();
  for (int i = 0; i < 2; ++i) {
    if (mCurrentCount[i] != nullptr) mCurrentCount[i]->ShowControl();
    if (mTotalCount[i] != nullptr) mTotalCount[i]->ShowControl();
  }
  mIsHideCount = FALSE;
}

void CCameraCommonImpl::SetCountData() {
  const bool camcorder = mCameraModel->GetPreviewSettings() != nullptr && mCameraModel->GetPreviewSettings()->CamMode == 1;
  CPictureBoxBase** current = camcorder ? mRecordCurrentCount : mCamCurrentCount;
  CPictureBoxBase** total = camcorder ? mRecordTotalCount : mCamTotalCount;
  for (int i = 0; i < 2; ++i) {
    current[i] = mCurrentCount[i];
    total[i] = mTotalCount[i];
  }
  (camcorder ? mRecordSlash : mCamSlash) = mSlash;
  (camcorder ? mRecordTmpProgBar : mCamTmpProgBar) = mTmpProgBar;
}

void CCameraCommonImpl::ChangeCountData() {
  const bool camcorder = mCameraModel->GetPreviewSettings() != nullptr && mCameraModel->GetPreviewSettings()->CamMode == 1;
  CPictureBoxBase** current = camcorder ? mRecordCurrentCount : mCamCurrentCount;
  CPictureBoxBase** total = camcorder ? mRecordTotalCount : mCamTotalCount;
  for (int i = 0; i < 2; ++i) {
    mCurrentCount[i] = current[i];
    mTotalCount[i] = total[i];
  }
  mSlash = camcorder ? mRecordSlash : mCamSlash;
  mTmpProgBar = camcorder ? mRecordTmpProgBar : mCamTmpProgBar;
}

void CCameraCommonImpl::DeleteCounterControl() {
  for (int i = 0; i < 2; ++i) {
    delete mCamCurrentCount[i];
    mCamCurrentCount[i] = nullptr;
    delete mCamTotalCount[i];
    mCamTotalCount[i] = nullptr;
  }
  delete mCamSlash;
  mCamSlash = nullptr;
  delete mCamTmpProgBar;
  mCamTmpProgBar = nullptr;
  delete mCamCountBg;
  mCamCountBg = nullptr;
  for (int i = 0; i < 2; ++i) {
    mCurrentCount[i] = nullptr;
    mTotalCount[i] = nullptr;
  }
  mSlash = nullptr;
  mTmpProgBar = nullptr;
}
