// One still picture: the frame service keeps one sensor frame (at the full 1600 x 1200 readout
// for the large sizes), the resizer scales it to the chosen size, the DSP encodes it under a
// size bound, and pictures larger than 320 x 240 get the Exif APP1 header with a 160 x 120
// thumbnail in front of the main JPEG. The 320 x 240 screen copy is what the camera shows
// after the shot.

#include <cstring>

#include "BRISVEL/camera/Exif22.h"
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
#include "SysUtil/byte_stream.h"
#include "SysUtil/jpeg_markers.h"

CMR_CAPTURE g_capture = {};
UINT32 g_resizedBuffer = CAPTURE_IMG_YUV_ADDR;
UINT32 g_encFileSize = 0;

namespace {

constexpr UINT16 kPreviewReadout = SAVE_SVGA;
constexpr UNSIGNED kPreviewWait = 2000, kFullWait = 3500;
constexpr UINT16 kThumbW = 160, kThumbH = 120;
constexpr UINT32 kThumbMax = 0xFFFF - 333;  // the APP1 length field must hold 333 + T

// The header texts: their lengths are fixed by the layout (with the NUL: 20, 8, 34, 28).
constexpr char kMake[] = "TALVORA Electronics";
constexpr char kModel[] = "Brisvel";
constexpr char kSoftware[] = "Brisvel Camera Software Ver 1.0.0";
constexpr char kCopyright[] = "Copyright TALVORA Elec 2006";
static_assert(sizeof kMake == 20 && sizeof kModel == 8 && sizeof kSoftware == 34 && sizeof kCopyright == 28);

UINT8* At(UINT32 a) { return U32_TO_PTR(UINT8*, a); }

// Gives the frame service one frame in shot mode: armed at 160, kept at 161, processed at 162.
BOOL WaitForShot(UNSIGNED aLimit) {
  vd_wCount = 160;
  const UNSIGNED start = NU_Retrieve_Clock();
  while (vd_wCount < 162) {
    const UNSIGNED waited = NU_Retrieve_Clock() - start;
    if (waited > aLimit) {
      DBG_LINE(KCAM, "[CAM]  Error : CaptureImage TimeOver [T:%d]", static_cast<int>(waited));
      return FALSE;
    }
    NU_Sleep(1);
  }
  return TRUE;
}

// The frame header's height field gets the real height (the picture was encoded with its rows
// rounded up to 8).
void PatchHeight(UINT8* jpeg, UINT32 size, UINT16 height) {
  UINT32 at = 0;
  UINT16 w = 0, h = 0;
  if (FindJpegFrame(jpeg, size, &at, &w, &h) && jpeg[at + 1] <= 0xC3) bytes::PutBe16(jpeg + at + 5, height);
}

void Entry(UINT8* d, UINT64* cur, UINT16 tag, UINT16 type, UINT32 count, UINT32 value) {
  PutAPP1Attribute(d, cur, EXIF_ATTRIBUTE{tag, type, count, value, 0}, EXIF22_LITTLE_ENDIAN);
}

// Header fields from the start of image through IFD1's next-IFD field; returns its length (336).
UINT32 WriteExifHeader(UINT8* d, UINT16 width, UINT16 height, UINT32 thumbSize) {
  constexpr EXIF22_BYTE_ORDER le = EXIF22_LITTLE_ENDIAN;
  constexpr UINT32 kTiff = 12;  // TIFF offsets count from here
  UINT64 cur = 0;
  PutSOI(d, &cur);
  PutAPP1Header(d, &cur);
  PutAPP1TIFFHeader(d, &cur, 8, le);
  constexpr UINT8 kIfd0Count = 9;
  PutAPP1NumOfAttr(d, &cur, kIfd0Count, le);
  // The values too long for the entry's field follow IFD0's next-IFD field, in entry order.
  UINT32 value = CalculateAttrOffset(kIfd0Count, 0, 10) + 4;
  const UINT32 make = value, model = make + sizeof kMake, xres = model + sizeof kModel, yres = xres + 8,
               software = yres + 8, copyright = software + sizeof kSoftware, exifIfd = copyright + sizeof kCopyright;
  const UINT32 ifd1 = exifIfd + 2 + 4 * 12 + 4, thumb = ifd1 + 2 + 3 * 12 + 4;
  Entry(d, &cur, TIFF60_Make_TAG, EXIF_ASCII, sizeof kMake, make);
  Entry(d, &cur, TIFF60_Model_TAG, EXIF_ASCII, sizeof kModel, model);
  Entry(d, &cur, TIFF60_XResolution_TAG, EXIF_RATIONAL, 1, xres);
  Entry(d, &cur, TIFF60_YResolution_TAG, EXIF_RATIONAL, 1, yres);
  Entry(d, &cur, TIFF60_ResolutionUnit_TAG, EXIF_SHORT, 1, 2);
  Entry(d, &cur, TIFF60_Software_TAG, EXIF_ASCII, sizeof kSoftware, software);
  Entry(d, &cur, TIFF60_YCbCrPositioning_TAG, EXIF_SHORT, 1, 1);
  Entry(d, &cur, TIFF60_Copyright_TAG, EXIF_ASCII, sizeof kCopyright, copyright);
  Entry(d, &cur, TIFFEx_ExifIFDPointer_TAG, EXIF_LONG, 1, exifIfd);
  putExifLong(d, &cur, ifd1, le);
  UINT64 v = kTiff + make;
  putExifASCII(d, &v, kMake);
  v = kTiff + model;
  putExifASCII(d, &v, kModel);
  v = kTiff + xres;
  putExifRational(d, &v, 72, 1, le);
  putExifRational(d, &v, 72, 1, le);
  v = kTiff + software;
  putExifASCII(d, &v, kSoftware);
  v = kTiff + copyright;
  putExifASCII(d, &v, kCopyright);

  cur = kTiff + exifIfd;
  PutAPP1NumOfAttr(d, &cur, 4, le);
  Entry(d, &cur, EXIF22_ExifVersion_TAG, EXIF_UNDEFINED, 4, 0);
  std::memcpy(d + cur - 4, "0210", 4);  // four bytes as they stand, whatever the order
  Entry(d, &cur, EXIF22_ColorSpace_TAG, EXIF_SHORT, 1, 1);
  Entry(d, &cur, EXIF22_PixelXDimension_TAG, EXIF_LONG, 1, width);
  Entry(d, &cur, EXIF22_PixelYDimension_TAG, EXIF_LONG, 1, height);
  putExifLong(d, &cur, 0, le);

  PutAPP1NumOfAttr(d, &cur, 3, le);
  Entry(d, &cur, TIFF60_Compression_TAG, EXIF_SHORT, 1, 6);
  Entry(d, &cur, TIFF60_JPEGInterchangeFormat_TAG, EXIF_LONG, 1, thumb);
  Entry(d, &cur, TIFF60_JPEGInterchangeFormatLength_TAG, EXIF_LONG, 1, thumbSize);
  putExifLong(d, &cur, 0, le);
  // The segment runs to the pad byte after the thumbnail.
  PutAPP1Length(static_cast<UINT16>(kTiff + thumb + thumbSize + 1 - 4), d, EXIF22_BIG_ENDIAN);
  return static_cast<UINT32>(cur);
}

// The 160 x 120 thumbnail of the screen-size shot; its JPEG size, 0 when none fits the header.
UINT32 EncodeThumbnail() {
  preview_resize(FALSE, CAPTURE_RESIZE_ADDR, IMG_THUMB_YUV_ADDR, 320, 240, kThumbW, kThumbH, 0);
  for (UINT16 q : {7, 10, 13, 16}) {
    const UINT32 t = IG_JPEGEncode(At(IMG_THUMB_YUV_ADDR), kThumbW, kThumbH, At(IMG_THUMB_JPEG_ADDR),
                                   IMG_THUMB_JPEG_SIZE, q, 0);
    if (t > 0 && t <= kThumbMax) return t;
  }
  return 0;
}

// Scales the kept frame to the picture's size (a framed shot: the screen-size picture under its
// frame) and hands the DSP to the encoder; the scaled picture's address.
UINT32 ScaleShot() {
  UINT16 rw = 0, rh = 0;
  CMR_Get_Size(g_capturedImageSize, &rw, &rh);
  UINT32 input = g_resizedBuffer;
  if (TheSuperPage.Camera.FrameNum != 0) {
    // A framed shot is the screen-size picture with the frame laid over it.
    g_capture.width = 320;
    g_capture.height = 240;
    const UINT32 framed = CMR_FrameShotOverlay(TheSuperPage.Camera.FrameNum);
    if (framed != 0) input = framed;
    std::memcpy(At(g_resizedBuffer), At(framed != 0 ? framed : CAPTURE_RESIZE_ADDR), 320 * 240 * 2);
  } else {
    preview_resize(FALSE, g_capturebuffer, g_resizedBuffer, rw, rh, g_capture.width, g_capture.height, 1,
                   get_zoom_level());
  }
  // The preview's imaging program holds the DSP while it is loaded; the shot's frame is in and
  // the stream stopped, so the encoder takes the DSP over (the next preview loads it again).
  TI_Codec_Exit();
  return input;
}

// Encodes the scaled picture at `out` in at most `limit` bytes, with coarser codes until it is
// within the main JPEG's bound; its size, 0 when no code fits. The picture's size and place are
// handed on in TheSuperPage.
UINT32 EncodeShot(UINT32 input, UINT8* out, UINT32 limit) {
  const UINT16 w = g_capture.width, h = g_capture.height;
  const UINT16 rounded = static_cast<UINT16>((h + 7) & ~7);
  UINT16 q = g_capture.quality > 16 ? 16 : g_capture.quality;
  UINT32 size = 0;
  for (;;) {
    if (rounded != h) std::memset(At(input) + size_t{w} * h * 2, 0, size_t{w} * (rounded - h) * 2);
    size = IG_JPEGEncode(At(input), w, rounded, out, limit, q, 0);
    DBG_LINE(KCAM, "[CAM] Capture Image Size = %d * %d (Quality:%d), JPEG Size:%d", w, rounded, q,
             static_cast<int>(size));
    q = static_cast<UINT16>(q + 2);
    // A result of 0 is an output past the limit: coarser codes may still fit.
    if ((size != 0 && size < CMR_MAX_MAIN_JPEG) || q > 16) break;
  }
  if (size != 0 && rounded != h) PatchHeight(out, size, h);
  TheSuperPage.Camera.CaptureYUVWidth = w;
  TheSuperPage.Camera.CaptureYUVHeight = h;
  TheSuperPage.Camera.CaptureYUVAddr = At(input);
  g_encFileSize = size;
  return size;
}

// The camera application's shutter sound, when the start-up has installed it.
int (*g_shutterSound)() = nullptr;

}  // namespace

