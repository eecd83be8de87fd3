// The image codec interface. Everything read from a picture's bytes is bounded by the data
// the caller hands in (and, inside an Exif block, by the block), so a damaged or hostile file
// is refused, never read past.

#include "VOZarod/ImageService/Image_Interface.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "VOZarod/DspAlgs/preview_resize.h"
#include "MsgRouter/src/FileMgr/file_manager.h"
#include "QNV5/API/qnv5.h"
#include "VOZarod/DspAlgs/ig_codec.h"
#include "VOZarod/DspAlgs/ig_picture.h"
#include "VOZarod/DspAlgs/ti_codec.h"
#include "VOZarod/src/movie_engine.h"  // FILE_FORMAT
#include "base/DBGUTL/debug.h"
#include "base/base/memory_map.h"
#include "base/semaphore.h"
#include "drivers/power/power_manager.h"
#include "VOZarod/DspAlgs/picture_decode.h"
#include "platform/nucleus/nucleus.h"
#include "SysUtil/byte_stream.h"
#include "SysUtil/jpeg_markers.h"

namespace {

UINT8 m_APPEngineRunnging = 0;

// The task holding the service across a fill, a call and a take-out (none outside task
// context), and how deep its holds nest.
NU_TASK* g_holder = nullptr;
int g_hold_depth = 0;

bool HeldElsewhere() { return g_hold_depth > 0 && g_holder != NU_Current_Task_Pointer(); }

// One caller inside at a time. The thumbnail generator and a media-library rebuild that
// saves album art do meet here; the later one waits for the earlier to leave instead of
// stopping the phone, and the meeting is logged so that such callers can be found. (Only a
// kernel call can switch tasks, so the test and the set below are not split.)
class Entry {
 public:
  Entry(const char* name, bool dsp) : name_(name), dsp_(dsp), start_(NU_Retrieve_Clock()) {
    DBG_LINE(KCOMMON, "[II] %s()++", name_);
    if (m_APPEngineRunnging || HeldElsewhere()) {
      DBG_LINE(KCOMMON, "[II] ERROR : APP conflict !! (%s() : 2 APP Functions Running) [T:%lu]",
               name_, static_cast<unsigned long>(NU_Retrieve_Clock()));
      while (m_APPEngineRunnging || HeldElsewhere()) NU_Sleep(1);
    }
    m_APPEngineRunnging = 1;
    if (dsp_) Semaphore_P(SM_DSP);
  }
  ~Entry() {
    if (dsp_) Semaphore_V(SM_DSP);
    m_APPEngineRunnging = 0;
    DBG_LINE(KCOMMON, "[II] %s()--(%lums)", name_,
             static_cast<unsigned long>(NU_Retrieve_Clock() - start_));
  }
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;

 private:
  const char* name_;
  bool dsp_;
  UNSIGNED start_;
};

class PowerOn {
 public:
  PowerOn() { PowersetPowerModeState(POWER_Img_Dec, 1); }
  ~PowerOn() { PowersetPowerModeState(POWER_Img_Dec, 0); }
};

using bytes::Be16;
using bytes::Le16;
using bytes::Le32;

bool IsSdram(const void* p, UINT64 bytes) {
  const UINT64 a = reinterpret_cast<uintptr_t>(p);
  return a >= kSdramBase && a + bytes <= kSdramEnd;
}

// The DSP encoder from quality code `first` on, two codes coarser a try while the result is
// CI_MAX_JPEG_SIZE or more, up to code `last`: the last try's size.
// A picture encoded with its height rounded up gets the real height in its frame header, so
// that readers show only the picture's own rows.
void SetFrameHeight(UINT8* jpeg, UINT32 size, UINT32 height) {
  UINT32 at = 0;
  UINT16 w = 0, h = 0;
  if (FindJpegFrame(jpeg, size, &at, &w, &h) && jpeg[at + 1] <= 0xC2) bytes::PutBe16(jpeg + at + 5, height);
}

UINT32 EncodeSteps(UINT8* src, UINT8* dst, UINT16 w, UINT16 h, UINT16 first, UINT16 last) {
  UINT32 size = 0;
  for (UINT16 quality = first; quality <= last; quality += 2) {
    size = IG_JPEGEncode(src, w, h, dst, CI_MAX_IMAGE_SIZE, quality, 0);
    DBG_LINE(KCAM, "[II] Image Size = %d * %d (Quality:%d), JPEG Size:%lu", w, h, quality,
             static_cast<unsigned long>(size));
    if (size < CI_MAX_JPEG_SIZE) break;
  }
  return size;
}

}  // namespace

ImageServiceHold::ImageServiceHold() {
  while (m_APPEngineRunnging || HeldElsewhere()) NU_Sleep(1);
  g_holder = NU_Current_Task_Pointer();
  ++g_hold_depth;
}

ImageServiceHold::~ImageServiceHold() {
  if (--g_hold_depth == 0) g_holder = nullptr;
}

// ---- Real format ----

PIC_DATA_FORMAT CI_ImageRealtype(const UINT8* p, UINT32 n) {
  if (p == nullptr) return UNRECOGNIZED_DATA;
  if (n > 2 && p[0] == 0xFF && p[1] == 0xD8) return JPG_DATA;
  if (n > 6 && (std::memcmp(p, "GIF89a", 6) == 0 || std::memcmp(p, "GIF87a", 6) == 0)) return GIF_DATA;
  if (n > 4 && std::memcmp(p + 1, "PNG", 3) == 0) return PNG_DATA;
  if (n > 2 && p[0] == 'B' && p[1] == 'M') return BMP_DATA;
  if (n > 2 && p[0] == 'I' && p[1] == 'I') return TIF_DATA;
  return UNRECOGNIZED_DATA;
}

// ---- JPEG header walk and analysis ----

