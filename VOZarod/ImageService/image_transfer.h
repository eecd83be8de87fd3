// Previews of this side's pictures for the modem side's file lists: a picture file fitted into
// 38 x 32 RGB565, centred on black, left in the file-transfer window for the modem side to
// read after the reply that says whether it is there.

#pragma once

#include "base/types.h"

inline constexpr UINT32 IMG_THUMBNAIL_ADDR = 0x1200000;  // the window's send area
inline constexpr UINT16 IMG_THUMBNAIL_WIDTH = 38;
inline constexpr UINT16 IMG_THUMBNAIL_HEIGHT = 32;
inline constexpr INT16 IMG_THUMBNAIL_SIZE = IMG_THUMBNAIL_WIDTH * IMG_THUMBNAIL_HEIGHT * 2;

// Makes the preview of the file and sends the reply (its size, or -1 when there is none).
// Always true: the reply has been sent.
bool imageThumbnailDecode(const UNICHAR* path);

// The preview of the file into the window: 0 written, 1 not read (missing, unreadable or over
// 2 MB), 2 not decoded, 3 no format it knows. imgType is the FILE_FORMAT of the file's name;
// only WBMP decides the decoder, the other formats are told by their bytes.
UINT8 imageDecodeImg(const UNICHAR* aImagePath, UINT16 imgType);
