// The picture service. A file is read whole into the raw-file area, its format decided by its
// name and then by its bytes, and decoded through the image codec interface; the handler copies
// the resized RGB565 result into the caller's record.

#include "VOZarod/ImageService/ImageHandler.h"

#include <cstring>
#include <vector>

#include "VOZarod/ImageService/Image_Interface.h"
#include "VOZarod/ImageService/image_names.h"
#include "base/file_type.h"
#include "VOZarod/src/vei.h"
#include "VOZarod/DspAlgs/preview_resize.h"
#include "MsgRouter/src/DataCache/ipc_file_manager.h"
#include "MsgRouter/src/FileMgr/file_manager.h"
#include "QNV5/API/qnv5.h"
#include "VOZarod/DspAlgs/ti_codec.h"
#include "base/DBGUTL/debug.h"
#include "base/base/memory_map.h"
#include "drivers/power/power_manager.h"
#include "VOZarod/DspAlgs/picture_decode.h"
#include "platform/nucleus/nucleus.h"

alignas(4) UINT8 gImageData[kImageDataSize];
UINT8* gRawImageData = U32_TO_PTR(UINT8*, IMG_DEC_SRC_ADDR);
UINT8* gDecodedYUVData = U32_TO_PTR(UINT8*, IMG_DEC_DST_ADDR);
UINT8* gDecodeResizedYUVData = U32_TO_PTR(UINT8*, IMG_DEC_RESIZED_YUV_ADDR);
UINT8* gDecodeRisizedRGBData = U32_TO_PTR(UINT8*, IMG_DEC_RESIZED_RGB_ADDR);
UINT8* gDecodeTmpData = U32_TO_PTR(UINT8*, IMG_DEC_TMP_ADDR);
UINT8* gRotateTempData = U32_TO_PTR(UINT8*, IMG_ROTATE_TMP_ADDR);
UINT8* gRotatedRGBData = U32_TO_PTR(UINT8*, IMG_ROTATE_RGB_ADDR);
UINT8* gRotatedJpegData = U32_TO_PTR(UINT8*, IMG_ROTATE_JPEG_ADDR);
UINT8* gRotateSrcData = U32_TO_PTR(UINT8*, IMG_DEC_DST_ADDR);
static_assert(IMG_ROTATE_TMP_ADDR + CI_ROTATE_WORK1_SIZE + CI_ROTATE_WORK2_SIZE <= IMG_ROTATE_JPEG_ADDR);
static_assert(IMG_ROTATE_RGB_ADDR + CI_ROTATE_MAX_TURN * CI_ROTATE_MAX_TURN * 2 <= IMG_DEC_DST_ADDR);

namespace {

// The record resize's YUV copies of its source and its result, in the decoder's scratch (no
// decode runs during a resize).
UINT8* const kResizeSrc = U32_TO_PTR(UINT8*, IMG_DEC_TMP_ADDR);
UINT8* const kResizeDst = U32_TO_PTR(UINT8*, IMG_DEC_TMP_ADDR + IMG_DEC_RESIZED_SIZE);
constexpr UINT32 kMaxRecordPixels = 320 * 250;

UINT16* Pixels(image* record) { return reinterpret_cast<UINT16*>(record + 1); }
const UINT16* Pixels(const image* record) { return reinterpret_cast<const UINT16*>(record + 1); }

void WriteHeader(image* record, UINT32 w, UINT32 h) {
  record->imWidth = static_cast<int32_t>(w);
  record->imHeight = static_cast<int32_t>(h);
  record->imAlign = 1;
  record->imFlags = 0;
  record->imBytes = static_cast<int32_t>(w * 2);
  record->imBits = 16;
  record->imPlanes = 1;
}

// The name check: WBMP_FILE for "wbmp", JPG_FILE for any other picture ending (the bytes
// decide those), UNRECOGNIZED_FILE otherwise.
UINT16 NameCheck(const char* path) {
  const size_t len = std::strlen(path);
  const UINT16 type = ImageNameFormat(path, len, "IMGAnalysis");
  if (type == WBMP_FILE) return WBMP_FILE;
  if (type != UNRECOGNIZED_FILE) return JPG_FILE;
  if (len >= 4) DBG_LINE(KCOMMON, "[ImageHandler] ERROR : UnKnown file format!!! [%s]", path);
  return UNRECOGNIZED_FILE;
}

class PowerOn {
 public:
  explicit PowerOn(APP_MODE mode) : mode_(mode) { PowersetPowerModeState(mode_, 1); }
  ~PowerOn() { PowersetPowerModeState(mode_, 0); }