BOOL fn_JPEGInfo(const UINT8* b, UINT32 len, ImageInfo_t* info) {
  if (b == nullptr || len < 4 || b[0] != 0xFF || b[1] != 0xD8) return FALSE;
  // Bytes where a marker should be are passed over: look one byte further.
  JpegSegments walk(b, len, true);
  for (JpegSegment s; walk.Next(&s);) {
    const UINT32 p = s.at, seg = s.length;
    // A segment's own length bounds what is read of it, as does the data's end.
    const UINT32 body = p + 4, end = seg < len - p - 2 ? p + 2 + seg : len;
    if (seg < 2) return FALSE;
    const UINT8 m = s.marker;
    if (m == 0xC0 || m == 0xC1 || m == 0xC2) {
      // Extended sequential (C1) decodes as baseline; the other frame kinds are not decoded.
      if (body + 8 > end) return FALSE;
      info->progressivemode = m == 0xC2 ? 1 : 0;
      info->mHeight = Be16(b + body + 1);
      info->mWidth = Be16(b + body + 3);
      if (b[body + 5] == 1) {
        info->yuvformat = PIC_FORMAT_BW;
        return FALSE;  // grey pictures are refused
      }
      const UINT8 sampling = b[body + 7];
      switch (sampling) {
        case 0x11: info->yuvformat = PIC_FORMAT_YUV444; break;
        case 0x21: info->yuvformat = PIC_FORMAT_YUV422H; break;
        case 0x12: info->yuvformat = PIC_FORMAT_YUV422V; break;
        case 0x41: info->yuvformat = PIC_FORMAT_YUV411H; break;
        case 0x14: info->yuvformat = PIC_FORMAT_YUV411V; break;
        case 0x22:
          if (body + 11 > end) return FALSE;
          if (b[body + 10] == 0x12) {
            info->yuvformat = PIC_FORMAT_YUV422X;
            info->progressivemode = 1;
          } else {
            info->yuvformat = PIC_FORMAT_YUV420;
          }
          break;
        case 0: break;
        default: return FALSE;
      }
    } else if ((m >= 0xC3 && m <= 0xCF) && m != 0xC4 && m != 0xC8 && m != 0xCC) {
      return FALSE;  // lossless, hierarchical and arithmetic frames
    } else if (m == 0xDD) {
      if (body + 2 > end) return FALSE;
      const UINT16 interval = Be16(b + body);
      if (interval == 48 || interval == 40) info->progressivemode = 1;
    } else if (m == 0xDA || m == 0xD9) {
      return info->mWidth != 0 && info->mHeight != 0;  // a scan with no frame is no picture
    }
  }
  return FALSE;
}

UINT8 fnAnalysisJPEG(const UINT8* buffer, UINT32 size, UINT16* width, UINT16* height,
                     UINT8* aMax_pjpeg_level) {
  if (size < 241 || size > CI_MAX_IMAGE_SIZE) {
    DBG_LINE(KCOMMON, "[fnAnalysisJPEG] ERROR : size is very big or small!! (size = %lu)",
             static_cast<unsigned long>(size));
    return 0;
  }
  ImageInfo_t info{};
  if (!fn_JPEGInfo(buffer, size, &info)) {
    DBG_LINE(KCOMMON, "[fnAnalysisJPEG] ERROR : fn_JPEGInfo : Decode Fail !!");
    return 0;
  }
  const bool yuv444 = info.yuvformat == PIC_FORMAT_YUV444;
  *aMax_pjpeg_level = yuv444 ? 5 : 6;
  *width = info.mWidth;
  *height = info.mHeight;
  const UINT32 pixels = UINT32{info.mWidth} * info.mHeight;
  if (info.progressivemode == 0) {
    if (info.mWidth > IMG_MAX_WIDTH_JPG || info.mHeight > IMG_MAX_HEIGHT_JPG) {
      DBG_LINE(KCOMMON, "[fnAnalysisJPEG] Cancel : ==> Pre-JPEG Decoding : Size over !!![Normal, %d X %d]",
               info.mWidth, info.mHeight);
      return 0;
    }
  } else if ((yuv444 && pixels > 480000) || (!yuv444 && pixels > 786432)) {
    DBG_LINE(KCOMMON, "[fnAnalysisJPEG] Cancel : ==> Pre-JPEG Decoding : Timeover !!![Format:%s, %d X %d]",
             yuv444 ? "YUV444" : "No YUV444", info.mWidth, info.mHeight);
    return 0;
  }
  DBG_LINE(KIMG_DECODE, "[fnAnalysisJPEG] progressive level %d", *aMax_pjpeg_level);
  return 1;
}

// ---- Exif thumbnail ----

UINT8 CI_GetThumbnailJPEG(UINT8* src, UINT32 size, UINT8** thumb, UINT32* thumb_size) {
  DBG_LINE(KCOMMON, "[II] CI_GetThumbnailJPEG()++");
  *thumb = nullptr;
  *thumb_size = 0;
  if (src == nullptr || size < 6 || src[0] != 0xFF || src[1] != 0xD8) return 0;
  if (src[2] != 0xFF || src[3] != 0xE1) {
    DBG_LINE(KCAM, "[exif]JPEG Decode Error");
    return 0;
  }
  // Every offset inside the block counts from its TIFF header and must stay inside the block.
  const UINT32 app1_end = 4 + UINT32{Be16(src + 4)} < size ? 4 + UINT32{Be16(src + 4)} : size;
  if (app1_end < 11 || std::memcmp(src + 6, "Exif", 5) != 0) {
    DBG_LINE(KCOMMON, "[exif] exif doesn't exist");
    return 0;
  }
  DBG_LINE(KCOMMON, "[exif]exif exist");
  constexpr UINT32 kTiff = 12;
  if (app1_end < kTiff + 8) return 0;
  const UINT8* t = src + kTiff;
  const UINT32 n = app1_end - kTiff;
  const bool le = t[0] == 'I' && t[1] == 'I';
  if (!le && !(t[0] == 'M' && t[1] == 'M')) return 0;
  auto u16 = [&](UINT32 at) { return le ? Le16(t + at) : Be16(t + at); };
  auto u32 = [&](UINT32 at) {
    return le ? Le32(t + at) : bytes::Be32(t + at);
  };
  if (u16(2) != 42) return 0;
  const UINT32 ifd0 = u32(4);
  if (ifd0 > n || n - ifd0 < 2) return 0;
  const UINT32 count0 = u16(ifd0);
  const UINT64 next_at = UINT64{ifd0} + 2 + UINT64{count0} * 12;
  if (next_at + 4 > n) return 0;
  const UINT32 ifd1 = u32(static_cast<UINT32>(next_at));
  if (ifd1 == 0 || ifd1 > n || n - ifd1 < 2) {
    DBG_LINE(KCAM, "[exif] No Thumbnail info");
    return 0;
  }
  const UINT32 count1 = u16(ifd1);
  UINT32 offset = 0, length = 0;
  for (UINT32 i = 0; i < count1; ++i) {
    const UINT64 e = UINT64{ifd1} + 2 + UINT64{i} * 12;
    if (e + 12 > n) break;
    const UINT32 at = static_cast<UINT32>(e);
    const UINT16 tag = u16(at), type = u16(at + 2);
    const UINT32 value = type == 3 ? u16(at + 8) : u32(at + 8);
    if (tag == 513) offset = value;
    if (tag == 514) length = value;
  }
  // The thumbnail must lie wholly inside the block: it is decoded, and maybe moved, from there.
  if (length == 0 || offset > n || length > n - offset) {
    DBG_LINE(KCAM, "[exif] No Thumbnail info");
    return 0;
  }
  UINT8* jpeg = src + kTiff + offset;
  if (length < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) {
    DBG_LINE(KCAM, "[exif]There are no Thumbnail data");
    return 0;
  }
  ImageInfo_t info{};
  if (!fn_JPEGInfo(jpeg, length, &info)) {
    DBG_LINE(KCAM, "[exif]Thumbnail image is error [pre-parsing]");
    return 0;
  }
  if (info.mWidth > IMG_MAX_WIDTH_JPG || info.mHeight > IMG_MAX_HEIGHT_JPG ||
      UINT32{info.mWidth} * info.mHeight == 0) {
    DBG_LINE(KCAM, "[exif]Thumbnail image size is error [%dX%d]", info.mWidth, info.mHeight);
    return 0;
  }
  *thumb = jpeg;
  *thumb_size = length;
  DBG_LINE(KCOMMON, "[II] CI_GetThumbnailJPEG()--");
  return 1;
}

