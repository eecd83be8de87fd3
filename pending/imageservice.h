// STAND-IN, replaced by the image service work. Delete imageservice.h and imageservice.cpp
// when it merges.
//
// The image service's header analysis as the file helpers ask for it: the picture's format
// text and size, read from the JPEG, PNG, GIF or BMP header without decoding; the real format
// of a picture's bytes, the WBMP decoder (the other formats decode through the thumbnail
// source), and the PNG decoder the DSP layer runs on the ARM.

#pragma once

#include "base/types.h"

struct ImageInfo_t {
  char16_t mType[6];  // "JPG", "PNG", "GIF", "BMP"
  UINT16 mWidth;
  UINT16 mHeight;
  UINT16 yuvformat;
  UINT16 progressivemode;
};

// 0 with `info` filled, or -1 when the file is missing or not a picture it knows.
INT32 CI_ImgFileAnalysis(const t_char* path, ImageInfo_t* info);

// The real format of a picture's bytes, by their signature.
typedef enum {
  JPG_DATA = 0,
  BMP_DATA = 1,
  GIF_DATA = 2,
  TIF_DATA = 3,
  PNG_DATA = 4,
  UNRECOGNIZED_DATA = 5
} PIC_DATA_FORMAT;
PIC_DATA_FORMAT CI_ImageRealtype(const UINT8* pImgAddr, UINT32 aImgSize);

// Decodes a WBMP picture (type 0) held in memory, scaled to fit within max_w x max_h keeping its
// aspect, into RGB565 pixels (`out` holds max_w x max_h; white and black). Reports the scaled
// and the full size; 0, or -1 when the bytes are no WBMP picture (or one over 4096 on a side).
INT32 CI_DecodeWBMP(const UINT8* source, UINT32 size, UINT16 max_w, UINT16 max_h, UINT16* out, UINT16* width,
                    UINT16* height, UINT16* full_width, UINT16* full_height);

// The PNG decoder's interface record (the image service's own decoder, here over libpng). The
// caller has IntPngInterfaceStruct prepare it, then fills the addresses and options. Every
// address is an ARM address in SDRAM; the decoder takes its working memory from the area
// [stackBaseAddr, stackBaseAddr + stackSize) alone and reads no byte of the input outside SDRAM.
//
// Output: displayWidth x displayHeight pixels of YUV 4:2:2 (Cb, Y0, Cr, Y1; full range) at
// displayBufAddr, the picture at the top left, shrunk to fit when larger; with
// paintBlackBackground the rest is black. A picture with transparency is laid over black;
// with sepAlphaChannel its alpha (inverted with invertAlpha: 255 is transparent) goes to one
// byte a pixel at alphaAddr. displayExp is the display's gamma in units of 1/100000, applied
// to a file that states its own.
typedef struct {
  UINT16 interfaceVersion;  // the three format words IntPngInterfaceStruct sets
  UINT16 inputFormat;
  UINT16 outputFormat;
  UINT32 stackBaseAddr;
  UINT32 stackSize;
  UINT32 inputAddr;
  UINT32 displayBufAddr;
  UINT16 displayWidth;
  UINT16 displayHeight;
  UINT16 paintBlackBackground;
  UINT16 sepAlphaChannel;
  UINT32 alphaAddr;
  UINT16 invertAlpha;
  UINT32 displayExp;
  UINT16 outputColorSpace;  // 0: YUV 4:2:2
  UINT16 response;          // 1: decoded
  UINT32 imgWidth;
  UINT32 imgHeight;
} PNGINTERFACE;

void IntPngInterfaceStruct(PNGINTERFACE* png);
// Sets `response` 1 with imgWidth and imgHeight on success, 0 otherwise.
void PNG_ImgDec(PNGINTERFACE* png);
// Reads the header only: imgWidth and imgHeight, both 0 when it is not a valid PNG.
void PNG_ImgGetHeaderInfo(PNGINTERFACE* png);

// The image service's JPEG encoder: a UYVY picture of aWidth x aHeight into the JPEG output
// area at aTarget (2 MB), at the highest quality that stays under 1.5 MB. The JPEG's size in
// bytes, or 0 when it could not be encoded.
inline constexpr UINT32 ENCODE_ADDR = 0x27C0000;
UINT32 CI_EncodeJPEG(const UINT8* aUyvy, UINT32 aTarget, UINT16 aWidth, UINT16 aHeight);
