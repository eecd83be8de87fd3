// PNG on the ARM: a thin layer over libpng that decodes a PNG held in memory into a display
// buffer of 16-bit words, RGB565 or YCbCr 4:2:2 (Y in the high byte, Cb on even columns and Cr
// on odd ones in the low byte), with transparency as a separate alpha plane or blended over the
// file's background colour (black without one). No gamma is applied to the samples. Every
// allocation, libpng's own included, comes from the work area the caller hands in, and no
// byte outside [inputAddr, inputAddr + inputLength) is read.

#pragma once

#include "base/types.h"

typedef struct {
  UINT8 valid, Y, Cb, Cr;
} colorSpace_YCbCr;
typedef struct {
  UINT8 valid;
  UINT16 red, green, blue;  // 8-bit values
  UINT16 RGB16_565c;
} colorSpace_RGB;
typedef struct {
  UINT8 valid;       // the file has a background colour
  UINT8 colorSpace;  // 1 RGB, 0 YCbCr
  colorSpace_YCbCr YCbCr422c;
  colorSpace_RGB RGBc;
} colorSpaceStrct;

typedef struct {
  UINT16 majorVer, minorVer, pointVer;  // 2, 6, 7
  UINT32 stackBaseAddr;                 // the work area
  UINT32 stackSize;
  UINT32 inputAddr;
  UINT32 inputLength;  // the file's bytes at inputAddr; the glue sets it
  UINT32 displayBufAddr;
  UINT16 displayWidth;   // the output's row length in pixels
  UINT16 displayHeight;  // its rows
  UINT16 paintBlackBackground;
  UINT16 sepAlphaChannel;  // 1: alpha into alphaAddr; else blended over the background
  UINT32 alphaAddr;
  UINT16 invertAlpha;
  INT32 displayExp;  // 1/100000: the file gamma when it states none
  UINT16 outputColorSpace;  // 1 RGB565, else YCbCr 4:2:2
  UINT16 imgWidth, imgHeight;
  UINT16 response;
  colorSpaceStrct backGndColor;
} PNGINTERFACE;

enum {
  PNG_ERROR = 0,
  PNG_NOERROR = 1,
  PNG_NOT_A_PNG = 2,
  PNG_FORMAT_NOT_SUPPORTED = 3,
  PNG_STRUCT_ERROR = 4,
  PNG_OUTOFMEMORY = 5,
};

void IntPngInterfaceStruct(PNGINTERFACE* png);
void PNG_ImgGetHeaderInfo(PNGINTERFACE* png);
// The result code, also in `response`. A picture wider than displayWidth or taller than
// displayHeight is PNG_ERROR: it would not fit the buffer.
UINT16 PNG_ImgDec(PNGINTERFACE* png);
