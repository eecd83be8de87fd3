// The camera's shared vocabulary: its states, the values of its settings and options, the
// records the settings tables load into, and the ids of its pictures and windows.

#pragma once

#include "FSDB/MediaDB/SettingRecords.h"
#include "BRISVEL/camera/CI_Camera.h"
#include "base/types.h"

enum CameraState : UINT8 {
  EPOWEROFF = 0,
  EPOWERON = 1,
  EPREVIEW = 2,
  EPREVIEWSTOP = 3,
  ECAPTURE = 4,
  ECAPTURING = 5,
  ERECORDING = 6,
  ESAVING = 7,
  ESAVED = 8,
  EFILENAME = 9,
  EGridActive = 10,
  EAlbumView = 11,
};

enum CamcorderState : UINT8 {
  ECAMVIEWFINDER = 0,
  ECAMVIEWSTOP = 1,
  ECAMRECORDING = 2,
  ECAMRECSTOP = 3,
  ECAMPAUSE = 4,
  ECAMRESUME = 5,
  ECAMSAVING = 6,
  ECAMSTANDBY = 7,
  ECAMPLAYING = 8,
  ECAMNOTYET = 9,
};

enum CamMode : UINT8 { ECAMERA = 0, ECamcorder = 1 };

enum Cam_Shooting_Mode : UINT8 { SINGLESHOT = 0, MULTISHOT = 1, MOSAICSHOT = 2, SELFSHOT = 3, FFRAMESHOT = 4 };
enum Cam_Timer : UINT8 { Timer_OFF = 0, THREESEC = 1, FIVESEC = 2, TENSEC = 3 };
enum Cam_Viewfinder_Mode : UINT8 {
  FULL_SCREEN = 0,
  FULL_SCREEN_INDICATOR = 1,
  FULL_SCREEN_GUIDELINES = 2,
  STANDAD_RATIO = 3,
};
enum Cam_Size : UINT8 {
  SIZE_UXGA = 0,
  SIZE_SXGA = 1,
  SIZE_MEGA = 2,
  SIZE_SVGA = 3,
  SIZE_VGA = 4,
  SIZE_QVGA = 5,
  SIZE_QCIF = 6,
};
inline constexpr UINT8 kNoMultiShot = 255;  // MultiShotMode while none is chosen
inline constexpr UINT8 kMiddleBrightness = 4;

// The viewfinder's current options: only size, display, ISO and white balance reach the tables.
struct CCamViewfinderOptions {
  UINT8 ShootingMode = 0;
  UINT8 SingleSotMode = 0;
  UINT8 MultiShotMode = 0;
  UINT8 Size = 0;
  UINT8 CAMTimer = 0;
  UINT8 Effects = 0;
  UINT8 Frames = 0;
  UINT8 WhiteBalance = 0;
  UINT8 ISO = 0;
  UINT8 Zoom = 0;
  UINT8 Brightness = 0;
  UINT8 ViewfinderMode = 0;
};

struct CRecordViewfinderOptions {
  UINT8 Size = 0;
  UINT8 Timer = 0;
  UINT8 Effects = 0;
  UINT8 WhiteBalance = 0;
  UINT8 RecordAudio = 0;
  UINT8 RecordingMode = 0;
  UINT8 ViewfinderMode = 0;
  UINT8 Brightness = 0;
  UINT8 Zoom = 0;
};

// Indicator actions: the first four on fixed pictures, the last three on toggles.
enum CamIndicator : UINT8 {
  EHIDE = 0,
  EUNHIDE = 1,
  EUPDATENOW = 2,
  EDELETE = 3,
  ETOGGLEHIDE = 4,
  ETOGGLEUNHIDE = 5,
  ETOGGLE = 6,
};

enum WindowType : UINT8 {
  EPREVIEWWND = 0,
  EPOSTCAPTUREWND = 1,
  ERECORDWND = 2,
  EPOSTRECORDWND = 3,
  ESETTINGWND = 4,
  EOPTIONWND = 5,
};

