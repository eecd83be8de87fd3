// The device-state record: flip, jacks, audio and TV-out paths, keys and the camera's block.
// Drivers, the modem link and the applications read and write it directly, without a lock;
// each field has one writer.

#pragma once

#include "base/types.h"
#include "base/audio_path.h"

// The camera's stored preview settings. The camera subsystem gives the bytes their meaning.
typedef struct {
  UINT8 bytes[30];
} NVMCam_t;

// The camera's arguments. The camera subsystem owns the meaning of every field; the image-sensor
// tuning tables read from the memory card are each held twice.
typedef struct {
  NVMCam_t Cam_Settings;
  bool isVTCallState;
  bool isVTCallOSDState;
  bool isSelfCameraPreviewState;
  bool isSelfshotsocketConnectState;
  bool isSelfcameramodeInCPstate;
  bool isMultishotCapturing;
  UINT32 VideoAddrForTVOUT;
  INT32 FrameNum;
  UINT8* CaptureYUVAddr;
  INT32 CaptureYUVWidth;
  INT32 CaptureYUVHeight;
  INT32 frameWidth;
  INT32 frameHeight;
  INT32 videoWindowEnable;
  INT32 videoWindowDisable;
  bool bCamStopOpp;
  bool camPreviewReady;
  UINT32 bESDTimerEnable;
  UINT32 R4M2TQLX_tflash_isReadFileNum;

  UINT8 R4M2TQLX_tflash_value_jpeg1[2][1100];
  UINT8 R4M2TQLX_tflash_value_mpeg1[2][1100];
  UINT8 R4M2TQLX_tflash_value_vtpreview1[2][1100];
  UINT8 R4M2TQLX_tflash_value_vga[2][100];
  UINT8 R4M2TQLX_tflash_value_mega[2][100];
  UINT8 R4M2TQLX_tflash_value_lowmega[2][100];
  UINT8 R4M2TQLX_tflash_value_lowmega_for_nightmode[2][100];
  UINT8 R4M2TQLX_tflash_value_wb_auto[2][50];
  UINT8 R4M2TQLX_tflash_value_wb_cloudy[2][50];
  UINT8 R4M2TQLX_tflash_value_wb_daylight[2][50];
  UINT8 R4M2TQLX_tflash_value_wb_fluorescent[2][50];
  UINT8 R4M2TQLX_tflash_value_wb_incandscent[2][50];
  UINT8 R4M2TQLX_tflash_value_iso_auto[2][50];
  UINT8 R4M2TQLX_tflash_value_iso_100[2][50];
  UINT8 R4M2TQLX_tflash_value_iso_200[2][50];
  UINT8 R4M2TQLX_tflash_value_iso_400[2][50];
  UINT8 R4M2TQLX_tflash_value_night_off[2][50];
  UINT8 R4M2TQLX_tflash_value_night_on[2][50];
  UINT8 R4M2TQLX_tflash_value_bright_m4[2][50];
  UINT8 R4M2TQLX_tflash_value_bright_m3[2][50];
  UINT8 R4M2TQLX_tflash_value_bright_m2[2][50];
  UINT8 R4M2TQLX_tflash_value_bright_m1[2][50];
  UINT8 R4M2TQLX_tflash_value_bright_default[2][50];
  UINT8 R4M2TQLX_tflash_value_bright_p1[2][50];
  UINT8 R4M2TQLX_tflash_value_bright_p2[2][50];
  UINT8 R4M2TQLX_tflash_value_bright_p3[2][50];
  UINT8 R4M2TQLX_tflash_value_bright_p4[2][50];

  UINT32 R4M2TQLX_tflash_size_jpeg1;
  UINT32 R4M2TQLX_tflash_size_mpeg1;
  UINT32 R4M2TQLX_tflash_size_vtpreview1;
  UINT32 R4M2TQLX_tflash_size_vga;
  UINT32 R4M2TQLX_tflash_size_mega;
  UINT32 R4M2TQLX_tflash_size_lowmega;
  UINT32 R4M2TQLX_tflash_size_lowmega_for_nightmode;
  UINT32 R4M2TQLX_tflash_size_wb_auto;
  UINT32 R4M2TQLX_tflash_size_wb_cloudy;
  UINT32 R4M2TQLX_tflash_size_wb_daylight;
  UINT32 R4M2TQLX_tflash_size_wb_fluorescent;
  UINT32 R4M2TQLX_tflash_size_wb_incandscent;
  UINT32 R4M2TQLX_tflash_size_iso_auto;
  UINT32 R4M2TQLX_tflash_size_iso_100;
  UINT32 R4M2TQLX_tflash_size_iso_200;
  UINT32 R4M2TQLX_tflash_size_iso_400;
  UINT32 R4M2TQLX_tflash_size_night_off;
  UINT32 R4M2TQLX_tflash_size_night_on;
  UINT32 R4M2TQLX_tflash_size_bright_m4;
  UINT32 R4M2TQLX_tflash_size_bright_m3;
  UINT32 R4M2TQLX_tflash_size_bright_m2;
  UINT32 R4M2TQLX_tflash_size_bright_m1;
  UINT32 R4M2TQLX_tflash_size_bright_default;
  UINT32 R4M2TQLX_tflash_size_bright_p1;
  UINT32 R4M2TQLX_tflash_size_bright_p2;
  UINT32 R4M2TQLX_tflash_size_bright_p3;
  UINT32 R4M2TQLX_tflash_size_bright_p4;
} Arg_Camera;

typedef struct {
  INT32 Flip;
  bool EarJack;
  bool TVoutPath;
  bool BtAVAudioPath;
  AUDIO_PATH AudioPath;
  INT32 AudioAmpUsed;
  INT32 TVout;
  INT32 TVoutMode;
  INT32 TVoutPortrait;
  UINT32 WaveFileNumber;
  // ResetSuperPage leaves the fields from here on as they are.
  INT32 HallSensing;
  INT32 APKeyDisable;
  INT32 Available3_4key;
  bool IsPressKey;
  INT32 CurrentPressKey;
  Arg_Camera Camera;
  INT32 captureModeForTVOut;
  UINT8 streamMode;
  UINT8 Touchkey_Backlight;
} SuperPage;

extern SuperPage TheSuperPage;

// Puts the first ten fields to their start values; the rest keep theirs.
void ResetSuperPage();