 private:
  APP_MODE mode_;
};

}  // namespace

bool CImageHandler::Decode(const t_char* aImagePath, image* aBMPImage, UINT32 aNeedBMPWidth,
                           UINT32 aNeedBMPHeight, UINT16 aRatioFlag, bool aIsThumbnail) {
  while (mState == EDecode) NU_Sleep(1);
  char path[256];
  ImageNameNarrow(aImagePath, path, sizeof path);
  DBG_LINE(KCOMMON, "[CImageHandler::Decode] %s( %lux%lu)", path, static_cast<unsigned long>(aNeedBMPWidth),
           static_cast<unsigned long>(aNeedBMPHeight));
  mState = EDecode;
  ImageServiceHold hold;
  const t_int32 fd = qnv5_open(aImagePath, O_RDONLY);
  if (fd < 0) {
    DBG_LINE(KCOMMON, "[ImageHandler] Image file open error!!! ");
    mState = EIdle;
    return false;
  }
  const off_t size = qnv5_lseek(fd, 0, SEEK_END);
  if (size < 0 || size > static_cast<off_t>(IMG_DEC_MAX_SIZE)) {
    DBG_LINE(KCOMMON, "[ImageHandler] ERROR : File size is big!![fileSize:%ld]", static_cast<long>(size));
    qnv5_close(fd);
    mState = EIdle;
    return false;
  }
  mRawImageDataSize = static_cast<UINT32>(size);
  qnv5_lseek(fd, 0, SEEK_SET);
  const t_int32 n = size > 0 ? qnv5_read(fd, gRawImageData, mRawImageDataSize) : 0;
  qnv5_close(fd);
  // A short read would decode what the previous file left in the buffer.
  if (n != static_cast<t_int32>(mRawImageDataSize) || n == 0) {
    DBG_LINE(KCOMMON, "[ImageHandler] Image file read => [%d, %lu]", static_cast<int>(n),
             static_cast<unsigned long>(mRawImageDataSize));
    mState = EIdle;
    return false;
  }
  return DecodeRaw(NameCheck(path), aBMPImage, aNeedBMPWidth, aNeedBMPHeight, aRatioFlag, aIsThumbnail);
}

bool CImageHandler::DecodeIPCFile(const t_char* aImagePath, image* aBMPImage, UINT32 aNeedBMPWidth,
                                  UINT32 aNeedBMPHeight, UINT16 aRatioFlag, UNSIGNED aFileSize) {
  while (mState == EDecode) NU_Sleep(1);
  char path[256];
  ImageNameNarrow(aImagePath, path, sizeof path);
  DBG_LINE(KCOMMON, "[DecodeIPCFile] Path : %s, Size : %lux%lu)", path, static_cast<unsigned long>(aNeedBMPWidth),
           static_cast<unsigned long>(aNeedBMPHeight));
  if (aFileSize == 0 || aFileSize > IMG_DEC_MAX_SIZE) {
    DBG_LINE(KCOMMON, "[ImageHandler] ERROR : File size is overflow!![fileSize:%lu]",
             static_cast<unsigned long>(aFileSize));
    return false;
  }
  mState = EDecode;
  ImageServiceHold hold;
  mRawImageDataSize = aFileSize;
  IPCFileManager* files = IPCFileManager::Instance();
  const INT32 handle = files->openFile(aImagePath, aFileSize, FULL_READ);
  if (handle < 0) {
    DBG_LINE(KCOMMON, "[ImageHandler] IPC file open error!!! ");
    mState = EIdle;
    return false;
  }
  files->seekFile(handle, 0, SEEK_SET);
  const INT32 n = files->readFile(handle, gRawImageData, aFileSize);
  files->closeFile(handle);
  if (n != static_cast<INT32>(aFileSize)) {
    DBG_LINE(KCOMMON, "[ImageHandler] IPC file read => [%d, %lu]", static_cast<int>(n),
             static_cast<unsigned long>(aFileSize));
    mState = EIdle;
    return false;
  }
  return DecodeRaw(NameCheck(path), aBMPImage, aNeedBMPWidth, aNeedBMPHeight, aRatioFlag, false);
}