// The camera screen's fixed pictures (lists of them end with EID_NULL).
enum CameraIDPic : INT {
  EID_NULL = -1,
  EID_Dot1 = 0, EID_Dot2, EID_Dot3, EID_Dot4, EID_Dot5, EID_Dot6, EID_Dot7,
  EID_TapOption = 7, EID_TapArrowL, EID_TapSetting, EID_TapArrowR,
  EID_ArrowL = 11, EID_ArrowR, EID_Bright, EID_Zoom, EID_SweepL, EID_SweepR,
  EID_Rotate = 17, EID_Viewfinder, EID_Save, EID_Send, EID_Delect, EID_PostSweepL, EID_PostSweepR,
  EID_FSweepL = 24, EID_FSweepR, EID_FrameBG, EID_MFrameBG, EID_MDelFrameBG, EID_MRotate,
  EID_MViewfinder = 30, EID_MSave, EID_MSend, EID_MDelect, EID_MSweepL, EID_MSweepR, EID_MAlbum,
  EID_MPhoto = 37, EID_MCamcorder, EID_M2SweepL, EID_M2SweepR, EID_M2Photo,
  EDI_GuidelineH1 = 42, EDI_GuidelineH2, EDI_GuidelineV1, EDI_GuidelineV2,
  EID_RBright = 46, EID_RZoom,
  EID_RKey0 = 48, EID_RKey1, EID_RKey2, EID_RKey3, EID_RKeyStar, EID_RKeyPound,
  EID_RPostViewfinder = 54, EID_RPostDelect, EID_RPostRotate, EID_RSave, EID_RPostKey0, EID_RPostKey1,
  EID_RPostKey5 = 60, EID_RPostKeyStar, EID_RPostKeyPound, EID_RMultiKeyPound, EID_RMultiKey0,
  EID_RMultiArrowR = 65, EID_RMultiDelKeyPound, EID_RMultiDelKey0, EID_RMultiDelArrowR,
  EID_Dot8 = 69, EID_NightShot = 70, EID_Dot9 = 71, EID_TFCard = 72, EID_End = 73,
};

// The camcorder screen's fixed pictures.
enum CamcorderIDPic : INT {
  EID_CamNULL = -1,
  EID_CamDot1 = 0, EID_CamDot2, EID_CamDot3, EID_CamDot4, EID_CamDot5,
  EID_CamTapOption = 5, EID_CamTapArrowL, EID_CamTapSetting, EID_CamTapArrowR,
  EID_CamArrowL = 9, EID_CamZoom, EID_CamArrowR, EID_CamBright, EID_CamSweepL, EID_CamSweepR,
  EID_CamGoAlbum = 15, EID_CamRecord, EID_CamCapture,
  EID_CamGuidelineH1 = 18, EID_CamGuidelineH2, EID_CamGuidelineV1, EID_CamGuidelineV2,
  EID_CamRKey0 = 22, EID_CamRKey1, EID_CamRKey2, EID_CamRKey3, EID_CamRKeyStar, EID_CamRKeyPound,
};

enum CamToggleIDPic : INT {
  EID_Tog_NULL = -1,
  EID_Cam_Mode = 0, EID_Size, EID_Quality, EID_ISO, EID_ExpMetering, EID_WB, EID_Shooting_Mode,
  EID_Timer = 7, EID_BotPicL, EID_BotPicR, EID_BotPicC,
};

enum CamcorderToggleIDPic : INT {
  EID_CamTog_NULL = -1,
  EID_CamMode = 0, EID_CamSize, EID_CamWB, EID_CamSave, EID_CamAudio, EID_CamTimer, EID_CamREC,
};

inline constexpr int kCameraPicCount = 71;
inline constexpr int kCamcorderPicCount = 28;
inline constexpr int kCameraToggleCount = 11;
inline constexpr int kCamcorderToggleCount = 7;

// 1 while the camera saves to the memory card; the model and the window keep it.
extern UINT8 gSelectedTflash;
