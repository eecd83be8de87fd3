// The mosaic: a 320 x 240 frame picture whose areas are painted in key colours; each shot is
// laid into the next area by the DSP's frame overlay (the key pixels replaced with the shot),
// and the picture is encoded once the last area is filled. The screen shows the mosaic so far
// with the next area cleared, so that the live preview shows through it.

#include <cstring>

#include "BRISVEL/camera/CI_Camera.h"
#include "VOZarod/DspAlgs/ig_picture.h"
#include "VOZarod/DspAlgs/ti_codec.h"
#include "VOZarod/DspAlgs/ti_effects.h"
#include "base/DBGUTL/debug.h"
#include "base/GLib/bmp_holder.h"
#include "base/base/memory_map.h"
#include "base/base/platform.h"
#include "base/base/superpage.h"
#include "VOZarod/DspAlgs/picture_decode.h"
#include "platform/nucleus/nucleus.h"

namespace {

UINT8* At(UINT32 a) { return U32_TO_PTR(UINT8*, a); }
UINT16* Pixels(UINT32 a) { return U32_TO_PTR(UINT16*, a); }

constexpr UINT32 kScreenPixels = 320 * 240;
constexpr UINT32 kMosaicOutputLimit = 0x200000;

// Area n's colour in RGB565 and the same colour as a YUV pair (Y1 Cr Y0 Cb); the last entry
// is any other number (0 for a framed shot).
constexpr UINT16 kBmpKeys[10] = {0xF11F, 0xDFDF, 0xB75F, 0x7E1E, 0x451D, 0x0BDB, 0x2298, 0x11D3, 0x110D, 0x0001};
constexpr UINT32 kYuvKeys[10] = {0x66E766D2, 0xEE70EE85, 0xD962D991, 0xAF58AFA4, 0x8B4A8BB4,
                                 0x614061C2, 0x4E5E4EC0, 0x376437B6, 0x237223A6, 0x007F0084};

// Pure black and the darkest blue are what the display takes as "no pixel": they become 2.
void NoTransparentBlack(UINT32 aAddr, UINT32 aPixels) {
  UINT16* p = Pixels(aAddr);
  for (UINT32 i = 0; i < aPixels; ++i) {
    if (p[i] == 0 || p[i] == 1) p[i] = 2;
  }
}

UINT16 RoundedFrameHeight() { return static_cast<UINT16>((TheSuperPage.Camera.frameHeight + 15) & ~15); }

}  // namespace

IMAGE_INDEX GetFrameImageIndex(UINT8 aMode, UINT32 aNumber) {
  if (aMode == 0) {
    if (aNumber >= 2 && aNumber <= 6) return static_cast<IMAGE_INDEX>(BMP_IMG_CAMERA_FRAME_10_FRAME_02 + (aNumber - 2) * (BMP_IMG_CAMERA_FRAME_10_FRAME_03 - BMP_IMG_CAMERA_FRAME_10_FRAME_02));
    // Picture 07 is never chosen: number n from 7 on shows picture n + 1.
    if (aNumber >= 7 && aNumber <= 28) return static_cast<IMAGE_INDEX>(BMP_IMG_CAMERA_FRAME_10_FRAME_08 + (aNumber - 7) * (BMP_IMG_CAMERA_FRAME_10_FRAME_09 - BMP_IMG_CAMERA_FRAME_10_FRAME_08));
    return BMP_IMG_CAMERA_FRAME_10_FRAME_01;
  }
  const auto step = BMP_IMG_CAMERA_MOSAIC_10_CAMERA_MOSAIC_FRAME02_S - BMP_IMG_CAMERA_MOSAIC_10_CAMERA_MOSAIC_FRAME01_S;
  if (aNumber >= 2 && aNumber <= 18) return static_cast<IMAGE_INDEX>(BMP_IMG_CAMERA_MOSAIC_10_CAMERA_MOSAIC_FRAME01_S + (aNumber - 1) * step);
  return BMP_IMG_CAMERA_MOSAIC_10_CAMERA_MOSAIC_FRAME01_S;
}

