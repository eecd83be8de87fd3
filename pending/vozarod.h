// Stand-in for the image interface's codec state of the multimedia engine (VOZarod). The
// multimedia engine work replaces this header and vozarod.cpp.

#pragma once

#include "base/types.h"

struct IG_CodecInfo {
  UINT32 dspct;  // which DSP program the image functions loaded; 0 = none
};
extern IG_CodecInfo gIG_codecInfo;
