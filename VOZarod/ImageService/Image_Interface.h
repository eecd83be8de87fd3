// The image codec interface: the one set of entry points through which the system reads and
// writes pictures. It tells a picture's real format by its first bytes, reads an image file's
// header facts, chooses between a JPEG and its Exif thumbnail, keeps the DSP decoder within
// its size limits, decodes every format into a resized YUV 4:2:2 and RGB565 picture, and
// encodes YUV pictures as JPEG. The pixel work is the DSP's and the resizer's.
//
// One caller at a time uses the DSP and the interface's buffers: a second caller waits for
// the first to leave (and the meeting is logged), as the thumbnail generator and a media
// library rebuild saving album art do. A caller that fills a shared area (the raw-file area
// above all) before a call and takes the result out after it holds the service across the
// three with ImageServiceHold, so that another task's fill cannot land in between.

#pragma once

#include "VOZarod/DspAlgs/agif.h"
#include "base/base/memory_map.h"  // the image service's areas
#include "base/types.h"

class FileDetails;

typedef enum { UIIMG_OK = 0, UIIMG_FILE_ERR = 1, UIIMG_DECODE_ERR = 2, UIIMG_UNKNOWN_ERR = 3 } PIC_IMG_ERR;

typedef enum {
  JPG_DATA = 0,
  BMP_DATA = 1,
  GIF_DATA = 2,
  TIF_DATA = 3,
  PNG_DATA = 4,
  UNRECOGNIZED_DATA = 5
} PIC_DATA_FORMAT;

typedef enum {
  PIC_FORMAT_BW = 0,
  PIC_FORMAT_YUV444 = 1,
  PIC_FORMAT_YUV422H = 2,
  PIC_FORMAT_YUV422V = 3,
  PIC_FORMAT_YUV411H = 4,
  PIC_FORMAT_YUV411V = 5,
  PIC_FORMAT_YUV420 = 6,
  PIC_FORMAT_YUV422X = 7
} PIC_IMAGE_FORMAT;

// The header facts of one image file: the format text comes from the name, the rest from the
// content.
struct ImageInfo_t {
  char16_t mType[5];  // "JPG", "BMP", "GIF", "TIF", "PNG" or "WBMP"
  UINT16 mWidth;
  UINT16 mHeight;
  UINT16 yuvformat;        // PIC_IMAGE_FORMAT, JPEG only
  UINT16 progressivemode;  // 1: a JPEG held to the progressive limits
};

// The image service held by the constructing task until destruction: the interface's calls
// from other tasks, and their holds, wait meanwhile; the holder's own calls and nested holds
// go through.
class ImageServiceHold {
 public:
  ImageServiceHold();
  ~ImageServiceHold();
  ImageServiceHold(const ImageServiceHold&) = delete;
  ImageServiceHold& operator=(const ImageServiceHold&) = delete;
};

// The largest picture file the interface reads.
inline constexpr UINT32 CI_MAX_IMAGE_SIZE = 0x200000;
// The size from which an encoded JPEG counts as too large.
inline constexpr UINT32 CI_MAX_JPEG_SIZE = 0x180000;

PIC_DATA_FORMAT CI_ImageRealtype(const UINT8* pImgAddr, UINT32 aImgSize);

// 0 with infoData filled, 1 when the file cannot be read or its name is no picture's.
INT32 CI_ImgFileAnalysis(const t_char* pwFilePath, ImageInfo_t* infoData);
// A picture's details for the file server: its type and size. A file that is no picture
// keeps the details it had.
void FileDetailsOfImage(const t_char* path, FileDetails* d);

// The JPEG header walk over `len` bytes: TRUE with size and sampling filled in `info` (cleared by
// the caller) when the picture is one the decoder takes.
BOOL fn_JPEGInfo(const UINT8* buffer, UINT32 len, ImageInfo_t* info);
// 1 when the DSP decodes the JPEG within its limits; width, height and the progressive level
// are written in any case once the header is read.
UINT8 fnAnalysisJPEG(const UINT8* buffer, UINT32 size, UINT16* width, UINT16* height,
                     UINT8* aMax_pjpeg_level);

