// STAND-IN for the library rebuild's album art, replaced by decoding the attached picture
// through the image service (CImageHandler) once the rebuild's tests run on a board with the
// DSP's picture programs. Delete album_art_source.h and album_art_source.cpp then.
//
// Pictures decoded on the ARM with Debian's libraries: a JPEG, PNG, GIF (first frame) or BMP
// held in memory, scaled to fit keeping its aspect, as a toolkit picture record.

#pragma once

#include "base/types.h"
#include "platform/grafix/grafix.h"

// Pictures larger than this on either side are refused: decoding one would need more memory
// than the phone gives a thumbnail.
inline constexpr UINT32 kThumbnailSourceMaxSide = 8192;

// A picture record on the heap: the 20-byte `image` header, then imHeight rows of RGB565 pixels
// (imBytes = 2 x imWidth). Larger pictures are scaled down to fit within max_w x max_h by area
// averaging; smaller ones keep their size (the grid centres them in the cell). Transparent parts
// of PNG and GIF pictures are white. Null when the bytes are not a picture of the four formats,
// are damaged, or are larger than kThumbnailSourceMaxSide. `full_w` and `full_h`, when given,
// receive the picture's own size.
image* TS_DecodeThumbnail(const UINT8* bytes, UINT32 size, UINT32 max_w, UINT32 max_h,
                          UINT32* full_w = nullptr, UINT32* full_h = nullptr);

// Decodes a WBMP picture (type 0) held in memory, scaled to fit within max_w x max_h keeping its
// aspect, into RGB565 pixels (`out` holds max_w x max_h; white and black). Reports the scaled
// and the full size; 0, or -1 when the bytes are no WBMP picture (or one over 4096 on a side).
INT32 TS_DecodeWBMP(const UINT8* source, UINT32 size, UINT16 max_w, UINT16 max_h, UINT16* out, UINT16* width,
                    UINT16* height, UINT16* full_width, UINT16* full_height);

// Frees a record made here (null is allowed).
void TS_FreeThumbnail(image* picture);