bool CImageHandler::DecodeMemory(const UINT8* aBytes, UINT32 aSize, bool aWbmp, image* aBMPImage,
                                 UINT32 aNeedBMPWidth, UINT32 aNeedBMPHeight, UINT16 aRatioFlag, bool aIsThumbnail) {
  while (mState == EDecode) NU_Sleep(1);
  if (aBytes == nullptr || aSize == 0 || aSize > IMG_DEC_MAX_SIZE) {
    DBG_LINE(KCOMMON, "[ImageHandler] ERROR : picture size %lu", static_cast<unsigned long>(aSize));
    return false;
  }
  mState = EDecode;
  ImageServiceHold hold;
  mRawImageDataSize = aSize;
  std::memcpy(gRawImageData, aBytes, aSize);
  return DecodeRaw(aWbmp ? WBMP_FILE : JPG_FILE, aBMPImage, aNeedBMPWidth, aNeedBMPHeight, aRatioFlag, aIsThumbnail);
}

bool CImageHandler::DecodeRaw(UINT16 by_name, image* aBMPImage, UINT32 aNeedBMPWidth, UINT32 aNeedBMPHeight,
                              UINT16 aRatioFlag, bool aIsThumbnail) {
  if (by_name == UNRECOGNIZED_FILE) {
    mFileType = UNRECOGNIZED_FILE;
    mState = EIdle;
    return false;
  }
  // The decoders never make a picture below 2 x 6 nor above the resized areas: an asked size
  // outside that would not fit the caller's record.
  if (aNeedBMPWidth < 2 || aNeedBMPHeight < 6 || UINT64{aNeedBMPWidth} * aNeedBMPHeight > kMaxRecordPixels) {
    DBG_LINE(KCOMMON, "[ImageHandler] ERROR : asked size %lux%lu", static_cast<unsigned long>(aNeedBMPWidth),
             static_cast<unsigned long>(aNeedBMPHeight));
    mState = EIdle;
    return false;
  }
  const UINT16 nw = static_cast<UINT16>(aNeedBMPWidth), nh = static_cast<UINT16>(aNeedBMPHeight);
  const UINT16 ratio = aRatioFlag > 1 ? 1 : aRatioFlag;
  PIC_IMG_ERR rc = UIIMG_DECODE_ERR;
  const PIC_DATA_FORMAT data = CI_ImageRealtype(gRawImageData, mRawImageDataSize);
  TAGIFHeader gif{};
  auto still = [&](UINT16 type) {
    mFileType = type;
    return CI_DecodeImg(type, gRawImageData, gDecodedYUVData, gDecodeResizedYUVData, gDecodeRisizedRGBData,
                        mRawImageDataSize, &mDecodedYUVWidth, &mDecodedYUVHeight, nw, nh, &mResizedWidth,
                        &mResizedHeight, ratio);
  };
  if (by_name == WBMP_FILE) {
    rc = still(WBMP_FILE);
  } else if (data == JPG_DATA) {
    mFileType = JPG_FILE;
    rc = CI_DecodeJPEG(gRawImageData, gDecodedYUVData, gDecodeTmpData, gDecodeResizedYUVData,
                       gDecodeRisizedRGBData, mRawImageDataSize, &mDecodedYUVWidth, &mDecodedYUVHeight, nw, nh,
                       &mResizedWidth, &mResizedHeight, ratio, aIsThumbnail);
  } else if (data == GIF_DATA && CI_AGifHeaderAnalysis(gRawImageData, mRawImageDataSize, &gif) >= 2) {
    // An animation shows its first frame composed on its canvas.
    mFileType = GIF_FILE;
    UINT16 delay = 0;
    PowerOn power(POWER_GIF_Dec);
    rc = CI_DecodeAGIF(1, gRawImageData, gDecodedYUVData, gDecodeTmpData, gDecodeRisizedRGBData, mRawImageDataSize,
                       nw, nh, &mResizedWidth, &mResizedHeight, &delay, ratio);
  } else if (data == BMP_DATA || data == TIF_DATA || data == PNG_DATA || data == GIF_DATA) {
    rc = still(static_cast<UINT16>(UINT16{JPG_FILE} + UINT16{data}));
  } else {
    mFileType = UNRECOGNIZED_FILE;
    DBG_LINE(KCOMMON, "[ImageHandler] ERROR : Not supported image!!! ");
    mState = EIdle;
    return false;
  }
  bool ok = rc == UIIMG_OK && mResizedWidth <= nw && mResizedHeight <= nh;
  if (!ok) {
    DBG_LINE(KGRAFIX, "[ImageHandler] Image decoding failed.");
    std::memset(Pixels(aBMPImage), 0, size_t{nw} * nh * 2);
    if (mResizedWidth > nw || mResizedHeight > nh) mResizedWidth = nw, mResizedHeight = nh;
  } else {
    DBG_LINE(KGRAFIX, "[ImageHandler] Image decoding success.");
    std::memcpy(Pixels(aBMPImage), gDecodeRisizedRGBData, size_t{mResizedWidth} * mResizedHeight * 2);
  }
  WriteHeader(aBMPImage, mResizedWidth, mResizedHeight);
  mState = EIdle;
  return ok;
}

