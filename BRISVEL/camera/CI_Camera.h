// The capture interface: the flat CI_ entries through which the camera and camcorder windows,
// the clip recorder, the factory test and the serial shell drive the camera. A thin layer over
// the sensor driver, the frame service and the camera task's ESD check.

#pragma once

#include "BRISVEL/camera/CMR_DORIN_Ctrl.h"
#include "BRISVEL/camera/CMR_VD_Service.h"
#include "base/types.h"
#include "image_index.h"

// The preview settings in setting-index order (CI_Control's aIndex).
typedef struct {
  UINT32 CamMode;
  UINT32 SkinMode;
  UINT32 Flip;
  UINT32 Mirror;
  UINT32 ISO;
  UINT32 NightShot;
  UINT32 WhiteBalance;
  UINT32 Brightness;
  UINT32 Effect;
  UINT32 Metering_Exposure;
  UINT32 Quality;
  UINT32 Size;
  UINT32 ZoomIndex;
} CamSetting_t;

enum PIC_SETTING_MODE : UINT16 {
  CMR_CONF_CAMMODE = 0,
  CMR_CONF_SKINMODE,
  CMR_CONF_FLIP,
  CMR_CONF_MIRROR,
  CMR_CONF_ISO,
  CMR_CONF_NIGHTSHOT,
  CMR_CONF_WHITEBALANCE,
  CMR_CONF_BRIGHTNESS,
  CMR_CONF_EFFECT,
  CMR_CONF_METERING_EXPOSURE,
  CMR_CONF_QUALITY,
  CMR_CONF_SIZE,
  CMR_CONF_ZOOM,
};

enum MM_CAM_TYPE : UINT8 { MM_CAM_SHOT = 0, MM_CAM_SSHOT = 1, MM_CAM_MSHOT = 2, MM_CAM_VIDEO = 3 };

// JPEG quality codes of the encoder (larger compresses harder).
inline constexpr UINT16 QUALITY_VERY_GOOD = 5, QUALITY_GOOD = 8, QUALITY_NORMAL = 11,
                        QUALITY_BAD = 16;
inline constexpr int MAX_MULTI_CAPTURE = 15;
inline constexpr UINT32 IMG_ENC_MAX_SIZE = 0x180000;

PIC_CAM_ERR CI_PowerOn(CMR_INITSETTING_MODE aCameraInitMode);
void CI_PowerOff();
void CI_CameraSettingMode(CMR_INITSETTING_MODE bIsCameraMode);
void fn_ESDCheck_Start();
void fn_ESDCheck_Stop();
PIC_CAM_ERR CI_StartPreview(const CamSetting_t& camSetting);
PIC_CAM_ERR CI_SelfStartPreview(UINT16 aZoomIndex, UINT16 aBrightness);
PIC_CAM_ERR CI_ReStartPreview(UINT16 aSkinMode, UINT16 aZoomIndex, UINT16 aBrightness);
void CI_PreviewStop();
void CI_Control(UINT16 aIndex, UINT16 aValue);
UINT8 CI_GetImageSize(int nType, int nSize);
void CI_Get_Size(UINT16 SaveSize, UINT16* nWidth, UINT16* nHeight);
void CI_VDINT_Enable(BOOL bEnable);
void CI_VIDWIN_OnOff(UINT aOnOff);
void CI_Release_CaptureImg(UINT8 nType);

// ---- Still shots ----

// The capture being taken: type 0 single shot, 1 series, 2 mosaic; the picture size and
// encoder quality code; the series' thumbnail sizes.
typedef struct cmr_capture {
  UINT16 type;
  UINT16 width;
  UINT16 height;
  UINT16 quality;
  UINT16 totalNumber;
  UINT16 thumbWidth;
  UINT16 thumbHeight;
  UINT16 bigThumbWidth;
  UINT16 bigThumbHeight;
} CMR_CAPTURE;

extern CMR_CAPTURE g_capture;
extern UINT32 g_resizedBuffer;
extern UINT32 g_encFileSize;

// The largest main JPEG a shot keeps; the encoder may write up to the capture area's start.
inline constexpr UINT32 CMR_MAX_MAIN_JPEG = 0x16B000;
inline constexpr UINT32 CMR_ENC_OUTPUT_LIMIT = 0x180000;

void CMR_Initial_Capture(UINT8 type, UINT16 encQuality, UINT16 multiNumber);
BOOL CMR_Get_CaptureImage(UINT8 index, UINT32* bThumbnailAddr, UINT32* bBigThumbnailAddr, UINT16 bThumbnail_XL,
                          UINT16 bThumbnail_YL, UINT16 bBigThumbnail_XL, UINT16 bBigThumbnail_YL);
// The sensor readout a picture size needs: 4 (preview, 800 x 600) or 0 (full, 1600 x 1200).
UINT16 CMR_Get_CaptureImageSize(UINT16 aSize);
// Scales and encodes the captured picture into encBuf: the JPEG size, -1 with the camera off.
int CMR_Enc_CaptureImage(int nIndex, UINT32* encBuf);
// One still picture into *pJPEGAddr (the camera passes ENCODE_ADDR) as a camera JPEG file,
// its size into *pJPEGSize, and the 320 x 240 RGB565 screen copy into *pRGBAddr.
PIC_CAM_ERR CI_SingleShotCapture(UINT8 aFrameNum, UINT32* pJPEGAddr, UINT32* pJPEGSize, UINT32* pRGBAddr);
void PlayShutterSound();