// ---- Decoding ----

namespace {

// How a picture is to be shown, as its Exif header says (tag 0x0112 of the first directory):
// 1 as stored, 2 to 8 the mirrors and quarter turns Exif numbers. A picture without one, or
// with a damaged one, is shown as stored.
UINT8 ExifOrientation(const UINT8* data, UINT32 size) {
  JpegSegments segments(data, size);
  for (JpegSegment s; segments.Next(&s);) {
    if (s.marker == 0xDA || s.marker == 0xD9) break;
    if (s.marker != 0xE1 || s.length < 16 || s.length > size - s.at - 2) continue;
    const UINT8* t = data + s.at + 10;  // the TIFF header, after "Exif\0\0"
    const UINT32 n = s.length - 8;
    if (std::memcmp(data + s.at + 4, "Exif\0\0", 6) != 0) continue;
    const bool le = t[0] == 'I' && t[1] == 'I';
    if (!le && !(t[0] == 'M' && t[1] == 'M')) return 1;
    auto u16 = [&](UINT32 at) -> UINT32 { return le ? Le16(t + at) : Be16(t + at); };
    auto u32 = [&](UINT32 at) -> UINT32 { return le ? Le32(t + at) : bytes::Be32(t + at); };
    const UINT32 ifd0 = u32(4);
    if (ifd0 > n || n - ifd0 < 2) return 1;
    const UINT32 count = u16(ifd0);
    for (UINT32 i = 0; i < count; ++i) {
      const UINT64 e = UINT64{ifd0} + 2 + UINT64{i} * 12;
      if (e + 12 > n) return 1;
      const UINT32 at = static_cast<UINT32>(e);
      if (u16(at) != 0x0112) continue;
      const UINT32 v = u16(at + 2) == 3 ? u16(at + 8) : 0;
      return v >= 1 && v <= 8 ? static_cast<UINT8>(v) : 1;
    }
    return 1;
  }
  return 1;
}

// Turns and mirrors a 4:2:2 picture (Cb Y0 Cr Y1 for each pixel pair) in place as an Exif
// orientation asks, so that it stands as it was taken. Each pair of the result takes its colour
// from the stored pixel of its first half; a result of odd width loses its last column.
void Orient(UINT8* yuv, UINT16* w, UINT16* h, UINT8 orientation) {
  const UINT32 sw = *w, sh = *h;
  if (orientation <= 1 || orientation > 8 || sw < 2 || sh < 2) return;
  const bool across = orientation >= 5;
  const UINT32 ow = (across ? sh : sw) & ~1u, oh = across ? sw : sh;
  const std::vector<UINT8> src(yuv, yuv + size_t{sw} * sh * 2);
  for (UINT32 y = 0; y < oh; ++y) {
    for (UINT32 x = 0; x < ow; ++x) {
      UINT32 sx = x, sy = y;
      switch (orientation) {
        case 2: sx = sw - 1 - x; break;
        case 3: sx = sw - 1 - x, sy = sh - 1 - y; break;
        case 4: sy = sh - 1 - y; break;
        case 5: sx = y, sy = x; break;
        case 6: sx = y, sy = sh - 1 - x; break;
        case 7: sx = sw - 1 - y, sy = sh - 1 - x; break;
        case 8: sx = sw - 1 - y, sy = x; break;
      }
      const UINT8* pair = src.data() + (size_t{sy} * sw + (sx & ~1u)) * 2;
      UINT8* out = yuv + (size_t{y} * ow + (x & ~1u)) * 2;
      out[1 + 2 * (x & 1)] = pair[1 + 2 * (sx & 1)];
      if ((x & 1) == 0) out[0] = pair[0], out[2] = pair[2];
    }
  }
  *w = static_cast<UINT16>(ow);
  *h = static_cast<UINT16>(oh);
}

PIC_IMG_ERR Report(bool ok, UINT8* yuv, UINT8* rgb, UINT16 rw, UINT16 rh, const char* tag) {
  const UINT32 bytes = UINT32{rw} * rh * 2;
  if (ok && bytes != 0) {
    YUV422ToRGB565(yuv, rgb, rw, rh);
    return UIIMG_OK;
  }
  if (ok) {
    DBG_LINE(KCOMMON, "%s ERROR : Wrong YUV size", tag);
    return UIIMG_UNKNOWN_ERR;
  }
  DBG_LINE(KCOMMON, "%s ERROR : Image Decode Error", tag);
  return UIIMG_DECODE_ERR;
}

}  // namespace

PIC_IMG_ERR CI_DecodeJPEG(UINT8* pJPEGAddr, UINT8* pDecodeAddr, UINT8* pDecodeTmpAddr,
                          UINT8* pResizedYUVAddr, UINT8* pResizedRGBAddr, UINT32 aJPEGSize,
                          UINT16* pDecodedYUVWidth, UINT16* pDecodedYUVHeight,
                          UINT16 aNeedRGBWidth, UINT16 aNeedRGBHeight, UINT16* pResizedWidth,
                          UINT16* pResizedHeight, UINT16 aRatioFlag, bool thumbnail) {
  Entry entry("CI_DecodeJPEG", true);
  if (aJPEGSize == 0 || aJPEGSize > CI_MAX_IMAGE_SIZE) {
    DBG_LINE(KCOMMON, "[JPEG] Wrong file size (Size : %lu)", static_cast<unsigned long>(aJPEGSize));
    return UIIMG_FILE_ERR;
  }
  if (aNeedRGBWidth == 0 || aNeedRGBHeight == 0) {
    DBG_LINE(KCOMMON, "[JPEG] Wrong Width,Height (Width:%d, Height:%d", aNeedRGBWidth, aNeedRGBHeight);
    return UIIMG_FILE_ERR;
  }
  if (aJPEGSize < 2 || pJPEGAddr[0] != 0xFF || pJPEGAddr[1] != 0xD8) {
    DBG_LINE(KCOMMON, "[JPEG] SOI Tag is not found !!! (is not jpeg data or broken data)");
    return UIIMG_DECODE_ERR;
  }
  const UINT16 ratio = aRatioFlag > 1 ? 1 : aRatioFlag;
  // A picture its camera stored turned is shown upright: read before a thumbnail may move over
  // the header, and a quarter turn is decoded into the box turned the other way.
  const UINT8 orientation = ExifOrientation(pJPEGAddr, aJPEGSize);
  const bool across = orientation >= 5;
  const UINT16 boxW = across ? aNeedRGBHeight : aNeedRGBWidth, boxH = across ? aNeedRGBWidth : aNeedRGBHeight;
  PowerOn power;
  UINT8* source = pJPEGAddr;
  UINT32 source_size = aJPEGSize;
  UINT16 w = 0, h = 0;
  UINT8 level = 6;
  if (thumbnail && fnAnalysisJPEG(pJPEGAddr, aJPEGSize, &w, &h, &level)) {
    UINT8* t = nullptr;
    UINT32 t_size = 0;
    if (CI_GetThumbnailJPEG(pJPEGAddr, aJPEGSize, &t, &t_size)) source = t, source_size = t_size;
  }
  bool ok = fnAnalysisJPEG(source, source_size, &w, &h, &level) != 0;
  if (ok) {
    std::memset(pDecodeAddr, 0xCD, size_t{w} * h * 2);
    // The DSP reads from 8-byte boundaries: a thumbnail elsewhere moves to the buffer's start.
    if (source != pJPEGAddr && (PTR_TO_U32(source) & 7) != 0) {
      std::memmove(pJPEGAddr, source, source_size);
      source = pJPEGAddr;
    }
    ok = JpegDecode_TI(source, pDecodeAddr, pDecodeTmpAddr, pResizedYUVAddr, boxW, boxH, pDecodedYUVWidth,
                       pDecodedYUVHeight, pResizedWidth, pResizedHeight, ratio, level);
  }
  if (ok && orientation > 1) {
    DBG_LINE(KCOMMON, "[JPEG] Exif orientation %d", orientation);
    Orient(pDecodeAddr, pDecodedYUVWidth, pDecodedYUVHeight, orientation);
    Orient(pResizedYUVAddr, pResizedWidth, pResizedHeight, orientation);
  }
  const PIC_IMG_ERR rc = Report(ok, pResizedYUVAddr, pResizedRGBAddr, ok ? *pResizedWidth : 0,
                                ok ? *pResizedHeight : 0, "[JPEG]");
  if (rc == UIIMG_OK) {
    DBG_LINE(KCOMMON, "[JPEG] OK (%dx%d->%dx%d)", *pDecodedYUVWidth, *pDecodedYUVHeight,
             *pResizedWidth, *pResizedHeight);
  }
  return rc;
}