UINT16 CImageHandler::CheckFileFormat(const t_char* aImagePath, UNSIGNED aFileSize) {
  char path[256];
  ImageNameNarrow(aImagePath, path, sizeof path);
  UINT8 head[10] = {};
  INT32 n = 0;
  if (aFileSize != 0) {
    IPCFileManager* files = IPCFileManager::Instance();
    const INT32 handle = files->openFile(aImagePath, aFileSize, FULL_READ);
    if (handle < 0) {
      DBG_LINE(KCOMMON, "[ImageHandler] CheckFileFormat() : Image file open error!!!  Path: %s", path);
      return UNRECOGNIZED_FILE;
    }
    n = files->readFile(handle, head, aFileSize < sizeof head ? aFileSize : sizeof head);
    files->closeFile(handle);
  } else {
    const t_int32 fd = qnv5_open(aImagePath, O_RDONLY);
    if (fd < 0) {
      DBG_LINE(KCOMMON, "[ImageHandler] CheckFileFormat() : Image file open error!!!  Path:%s", path);
      return UNRECOGNIZED_FILE;
    }
    n = qnv5_read(fd, head, sizeof head);
    qnv5_close(fd);
  }
  const PIC_DATA_FORMAT data = CI_ImageRealtype(head, n > 0 ? static_cast<UINT32>(n) : 0);
  if (std::strlen(path) < 4) return UNRECOGNIZED_FILE;
  bool wbmp = false;
  if (aFileSize != 0) {
    wbmp = NameCheck(path) == WBMP_FILE;
  } else {
    FileManager manager;
    FileDetails details = manager.fileStats(aImagePath);
    FileDetailsOfImage(aImagePath, &details);
    const UINT16* type = details.getFileType();
    wbmp = type != nullptr && type[0] == 'W' && type[1] == 'B' && type[2] == 'M' && type[3] == 'P' && type[4] == 0;
  }
  if (wbmp) return WBMP_FILE;
  return data == UNRECOGNIZED_DATA ? static_cast<UINT16>(UNRECOGNIZED_FILE)
                                   : static_cast<UINT16>(UINT16{JPG_FILE} + UINT16{data});
}

void CImageHandler::GetFileFormatTxt(UINT16 aFileFormat, t_char* aFileFormatTxt) {
  const char16_t* text = u"UNRECOGNIZED";
  switch (aFileFormat) {
    case JPG_FILE: text = u"JPG"; break;
    case BMP_FILE: text = u"BMP"; break;
    case GIF_FILE: text = u"GIF"; break;
    case TIF_FILE: text = u"TIF"; break;
    case PNG_FILE: text = u"PNG"; break;
    case WBMP_FILE: text = u"WBMP"; break;
    default: break;
  }
  size_t i = 0;
  for (; text[i] != 0; ++i) aFileFormatTxt[i] = text[i];
  aFileFormatTxt[i] = 0;
}

