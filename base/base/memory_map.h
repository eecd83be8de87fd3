// The phone's memory map as the firmware sees it: the SDRAM and the paged window over the
// flash, each named once. (The chip's registers are in drivers/UTIL/dm340_regs.h.)

#pragma once

#include "base/types.h"

// SDRAM: 64 MB from 0x00900000.
inline constexpr UINT32 kSdramBase = 0x00900000;
inline constexpr UINT32 kSdramSize = 0x04000000;
inline constexpr UINT32 kSdramEnd = kSdramBase + kSdramSize;  // one past the last byte

// The system's paged window: 44 MB of the flash from byte 0x00F00000 (the resource image
// first) at 0x50000000, whose pages come into the 1536 frames of the 6 MB at 0x03D00000.
inline constexpr UINT32 kPagedWindow = 0x50000000;
inline constexpr UINT32 kPagedWindowSize = 0x02C00000;
inline constexpr UINT32 kPagedWindowLast = kPagedWindow + kPagedWindowSize - 1;
inline constexpr UINT32 kPagedWindowFlash = 0x00F00000;  // the flash byte at its first page
inline constexpr UINT32 kPagedFrames = 0x03D00000;
inline constexpr UINT32 kPagedFramesSize = 0x00600000;