// ---- Series and mosaic ----

// The series buffers: picture i of a series in YUV 4:2:2.
extern UINT32 g_seriesbuffer[MAX_MULTI_CAPTURE];
// The thumbnails of the series picture being taken: YUV work areas and sizes.
extern UINT32 g_seriesThumb, g_seriesBigThumb;
extern UINT16 g_seriesIndex;
inline constexpr UNSIGNED MULTI_ENC_INTVL = 400;

UINT32 get_JpgSeriesBuff_adrs(UINT8 i);
UINT32 get_JpgSeriesSize_adrs(UINT8 i);
UINT32 get_JpgSeriesYUVBuff_adrs(UINT8 i);
UINT32 get_ImgSeriesRGBBuff_adrs(UINT8 i);
UINT32 get_ImgSeriesRGBThumbBuff_adrs(UINT8 i);
UINT32 get_ImgSeriesRGBBigThumbBuff_adrs(UINT8 i);
UINT32 get_ImgSeriesThumbTmpBuff_adrs();
UINT32 get_ImgSeriesBigThumbTmpBuff_adrs();
UINT32 get_ImgMosaicYUVBuff_adrs(UINT8 i);
UINT32 get_ImgMosaicRGBBuff_adrs(UINT8 i);
UINT32 get_ImgMosaicOverlayRGBBuff_adrs();
UINT32 CI_Multishot_JPEGAddr(UINT8 i);
UINT32 CI_Multishot_JPEGSize(UINT8 i);
UINT32 CI_Multishot_YUVAddr(UINT8 i);
UINT32 CI_Multishot_RGBAddr(UINT8 i);
UINT32 CI_Multishot_ThumbRGBAddr(UINT8 i);
UINT32 CI_Multishot_BigThumbRGBAddr(UINT8 i);
UINT32 CI_Mosaicshot_OverlayRGBAddr();

// A series of 6 to 15 pictures at 320 x 240, one every 400 ticks (500 when not fast).
PIC_CAM_ERR CI_MultiShotCapture(BOOL bSuttleSpeedFast, UINT32 aMultiTotalNum, UINT32 aThumbWidth,
                                UINT32 aThumbHeight, UINT32 aBigThumbWidth, UINT32 aBigThumbHeight);
// The frames and mosaics of the resource image: the picture of frame or mosaic aNumber
// (aMode 0 frames, 1 mosaics), of their thumbnails (aSize 0 the small one), and the mosaics'
// areas. Each area is painted in its own RGB565 key; the overlay finds it by the key's YUV pair.
IMAGE_INDEX GetFrameImageIndex(UINT8 aMode, UINT32 aNumber);
IMAGE_INDEX GetFrameThumbImageIndex(UINT8 aMode, UINT8 aSize, UINT32 aNumber);
UINT8 GetMosaicImgSliceNum(UINT8 aFrameNum);
UINT16 CMR_Get_BMPColorKey(UINT8 aArea);
UINT32 CMR_Get_ColorKey(UINT8 aArea);
void fn_RGBImg_ColorKeyClear(UINT16* pOriginAddr, UINT16* pImgAddr, UINT32 aImgHalfSize, UINT16 aColorKey);
// Lays the 320 x 240 shot into the key-coloured pixels of the frame picture (both YUV 4:2:2).
// A framed shot: frame aFrameNum laid over the screen-size shot; the framed YUV picture's
// address, or 0 when the frame has no full-screen picture.
UINT32 CMR_FrameShotOverlay(UINT32 aFrameNum);
int CMR_Frame_Overlay(UINT32 frameImageAddr, UINT32 captureImageAddr, UINT32 outputAddr, UINT32 nColorKey,
                      BOOL isFirstSlice, UINT32 FirstFrame_buff);
// A mosaic's frame picture into the RGB and YUV slots, area 1 cleared for the preview.
void CI_MosaicPrepareFrame(UINT8 aMosaicFrameNum, const UINT16* aPixels, UINT16 aWidth, UINT16 aHeight);
// RGB slot aSliceNum; slice 1 first prepares the frame picture of the resource image.
UINT32 CI_MosaicShot_RGBAddr(UINT8 aMosaicFrameNum, UINT8 aSliceNum);
// The shot of area aSliceNum; the JPEG comes with the last area only (*pJPEGSize 0 before).
PIC_CAM_ERR CI_MosaicShotCapture(UINT8 aSliceNum, UINT32* pAddrJPEG, UINT32* pJPEGSize);
int CMR_MosaicCaptureImage(UINT8 aSliceNum, UINT8 aTotalNum, UINT32* encBuf);

// The frame service's series step: picture g_seriesIndex scaled, its thumbnails and its JPEG,
// which is encoded within its slot (coarser codes until it fits; size 0 when none does).
void CMR_SeriesEncode(UINT32 aFrame, UINT16 aFrameWidth, UINT16 aFrameHeight);
// The shutter sound PlayShutterSound plays at the moment of each shot: the camera
// application's, which the start-up installs; until then a shot is silent.
void CI_InstallShutterSound(int (*play)());