UINT32 CImageHandler::Encode(UINT8* aDstJPEGBuffer) {
  UINT16 w = mResizedWidth, h = mResizedHeight;
  UINT8* source = gDecodeResizedYUVData;
  if (w == 0 || h == 0) return 0;
  if (w % 16 != 0) {
    const UINT16 nw = static_cast<UINT16>((w / 16 + 1) * 16);
    const UINT16 proportion = static_cast<UINT16>(UINT32{h} * 1000 / w);
    const UINT16 nh = static_cast<UINT16>(UINT32{nw} * proportion / 1000);
    DBG_LINE(KCOMMON, "[ImageHandler] **Resize** %dX%d -> %dX%d", w, h, nw, nh);
    PowerOn power(POWER_Img_Dec);
    preview_resize_nolimit(FALSE, PTR_TO_U32(source), PTR_TO_U32(gRotateTempData), IMG_RESIZE_SRC_TMP_ADDR,
                           IMG_RESIZE_DST_TMP_ADDR, w, h, nw, nh, 0);
    source = gRotateTempData;
    w = nw, h = nh;
  }
  const UINT32 size = CI_EncodeJPEG(source, aDstJPEGBuffer, w, h);
  // Too large a picture is the caller's to refuse; the phone goes on.
  if (size >= CI_MAX_JPEG_SIZE) {
    DBG_LINE(KCAM, "[CAM] ERROR : CImageHandler JPEG Enc file size is big !! jpgFileSize=%lu)",
             static_cast<unsigned long>(size));
    return 0;
  }
  return size;
}

void CImageHandler::Resize(const image* aSrcImage, image* aDestImage, UINT32 aNeedBMPWidth, UINT32 aNeedBMPHeight) {
  const UINT32 sw = static_cast<UINT32>(aSrcImage->imWidth), sh = static_cast<UINT32>(aSrcImage->imHeight);
  DBG_LINE(KCOMMON, "[ImageHandler] **Resize** %luX%lu -> %luX%lu", static_cast<unsigned long>(sw),
           static_cast<unsigned long>(sh), static_cast<unsigned long>(aNeedBMPWidth),
           static_cast<unsigned long>(aNeedBMPHeight));
  if (sw == 0 || sh == 0 || aNeedBMPWidth == 0 || aNeedBMPHeight == 0) return;
  if (sw == aNeedBMPWidth && sh == aNeedBMPHeight) {
    std::memcpy(aDestImage, aSrcImage, sizeof(image) + size_t{sw} * sh * 2);
    return;
  }
  // Both pictures must fit the work areas.
  if (UINT64{sw} * sh > kMaxRecordPixels || UINT64{aNeedBMPWidth} * aNeedBMPHeight > kMaxRecordPixels) return;
  mState = EResize;
  {
    PowerOn power(POWER_Img_Dec);
    std::memset(kResizeSrc, 0, size_t{sw} * sh * 2);
    RGB565toYUV422(reinterpret_cast<UINT16*>(kResizeSrc), Pixels(aSrcImage), static_cast<short>(sw),
                   static_cast<short>(sh));
    std::memset(kResizeDst, 0, size_t{aNeedBMPWidth} * aNeedBMPHeight * 2);
    preview_resize_nolimit(FALSE, PTR_TO_U32(kResizeSrc), PTR_TO_U32(kResizeDst), IMG_RESIZE_SRC_TMP_ADDR,
                           IMG_RESIZE_DST_TMP_ADDR, static_cast<UINT16>(sw), static_cast<UINT16>(sh),
                           static_cast<UINT16>(aNeedBMPWidth), static_cast<UINT16>(aNeedBMPHeight), 0);
    YUV422ToRGB565(kResizeDst, reinterpret_cast<UINT8*>(Pixels(aDestImage)), static_cast<int>(aNeedBMPWidth),
                   static_cast<int>(aNeedBMPHeight));
  }
  WriteHeader(aDestImage, aNeedBMPWidth, aNeedBMPHeight);
  mState = EIdle;
}

void CImageHandler::Rotate(image* aDestImage, UINT32 aAngle, UINT16 aDestWidth, UINT16 aDestHeight) {
  UINT16 w = 0, h = 0, jw = 0, jh = 0;
  CI_ImageRotate(gRotateSrcData, gRotateTempData, gRotatedRGBData, gRotatedJpegData, &mRotatedjpegSize,
                 mDecodedYUVWidth, mDecodedYUVHeight, aDestWidth, aDestHeight, &w, &h, &jw, &jh,
                 static_cast<UINT16>(aAngle));
  mRotatedJpegWidth = jw;
  mRotatedJpegHeight = jh;
  std::memcpy(Pixels(aDestImage), gRotatedRGBData, size_t{w} * h * 2);
  WriteHeader(aDestImage, w, h);
}

