// Stand-in for the image interface's codec state and the imaging functions of the multimedia
// engine (VOZarod) that the documents viewer uses. The multimedia engine work replaces this
// header and vozarod.cpp.

#pragma once

#include "base/types.h"

struct IG_CodecInfo {
  UINT32 dspct;  // which DSP program the image functions loaded; 0 = none
};
extern IG_CodecInfo gIG_codecInfo;

// RGB565 (little endian) to packed YUV 4:2:2 (Cb Y0 Cr Y1) in the OSD's BT.601 ranges; a pair's
// chroma is the mean of its two pixels. Addresses are SDRAM (or host) addresses.
void RGB565toYUV422(UINT32 target, UINT32 source, UINT32 width, UINT32 height);
// Turns a YUV 4:2:2 picture by 0, 90, 180 or 270 degrees clockwise into target, whose lines are
// aTargetLine pixels long. Returns 0, or -1 for another angle or an odd target width.
INT32 TI_ImageRotate2(UINT32 source, UINT32 target, UINT32 width, UINT32 height, UINT32 aTargetLine,
                      UINT32 angle);
// The imaging program's DSP lock and load state: bookkeeping only here.
void TI_Codec_Exit();
void IG_Exchange(UINT32 toMediaCodecs);