// 1 with the Exif thumbnail's place inside the caller's JPEG and its length, 0 when it has
// none that the decoder takes.
UINT8 CI_GetThumbnailJPEG(UINT8* pSrcJPEGAddr, UINT32 aSrcJPEGSize, UINT8** pDstThumbJPEGAddr,
                          UINT32* pThumbJPEGSize);

PIC_IMG_ERR CI_DecodeJPEG(UINT8* pJPEGAddr, UINT8* pDecodeAddr, UINT8* pDecodeTmpAddr,
                          UINT8* pResizedYUVAddr, UINT8* pResizedRGBAddr, UINT32 aJPEGSize,
                          UINT16* pDecodedYUVWidth, UINT16* pDecodedYUVHeight,
                          UINT16 aNeedRGBWidth, UINT16 aNeedRGBHeight, UINT16* pResizedWidth,
                          UINT16* pResizedHeight, UINT16 aRatioFlag, bool thumbnail);

// BMP, GIF (one frame), TIFF, PNG or WBMP by its FILE_FORMAT code.
PIC_IMG_ERR CI_DecodeImg(UINT16 aFileType, UINT8* pImgAddr, UINT8* pDecodeAddr,
                         UINT8* pResizedYUVAddr, UINT8* pResizedRGBAddr, UINT32 aImageSize,
                         UINT16* pDecodedYUVWidth, UINT16* pDecodedYUVHeight,
                         UINT16 aNeedRGBWidth, UINT16 aNeedRGBHeight, UINT16* pResizedWidth,
                         UINT16* pResizedHeight, UINT16 aRatioFlag);

// The frame count of a GIF, 0 when it is refused.
UINT16 CI_AGifHeaderAnalysis(UINT8* pImageData, UINT32 aImageSize, TAGIFHeader* pGIFHeader);

// Frame aFrameNum of an animated GIF (1 starts it; later frames build on the canvas the call
// before left in pDecodeAddr) fitted into pResizedRGBAddr. pDecodeTmpAddr holds the resized
// frame and, 3 MB on, the colour indexes. The frame's delay in ms.
PIC_IMG_ERR CI_DecodeAGIF(UINT16 aFrameNum, UINT8* pAGifBuff, UINT8* pDecodeAddr, UINT8* pDecodeTmpAddr,
                          UINT8* pResizedRGBAddr, UINT32 aAGifFileSize, UINT16 aNeedRGBWidth,
                          UINT16 aNeedRGBHeight, UINT16* pResizedWidth, UINT16* pResizedHeight,
                          UINT16* pGifDelayTime, UINT16 aRatioFlag);

// The rectangle (aStartX, aStartY, aWidth x aHeight) of a JPEG's full picture as RGB565 at
// pRGBAddr: 320 x 240 for a rectangle wider than high, else 240 x 320. Bytes before the JPEG's
// start are dropped (the picture moves to the buffer's start). pDecodeAddr holds the full
// picture, pDecodeTmpAddr is the decoder's scratch, as for CI_DecodeJPEG.
PIC_IMG_ERR CI_DecodeZoomJPEG(UINT8* pJPEGAddr, UINT8* pDecodeAddr, UINT8* pDecodeTmpAddr, UINT8* pRGBAddr,
                              UINT32 aJPEGSize, UINT16 aStartX, UINT16 aStartY, UINT16 aWidth, UINT16 aHeight);

// A YUV 4:2:2 picture (in SDRAM) as JPEG into pDstJPEGBuffer (room for CI_MAX_IMAGE_SIZE bytes),
// coarser until it is below CI_MAX_JPEG_SIZE. The size of the last try, 0 when nothing was
// encoded; a size of CI_MAX_JPEG_SIZE or more is the caller's to refuse.
UINT32 CI_EncodeJPEG(UINT8* pSrcYUVBuffer, UINT8* pDstJPEGBuffer, UINT16 aWidth, UINT16 aHeight);