void CImageHandler::KeepExif(const t_char* aOriginalPath) {
  if (mRotatedjpegSize == 0 || aOriginalPath == nullptr) return;
  // The Exif header lies in the file's first 64 KB (one APP1 segment at most).
  std::vector<UINT8> head(0x10000 + 64);
  const t_int32 fd = qnv5_open(aOriginalPath, O_RDONLY);
  if (fd < 0) return;
  const t_int32 got = qnv5_read(fd, head.data(), static_cast<t_uint32>(head.size()));
  qnv5_close(fd);
  if (got <= 0) return;
  UINT8* thumb = U32_TO_PTR(UINT8*, IMG_THUMB_JPEG_ADDR);
  const UINT32 thumb_size = CI_TurnedThumbnail(gRotateTempData, mRotatedJpegWidth, mRotatedJpegHeight, thumb);
  mRotatedjpegSize = CI_KeepExif(head.data(), static_cast<UINT32>(got), gRotatedJpegData, mRotatedjpegSize,
                                 IMG_DEC_MAX_SIZE, mRotatedJpegWidth, mRotatedJpegHeight,
                                 thumb_size != 0 ? thumb : nullptr, thumb_size);
}

void CImageHandler::Rotate(const image* aSrcImage, image* aDestImage, UINT32 aAngle, UINT16& aDestWidth,
                           UINT16& aDestHeight) {
  CI_RGBRotate_320X240(const_cast<UINT8*>(reinterpret_cast<const UINT8*>(Pixels(aSrcImage))), gRotateTempData,
                       reinterpret_cast<UINT8*>(Pixels(aDestImage)), static_cast<UINT16>(aAngle), &aDestWidth,
                       &aDestHeight);
  WriteHeader(aDestImage, aDestWidth, aDestHeight);
}

void CImageHandler::Resize(image* aDestImage, UINT32 aNeedBMPWidth, UINT32 aNeedBMPHeight) {
  DBG_LINE(KCOMMON, "[ImageHandler] **Resize** %dX%d -> %luX%lu", mDecodedYUVWidth, mDecodedYUVHeight,
           static_cast<unsigned long>(aNeedBMPWidth), static_cast<unsigned long>(aNeedBMPHeight));
  // Within the resized areas only; a picture never decoded has nothing to scale.
  if (aNeedBMPWidth == 0 || aNeedBMPHeight == 0 || UINT64{aNeedBMPWidth} * aNeedBMPHeight > kMaxRecordPixels ||
      mDecodedYUVWidth == 0 || mDecodedYUVHeight == 0) {
    return;
  }
  mState = EResize;
  {
    PowerOn power(POWER_Img_Dec);
    preview_resize_nolimit(FALSE, PTR_TO_U32(gDecodedYUVData), PTR_TO_U32(gRotateTempData),
                           IMG_RESIZE_SRC_TMP_ADDR, IMG_RESIZE_DST_TMP_ADDR, mDecodedYUVWidth, mDecodedYUVHeight,
                           static_cast<UINT16>(aNeedBMPWidth), static_cast<UINT16>(aNeedBMPHeight), 0);
    YUV422ToRGB565(gRotateTempData, reinterpret_cast<UINT8*>(Pixels(aDestImage)), static_cast<int>(aNeedBMPWidth),
                   static_cast<int>(aNeedBMPHeight));
  }
  WriteHeader(aDestImage, aNeedBMPWidth, aNeedBMPHeight);
  mState = EIdle;
}

