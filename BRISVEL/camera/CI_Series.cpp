// The series capture: 6 to 15 pictures of 320 x 240 a fixed interval apart. The frame service
// scales each into its series buffer, makes its two RGB565 thumbnails for the grid and encodes
// it into its JPEG slot; the slot is a hard bound (a picture that would run into the next one is
// encoded with coarser codes, and one that fits none is not taken). The buffers' addresses by
// index, for the camera window and the post-capture grid.

#include <cstring>

#include "BRISVEL/camera/CI_Camera.h"
#include "VOZarod/DspAlgs/preview_resize.h"
#include "VOZarod/DspAlgs/ig_picture.h"
#include "VOZarod/DspAlgs/ti_codec.h"
#include "base/DBGUTL/debug.h"
#include "base/base/memory_map.h"
#include "base/base/platform.h"
#include "base/base/superpage.h"
#include "VOZarod/DspAlgs/picture_decode.h"
#include "platform/nucleus/nucleus.h"

UINT32 g_seriesbuffer[MAX_MULTI_CAPTURE] = {};
UINT32 g_seriesThumb = 0, g_seriesBigThumb = 0;
UINT16 g_seriesIndex = 0;

namespace {
UINT8* At(UINT32 a) { return U32_TO_PTR(UINT8*, a); }
UINT32* SizeSlot(UINT8 i) { return U32_TO_PTR(UINT32*, MULTI_JPEGSIZE_ADDR + 4u * i); }
constexpr UINT16 kCoarsest = 16;
}  // namespace

UINT32 get_JpgSeriesBuff_adrs(UINT8 i) { return MULTI_JPEGDATA_ADDR + i * MULTI_JPEG_SLOT_SIZE; }
UINT32 get_JpgSeriesSize_adrs(UINT8 i) { return MULTI_JPEGSIZE_ADDR + 4u * i; }
UINT32 get_JpgSeriesYUVBuff_adrs(UINT8 i) { return MULTI_YUVDATA_ADDR + i * SHOT_SLOT_SIZE; }
UINT32 get_ImgSeriesRGBBuff_adrs(UINT8 i) { return MULTI_RGBDATA_ADDR + i * SHOT_SLOT_SIZE; }
UINT32 get_ImgSeriesRGBThumbBuff_adrs(UINT8 i) { return MULTI_THUMBDATA_ADDR + i * MULTI_THUMB_SLOT_SIZE; }
UINT32 get_ImgSeriesRGBBigThumbBuff_adrs(UINT8 i) { return MULTI_BIGTHUMBDATA_ADDR + i * MULTI_THUMB_SLOT_SIZE; }
UINT32 get_ImgSeriesThumbTmpBuff_adrs() { return MULTI_TMP_ADDR; }
UINT32 get_ImgSeriesBigThumbTmpBuff_adrs() { return MULTI_TMP_ADDR + 0x10000; }
UINT32 get_ImgMosaicYUVBuff_adrs(UINT8 i) { return FRAME_YUV_ADDR + i * SHOT_SLOT_SIZE; }
UINT32 get_ImgMosaicRGBBuff_adrs(UINT8 i) { return FRAME_BMP_ADDR + i * SHOT_SLOT_SIZE; }
UINT32 get_ImgMosaicOverlayRGBBuff_adrs() { return FRAME_OVERLAY_RGB_ADDR; }

UINT32 CI_Multishot_JPEGAddr(UINT8 i) { return get_JpgSeriesBuff_adrs(i); }
UINT32 CI_Multishot_JPEGSize(UINT8 i) { return i < MAX_MULTI_CAPTURE ? *SizeSlot(i) : 0; }
UINT32 CI_Multishot_YUVAddr(UINT8 i) { return get_JpgSeriesYUVBuff_adrs(i); }
UINT32 CI_Multishot_RGBAddr(UINT8 i) { return get_ImgSeriesRGBBuff_adrs(i); }
UINT32 CI_Multishot_ThumbRGBAddr(UINT8 i) { return get_ImgSeriesRGBThumbBuff_adrs(i); }
UINT32 CI_Multishot_BigThumbRGBAddr(UINT8 i) { return get_ImgSeriesRGBBigThumbBuff_adrs(i); }
UINT32 CI_Mosaicshot_OverlayRGBAddr() { return get_ImgMosaicOverlayRGBBuff_adrs(); }