IMAGE_INDEX GetFrameThumbImageIndex(UINT8 aMode, UINT8 aSize, UINT32 aNumber) {
  if (aMode == 0) {
    if (aSize == 0) {
      const auto step = BMP_IMG_CAMERA_FRAME_THUMNAIL_71X42_THUMBNAIL_FRAME_02 - BMP_IMG_CAMERA_FRAME_THUMNAIL_71X42_THUMBNAIL_FRAME_01;
      if (aNumber >= 1 && aNumber <= 6) return static_cast<IMAGE_INDEX>(BMP_IMG_CAMERA_FRAME_THUMNAIL_71X42_THUMBNAIL_FRAME_01 + (aNumber - 1) * step);
      if (aNumber >= 7 && aNumber <= 28) return static_cast<IMAGE_INDEX>(BMP_IMG_CAMERA_FRAME_THUMNAIL_71X42_THUMBNAIL_FRAME_08 + (aNumber - 7) * step);
      return BMP_IMG_CAMERA_FRAME_THUMNAIL_71X42_THUMBNAIL_FRAME_MULTI_THUMB00;
    }
    const auto step = BMP_IMG_CAMERA_FRAME_THUMNAIL_75X59_THUMBNAIL_FRAME_02 - BMP_IMG_CAMERA_FRAME_THUMNAIL_75X59_THUMBNAIL_FRAME_01;
    if (aNumber >= 1 && aNumber <= 6) return static_cast<IMAGE_INDEX>(BMP_IMG_CAMERA_FRAME_THUMNAIL_75X59_THUMBNAIL_FRAME_01 + (aNumber - 1) * step);
    if (aNumber >= 7 && aNumber <= 28) return static_cast<IMAGE_INDEX>(BMP_IMG_CAMERA_FRAME_THUMNAIL_75X59_THUMBNAIL_FRAME_08 + (aNumber - 7) * step);
    return BMP_IMG_CAMERA_FRAME_THUMNAIL_75X59_THUMBNAIL_FRAME_MULTI_THUMB00;
  }
  if (aSize == 0) {
    const auto step = BMP_IMG_CAMERA_MOSAIC_71X42_THUMBNAIL_10_CAMERA_MOSAIC_FRAME_02 - BMP_IMG_CAMERA_MOSAIC_71X42_THUMBNAIL_10_CAMERA_MOSAIC_FRAME_01;
    if (aNumber >= 1 && aNumber <= 18) return static_cast<IMAGE_INDEX>(BMP_IMG_CAMERA_MOSAIC_71X42_THUMBNAIL_10_CAMERA_MOSAIC_FRAME_01 + (aNumber - 1) * step);
    return BMP_IMG_CAMERA_MOSAIC_71X42_THUMBNAIL_10_CAMERA_MOSAIC_FRAME_00;
  }
  const auto step = BMP_IMG_CAMERA_MOSAIC_75X59_THUMBNAIL_10_CAMERA_MOSAIC_FRAME_01 - BMP_IMG_CAMERA_MOSAIC_75X59_THUMBNAIL_10_CAMERA_MOSAIC_FRAME_00;
  if (aNumber >= 1 && aNumber <= 18) return static_cast<IMAGE_INDEX>(BMP_IMG_CAMERA_MOSAIC_75X59_THUMBNAIL_10_CAMERA_MOSAIC_FRAME_00 + aNumber * step);
  return BMP_IMG_CAMERA_MOSAIC_75X59_THUMBNAIL_10_CAMERA_MOSAIC_FRAME_00;
}

UINT8 GetMosaicImgSliceNum(UINT8 aFrameNum) {
  switch (aFrameNum) {
    case 1: return 4;
    case 2: return 9;
    case 3: case 5: case 6: case 8: case 9: case 10: case 11: case 12: case 13: case 18: return 3;
    case 4: case 7: case 14: case 16: return 2;
    case 15: return 5;
    case 17: return 6;
    default: return 0;
  }
}

UINT16 CMR_Get_BMPColorKey(UINT8 aArea) { return aArea >= 1 && aArea <= 9 ? kBmpKeys[aArea] : kBmpKeys[0]; }
UINT32 CMR_Get_ColorKey(UINT8 aArea) { return aArea >= 1 && aArea <= 9 ? kYuvKeys[aArea] : kYuvKeys[0]; }

void fn_RGBImg_ColorKeyClear(UINT16* pOriginAddr, UINT16* pImgAddr, UINT32 aImgHalfSize, UINT16 aColorKey) {
  for (UINT32 i = 0; i < aImgHalfSize; ++i) {
    if (pOriginAddr[i] == aColorKey) pImgAddr[i] = 0;
  }
}