PIC_IMG_ERR CI_DecodeZoomJPEG(UINT8* pJPEGAddr, UINT8* pDecodeAddr, UINT8* pDecodeTmpAddr, UINT8* pRGBAddr,
                              UINT32 aJPEGSize, UINT16 aStartX, UINT16 aStartY, UINT16 aWidth, UINT16 aHeight) {
  Entry entry("CI_DecodeZoomJPEG", true);
  if (aJPEGSize == 0 || aJPEGSize > CI_MAX_IMAGE_SIZE) {
    DBG_LINE(KCOMMON, "[JPEG] Wrong file size (Size : %lu)", static_cast<unsigned long>(aJPEGSize));
    return UIIMG_FILE_ERR;
  }
  if (aWidth == 0 || aHeight == 0) {
    DBG_LINE(KCOMMON, "[JPEG] Wrong Width or Height (Width:%d, Height:%d)", aWidth, aHeight);
    return UIIMG_FILE_ERR;
  }
  PowerOn power;
  UINT32 size = aJPEGSize;
  if (size < 2 || pJPEGAddr[0] != 0xFF || pJPEGAddr[1] != 0xD8) {
    UINT32 at = 0;
    while (at + 1 < size && !(pJPEGAddr[at] == 0xFF && pJPEGAddr[at + 1] == 0xD8)) ++at;
    if (at + 1 >= size) {
      DBG_LINE(KCOMMON, "[JPEG] ERROR : Not found  SOI TAG !!! ");
      return UIIMG_DECODE_ERR;
    }
    std::memmove(pJPEGAddr, pJPEGAddr + at, size - at);
    size -= at;
  }
  UINT16 w = 0, h = 0, ow = 0, oh = 0;
  UINT8 level = 6;
  bool ok = fnAnalysisJPEG(pJPEGAddr, size, &w, &h, &level) != 0;
  if (ok) {
    std::memset(pDecodeAddr, 0xCD, size_t{w} * h * 2);
    ok = JpegDecodeZoom_TI(pJPEGAddr, pDecodeAddr, pDecodeTmpAddr, aStartX, aStartY, aWidth, aHeight, &w, &h, &ow,
                           &oh, 0, level) != FALSE;
  }
  if (!ok) {
    DBG_LINE(KCOMMON, "[JPEG] JPEG Decode Zoom Error");
    return UIIMG_DECODE_ERR;
  }
  YUV422ToRGB565(pDecodeAddr, pRGBAddr, ow, oh);
  DBG_LINE(KCOMMON, "[JPEG] JPEG Decode Zoom Finished");
  return UIIMG_OK;
}

PIC_IMG_ERR CI_DecodeImg(UINT16 aFileType, UINT8* pImgAddr, UINT8* pDecodeAddr,
                         UINT8* pResizedYUVAddr, UINT8* pResizedRGBAddr, UINT32 aImageSize,
                         UINT16* pDecodedYUVWidth, UINT16* pDecodedYUVHeight,
                         UINT16 aNeedRGBWidth, UINT16 aNeedRGBHeight, UINT16* pResizedWidth,
                         UINT16* pResizedHeight, UINT16 aRatioFlag) {
  Entry entry("CI_DecodeImg", true);
  if (aImageSize == 0 || aImageSize > CI_MAX_IMAGE_SIZE) {
    DBG_LINE(KCOMMON, "[JPEG] Wrong file size (Size : %lu)", static_cast<unsigned long>(aImageSize));
    return UIIMG_FILE_ERR;
  }
  if (aNeedRGBWidth == 0 || aNeedRGBHeight == 0) {
    DBG_LINE(KCOMMON, "[IMG] Wrong Width,Height");
    return UIIMG_FILE_ERR;
  }
  if (aFileType < BMP_FILE || aFileType > WBMP_FILE) return UIIMG_DECODE_ERR;
  PowerOn power;
  const bool ok = ImgDecode_IG(aFileType, pImgAddr, pDecodeAddr, pResizedYUVAddr, aImageSize,
                               aNeedRGBWidth, aNeedRGBHeight, pDecodedYUVWidth,
                               pDecodedYUVHeight, pResizedWidth, pResizedHeight,
                               aRatioFlag > 1 ? 1 : aRatioFlag);
  const PIC_IMG_ERR rc = Report(ok, pResizedYUVAddr, pResizedRGBAddr, ok ? *pResizedWidth : 0,
                                ok ? *pResizedHeight : 0, "[IMG]");
  if (rc == UIIMG_OK) {
    DBG_LINE(KCOMMON, "[IMG] OK (%dx%d->%dx%d)", *pDecodedYUVWidth, *pDecodedYUVHeight,
             *pResizedWidth, *pResizedHeight);
  }
  return rc;
}

UINT16 CI_AGifHeaderAnalysis(UINT8* pImageData, UINT32 aImageSize, TAGIFHeader* pGIFHeader) {
  Entry entry("CI_AGifHeaderAnalysis", false);
  if (pImageData == nullptr || aImageSize > AGIF_MAX_FILE_SIZE) return 0;
  if (aImageSize < 6 || (std::memcmp(pImageData, "GIF87a", 6) != 0 &&
                         std::memcmp(pImageData, "GIF89a", 6) != 0)) {
    return 0;
  }
  return AGIF_Parsing(pImageData, aImageSize, pGIFHeader);
}