void CMR_SeriesEncode(UINT32 aFrame, UINT16 aFrameWidth, UINT16 aFrameHeight) {
  const UINT8 i = static_cast<UINT8>(g_seriesIndex);
  if (i >= MAX_MULTI_CAPTURE) return;
  const UINT16 w = g_capture.width, h = g_capture.height;
  const UINT32 picture = g_seriesbuffer[i];
  preview_resize(FALSE, aFrame, picture, aFrameWidth, aFrameHeight, w, h, 1, get_zoom_level());
  const UINT16 tw = g_capture.thumbWidth, th = g_capture.thumbHeight;
  const UINT16 bw = g_capture.bigThumbWidth, bh = g_capture.bigThumbHeight;
  if (tw != 0 && th != 0 && UINT32{tw} * th * 2 <= MULTI_THUMB_SLOT_SIZE) {
    preview_resize(FALSE, picture, g_seriesThumb, w, h, tw, th, 0);
    YUV422ToRGB565(At(g_seriesThumb), At(get_ImgSeriesRGBThumbBuff_adrs(i)), tw, th);
  }
  if (bw != 0 && bh != 0 && UINT32{bw} * bh * 2 <= MULTI_THUMB_SLOT_SIZE) {
    preview_resize(FALSE, picture, g_seriesBigThumb, w, h, bw, bh, 0);
    YUV422ToRGB565(At(g_seriesBigThumb), At(get_ImgSeriesRGBBigThumbBuff_adrs(i)), bw, bh);
  }
  // The preview's imaging program gives the DSP to the encoder; the next frame loads it again.
  TI_Codec_Exit();
  UINT16 q = g_capture.quality > kCoarsest ? kCoarsest : g_capture.quality;
  UINT32 size = 0;
  for (;;) {
    size = IG_JPEGEncode(At(picture), w, h, At(get_JpgSeriesBuff_adrs(i)), MULTI_JPEG_SLOT_SIZE, q, 0);
    if (size != 0 && size <= MULTI_JPEG_SLOT_SIZE) break;
    DBG_LINE(KCAM, "[CAM] JPEG SeriesBuffer Overflow Error [jpgsize:%d]", static_cast<int>(size));
    if (q >= kCoarsest) {
      size = 0;
      break;
    }
    q = static_cast<UINT16>(q + 2 > kCoarsest ? kCoarsest : q + 2);
  }
  if (size == 0) DBG_LINE(KCAM, "[CAM] Multishot JPEG Enc fail. (cause : Camera Power off, jpgFileSize=%d)", 0);
  *SizeSlot(i) = size;
}

PIC_CAM_ERR CI_MultiShotCapture(BOOL bSuttleSpeedFast, UINT32 aMultiTotalNum, UINT32 aThumbWidth,
                                UINT32 aThumbHeight, UINT32 aBigThumbWidth, UINT32 aBigThumbHeight) {
  DBG_LINE(KCAM, "[CAM] :: CI_MultiShotCapture() :: [T:%d]", static_cast<int>(NU_Retrieve_Clock()));
  TheSuperPage.captureModeForTVOut = 1;
  const UINT32 count = aMultiTotalNum < 6 ? 6 : aMultiTotalNum > 15 ? 15 : aMultiTotalNum;
  const UNSIGNED interval = bSuttleSpeedFast ? MULTI_ENC_INTVL : 500;
  CMR_Set_CaptureMode(1, SAVE_FRAME);
  CMR_Initial_Capture(1, get_Config_Value(10), static_cast<UINT16>(count));
  CMR_Start_Preview(CMR_OP_PREVIEW, TRUE, TRUE, TRUE);
  UNSIGNED previous = 0;
  UINT32 thumb = get_ImgSeriesThumbTmpBuff_adrs(), big = get_ImgSeriesBigThumbTmpBuff_adrs();
  for (UINT32 i = 0; i < count; ++i) {
    CMR_Set_OpMode(0);
    UNSIGNED now = NU_Retrieve_Clock();
    if (i != 0 && now - previous < interval) {
      NU_Sleep(interval - (now - previous));
      now = NU_Retrieve_Clock();
    }
    CMR_Set_OpMode(3);
    if (TheSuperPage.Camera.bCamStopOpp) return UICAM_OK;
    if (!CMR_Get_CaptureImage(static_cast<UINT8>(i), &thumb, &big, static_cast<UINT16>(aThumbWidth),
                              static_cast<UINT16>(aThumbHeight), static_cast<UINT16>(aBigThumbWidth),
                              static_cast<UINT16>(aBigThumbHeight))) {
      DBG_LINE(KCAM, "[CAM] ERROR : Multishot Capture Fail !!");
      return UICAM_UNKNOWN_ERR;
    }
    previous = now;
  }
  CMR_Start_Preview(CMR_OP_PREVIEW, FALSE, TRUE, TRUE);
  return UICAM_OK;
}