int CMR_Frame_Overlay(UINT32 frameImageAddr, UINT32 captureImageAddr, UINT32 outputAddr, UINT32 nColorKey,
                      BOOL isFirstSlice, UINT32 FirstFrame_buff) {
  const UINT16 w = static_cast<UINT16>(TheSuperPage.Camera.frameWidth);
  const UINT16 h = RoundedFrameHeight();
  Frame_Overlay_Init(frameImageAddr, FRAME_TABLE1_ADDR, FRAME_TABLE2_ADDR, w, h, nColorKey, isFirstSlice,
                     FirstFrame_buff);
  Frame_Overlay_Start(captureImageAddr, outputAddr, FRAME_TABLE1_ADDR, FRAME_TABLE2_ADDR, w, h, w, w);
  Frame_Overlay_Run();
  return 1;
}

UINT32 CMR_FrameShotOverlay(UINT32 aFrameNum) {
  image* picture = nullptr;
  palData* palette = nullptr;
  if (!GetBmpImage(GetFrameImageIndex(0, aFrameNum), &picture, &palette) || picture == nullptr ||
      picture->imWidth != 320 || picture->imHeight != 240) {
    return 0;
  }
  TheSuperPage.Camera.frameWidth = 320;
  TheSuperPage.Camera.frameHeight = 240;
  // The frame in YUV, its see-through colour becoming the "any other" key, laid over the
  // screen-size shot.
  RGB565toYUV422(Pixels(get_ImgMosaicYUVBuff_adrs(0)), reinterpret_cast<const UINT16*>(picture + 1), 320, 240);
  CMR_Frame_Overlay(get_ImgMosaicYUVBuff_adrs(0), CAPTURE_RESIZE_ADDR, get_ImgMosaicYUVBuff_adrs(1),
                    CMR_Get_ColorKey(0), TRUE, get_ImgMosaicYUVBuff_adrs(0));
  return get_ImgMosaicYUVBuff_adrs(1);
}

void CI_MosaicPrepareFrame(UINT8 aMosaicFrameNum, const UINT16* aPixels, UINT16 aWidth, UINT16 aHeight) {
  TheSuperPage.Camera.FrameNum = aMosaicFrameNum;
  TheSuperPage.Camera.frameWidth = aWidth;
  TheSuperPage.Camera.frameHeight = aHeight;
  const UINT32 bytes = UINT32{aWidth} * aHeight * 2;
  std::memcpy(At(get_ImgMosaicRGBBuff_adrs(0)), aPixels, bytes);
  std::memcpy(At(get_ImgMosaicRGBBuff_adrs(1)), aPixels, bytes);
  // The shown picture takes the colours of the YUV one exactly: through YUV and back.
  RGB565toYUV422(Pixels(get_ImgMosaicYUVBuff_adrs(0)), Pixels(get_ImgMosaicRGBBuff_adrs(1)),
                 static_cast<short>(aWidth), static_cast<short>(aHeight));
  YUV422ToRGB565(At(get_ImgMosaicYUVBuff_adrs(0)), At(get_ImgMosaicRGBBuff_adrs(1)), aWidth, aHeight);
  if (aMosaicFrameNum == 2) NoTransparentBlack(get_ImgMosaicRGBBuff_adrs(1), UINT32{aWidth} * aHeight);
  fn_RGBImg_ColorKeyClear(Pixels(get_ImgMosaicRGBBuff_adrs(0)), Pixels(get_ImgMosaicRGBBuff_adrs(1)),
                          UINT32{aWidth} * aHeight, CMR_Get_BMPColorKey(1));
}

UINT32 CI_MosaicShot_RGBAddr(UINT8 aMosaicFrameNum, UINT8 aSliceNum) {
  if (aSliceNum == 1) {
    image* picture = nullptr;
    palData* palette = nullptr;
    if (GetBmpImage(GetFrameImageIndex(1, aMosaicFrameNum), &picture, &palette) && picture != nullptr) {
      CI_MosaicPrepareFrame(aMosaicFrameNum, reinterpret_cast<const UINT16*>(picture + 1),
                            static_cast<UINT16>(picture->imWidth), static_cast<UINT16>(picture->imHeight));
    }
  }
  return get_ImgMosaicRGBBuff_adrs(aSliceNum);
}

