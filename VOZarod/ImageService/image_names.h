// What the image service learns from a picture file's name: the name as narrow text for the
// logs and the ending checks, and the format its ending gives.

#pragma once

#include <cstddef>

#include "base/types.h"

// The path's characters cut to bytes, at most `capacity` - 1 of them and a terminator; the
// count kept. A null path gives the empty text.
size_t ImageNameNarrow(const UNICHAR* path, char* out, size_t capacity);

// The FILE_FORMAT of the name's last four characters, in any case: "wbmp", "jpeg", or a
// ".jpg", ".bmp", ".gif", ".tif" or ".png" ending; UNRECOGNIZED_FILE for any other. A name of
// fewer than four characters is logged as too short under `tag` ("[tag] ...").
UINT16 ImageNameFormat(const char* path, size_t len, const char* tag);