PIC_IMG_ERR CI_DecodeAGIF(UINT16 aFrameNum, UINT8* pAGifBuff, UINT8* pDecodeAddr, UINT8* pDecodeTmpAddr,
                          UINT8* pResizedRGBAddr, UINT32 aAGifFileSize, UINT16 aNeedRGBWidth,
                          UINT16 aNeedRGBHeight, UINT16* pResizedWidth, UINT16* pResizedHeight,
                          UINT16* pGifDelayTime, UINT16 aRatioFlag) {
  Entry entry("CI_DecodeAGIF", true);
  if (aAGifFileSize > CI_MAX_IMAGE_SIZE) {
    DBG_LINE(KCOMMON, "[AGIF] Image filesize is big !! [filesize=%lu]", static_cast<unsigned long>(aAGifFileSize));
    return UIIMG_FILE_ERR;
  }
  if (aNeedRGBWidth == 0 || aNeedRGBHeight == 0) return UIIMG_FILE_ERR;
  const BOOL ok = ImgDecodeGifInAGif(aFrameNum, pAGifBuff, pDecodeAddr, pDecodeTmpAddr, pDecodeTmpAddr + 0x300000,
                                     aAGifFileSize, aNeedRGBWidth, aNeedRGBHeight, pResizedWidth, pResizedHeight,
                                     pGifDelayTime, aRatioFlag);
  if (ok && UINT32{*pResizedWidth} * *pResizedHeight != 0) {
    YUV422ToRGB565(pDecodeTmpAddr, pResizedRGBAddr, *pResizedWidth, *pResizedHeight);
    return UIIMG_OK;
  }
  DBG_LINE(KCOMMON, "[AGIF] ERROR : Gif Decode Fail !!");
  return ok ? UIIMG_UNKNOWN_ERR : UIIMG_DECODE_ERR;
}

// ---- File analysis ----

namespace {

// The picture's size from its header, read on the ARM from a copy on the heap: the file
// services ask for details while a clip may own the media area, so nothing is written there.
void HeaderSize(UINT16 type, const UINT8* b, UINT32 n, ImageInfo_t* info) {
  UINT32 w = 0, h = 0;
  switch (type) {
    case BMP_FILE:
      if (n >= 26) {
        w = Le32(b + 18);
        const INT32 sh = static_cast<INT32>(Le32(b + 22));
        h = sh < 0 ? 0u - static_cast<UINT32>(sh) : static_cast<UINT32>(sh);
      }
      break;
    case GIF_FILE:
      if (n >= 10) w = Le16(b + 6), h = Le16(b + 8);
      break;
    case PNG_FILE:
      if (n >= 24) {
        w = bytes::Be32(b + 16);
        h = bytes::Be32(b + 20);
      }
      break;
    case TIF_FILE: {  // "II": the first directory's width (256) and length (257)
      if (n < 8) break;
      const UINT32 ifd = Le32(b + 4);
      if (ifd > n || n - ifd < 2) break;
      const UINT32 count = Le16(b + ifd);
      for (UINT32 i = 0; i < count; ++i) {
        const UINT64 e = UINT64{ifd} + 2 + UINT64{i} * 12;
        if (e + 12 > n) break;
        const UINT8* p = b + e;
        const UINT32 v = Le16(p + 2) == 3 ? Le16(p + 8) : Le32(p + 8);
        if (Le16(p) == 256) w = v;
        if (Le16(p) == 257) h = v;
      }
      break;
    }
    case WBMP_FILE: {  // type 0, fixed header, then two multi-byte integers
      UINT32 at = 2, value[2] = {0, 0};
      for (UINT32& v : value) {
        for (int i = 0; i < 4 && at < n; ++i) {
          const UINT8 c = b[at++];
          v = v << 7 | (c & 0x7F);
          if (!(c & 0x80)) break;
        }
      }
      w = value[0] & ~1u, h = value[1];
      break;
    }
    default: break;
  }
  info->mWidth = static_cast<UINT16>(w > 0xFFFF ? 0xFFFF : w);
  info->mHeight = static_cast<UINT16>(h > 0xFFFF ? 0xFFFF : h);
}

}  // namespace

void FileDetailsOfImage(const t_char* path, FileDetails* d) {
  ImageInfo_t info{};
  if (CI_ImgFileAnalysis(path, &info) == 0) {
    d->setFileType(info.mType);
    const INT16 wh[2] = {static_cast<INT16>(info.mWidth), static_cast<INT16>(info.mHeight)};
    d->setResolution(wh);
    d->setQuality(EQUALITY_UNKNOWN);
  }
}

