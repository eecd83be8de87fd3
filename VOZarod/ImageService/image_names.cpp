#include "VOZarod/ImageService/image_names.h"

#include <cstring>

#include "VOZarod/src/movie_engine.h"  // FILE_FORMAT
#include "base/DBGUTL/debug.h"

size_t ImageNameNarrow(const UNICHAR* path, char* out, size_t capacity) {
  size_t n = 0;
  while (path != nullptr && path[n] != 0 && n < capacity - 1) {
    out[n] = static_cast<char>(path[n]);
    ++n;
  }
  out[n] = 0;
  return n;
}

UINT16 ImageNameFormat(const char* path, size_t len, const char* tag) {
  if (len < 4) {
    DBG_LINE(KCOMMON, "[%s] Image file name is short !!! [%s]", tag, path);
    return UNRECOGNIZED_FILE;
  }
  char ext[5] = {};
  for (int i = 0; i < 4; ++i) {
    const char c = path[len - 4 + i];
    ext[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  if (std::strcmp(ext, "wbmp") == 0) return WBMP_FILE;
  if (std::strcmp(ext, "jpeg") == 0 || std::strcmp(ext + 1, "jpg") == 0) return JPG_FILE;
  if (std::strcmp(ext + 1, "bmp") == 0) return BMP_FILE;
  if (std::strcmp(ext + 1, "gif") == 0) return GIF_FILE;
  if (std::strcmp(ext + 1, "tif") == 0) return TIF_FILE;
  if (std::strcmp(ext + 1, "png") == 0) return PNG_FILE;
  return UNRECOGNIZED_FILE;
}
