// The camera application's settings model: the four one-row settings tables of the camera and
// the camcorder, the viewfinder options of both, and the preview settings the capture interface
// starts with. Zoom, brightness and effect are common to the two modes and never stored.

#pragma once

#include "Apps/Camera/inc/CameraData.h"
#include "FSDB/MediaDB/SettingDB.h"

// The global copy of the camcorder state, which the model writes on every change (2 or 4: a
// recording runs); the camera's closing also marks it 7 or 9, and the TV output reads it.
extern UINT8 gRecordMode;

class CCameraModel {
 public:
  CCameraModel();
  virtual ~CCameraModel();

  void LoadCameraSettings(CameraSettingDB* aSettingDB, CameraOptionDB* aOptionDB);
  void LoadCamcorderSettings(CamcorderSettingDB* aSettingDB, CamcorderOptionDB* aOptionDB);
  void ChangeCamMode(CamMode aMode);
  void DefaultSettings();
  void SetSettings();
  void SetOptionDB();
  void SetSettingDB();
  void ReadOptionDB();
  void ReadSettingDB();
  void CreateOptionSetting();
  void SaveDBCameraCamcorder();
  void DeleteCamcorder();

  CamSetting_t* GetPreviewSettings() { return mPrevSetting; }
  CCamSettings* GetCameraSettings() { return mCamSetting; }
  CCamViewfinderOptions* GetViewfinderOptions() { return mCamViewfinderOption; }
  CRecordSettings* GetRecordSettings() { return mRecordSetting; }
  CRecordViewfinderOptions* GetRecordViewfinderOptions() { return mRecordViewfinderOption; }
  void SetCameraState(CameraState aState) { mCameraState = aState; }
  CameraState GetCameraState() const { return mCameraState; }
  void SetCamcorderState(CamcorderState aState);
  CamcorderState GetCamcorderState() const { return mCamcorderState; }
  CamMode GetCurrentCamMode() const { return mCurrentCamMode; }
  void SetCommonPrevSettingZoom(UINT8 aValue);
  void SetCommonPrevSettingBrightness(UINT8 aValue);
  void SetCommonPrevSettingEffect(UINT8 aValue);

 private:
  // A settings row about to be stored names the memory card while none is in: phone memory.
  void DropMissingCard(UINT8* aStorage);
  void WriteCameraSettings();
  void WriteCamcorderSettings();

  CameraState mCameraState = EPOWEROFF;
  CamcorderState mCamcorderState = ECAMVIEWFINDER;
  CamSetting_t* mPrevSetting = nullptr;
  CCamSettings* mCamSetting = nullptr;
  CCamViewfinderOptions* mCamViewfinderOption = nullptr;
  CRecordSettings* mRecordSetting = nullptr;
  CRecordViewfinderOptions* mRecordViewfinderOption = nullptr;
  CameraSettingDB* mCameraSettingDB = nullptr;
  CameraOptionDB* mCameraOptionDB = nullptr;
  CamcorderSettingDB* mRecordSettingDB = nullptr;
  CamcorderOptionDB* mRecordOptionDB = nullptr;
  BOOL firstStart = TRUE;
  CamMode mCurrentCamMode = ECAMERA;
  BOOL mCheckRecord = FALSE;
};
