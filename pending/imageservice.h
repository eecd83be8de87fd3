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
