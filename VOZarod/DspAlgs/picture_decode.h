// The video driver's picture functions, between the album's image service, the camera and the
// DSP's picture calls: packed YUV 4:2:2 (Cb Y0 Cr Y1, two bytes a pixel) turned into RGB565 for
// drawing, a GIF frame composed onto its animation's canvas, a part of a picture cut out, the
// BMP decoder's colour key turned black, and the video encoder's frame sizes.

#pragma once

#include "VOZarod/DspAlgs/agif.h"
#include "base/types.h"

// Still pictures other than JPEG may have at most 1024 x 768 pixels, PNG 640 x 480; a JPEG is
// decoded up to 1600 x 1200 (or 1200 x 1600 upright).
inline constexpr UINT32 IMG_MAX_WIDTH = 1024, IMG_MAX_HEIGHT = 768;
inline constexpr UINT32 IMG_MAX_WIDTH_PNG = 640, IMG_MAX_HEIGHT_PNG = 480;
inline constexpr UINT32 IMG_MAX_WIDTH_JPG = 1600, IMG_MAX_HEIGHT_JPG = 1200;

// The size a W x H picture takes in a needed NW x NH. With keepRatio it keeps its aspect,
// fits inside and is never enlarged (heightFirst picks which side is tried first, which
// decides the rounding); without, it is stretched to NW x NH. Widths are even (at least 2),
// heights with keepRatio even and at least 6.
void PictureFitSize(UINT16 W, UINT16 H, UINT16 NW, UINT16 NH, BOOL keepRatio, BOOL heightFirst,
                    UINT16* outW, UINT16* outH);

// A still picture but JPEG (BMP, GIF, TIFF, PNG, WBMP) of aImageSize bytes: decoded at its own
// size into pDecodeBuff (which holds 1024 x 768 pixels), then fitted into resizedImgBuff. The
// full and the produced sizes are reported; FALSE when the picture is refused or not decoded.
BOOL ImgDecode_IG(UINT16 fileType, UINT8* pImgBuf, UINT8* pDecodeBuff, UINT8* resizedImgBuff,
                  UINT32 aImageSize, UINT16 NeededDecWidth, UINT16 NeededDecHeight,
                  UINT16* FullDecImageWidth, UINT16* FullDecImageHeight, UINT16* _resized_XL,
                  UINT16* _resized_YL, UINT16 KeepRatio);

// The DSP's decode of a one-frame GIF of width x height into pDecodeBuff: its code (0 decoded);
// a picture over 4 MB is not decoded (0, nothing written).
int ImgGifDecodeOnly_IG(UINT16 fileType, UINT8* pImgBuf, UINT8* pDecodeBuff, UINT16 width, UINT16 height);

// Frame aFrameNum (0 counts as 1; 1 starts the animation afresh) of an animated GIF composed onto
// the canvas in pDecodeBuff, which the previous frame left, then fitted into pResizedImgBuff.
// pRGBIndexBuff takes the frame's colour indexes; pResizedImgBuff also serves as the frame's
// work area, so it holds at least the canvas twice over. The delay is the frame's, in ms.
BOOL ImgDecodeGifInAGif(UINT16 aFrameNum, UINT8* pAGifBuff, UINT8* pDecodeBuff, UINT8* pResizedImgBuff,
                        UINT8* pRGBIndexBuff, UINT32 aAgifFileSize, UINT16 NeededDecWidth,
                        UINT16 NeededDecHeight, UINT16* _resized_XL, UINT16* _resized_YL,
                        UINT16* pGifDelayTime, UINT16 KeepRatio);

// A JPEG through the imaging library: the whole picture into pDecodeBuff (up to 1600 x 1200),
// then into resizedImgBuff at the needed size (KeepRatio 1 fits, 0 stretches; other values
// are refused).
BOOL JpegDecode_TI(UINT8* pJpgBuf, UINT8* pDecodeBuff, UINT8* pTmpBuff, UINT8* resizedImgBuff,
                   UINT16 NeededDecWidth, UINT16 NeededDecHeight, UINT16* FullDecImageWidth,
                   UINT16* FullDecImageHeight, UINT16* _resized_XL, UINT16* _resized_YL,
                   UINT16 KeepRatio, UINT8 aMax_pjpeg_level);

// The rectangle (startX, startY, NeededDecWidth x NeededDecHeight) of a JPEG's full picture
// scaled to the screen: 320 x 240 for a rectangle wider than high, else 240 x 320, left in
// pDecodeBuff; resizedImgBuff is scratch (at least 320 x 240 x 2 bytes). FALSE for a picture
// that does not decode or a rectangle not inside it. ZoomLevel is not used.
BOOL JpegDecodeZoom_TI(UINT8* pJpgBuf, UINT8* pDecodeBuff, UINT8* resizedImgBuff, UINT16 startX, UINT16 startY,
                       UINT16 NeededDecWidth, UINT16 NeededDecHeight, UINT16* FullDecImageWidth,
                       UINT16* FullDecImageHeight, UINT16* _resized_XL, UINT16* _resized_YL, UINT16 ZoomLevel,
                       UINT8 aMax_pjpeg_level);

// dx x dy pixels of YUV 4:2:2 into little-endian RGB565, BT.601 in 13-bit fixed point with
// arithmetic shifts, each channel clamped to 0..255.
void YUV422ToRGB565(const UINT8* YUV422Buffer, UINT8* RGBBuffer, int dx, int dy);

// The video encoder's frame sizes by size code: 0 352 x 288, 1 320 x 240, 4 160 x 120, 5 128 x
// 96, 6 640 x 480, 7 704 x 576, 9 1600 x 1200, 10 240 x 240, 11 240 x 244, 12 240 x 320,
// 13 128 x 128, every other code 176 x 144.
USHORT VIDEO_get_Hsize(USHORT sizeCode);
USHORT VIDEO_get_Vsize(USHORT sizeCode);

// The canvas's background word: what a first frame starts from and what disposal 2 restores.
inline constexpr UINT16 GIF_BACKGROUND_WORD = 0xFF7D;

// Lays the decoded frame of aGifHeader (its pixels at their place in pOverlayBuffer, a picture
// of the canvas's size, as the DSP decodes a one-frame GIF) onto the canvas pDstYUVBuffer,
// skipping pixels of the transparent index. The first frame starts from a canvas of the
// background word; a previous frame with disposal 2 has its area restored to it first. A frame
// that does not lie inside the canvas is ignored.
void OverlayGIFImage(UINT8* pDstYUVBuffer, const UINT8* pOverlayBuffer,
                     const UINT8* pRGBIndexBuffer, BOOL bIsFirstFrame,
                     const TAGIFHeader* aGifHeader);

// The BMP decoder's colour-key pairs (0x69D3, 0x69EA) become black (0x0080, 0x0080). The BMP
// decode does not call it: those pairs are pure magenta, a colour a picture may hold.
void fn_TransportColorProcess(UINT8* pImgBuff, UINT16 aBufWidth, UINT16 aHeight);

// Cuts CropX (rounded down to even) x CropY pixels at (startX rounded down to even, startY)
// out of a packed 4:2:2 picture of sWidth x sHeight pixels into dstYUV, rows of the cut's
// width. 1, or 0 when the window does not lie inside the picture.
int get_partialYUV_from_fullYUV(const UINT8* srcYUV, UINT8* dstYUV, UINT16 sWidth,
                                UINT16 sHeight, UINT16 startX, UINT16 startY, UINT16 CropX,
                                UINT16 CropY);
