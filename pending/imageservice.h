// STAND-IN, replaced by the image service work. Delete imageservice.h and imageservice.cpp
// when it merges.
//
// The image service's header analysis as the file helpers ask for it: the picture's format
// text and size, read from the JPEG, PNG, GIF or BMP header without decoding.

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

// Decodes a JPEG held in memory, scaled to fit within max_w x max_h keeping its aspect, into
// RGB565 pixels (`out` holds max_w x max_h). Reports the scaled and the full size; 0, or -1
// when the bytes are not a JPEG it can decode.
INT32 CI_DecodeJPEG(const UINT8* source, UINT32 size, UINT16 max_w, UINT16 max_h, UINT16* out,
                    UINT16* width, UINT16* height, UINT16* full_width, UINT16* full_height);
