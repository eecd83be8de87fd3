// STAND-IN: see imageservice.h.

#include "pending/imageservice.h"

#include <cstring>
#include <vector>

#include "QNV5/API/qnv5.h"

namespace {

UINT16 Be16(const UINT8* p) { return static_cast<UINT16>(p[0] << 8 | p[1]); }
UINT16 Le16(const UINT8* p) { return static_cast<UINT16>(p[1] << 8 | p[0]); }

void SetType(ImageInfo_t* info, const char16_t* type, UINT32 w, UINT32 h, bool progressive) {
  std::memset(info, 0, sizeof *info);
  for (int i = 0; i < 5 && type[i] != 0; ++i) info->mType[i] = type[i];
  info->mWidth = static_cast<UINT16>(w);
  info->mHeight = static_cast<UINT16>(h);
  info->progressivemode = progressive ? 1 : 0;
}

// The frame header of a JPEG: segments are walked up to the first SOFn.
bool Jpeg(const UINT8* b, UINT32 n, ImageInfo_t* info) {
  UINT32 p = 2;
  while (p + 9 < n && b[p] == 0xFF) {
    const UINT8 marker = b[p + 1];
    const UINT32 len = Be16(b + p + 2);
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      SetType(info, u"JPG", Be16(b + p + 7), Be16(b + p + 5), marker == 0xC2);
      return true;
    }
    if (marker == 0xDA || len < 2) return false;
    p += 2 + len;
  }
  return false;
}

}  // namespace

INT32 CI_ImgFileAnalysis(const t_char* path, ImageInfo_t* info) {
  const t_int32 fd = qnv5_open(path, O_RDONLY);
  if (fd < 0) return -1;
  std::vector<UINT8> buffer(65536);
  UINT8* head = buffer.data();
  const t_int32 n = qnv5_read(fd, head, static_cast<t_uint32>(buffer.size()));
  qnv5_close(fd);
  if (n < 26) return -1;
  const UINT32 size = static_cast<UINT32>(n);
  if (head[0] == 0xFF && head[1] == 0xD8) return Jpeg(head, size, info) ? 0 : -1;
  if (std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0) {
    SetType(info, u"PNG", Be16(head + 18), Be16(head + 22), false);
    return 0;
  }
  if (std::memcmp(head, "GIF8", 4) == 0) {
    SetType(info, u"GIF", Le16(head + 6), Le16(head + 8), false);
    return 0;
  }
  if (head[0] == 'B' && head[1] == 'M') {
    SetType(info, u"BMP", Le16(head + 18), Le16(head + 22), false);
    return 0;
  }
  return -1;
}