void CI_InstallShutterSound(int (*play)()) { g_shutterSound = play; }

void PlayShutterSound() {
  if (g_shutterSound != nullptr) g_shutterSound();
}

UINT16 CMR_Get_CaptureImageSize(UINT16 aSize) {
  if (aSize == SAVE_SVGA || aSize == SAVE_VGA || (aSize >= SAVE_QVGA && aSize <= SAVE_SQCIF)) return SAVE_SVGA;
  return SAVE_UXGA;
}

void CMR_Initial_Capture(UINT8 type, UINT16 encQuality, UINT16 multiNumber) {
  if (type == 1) {
    g_capture = {};
    g_capture.type = 1;
    g_capture.quality = encQuality;
    g_capture.width = g_status.multishot_mode.width;
    g_capture.height = g_status.multishot_mode.height;
    g_capture.totalNumber = multiNumber > MAX_MULTI_CAPTURE ? MAX_MULTI_CAPTURE : multiNumber;
    g_capturebuffer = CAPTURE_ADDR;
    g_resizedBuffer = 0;
    for (UINT16 i = 0; i < g_capture.totalNumber; ++i) g_seriesbuffer[i] = MULTI_YUVDATA_ADDR + i * SHOT_SLOT_SIZE;
    std::memset(At(MULTI_JPEGSIZE_ADDR), 0, MAX_MULTI_CAPTURE * 4);
    vd_wCount = 0;
    g_status.operation_mode = CMR_OP_SERIES_SHOT;
    return;
  }
  if (type == 2) {
    g_capture = {};
    g_capture.type = 2;
    g_capture.quality = encQuality;
    g_capture.width = g_status.splitshot_mode.width;
    g_capture.height = g_status.splitshot_mode.height;
    g_capture.totalNumber = 1;
    g_capturebuffer = CAPTURE_ADDR;
    g_resizedBuffer = CAPTURE_IMG_YUV_ADDR;
    vd_wCount = 0;
    g_status.operation_mode = CMR_OP_SPLIT_SHOT;
    return;
  }
  if (type != 0) return;
  g_capture = {};
  g_capture.type = 0;
  g_capture.quality = encQuality;
  g_capture.width = g_status.capture_mode.width;
  g_capture.height = g_status.capture_mode.height;
  g_capture.totalNumber = 1;
  g_capturebuffer = CAPTURE_ADDR;
  g_resizedBuffer = CAPTURE_IMG_YUV_ADDR;
  vd_wCount = 0;
  g_waitedPreviewNum = 6;
  g_status.operation_mode = CMR_OP_NORMAL_SHOT;
  CCDC_setSdramAddress(g_capturebuffer);
  g_status.current_ccd_buffer = 0;
}