int CMR_MosaicCaptureImage(UINT8 aSliceNum, UINT8 aTotalNum, UINT32* encBuf) {
  if (!g_status.camera_power) return -1;
  g_capture.width = 320;
  g_capture.height = 240;
  CMR_Frame_Overlay(get_ImgMosaicYUVBuff_adrs(static_cast<UINT8>(aSliceNum - 1)), CAPTURE_RESIZE_ADDR,
                    get_ImgMosaicYUVBuff_adrs(aSliceNum), CMR_Get_ColorKey(aSliceNum), aSliceNum == 1 ? TRUE : FALSE,
                    get_ImgMosaicYUVBuff_adrs(0));
  DBG_LINE(KCAM, "[CAM] Mosaic Capture Image Size = %d * %d (Quality:%d)", 320, 240, g_capture.quality);
  if (aSliceNum != aTotalNum) return 0;
  std::memcpy(At(g_resizedBuffer), At(get_ImgMosaicYUVBuff_adrs(aSliceNum)), 320 * 240 * 2);
  TI_Codec_Exit();
  // 240 rows are whole blocks: the frame header's height is right as encoded.
  const UINT32 size = IG_JPEGEncode(At(get_ImgMosaicYUVBuff_adrs(aSliceNum)), 320, 240, At(*encBuf),
                                    kMosaicOutputLimit, g_capture.quality, 0);
  if (size > IMG_ENC_MAX_SIZE) {
    // Larger than any picture the camera keeps: the mosaic fails rather than pass as saved.
    DBG_LINE(KCAM, "[CAM] ERROR : Mosaic Encoding Fail !! (jpgSize:%d)", static_cast<int>(size));
    return -1;
  }
  return size > 0 ? static_cast<int>(size) : -1;
}

PIC_CAM_ERR CI_MosaicShotCapture(UINT8 aSliceNum, UINT32* pAddrJPEG, UINT32* pJPEGSize) {
  DBG_LINE(KCAM, "[CAM] :: CI_MosaicShotCapture(%d) :: [T:%d]", aSliceNum, static_cast<int>(NU_Retrieve_Clock()));
  fn_ESDCheck_Stop();
  TheSuperPage.captureModeForTVOut = 1;
  CMR_Initial_Capture(2, g_status.cam_settings.Quality, 1);
  if (!CMR_Get_CaptureImage(0, nullptr, nullptr, 0, 0, 0, 0)) {
    DBG_LINE(KCAM, "[CAM] ERROR : Mosaic Capture Fail !!");
    return UICAM_UNKNOWN_ERR;
  }
  const UINT8 total = GetMosaicImgSliceNum(static_cast<UINT8>(TheSuperPage.Camera.FrameNum));
  const int size = CMR_MosaicCaptureImage(aSliceNum, total, pAddrJPEG);
  *pJPEGSize = size > 0 ? static_cast<UINT32>(size) : 0;
  if (size == -1) {
    DBG_LINE(KCAM, "[CAM] ERROR : Mosaic Capture Fail !! [Errorcode:%d, Camera Power is off T:%d]", size,
             static_cast<int>(NU_Retrieve_Clock()));
    return UICAM_UNKNOWN_ERR;
  }
  const UINT16 w = static_cast<UINT16>(TheSuperPage.Camera.frameWidth);
  const UINT16 h = static_cast<UINT16>(TheSuperPage.Camera.frameHeight);
  const UINT32 next = get_ImgMosaicRGBBuff_adrs(static_cast<UINT8>(aSliceNum + 1));
  YUV422ToRGB565(At(get_ImgMosaicYUVBuff_adrs(aSliceNum)), At(next), w, h);
  NoTransparentBlack(next, kScreenPixels);
  std::memcpy(At(FRAME_OVERLAY_RGB_ADDR), At(next), kScreenPixels * 2);
  if (aSliceNum != total) {
    fn_RGBImg_ColorKeyClear(Pixels(get_ImgMosaicRGBBuff_adrs(0)), Pixels(next), UINT32{w} * h,
                            CMR_Get_BMPColorKey(static_cast<UINT8>(aSliceNum + 1)));
  }
  DBG_LINE(KCAM, "[CAM] Mosaic Shot Capture OK => %d/%d [T:%d]", aSliceNum, total, static_cast<int>(NU_Retrieve_Clock()));
  return UICAM_OK;
}