void CImageHandler::ResizeForZoom(image* aDestImage, UINT32 aNeedBMPWidth, UINT32 aNeedBMPHeight,
                                  INT32 aCropStartX, INT32 aCropStartY, INT32 aCropWidth, INT32 aCropHeight) {
  mState = EResize;
  const UINT32 zw = aNeedBMPWidth, zh = aNeedBMPHeight;
  // As unsigned values: a negative size is larger than any picture and becomes the whole one.
  UINT32 w = static_cast<UINT32>(aCropWidth), h = static_cast<UINT32>(aCropHeight);
  if (w > zw) w = zw;
  if (h > zh) h = zh;
  UINT32 x = aCropStartX < 0 ? 0 : static_cast<UINT32>(aCropStartX);
  UINT32 y = aCropStartY < 0 ? 0 : static_cast<UINT32>(aCropStartY);
  if (x + w > zw) x = zw - w;
  if (y + h > zh) y = zh - h;
  x &= ~3u;
  w &= ~3u;
  DBG_LINE(KCOMMON, "[ImageHandler] **Resize&Crop** %dX%d -> (%lu,%lu) ~ (%lu,%lu)", mDecodedYUVWidth,
           mDecodedYUVHeight, static_cast<unsigned long>(x), static_cast<unsigned long>(y),
           static_cast<unsigned long>(x + w), static_cast<unsigned long>(y + h));
  // The zoomed picture goes to the rotation's scratch, the resizer's padded copies after it; all
  // must end inside the rotation's areas, and the window must fit the screen-sized work area.
  const UINT32 zoomed = (zw * zh * 2 + 0xFFFF) & ~0xFFFFu;
  const UINT32 src_tmp = IMG_ROTATE_TMP_ADDR + zoomed;
  const UINT32 dst_tmp = src_tmp + ((UINT32{mDecodedYUVWidth} + 15) & ~15u) * mDecodedYUVHeight * 2;
  const UINT32 end = dst_tmp + ((zw + 15) & ~15u) * zh * 2;
  // Enlarging four times or more goes through the resizer's own pass area, which these overlap.
  const bool fits = mDecodedYUVWidth != 0 && mDecodedYUVHeight != 0 && zw != 0 && zh != 0 &&
                    UINT64{zw} * zh <= IMG_DEC_MAX_SIZE && end <= IMG_ROTATE_JPEG_ADDR + IMG_DEC_MAX_SIZE &&
                    zw / mDecodedYUVWidth < 4 && zh / mDecodedYUVHeight < 4 && w * h <= 320 * 240;
  if (!fits) {
    DBG_LINE(KCOMMON, "[ImageHandler] ERROR : zoom %lux%lu of %dX%d refused", static_cast<unsigned long>(zw),
             static_cast<unsigned long>(zh), mDecodedYUVWidth, mDecodedYUVHeight);
    mState = EIdle;
    return;
  }
  UINT8* area1 = U32_TO_PTR(UINT8*, PREVIEWENGINE_RESIZE_TMP1_ADDR);
  {
    PowerOn power(POWER_Img_Dec);
    preview_resize_nolimit(FALSE, PTR_TO_U32(gDecodedYUVData), PTR_TO_U32(gRotateTempData), src_tmp, dst_tmp,
                           mDecodedYUVWidth, mDecodedYUVHeight, static_cast<UINT16>(zw), static_cast<UINT16>(zh),
                           0);
    std::memset(area1, 0, 320 * 240 * 2);
    get_partialYUV_from_fullYUV(gRotateTempData, area1, static_cast<UINT16>(zw), static_cast<UINT16>(zh),
                                static_cast<UINT16>(x), static_cast<UINT16>(y), static_cast<UINT16>(w),
                                static_cast<UINT16>(h));
    YUV422ToRGB565(area1, reinterpret_cast<UINT8*>(Pixels(aDestImage)), static_cast<int>(w), static_cast<int>(h));
  }
  WriteHeader(aDestImage, w, h);
  mState = EIdle;
}

void CImageHandler::ImageCopy(const image* aSrcImage, image* aDestImage, UINT32 aNeedBMPWidth,
                              UINT32 aNeedBMPHeight) {
  if (static_cast<UINT32>(aSrcImage->imWidth) != aNeedBMPWidth ||
      static_cast<UINT32>(aSrcImage->imHeight) != aNeedBMPHeight) {
    return;
  }
  std::memcpy(aDestImage, aSrcImage, sizeof(image) + size_t{aNeedBMPWidth} * aNeedBMPHeight * 2);
}

bool CImageHandler::GetFrame(const UNICHAR* filename, UINT16 width, UINT16 height) {
  while (mState == EDecode) NU_Sleep(1);
  std::memset(gDecodeRisizedRGBData, 0, size_t{width} * height * 2);
  const e_VEI_ErrCode rc = VEI_getFirstFrame(filename, 0, TRUE, GENERAL, width, height, gDecodeRisizedRGBData);
  mState = EDecode;
  if (rc != 0) {
    DBG_LINE(KGRAFIX, "[ImageHandler] First frame loading message sending fail.");
    mState = EIdle;
    return false;
  }
  DBG_LINE(KGRAFIX, "[ImageHandler] First frame loading message sending success.");
  return true;
}

void CImageHandler::FrameLoadComplete() {
  DBG_LINE(KGRAFIX, "[ImageHandler] First frame loading Complete.");
  mState = EIdle;
}