BOOL CMR_Get_CaptureImage(UINT8 index, UINT32* bThumbnailAddr, UINT32* bBigThumbnailAddr, UINT16 bThumbnail_XL,
                          UINT16 bThumbnail_YL, UINT16 bBigThumbnail_XL, UINT16 bBigThumbnail_YL) {
  if (g_status.operation_mode == CMR_OP_SERIES_SHOT) {
    if (index >= g_capture.totalNumber) return FALSE;
    g_seriesIndex = index;
    g_resizedBuffer = g_seriesbuffer[index];
    g_seriesThumb = bThumbnailAddr != nullptr ? *bThumbnailAddr : get_ImgSeriesThumbTmpBuff_adrs();
    g_seriesBigThumb = bBigThumbnailAddr != nullptr ? *bBigThumbnailAddr : get_ImgSeriesBigThumbTmpBuff_adrs();
    g_capture.thumbWidth = bThumbnail_XL;
    g_capture.thumbHeight = bThumbnail_YL;
    g_capture.bigThumbWidth = bBigThumbnail_XL;
    g_capture.bigThumbHeight = bBigThumbnail_YL;
    vd_wCount = 160;
    PlayShutterSound();
    const UNSIGNED start = NU_Retrieve_Clock();
    while (vd_wCount < 161) {
      const UNSIGNED waited = NU_Retrieve_Clock() - start;
      if (waited > kPreviewWait) {
        DBG_LINE(KCAM, "[CAM]  CaptureImage TimeOver [T:%d]", static_cast<int>(waited));
        return FALSE;
      }
      NU_Sleep(1);
    }
    // A picture whose JPEG fits no code of its slot is not taken.
    return CI_Multishot_JPEGSize(index) != 0 ? TRUE : FALSE;
  }
  if (g_status.operation_mode == CMR_OP_SPLIT_SHOT) {
    g_capturedImageSize = CMR_Get_CaptureImageSize(SAVE_FRAME);
    CCDC_setSdramAddress(g_capturebuffer);
    g_status.current_ccd_buffer = 0;
    if (!WaitForShot(kPreviewWait)) return FALSE;
    PlayShutterSound();
    return TRUE;
  }
  if (g_status.operation_mode != CMR_OP_NORMAL_SHOT || index > g_capture.totalNumber) return FALSE;
  const UINT16 code = TheSuperPage.Camera.FrameNum != 0 ? static_cast<UINT16>(SAVE_FRAME) : g_status.capture_mode.mode;
  g_capturedImageSize = CMR_Get_CaptureImageSize(code);
  CCDC_setSdramAddress(g_capturebuffer);
  g_status.current_ccd_buffer = 0;
  if (g_capturedImageSize == kPreviewReadout) {
    if (!WaitForShot(kPreviewWait)) return FALSE;
    PlayShutterSound();
    return TRUE;
  }
  CMR_VELMAR_SetImageSize(SAVE_UXGA);
  if (!WaitForShot(kFullWait)) {
    CMR_VELMAR_SetImageSize(kPreviewReadout);
    return FALSE;
  }
  PlayShutterSound();
  g_status.current_ccd_buffer = 0;
  CMR_VELMAR_SetImageSize(kPreviewReadout);
  return TRUE;
}

