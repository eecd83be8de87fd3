// The camera's settings model (see CameraModel.h).

#include "Apps/Camera/inc/CameraModel.h"

#include "Apps/Common/inc/DataManager.h"

UINT8 gSelectedTflash = 0;
UINT8 gRecordMode = 0;

CCameraModel::CCameraModel() = default;

CCameraModel::~CCameraModel() {
  delete mPrevSetting;
  delete mCamSetting;
  delete mCamViewfinderOption;
  DeleteCamcorder();
}

void CCameraModel::LoadCameraSettings(CameraSettingDB* aSettingDB, CameraOptionDB* aOptionDB) {
  mCameraSettingDB = aSettingDB;
  mCameraOptionDB = aOptionDB;
  mCurrentCamMode = ECAMERA;
  CreateOptionSetting();
  ReadSettingDB();
  gSelectedTflash = mCamSetting->DefaultStorage == 1 ? 1 : 0;
  ReadOptionDB();
  DefaultSettings();
}

void CCameraModel::LoadCamcorderSettings(CamcorderSettingDB* aSettingDB, CamcorderOptionDB* aOptionDB) {
  mRecordSettingDB = aSettingDB;
  mRecordOptionDB = aOptionDB;
  mCurrentCamMode = ECamcorder;
  CreateOptionSetting();
  ReadSettingDB();
  ReadOptionDB();
  DefaultSettings();
}

void CCameraModel::ChangeCamMode(CamMode aMode) {
  mCurrentCamMode = aMode;
  DefaultSettings();
}

void CCameraModel::CreateOptionSetting() {
  if (mPrevSetting == nullptr) mPrevSetting = new CamSetting_t{};
  if (mCurrentCamMode == ECAMERA) {
    delete mCamSetting;
    delete mCamViewfinderOption;
    mCamSetting = new CCamSettings{};
    mCamViewfinderOption = new CCamViewfinderOptions{};
    return;
  }
  if (mRecordSetting == nullptr) mRecordSetting = new CRecordSettings{};
  // The camcorder's options live for the whole run once read: a change made in the camcorder
  // survives a visit to the camera.
  if (mRecordViewfinderOption != nullptr) {
    mCheckRecord = TRUE;
  } else {
    mRecordViewfinderOption = new CRecordViewfinderOptions{};
    mCheckRecord = FALSE;
  }
}

void CCameraModel::ReadSettingDB() {
  if (mCurrentCamMode == ECAMERA) {
    if (mCameraSettingDB != nullptr) mCameraSettingDB->GetSettings(mCamSetting);
  } else if (mRecordSettingDB != nullptr) {
    mRecordSettingDB->GetSettings(mRecordSetting);
  }
}

void CCameraModel::ReadOptionDB() {
  if (mCurrentCamMode == ECAMERA) {
    CCamOptions options;
    if (mCameraOptionDB != nullptr) mCameraOptionDB->GetOptions(&options);
    CCamViewfinderOptions& v = *mCamViewfinderOption;
    v.Size = options.Size;
    v.ViewfinderMode = options.Display;
    v.ISO = options.ISO;
    v.WhiteBalance = options.WhiteBalance;
    v.ShootingMode = SINGLESHOT;
    v.SingleSotMode = mCamSetting->SingleShotMode;
    v.MultiShotMode = kNoMultiShot;
    v.CAMTimer = Timer_OFF;
    v.Effects = 0;
    v.Frames = 0;
    v.Zoom = 0;
    v.Brightness = kMiddleBrightness;
    return;
  }
  if (mCheckRecord) return;
  CRecordOptions options;
  if (mRecordOptionDB != nullptr) mRecordOptionDB->GetOptions(&options);
  CRecordViewfinderOptions& v = *mRecordViewfinderOption;
  v.Size = options.Size;
  v.WhiteBalance = options.WhiteBalance;
  v.RecordAudio = options.RecordAudio;
  v.RecordingMode = options.RecordingMode;
  v.ViewfinderMode = options.Display;
  v.Timer = Timer_OFF;
  v.Effects = 0;
  v.Brightness = kMiddleBrightness;
  v.Zoom = 0;
}