// ---- Rotation ----

// The largest rotation source side, and the rotation work area's layout: the first work
// picture (which ends as the turned picture) holds the largest result a 1600 x 1200 or
// 1200 x 1600 source gives (1216 x 1624), the second follows it.
inline constexpr UINT16 MAXBUF1_WIDTH = 1600;
inline constexpr UINT16 MAXBUF1_HEIGHT = 1200;
inline constexpr UINT32 CI_ROTATE_WORK1_SIZE = 1216 * 1624 * 2;
inline constexpr UINT32 CI_ROTATE_WORK2_SIZE = 800 * 800 * 2;
// The largest side the DSP turns in one pass.
inline constexpr UINT16 CI_ROTATE_MAX_TURN = 800;

// The decoded YUV picture (in SDRAM, at most 1600 x 1200 pixels, no side above 1600) turned by
// aAngle (whole quarters; 450 is 90): the turned picture, at the source's sides (swapped for a
// quarter turn; an odd width loses its last column), as
// YUV at pTmpAddr (room for CI_ROTATE_WORK1_SIZE + CI_ROTATE_WORK2_SIZE bytes), as JPEG at
// pDstJPEGAddr (room for CI_MAX_IMAGE_SIZE) with its size in *pJPEGSize, and as RGB565 fitted
// to the needed size (at most 800 x 800 pixels) at pDstRGBAddr. A source or a needed size out
// of bounds, or a picture that cannot be encoded below CI_MAX_JPEG_SIZE, leaves every size
// output 0.
void CI_ImageRotate(UINT8* pSrcYUVAddr, UINT8* pTmpAddr, UINT8* pDstRGBAddr, UINT8* pDstJPEGAddr,
                    UINT32* pJPEGSize, UINT16 aSrcYUVWidth, UINT16 aSrcYUVHeight, UINT16 aNeededRGBWidth,
                    UINT16 aNeededRGBHeight, UINT16* pOutputRGBWidth, UINT16* pOutputRGBHeight,
                    UINT16* pDstJPEGWidth, UINT16* pDstJPEGHeight, UINT16 aAngle);
// A thumbnail of the turned picture (YUV at pTurnedYUV, aWidth x aHeight) fitted into 160 x 160
// as JPEG at pDstJPEG: its size, 0 when it could not be made.
UINT32 CI_TurnedThumbnail(UINT8* pTurnedYUV, UINT16 aWidth, UINT16 aHeight, UINT8* pDstJPEG);
// Gives a turned JPEG (pJpeg, aJpegSize bytes, room for aCapacity) the Exif header of the
// picture it was turned from (the first aOriginalSize bytes of its file): the header is copied
// in place of the JPEG's own APP0, its orientation set to normal, its pixel dimensions set to
// aWidth x aHeight, and its thumbnail replaced by pThumb when given and the old one ends the
// header. The new size; aJpegSize when the original has no Exif header or it would not fit.
UINT32 CI_KeepExif(const UINT8* pOriginal, UINT32 aOriginalSize, UINT8* pJpeg, UINT32 aJpegSize, UINT32 aCapacity,
                   UINT16 aWidth, UINT16 aHeight, const UINT8* pThumb, UINT32 aThumbSize);
// A 320 x 240 RGB565 screen picture turned by aAngle into pDstAddr (153,600 bytes), through
// pTmpAddr (460,800 bytes): 320 x 240 for 0 and 180 degrees, 180 x 240 (reduced to fit the
// rows) for 90 and 270.
void CI_RGBRotate_320X240(UINT8* pSrcAddr, UINT8* pTmpAddr, UINT8* pDstAddr, UINT16 aAngle,
                          UINT16* pRotatedWidth, UINT16* pRotatedHeight);
// A 320 x 240 RGB565 picture turned clockwise into a 240 x 320 one on the ARM alone.
void fn_RGBRotate90_320X240(const UINT16* pSrc, UINT16* pDst);