INT32 CI_ImgFileAnalysis(const t_char* pwFilePath, ImageInfo_t* infoData) {
  DBG_LINE(KCOMMON, "[II] CI_ImgFileAnalysis()++");
  std::memset(infoData, 0, sizeof *infoData);
  char path[256] = {};
  size_t len = 0;
  while (pwFilePath != nullptr && pwFilePath[len] != 0 && len < sizeof path - 1) {
    path[len] = static_cast<char>(pwFilePath[len]);
    ++len;
  }
  if (len < 4) {
    DBG_LINE(KCOMMON, "[IMGAnalysis] Image file name is short !!! [%s]", path);
    return 1;
  }
  char ext[5] = {};
  for (int i = 0; i < 4; ++i) {
    const char c = path[len - 4 + i];
    ext[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  UINT16 type = UNRECOGNIZED_FILE;
  const char16_t* text = nullptr;
  if (std::strcmp(ext, "wbmp") == 0) {
    type = WBMP_FILE, text = u"WBMP";
  } else if (std::strcmp(ext, "jpeg") == 0 || std::strcmp(ext + 1, "jpg") == 0) {
    text = u"JPG";
  } else if (std::strcmp(ext + 1, "bmp") == 0) {
    text = u"BMP";
  } else if (std::strcmp(ext + 1, "gif") == 0) {
    text = u"GIF";
  } else if (std::strcmp(ext + 1, "tif") == 0) {
    text = u"TIF";
  } else if (std::strcmp(ext + 1, "png") == 0) {
    text = u"PNG";
  } else {
    return 1;
  }
  for (int i = 0; i < 5 && text[i] != 0; ++i) infoData->mType[i] = text[i];

  const t_int32 fd = qnv5_open(pwFilePath, O_RDONLY);
  if (fd < 0) {
    DBG_LINE(KCOMMON, "[IMGAnalysis] Image file open error!!! [%s]", path);
    return 1;
  }
  const off_t size = qnv5_lseek(fd, 0, SEEK_END);
  if (size < 0 || size > static_cast<off_t>(CI_MAX_IMAGE_SIZE)) {
    DBG_LINE(KCOMMON, "[IMGAnalysis] ERROR : File size is overflow!! [fileSize:%ld]", static_cast<long>(size));
    qnv5_close(fd);
    return 1;
  }
  std::vector<UINT8> buffer(static_cast<size_t>(size) + 32);
  qnv5_lseek(fd, 0, SEEK_SET);
  const t_int32 n = size > 0 ? qnv5_read(fd, buffer.data(), static_cast<t_uint32>(size)) : 0;
  qnv5_close(fd);
  if (n <= 0) return 1;
  const UINT32 bytes = static_cast<UINT32>(n);
  if (type != WBMP_FILE) {
    const PIC_DATA_FORMAT data = CI_ImageRealtype(buffer.data(), bytes);
    type = data == UNRECOGNIZED_DATA ? static_cast<UINT16>(UNRECOGNIZED_FILE) : static_cast<UINT16>(UINT16{JPG_FILE} + UINT16{data});
  }
  if (type == JPG_FILE) {
    fn_JPEGInfo(buffer.data(), bytes, infoData);
  } else if (type != UNRECOGNIZED_FILE) {
    HeaderSize(type, buffer.data(), bytes, infoData);
  }
  DBG_LINE(KCOMMON, "[II] CI_ImgFileAnalysis()--");
  return 0;
}

// ---- Encoding ----

UINT32 CI_EncodeJPEG(UINT8* pSrcYUVBuffer, UINT8* pDstJPEGBuffer, UINT16 aWidth, UINT16 aHeight) {
  if (pSrcYUVBuffer == nullptr || pDstJPEGBuffer == nullptr || aWidth == 0 || aHeight == 0 ||
      (aWidth & 1) != 0) {
    return 0;
  }
  const UINT16 height = static_cast<UINT16>((aHeight + 7) & ~7);
  // The DSP reads and writes SDRAM only.
  if (!IsSdram(pSrcYUVBuffer, UINT64{aWidth} * height * 2) ||
      !IsSdram(pDstJPEGBuffer, CI_MAX_IMAGE_SIZE)) {
    return 0;
  }
  Entry entry("CI_EncodeJPEG", true);
  if (height != aHeight) {
    std::memset(pSrcYUVBuffer + size_t{aWidth} * aHeight * 2, 0, size_t{aWidth} * (height - aHeight) * 2);
  }
  UINT32 size = 0;
  {
    PowerOn power;
    size = EncodeSteps(pSrcYUVBuffer, pDstJPEGBuffer, aWidth, height, 7, 15);
  }
  if (size == 0 || size > CI_MAX_IMAGE_SIZE) return 0;
  if (height != aHeight) SetFrameHeight(pDstJPEGBuffer, size, aHeight);
  return size;
}

// ---- Rotation ----

namespace {

UINT16 EffectiveAngle(UINT16 angle) { return static_cast<UINT16>((angle / 90) % 4 * 90); }

void Resize(UINT8* src, UINT8* dst, UINT32 in_w, UINT32 in_h, UINT32 out_w, UINT32 out_h) {
  preview_resize_nolimit(FALSE, PTR_TO_U32(src), PTR_TO_U32(dst), IMG_ROTATE_RESIZE_SRC_TMP_ADDR,
                         IMG_ROTATE_RESIZE_DST_TMP_ADDR, static_cast<UINT16>(in_w), static_cast<UINT16>(in_h),
                         static_cast<UINT16>(out_w), static_cast<UINT16>(out_h), 0);
}

// The imaging library's turn, with the DSP handed to it and back.
void Turn(UINT8* src, UINT8* dst, UINT32 w, UINT32 h, UINT32 line, UINT16 angle) {
  IG_InitCodec();
  IG_Exchange(0);
  TI_ImageRotate2(PTR_TO_U32(src), PTR_TO_U32(dst), static_cast<UINT16>(w), static_cast<UINT16>(h),
                  static_cast<UINT16>(line), angle);
  IG_Exchange(1);
}

}  // namespace

void CI_ImageRotate(UINT8* pSrcYUVAddr, UINT8* pTmpAddr, UINT8* pDstRGBAddr, UINT8* pDstJPEGAddr,
                    UINT32* pJPEGSize, UINT16 aSrcYUVWidth, UINT16 aSrcYUVHeight, UINT16 aNeededRGBWidth,
                    UINT16 aNeededRGBHeight, UINT16* pOutputRGBWidth, UINT16* pOutputRGBHeight,
                    UINT16* pDstJPEGWidth, UINT16* pDstJPEGHeight, UINT16 aAngle) {
  const UNSIGNED start = NU_Retrieve_Clock();
  *pJPEGSize = 0;
  *pOutputRGBWidth = *pOutputRGBHeight = *pDstJPEGWidth = *pDstJPEGHeight = 0;
  const UINT16 angle = EffectiveAngle(aAngle);
  const UINT32 sw = aSrcYUVWidth, sh = aSrcYUVHeight;
  if (sw == 0 || sh == 0 || sw * sh > UINT32{MAXBUF1_WIDTH} * MAXBUF1_HEIGHT || sw > MAXBUF1_WIDTH ||
      sh > MAXBUF1_WIDTH) {
    DBG_LINE(KCOMMON,
             "[II] ERROR => CI_ImageRotate() : Decode Max Size (Width:%d, Height:%d => max size is 1600*1200)",
             aSrcYUVWidth, aSrcYUVHeight);
    return;
  }
  if (aNeededRGBWidth < 2 || aNeededRGBHeight == 0 ||
      UINT32{aNeededRGBWidth} * aNeededRGBHeight > UINT32{CI_ROTATE_MAX_TURN} * CI_ROTATE_MAX_TURN) {
    DBG_LINE(KCOMMON, "[II] ERROR => CI_ImageRotate() : needed size %dx%d", aNeededRGBWidth, aNeededRGBHeight);
    return;
  }
  const bool quarter = angle == 90 || angle == 270;
  // The turned picture keeps the source's own sides, swapped for a quarter turn: rounding them
  // to the encoder's blocks would stretch the picture. Pixels come in pairs, so an odd width
  // loses its last column.
  const UINT32 outW = std::max<UINT32>((quarter ? sh : sw) & ~1u, 2);
  const UINT32 outH = quarter ? sw : sh;
  // Encoded with its height rounded up to whole rows of blocks; the frame header then gets the
  // real height.
  const UINT32 codedH = (outH + 7) & ~7u;
  // The result must fit the first work picture (the largest, 1216 x 1624, comes from 1200 x 1600).
  if (outW * codedH * 2 > CI_ROTATE_WORK1_SIZE || codedH > 0xFFFF) {
    DBG_LINE(KCOMMON, "[II] ERROR => CI_ImageRotate() : result %lux%lu too large", static_cast<unsigned long>(outW),
             static_cast<unsigned long>(outH));
    return;
  }
  if (!IsSdram(pSrcYUVAddr, UINT64{sw} * sh * 2) || !IsSdram(pTmpAddr, CI_ROTATE_WORK1_SIZE + CI_ROTATE_WORK2_SIZE) ||
      !IsSdram(pDstJPEGAddr, CI_MAX_IMAGE_SIZE) || !IsSdram(pDstRGBAddr, UINT64{aNeededRGBWidth} * aNeededRGBHeight * 2)) {
    return;
  }
  Entry entry("CI_ImageRotate", true);
  PowerOn power;
  UINT8* work2 = pTmpAddr + CI_ROTATE_WORK1_SIZE;
  if (angle == 0) {
    if (outW == sw && outH == sh) {
      std::memmove(pTmpAddr, pSrcYUVAddr, size_t{sw} * sh * 2);
    } else {
      Resize(pSrcYUVAddr, pTmpAddr, sw, sh, outW, outH);
    }
  } else if (outW <= CI_ROTATE_MAX_TURN && outH <= CI_ROTATE_MAX_TURN) {
    // Brought to the size that turns into outW x outH, then turned in one pass.
    const UINT32 pw = quarter ? outH : outW, ph = quarter ? outW : outH;
    if (pw == sw && ph == sh) {
      std::memmove(work2, pSrcYUVAddr, size_t{sw} * sh * 2);
    } else {
      Resize(pSrcYUVAddr, work2, sw, sh, pw, ph);
    }
    Turn(work2, pTmpAddr, pw, ph, outW, angle);
  } else {
    // Too large for one turn: shrunk to 800 on its longer side, turned in the JPEG buffer and
    // enlarged again.
    UINT32 ww, wh;
    if (sw >= sh) {
      ww = CI_ROTATE_MAX_TURN;
      wh = sh * CI_ROTATE_MAX_TURN / sw / 32 * 32;
      if (wh < 32) wh = 32;
    } else {
      wh = CI_ROTATE_MAX_TURN;
      ww = sw * CI_ROTATE_MAX_TURN / sh / 32 * 32;
      if (ww < 32) ww = 32;
    }
    Resize(pSrcYUVAddr, work2, sw, sh, ww, wh);
    Turn(work2, pDstJPEGAddr, ww, wh, quarter ? wh : ww, angle);
    const UINT32 tw = quarter ? wh : ww, th = quarter ? ww : wh;
    Resize(pDstJPEGAddr, pTmpAddr, tw, th, outW, outH);
  }
  if (codedH != outH) std::memset(pTmpAddr + size_t{outW} * outH * 2, 0, size_t{outW} * (codedH - outH) * 2);
  const UINT32 size = EncodeSteps(pTmpAddr, pDstJPEGAddr, static_cast<UINT16>(outW), static_cast<UINT16>(codedH), 8, 16);
  if (size != 0 && size <= CI_MAX_JPEG_SIZE && codedH != outH) SetFrameHeight(pDstJPEGAddr, size, outH);
  if (size == 0 || size > CI_MAX_JPEG_SIZE) {
    // Reported as no result: the caller then keeps the picture as it was.
    DBG_LINE(KCAM, "[II] ERROR : Rotate Encoding Fail !! (jpgSize:%lu)", static_cast<unsigned long>(size));
    return;
  }
  *pJPEGSize = size;
  UINT32 rw = outW, rh = outH;
  if (outW > aNeededRGBWidth || outH > aNeededRGBHeight) {
    if (UINT32{aNeededRGBWidth} * outH / outW <= aNeededRGBHeight) {
      rw = aNeededRGBWidth;
      rh = UINT32{aNeededRGBWidth} * outH / outW;
    } else {
      rh = aNeededRGBHeight;
      rw = UINT32{aNeededRGBHeight} * outW / outH;
    }
  }
  rw &= ~1u;
  if (rw == 0) rw = 2;
  if (rh == 0) rh = 1;
  Resize(pTmpAddr, work2, outW, outH, rw, rh);
  YUV422ToRGB565(work2, pDstRGBAddr, static_cast<int>(rw), static_cast<int>(rh));
  *pOutputRGBWidth = static_cast<UINT16>(rw);
  *pOutputRGBHeight = static_cast<UINT16>(rh);
  *pDstJPEGWidth = static_cast<UINT16>(outW);
  *pDstJPEGHeight = static_cast<UINT16>(outH);
  DBG_LINE(KCOMMON,
           "[II]result : srcYUV:%dx%d, outputJPEG:%lux%lu,*pJPEGSize=0x%lx,*pOutputRGB:%lux%lu,aAngle=%d [Time:%lums]",
           aSrcYUVWidth, aSrcYUVHeight, static_cast<unsigned long>(outW), static_cast<unsigned long>(outH),
           static_cast<unsigned long>(size), static_cast<unsigned long>(rw), static_cast<unsigned long>(rh), angle,
           static_cast<unsigned long>((NU_Retrieve_Clock() - start) * 10));
}

UINT32 CI_TurnedThumbnail(UINT8* pTurnedYUV, UINT16 aWidth, UINT16 aHeight, UINT8* pDstJPEG) {
  constexpr UINT32 kBox = 160;
  if (aWidth < 2 || aHeight == 0 || !IsSdram(pTurnedYUV, UINT64{aWidth} * aHeight * 2)) return 0;
  UINT32 tw = aWidth >= aHeight ? kBox : kBox * aWidth / aHeight;
  UINT32 th = aWidth >= aHeight ? kBox * aHeight / aWidth : kBox;
  tw = std::max<UINT32>(tw & ~1u, 2);
  th = std::max<UINT32>(th, 1);
  UINT8* thumb = U32_TO_PTR(UINT8*, IMG_THUMB_YUV_ADDR);
  {
    Entry entry("CI_TurnedThumbnail", true);
    PowerOn power;
    Resize(pTurnedYUV, thumb, aWidth, aHeight, tw, th);
  }
  return CI_EncodeJPEG(thumb, pDstJPEG, static_cast<UINT16>(tw), static_cast<UINT16>(th));
}

UINT32 CI_KeepExif(const UINT8* pOriginal, UINT32 aOriginalSize, UINT8* pJpeg, UINT32 aJpegSize, UINT32 aCapacity,
                   UINT16 aWidth, UINT16 aHeight, const UINT8* pThumb, UINT32 aThumbSize) {
  if (pOriginal == nullptr || pJpeg == nullptr || aOriginalSize < 4 || aJpegSize < 4 || pOriginal[0] != 0xFF ||
      pOriginal[1] != 0xD8 || pJpeg[0] != 0xFF || pJpeg[1] != 0xD8) {
    return aJpegSize;
  }
  // The Exif APP1 among the segments before the picture data.
  std::vector<UINT8> seg;
  JpegSegments segments(pOriginal, aOriginalSize);
  for (JpegSegment s; segments.Next(&s);) {
    const UINT8 m = s.marker;
    const UINT32 p = s.at, len = s.length;
    if (m == 0xDA || m == 0xD9 || len < 2 || len > aOriginalSize - p - 2) break;
    if (m == 0xE1 && len >= 16 && std::memcmp(pOriginal + p + 4, "Exif\0\0", 6) == 0) {
      seg.assign(pOriginal + p, pOriginal + p + 2 + len);
      break;
    }
  }
  if (seg.empty()) return aJpegSize;

  // Offsets inside the TIFF structure, which starts after "Exif\0\0"; every access is checked.
  constexpr UINT32 kTiff = 10;
  constexpr UINT32 kShort = 3, kLong = 4;  // TIFF field types
  const bool le = seg[kTiff] == 'I' && seg[kTiff + 1] == 'I';
  if (!le && !(seg[kTiff] == 'M' && seg[kTiff + 1] == 'M')) return aJpegSize;
  auto inside = [&](UINT32 at, UINT32 n) { return UINT64{kTiff} + at + n <= seg.size(); };
  auto r16 = [&](UINT32 at) -> UINT32 {
    const UINT8* b = seg.data() + kTiff + at;
    return le ? UINT32{Le16(b)} : UINT32{Be16(b)};
  };
  auto r32 = [&](UINT32 at) -> UINT32 {
    const UINT8* b = seg.data() + kTiff + at;
    return le ? bytes::Le32(b) : bytes::Be32(b);
  };
  auto w16 = [&](UINT32 at, UINT32 v) {
    UINT8* b = seg.data() + kTiff + at;
    le ? bytes::PutLe16(b, v) : bytes::PutBe16(b, v);
  };
  auto w32 = [&](UINT32 at, UINT32 v) {
    UINT8* b = seg.data() + kTiff + at;
    le ? bytes::PutLe32(b, v) : bytes::PutBe32(b, v);
  };
  // Calls `entry` with the offset of every 12-byte entry of the IFD at `ifd`; the next IFD's
  // offset, 0 when there is none or the IFD does not fit.
  auto walk = [&](UINT32 ifd, auto&& entry) -> UINT32 {
    if (ifd == 0 || !inside(ifd, 2)) return 0;
    const UINT32 n = r16(ifd);
    if (!inside(ifd + 2, n * 12 + 4)) return 0;
    for (UINT32 i = 0; i < n; ++i) entry(ifd + 2 + 12 * i);
    return r32(ifd + 2 + 12 * n);
  };
  auto set_number = [&](UINT32 e, UINT32 v) {
    if (r16(e + 2) == kShort && r32(e + 4) == 1) w16(e + 8, v);
    if (r16(e + 2) == kLong && r32(e + 4) == 1) w32(e + 8, v);
  };
  if (!inside(4, 4)) return aJpegSize;
  UINT32 exif_ifd = 0, thumb_at = 0, thumb_len_entry = 0;
  const UINT32 ifd1 = walk(r32(4), [&](UINT32 e) {
    if (r16(e) == 0x0112) set_number(e, 1);  // the pixels are turned: shown as stored
    if (r16(e) == 0x8769) exif_ifd = r32(e + 8);
  });
  walk(exif_ifd, [&](UINT32 e) {
    if (r16(e) == 0xA002) set_number(e, aWidth);
    if (r16(e) == 0xA003) set_number(e, aHeight);
  });
  walk(ifd1, [&](UINT32 e) {
    if (r16(e) == 0x0112) set_number(e, 1);
    if (r16(e) == 0x0201) thumb_at = r32(e + 8);
    if (r16(e) == 0x0202) thumb_len_entry = e;
  });
  // The old thumbnail ends the header (the camera's is followed by one pad byte): the new one
  // takes its place.
  bool last = thumb_at != 0 && thumb_len_entry != 0 &&
              UINT64{kTiff} + thumb_at + r32(thumb_len_entry + 8) <= seg.size();
  if (last) {
    for (size_t i = kTiff + thumb_at + r32(thumb_len_entry + 8); i < seg.size(); ++i) last = last && seg[i] == 0;
  }
  if (pThumb != nullptr && aThumbSize != 0 && last && UINT64{kTiff} + thumb_at + aThumbSize <= 0xFFFF + 2u) {
    seg.resize(kTiff + thumb_at);
    seg.insert(seg.end(), pThumb, pThumb + aThumbSize);
    w32(thumb_len_entry + 8, aThumbSize);
  }
  bytes::PutBe16(&seg[2], static_cast<UINT32>(seg.size() - 2));

  // The turned JPEG's own JFIF header gives way: APP0 must follow the start of image, and the
  // Exif header says what it would.
  UINT32 body = 2;
  if (pJpeg[2] == 0xFF && pJpeg[3] == 0xE0) {
    const UINT32 len = Be16(pJpeg + 4);
    if (2 + 2 + len < aJpegSize) body = 4 + len;
  }
  const UINT64 total = 2 + UINT64{seg.size()} + (aJpegSize - body);
  if (total > aCapacity) return aJpegSize;
  std::memmove(pJpeg + 2 + seg.size(), pJpeg + body, aJpegSize - body);
  std::memcpy(pJpeg + 2, seg.data(), seg.size());
  return static_cast<UINT32>(total);
}

void CI_RGBRotate_320X240(UINT8* pSrcAddr, UINT8* pTmpAddr, UINT8* pDstAddr, UINT16 aAngle, UINT16* pRotatedWidth,
                          UINT16* pRotatedHeight) {
  constexpr UINT32 kPicture = 320 * 240 * 2;
  const UINT16 angle = EffectiveAngle(aAngle);
  Entry entry("CI_RGBRotate_320X240", true);
  UINT8* first = pTmpAddr;
  UINT8* second = pTmpAddr + kPicture;
  UINT8* third = pTmpAddr + 2 * kPicture;
  UINT16 w = 320, h = 240;
  if (angle == 0) {
    std::memmove(pDstAddr, pSrcAddr, kPicture);
  } else {
    RGB565toYUV422(reinterpret_cast<UINT16*>(first), reinterpret_cast<const UINT16*>(pSrcAddr), 320, 240);
    PowerOn power;
    if (angle == 180) {
      Turn(first, second, 320, 240, 320, angle);
      YUV422ToRGB565(second, pDstAddr, 320, 240);
    } else {
      // Reduced first, so that the upright picture fits the 240 rows.
      preview_resize(FALSE, PTR_TO_U32(first), PTR_TO_U32(second), 320, 240, 240, 180, 0);
      Turn(second, third, 240, 180, 180, angle);
      YUV422ToRGB565(third, pDstAddr, 180, 240);
      w = 180;
    }
  }
  *pRotatedWidth = w;
  *pRotatedHeight = h;
  DBG_LINE(KCOMMON, "[II]result : aAngle=%d, rotatedWidth=%d, rotatedHeight=%d", angle, w, h);
}

void fn_RGBRotate90_320X240(const UINT16* pSrc, UINT16* pDst) {
  // Two source rows at a time, a word (two pixels) from each, into two destination rows.
  for (UINT32 r = 0; r < 240; r += 2) {
    for (UINT32 c = 0; c < 320; c += 2) {
      UINT32 a, b;
      std::memcpy(&a, pSrc + r * 320 + c, 4);
      std::memcpy(&b, pSrc + (r + 1) * 320 + c, 4);
      // Row c gets (r + 1, c) and (r, c) at columns 238 - r and 239 - r; row c + 1 those of c + 1.
      const UINT32 d0 = (b & 0xFFFF) | (a & 0xFFFF) << 16, d1 = (b >> 16) | (a >> 16) << 16;
      std::memcpy(pDst + c * 240 + (238 - r), &d0, 4);
      std::memcpy(pDst + (c + 1) * 240 + (238 - r), &d1, 4);
    }
  }
}
