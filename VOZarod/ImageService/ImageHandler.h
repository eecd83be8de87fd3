// The picture service every window that shows a picture owns: a picture file (on this side's
// drives or on the modem side) turned into an RGB565 picture record of the asked size, the
// file's format, and the work on the picture last decoded (encode, resize, copy), with the first
// frame of a clip as a thumbnail. The handler owns no memory: pictures live in the image
// service's shared areas and in the callers' records, so the picture decoded last belongs to
// whichever handler decoded it.

#pragma once

#include "VOZarod/src/movie_engine.h"  // FILE_FORMAT
#include "base/types.h"
#include "platform/grafix/grafix.h"

enum ImageHandlerState { EIdle = 0, EDecode = 1, EResize = 2 };

class CImageHandler {
 public:
  CImageHandler() = default;
  virtual ~CImageHandler() = default;

  // A picture file of the drives into aBMPImage at the asked size (aRatioFlag 0 stretches, 1 or
  // more fits keeping the proportions); a JPEG may come from its Exif thumbnail.
  bool Decode(const t_char* aImagePath, image* aBMPImage, UINT32 aNeedBMPWidth, UINT32 aNeedBMPHeight,
              UINT16 aRatioFlag, bool aIsThumbnail);
  // The same for a file of aFileSize bytes on the modem side.
  bool DecodeIPCFile(const t_char* aImagePath, image* aBMPImage, UINT32 aNeedBMPWidth, UINT32 aNeedBMPHeight,
                     UINT16 aRatioFlag, UNSIGNED aFileSize);
  // A picture of aSize bytes already in memory, the same way: WBMP when aWbmp, otherwise by its
  // first bytes.
  bool DecodeMemory(const UINT8* aBytes, UINT32 aSize, bool aWbmp, image* aBMPImage, UINT32 aNeedBMPWidth,
                    UINT32 aNeedBMPHeight, UINT16 aRatioFlag, bool aIsThumbnail);
  // The file's format by its first bytes (and WBMP by its details); aFileSize 0 for a file of
  // the drives, else the size of a modem-side file.
  UINT16 CheckFileFormat(const t_char* aImagePath, UNSIGNED aFileSize);
  // The format's display name into a buffer of at least 13 characters.
  static void GetFileFormatTxt(UINT16 aFileFormat, t_char* aFileFormatTxt);

  ImageHandlerState CurrentState() const { return mState; }
  void GetDecodedSize(UINT16& aWidth, UINT16& aHeight) const {
    aWidth = mResizedWidth;
    aHeight = mResizedHeight;
  }
  void GetOrignImageSize(UINT16& aWidth, UINT16& aHeight) const {
    aWidth = mDecodedYUVWidth;
    aHeight = mDecodedYUVHeight;
  }
  UINT32 RotatedJpegSize() const { return mRotatedjpegSize; }

  // The last resized picture as JPEG into aDstJPEGBuffer (room for 2 MB): its size, 0 when it
  // could not be made below 1.5 MB.
  UINT32 Encode(UINT8* aDstJPEGBuffer);
  // The decoded picture turned by aAngle degrees: its JPEG in gRotatedJpegData (size in
  // RotatedJpegSize, 0 when it could not be made) and a preview of at most aDestWidth x
  // aDestHeight in aDestImage.
  void Rotate(image* aDestImage, UINT32 aAngle, UINT16 aDestWidth, UINT16 aDestHeight);
  // The turned JPEG of the last Rotate gets the Exif header of the file it was turned from
  // (orientation normal, its own size, a turned thumbnail); RotatedJpegSize grows with it. A
  // file without one leaves the JPEG as it is.
  void KeepExif(const t_char* aOriginalPath);
  // A 320 x 240 screen picture turned into aDestImage; its size also in aDestWidth, aDestHeight.
  void Rotate(const image* aSrcImage, image* aDestImage, UINT32 aAngle, UINT16& aDestWidth, UINT16& aDestHeight);
  // The decoded picture scaled to exactly the asked size (at most 320 x 250) into aDestImage.
  void Resize(image* aDestImage, UINT32 aNeedBMPWidth, UINT32 aNeedBMPHeight);
  // aSrcImage scaled to exactly the asked size (at most 320 x 250) into aDestImage.
  void Resize(const image* aSrcImage, image* aDestImage, UINT32 aNeedBMPWidth, UINT32 aNeedBMPHeight);
  // The decoded picture scaled to the zoomed size aNeedBMPWidth x aNeedBMPHeight, and the window
  // (aCropStartX, aCropStartY, aCropWidth x aCropHeight) of it into aDestImage: the window is
  // kept inside the zoomed picture, and its x and width are rounded down to multiples of 4.
  void ResizeForZoom(image* aDestImage, UINT32 aNeedBMPWidth, UINT32 aNeedBMPHeight, INT32 aCropStartX,
                     INT32 aCropStartY, INT32 aCropWidth, INT32 aCropHeight);
  // The whole record when its size is the asked one; otherwise nothing.
  void ImageCopy(const image* aSrcImage, image* aDestImage, UINT32 aNeedBMPWidth, UINT32 aNeedBMPHeight);
  // Asks the video engine for the clip's first frame at width x height; it lands in the
  // resized-RGB area and the handler stays busy until FrameLoadComplete.
  bool GetFrame(const UNICHAR* filename, UINT16 width, UINT16 height);
  void FrameLoadComplete();

  UINT32 mRotatedjpegSize = 0;
  UINT16 mRotatedJpegWidth = 0, mRotatedJpegHeight = 0;
  ImageHandlerState mState = EIdle;
  UINT16 mDecodedYUVWidth = 0, mDecodedYUVHeight = 0;
  UINT16 mResizedWidth = 0, mResizedHeight = 0;
  UINT16 mFileType = UNRECOGNIZED_FILE;
  UINT32 mRawImageDataSize = 0;

 private:
  // The picture in the raw-file area decoded by the format its name gave (WBMP_FILE, JPG_FILE for
  // "decide by the bytes", UNRECOGNIZED_FILE refused).
  bool DecodeRaw(UINT16 by_name, image* aBMPImage, UINT32 aNeedBMPWidth, UINT32 aNeedBMPHeight,
                 UINT16 aRatioFlag, bool aIsThumbnail);
};

// The picture record the viewers draw into (the album's viewer and GIF player, the camera's
// zoom window): its header and rows, up to the largest zoom of a 1600 x 1200 photo.
inline constexpr UINT32 kImageDataSize = 1600 * 1200 * 2 + sizeof(image);
extern UINT8 gImageData[kImageDataSize];

// The shared areas, as pointers.
extern UINT8* gRawImageData;
extern UINT8* gDecodedYUVData;
extern UINT8* gDecodeResizedYUVData;
extern UINT8* gDecodeRisizedRGBData;
extern UINT8* gDecodeTmpData;
extern UINT8* gRotateTempData;
extern UINT8* gRotatedRGBData;
extern UINT8* gRotatedJpegData;
extern UINT8* gRotateSrcData;
