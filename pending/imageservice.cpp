// STAND-IN: see imageservice.h.

#include "pending/imageservice.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

// libjpeg's own INT16 and INT32 would clash with the firmware's: it leaves them alone when
// X11's header is said to have defined them.
#ifndef XMD_H
#define XMD_H
#endif
#include <jpeglib.h>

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

PIC_DATA_FORMAT CI_ImageRealtype(const UINT8* p, UINT32 n) {
  if (p == nullptr || n < 8) return UNRECOGNIZED_DATA;
  if (p[0] == 0xFF && p[1] == 0xD8) return JPG_DATA;
  if (std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) == 0) return PNG_DATA;
  if (std::memcmp(p, "GIF8", 4) == 0) return GIF_DATA;
  if (p[0] == 'B' && p[1] == 'M') return BMP_DATA;
  if (std::memcmp(p, "II*\0", 4) == 0 || std::memcmp(p, "MM\0*", 4) == 0) return TIF_DATA;
  return UNRECOGNIZED_DATA;
}

namespace {
// A WBMP multi-byte integer: seven bits a byte, the top bit set on all but the last.
bool WbmpInt(const UINT8* p, UINT32 n, UINT32* at, UINT32* value) {
  *value = 0;
  for (int i = 0; i < 4 && *at < n; ++i) {
    const UINT8 b = p[(*at)++];
    *value = *value << 7 | (b & 0x7F);
    if (!(b & 0x80)) return true;
  }
  return false;
}
}  // namespace

INT32 CI_DecodeWBMP(const UINT8* p, UINT32 n, UINT16 max_w, UINT16 max_h, UINT16* out, UINT16* width,
                    UINT16* height, UINT16* full_width, UINT16* full_height) {
  UINT32 at = 2, w = 0, h = 0;
  if (p == nullptr || n < 4 || p[0] != 0 || p[1] != 0) return -1;  // type 0, fixed header 0
  if (!WbmpInt(p, n, &at, &w) || !WbmpInt(p, n, &at, &h) || w == 0 || h == 0 || w > 4096 || h > 4096) return -1;
  const UINT32 row = (w + 7) / 8;
  if (n - at < row * h) return -1;
  UINT32 sw = w, sh = h;
  if (sw > max_w || sh > max_h) {
    if (w * max_h >= h * max_w) {
      sw = max_w;
      sh = h * max_w / w > 0 ? h * max_w / w : 1;
    } else {
      sh = max_h;
      sw = w * max_h / h > 0 ? w * max_h / h : 1;
    }
  }
  for (UINT32 y = 0; y < sh; ++y) {
    const UINT8* src = p + at + (y * h / sh) * row;
    for (UINT32 x = 0; x < sw; ++x) {
      const UINT32 sx = x * w / sw;
      out[y * sw + x] = (src[sx / 8] >> (7 - sx % 8)) & 1 ? 0xFFFF : 0x0000;
    }
  }
  *width = static_cast<UINT16>(sw);
  *height = static_cast<UINT16>(sh);
  *full_width = static_cast<UINT16>(w);
  *full_height = static_cast<UINT16>(h);
  return 0;
}

namespace {
struct EncodeError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};
void EncodeFailed(j_common_ptr info) { std::longjmp(reinterpret_cast<EncodeError*>(info->err)->jump, 1); }

// One encoding at one quality into a growing host buffer; empty when libjpeg failed.
std::vector<UINT8> EncodeUyvy(const UINT8* uyvy, UINT16 width, UINT16 height, int quality) {
  jpeg_compress_struct cinfo{};
  EncodeError err{};
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = EncodeFailed;
  unsigned char* out = nullptr;
  unsigned long size = 0;
  std::vector<UINT8> result;
  if (setjmp(err.jump) != 0) {
    jpeg_destroy_compress(&cinfo);
    free(out);
    return {};
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_YCbCr;
  jpeg_set_defaults(&cinfo);
  jpeg_set_colorspace(&cinfo, JCS_YCbCr);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<UINT8> line(size_t(width) * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    const UINT8* row = uyvy + size_t(cinfo.next_scanline) * width * 2;
    for (UINT16 x = 0; x < width; ++x) {
      const UINT8* pair = row + (x & ~1u) * 2;  // U Y0 V Y1
      line[x * 3] = pair[(x & 1) ? 3 : 1];
      line[x * 3 + 1] = pair[0];
      line[x * 3 + 2] = pair[2];
    }
    JSAMPROW rows[1] = {line.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  result.assign(out, out + size);
  jpeg_destroy_compress(&cinfo);
  free(out);
  return result;
}
}  // namespace

UINT32 CI_EncodeJPEG(const UINT8* aUyvy, UINT32 aTarget, UINT16 aWidth, UINT16 aHeight) {
  constexpr UINT32 kLimit = 1536 * 1024;
  if (aUyvy == nullptr || aWidth == 0 || aHeight == 0 || (aWidth & 1) != 0) return 0;
  for (int quality = 90; quality >= 10; quality -= 10) {
    const std::vector<UINT8> jpeg = EncodeUyvy(aUyvy, aWidth, aHeight, quality);
    if (jpeg.empty()) return 0;
    if (jpeg.size() < kLimit) {
      std::memcpy(U32_TO_PTR(void*, aTarget), jpeg.data(), jpeg.size());
      return static_cast<UINT32>(jpeg.size());
    }
  }
  return 0;
}