int CMR_Enc_CaptureImage(int nIndex, UINT32* encBuf) {
  (void)nIndex;
  if (!g_status.camera_power) return -1;
  return static_cast<int>(EncodeShot(ScaleShot(), U32_TO_PTR(UINT8*, *encBuf), CMR_ENC_OUTPUT_LIMIT));
}

PIC_CAM_ERR CI_SingleShotCapture(UINT8 aFrameNum, UINT32* pJPEGAddr, UINT32* pJPEGSize, UINT32* pRGBAddr) {
  fn_ESDCheck_Stop();
  TheSuperPage.Camera.FrameNum = aFrameNum;
  CMR_Initial_Capture(0, g_status.cam_settings.Quality, 1);
  if (!CMR_Get_CaptureImage(0, nullptr, nullptr, 0, 0, 0, 0)) {
    DBG_LINE(KCAM, "[CAM] ERROR : Singleshot Capture Fail !!");
    return UICAM_UNKNOWN_ERR;
  }
  // Pictures larger than the screen are files with the Exif header and a thumbnail in front of
  // the main JPEG's frame. The thumbnail is made first, so that the main JPEG is encoded where it
  // stays, behind the header's room; the header's pad byte and the thumbnail's last byte take
  // the place of its start-of-image marker.
  UINT8* file = U32_TO_PTR(UINT8*, *pJPEGAddr);
  int j = -1;
  bool exif = false;
  UINT32 thumb = 0, header = 0;
  if (g_status.camera_power) {
    const UINT32 input = ScaleShot();
    exif = g_capture.width > 320 && g_capture.height > 240;
    if (exif) thumb = EncodeThumbnail();
    if (thumb != 0) header = WriteExifHeader(file, g_capture.width, g_capture.height, thumb) + thumb + 1;
    const UINT32 room = header != 0 ? header - 2 : 0;
    j = static_cast<int>(EncodeShot(input, file + room, CMR_ENC_OUTPUT_LIMIT - room));
  }
  if (j <= 0 || static_cast<UINT32>(j) > CMR_MAX_MAIN_JPEG) {
    DBG_LINE(KCAM, "[CAM] Singleshot JPEG Enc fail. (cause : Camera Power off, jpgFileSize=%d)", j);
    return UICAM_UNKNOWN_ERR;
  }
  const UINT32 jpeg = static_cast<UINT32>(j);
  UINT8* rgb = U32_TO_PTR(UINT8*, *pRGBAddr);
  // The screen copy shows what was encoded: a framed shot with its frame.
  YUV422ToRGB565(At(aFrameNum != 0 ? g_resizedBuffer : CAPTURE_RESIZE_ADDR), rgb, 320, 240);
  // No pixel of the copy is pure black, which the display takes as transparent.
  for (size_t i = 0; i < 320 * 240; ++i) {
    if (rgb[2 * i] == 0 && rgb[2 * i + 1] == 0) rgb[2 * i] = 2;
  }
  UINT32 fileSize = jpeg;
  if (exif && thumb == 0) {
    // Without a thumbnail that fits the APP1 length the picture stays a plain JPEG.
    DBG_LINE(KCAM, "[CAM] thumbnail encode failed: plain JPEG");
  } else if (header != 0) {
    std::memcpy(file + header - thumb - 1, At(IMG_THUMB_JPEG_ADDR), thumb);
    file[header - 1] = 0;
    fileSize = header + jpeg - 2;
  }
  *pJPEGSize = fileSize;
  if (fileSize == 0 || fileSize > IMG_ENC_MAX_SIZE) {
    DBG_LINE(KCAM, "[CAM] JPEG File size overflow !! (jpgFileSize=%d)", static_cast<int>(fileSize));
    return UICAM_UNKNOWN_ERR;
  }
  return UICAM_OK;
}
