// Copy loops for the places where every cycle counts: bursts between memory and one hardware
// FIFO register (the USB controller's endpoints), and the colour-keyed pixel copy behind the
// graphics toolkit's transparent blit. They check nothing: word alignment, a FIFO that takes
// repeated word accesses and the keyed copy's block size are the caller's to keep.

#pragma once

#include "base/types.h"

// The colour that the keyed copy leaves out: RGB565 magenta.
inline constexpr UINT16 COLOR_KEY_RGB565 = 0xF81F;

// Writes whole words from `source` to the register at `fifo` while 4 or more bytes remain, in
// bursts of ten words. *remaining is read at entry and holds 0 to 3 afterwards: those last
// bytes are the caller's. Returns the source advanced past what was written.
const UINT32* FifoWrite(const UINT32* source, INT32* remaining, UINT32 fifo);

// The same from the register into memory; returns the advanced destination.
UINT32* FifoRead(UINT32* destination, INT32* remaining, UINT32 fifo);

// Copies RGB565 pixels in blocks of 28 bytes (14 pixels), leaving every destination pixel whose
// source pixel is the colour key as it was. Both addresses word-aligned; `bytes` a non-zero
// multiple of 28 (a shorter tail is not copied).
void ColorKeyMemcpy(void* destination, const void* source, UINT32 bytes);
