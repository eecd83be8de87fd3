// STAND-IN, replaced by the image service work. Delete imageservice.h and imageservice.cpp
// when it merges.
//
// The image service's header analysis as the file helpers ask for it: the picture's format
// text and size, read from the JPEG, PNG, GIF or BMP header without decoding; the real format
// of a picture's bytes, the WBMP decoder (the other formats decode through the thumbnail
// source).

#pragma once

#include "base/base/memory_map.h"  // ENCODE_ADDR, the JPEG output area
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

// The image service's JPEG encoder: a UYVY picture of aWidth x aHeight into the JPEG output
// area at aTarget (2 MB), at the highest quality that stays under 1.5 MB. The JPEG's size in
// bytes, or 0 when it could not be encoded.
UINT32 CI_EncodeJPEG(const UINT8* aUyvy, UINT32 aTarget, UINT16 aWidth, UINT16 aHeight);