void CCameraModel::DefaultSettings() {
  if (mPrevSetting == nullptr || mCamViewfinderOption == nullptr || mCamSetting == nullptr) return;
  if (mCurrentCamMode == ECamcorder && (mRecordViewfinderOption == nullptr || mRecordSetting == nullptr)) return;
  CamSetting_t& p = *mPrevSetting;
  const CCamViewfinderOptions& cam = *mCamViewfinderOption;
  if (mCurrentCamMode == ECamcorder) {
    CRecordViewfinderOptions& rec = *mRecordViewfinderOption;
    rec.Zoom = cam.Zoom;
    rec.Brightness = cam.Brightness;
    rec.Effects = cam.Effects;
    firstStart = FALSE;
    p = CamSetting_t{};
    p.CamMode = 1;
    p.SkinMode = rec.ViewfinderMode;
    p.ISO = cam.ISO;
    p.NightShot = 0;
    p.WhiteBalance = rec.WhiteBalance;
    p.Brightness = rec.Brightness;
    p.Effect = rec.Effects;
    p.Metering_Exposure = mCamSetting->ExposureMetering;
    // The camcorder's three levels take the capture codes of fine, normal and economy.
    p.Quality = mRecordSetting->Quality + 1u;
    p.Size = rec.Size;
    p.ZoomIndex = rec.Zoom;
    mCameraState = ERECORDING;
    return;
  }
  if (mCurrentCamMode != ECAMERA) return;
  if (!firstStart && mRecordViewfinderOption != nullptr) {
    mCamViewfinderOption->Zoom = mRecordViewfinderOption->Zoom;
    mCamViewfinderOption->Brightness = mRecordViewfinderOption->Brightness;
    mCamViewfinderOption->Effects = mRecordViewfinderOption->Effects;
  }
  p = CamSetting_t{};
  p.CamMode = 0;
  p.SkinMode = cam.ViewfinderMode;
  p.ISO = cam.ISO;
  p.NightShot = mCamSetting->NightShot;
  p.WhiteBalance = cam.WhiteBalance;
  p.Brightness = cam.Brightness;
  p.Effect = cam.Effects;
  p.Metering_Exposure = mCamSetting->ExposureMetering;
  p.Quality = mCamSetting->Quality;
  p.Size = cam.Size;
  p.ZoomIndex = cam.Zoom;
  mCameraState = EPREVIEW;
}

void CCameraModel::SetSettings() {
  SetOptionDB();
  SetSettingDB();
}

void CCameraModel::SetOptionDB() {
  if (mCurrentCamMode == ECAMERA) {
    if (mCameraOptionDB == nullptr || mCamViewfinderOption == nullptr) return;
    CCamOptions o;
    o.Size = mCamViewfinderOption->Size;
    o.Display = mCamViewfinderOption->ViewfinderMode;
    o.ISO = mCamViewfinderOption->ISO;
    o.WhiteBalance = mCamViewfinderOption->WhiteBalance;
    mCameraOptionDB->SetOptions(&o);
    return;
  }
  if (mRecordOptionDB == nullptr || mRecordViewfinderOption == nullptr) return;
  CRecordOptions o;
  o.Size = mRecordViewfinderOption->Size;
  o.RecordingMode = mRecordViewfinderOption->RecordingMode;
  o.Display = mRecordViewfinderOption->ViewfinderMode;
  o.RecordAudio = mRecordViewfinderOption->RecordAudio;
  o.WhiteBalance = mRecordViewfinderOption->WhiteBalance;
  mRecordOptionDB->SetOptions(&o);
}

void CCameraModel::SetSettingDB() {
  if (mCurrentCamMode == ECAMERA) {
    WriteCameraSettings();
  } else {
    WriteCamcorderSettings();
  }
}

void CCameraModel::DropMissingCard(UINT8* aStorage) {
  if (gTflashStatus == 0 && *aStorage == 1) {
    *aStorage = 0;
    gSelectedTflash = 0;
  }
}

void CCameraModel::WriteCameraSettings() {
  if (mCameraSettingDB == nullptr || mCamSetting == nullptr) return;
  DropMissingCard(&mCamSetting->DefaultStorage);
  mCameraSettingDB->SetSettings(mCamSetting);
}

void CCameraModel::WriteCamcorderSettings() {
  if (mRecordSettingDB == nullptr || mRecordSetting == nullptr) return;
  DropMissingCard(&mRecordSetting->DefaultStorage);
  mRecordSettingDB->SetSettings(mRecordSetting);
}

void CCameraModel::SaveDBCameraCamcorder() {
  const CamMode mode = mCurrentCamMode;
  // Options first, then settings, each only for a mode this run has loaded.
  if (mCamViewfinderOption != nullptr) {
    mCurrentCamMode = ECAMERA;
    SetOptionDB();
  }
  if (mRecordViewfinderOption != nullptr) {
    mCurrentCamMode = ECamcorder;
    SetOptionDB();
  }
  mCurrentCamMode = mode;
  WriteCameraSettings();
  WriteCamcorderSettings();
}

void CCameraModel::SetCamcorderState(CamcorderState aState) {
  mCamcorderState = aState;
  gRecordMode = aState;
}

void CCameraModel::SetCommonPrevSettingZoom(UINT8 aValue) {
  if (mCamViewfinderOption != nullptr) mCamViewfinderOption->Zoom = aValue;
}
void CCameraModel::SetCommonPrevSettingBrightness(UINT8 aValue) {
  if (mCamViewfinderOption != nullptr) mCamViewfinderOption->Brightness = aValue;
}
void CCameraModel::SetCommonPrevSettingEffect(UINT8 aValue) {
  if (mCamViewfinderOption != nullptr) mCamViewfinderOption->Effects = aValue;
}

void CCameraModel::DeleteCamcorder() {
  delete mRecordSetting;
  mRecordSetting = nullptr;
  delete mRecordViewfinderOption;
  mRecordViewfinderOption = nullptr;
}
