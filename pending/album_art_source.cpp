// STAND-IN: see album_art_source.h. Each format is decoded into 8-bit RGB rows first; one
// scaler then fits the picture to the cell.

#include "pending/album_art_source.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>


// libjpeg's own INT16 and INT32 would clash with the firmware's: it leaves them alone when
// X11's header is said to have defined them.
#define XMD_H
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

namespace {

struct Rgb {
  std::vector<UINT8> pixels;  // width x height x 3
  UINT32 width = 0;
  UINT32 height = 0;
};

bool SizeAllowed(UINT32 w, UINT32 h) {
  return w > 0 && h > 0 && w <= kThumbnailSourceMaxSide && h <= kThumbnailSourceMaxSide;
}

UINT32 Le16(const UINT8* p) { return UINT32{p[0]} | UINT32{p[1]} << 8; }
UINT32 Le32(const UINT8* p) { return Le16(p) | Le16(p + 2) << 16; }

// ---- JPEG ----

struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};
void OnJpegError(j_common_ptr info) { longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void QuietJpegMessage(j_common_ptr) {}

// Kept out of line and free of objects with destructors: longjmp leaves it from libjpeg.
bool DecodeJpeg(const UINT8* bytes, UINT32 size, Rgb* out) {
  jpeg_decompress_struct cinfo{};
  JpegError err{};
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnJpegError;
  err.mgr.output_message = QuietJpegMessage;
  if (setjmp(err.jump) != 0) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes, size);
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK ||
      !SizeAllowed(cinfo.image_width, cinfo.image_height)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  out->width = cinfo.output_width;
  out->height = cinfo.output_height;
  out->pixels.resize(size_t{out->width} * out->height * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out->pixels.data() + size_t{cinfo.output_scanline} * out->width * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

// ---- PNG ----

bool DecodePng(const UINT8* bytes, UINT32 size, Rgb* out) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&png, bytes, size) == 0) return false;
  if (!SizeAllowed(png.width, png.height)) {
    png_image_free(&png);
    return false;
  }
  png.format = PNG_FORMAT_RGB;
  out->width = png.width;
  out->height = png.height;
  out->pixels.resize(PNG_IMAGE_SIZE(png));
  png_color white{0xFF, 0xFF, 0xFF};
  if (png_image_finish_read(&png, &white, out->pixels.data(), 0, nullptr) == 0) {
    png_image_free(&png);
    return false;
  }
  return true;
}

// ---- GIF: the first frame, laid on the logical screen ----

struct GifReader {
  const UINT8* bytes;
  UINT32 size;
  UINT32 at;
};
int ReadGif(GifFileType* gif, GifByteType* buffer, int count) {
  auto* r = static_cast<GifReader*>(gif->UserData);
  const UINT32 n = std::min<UINT32>(static_cast<UINT32>(count), r->size - r->at);
  std::memcpy(buffer, r->bytes + r->at, n);
  r->at += n;
  return static_cast<int>(n);
}

bool DecodeGif(const UINT8* bytes, UINT32 size, Rgb* out) {
  GifReader reader{bytes, size, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, ReadGif, &error);
  if (gif == nullptr) return false;
  bool ok = false;
  if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0 &&
      SizeAllowed(static_cast<UINT32>(gif->SWidth), static_cast<UINT32>(gif->SHeight))) {
    const SavedImage& frame = gif->SavedImages[0];
    const ColorMapObject* map =
        frame.ImageDesc.ColorMap != nullptr ? frame.ImageDesc.ColorMap : gif->SColorMap;
    GraphicsControlBlock gcb{};
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, 0, &gcb);
    if (map != nullptr && frame.RasterBits != nullptr) {
      out->width = static_cast<UINT32>(gif->SWidth);
      out->height = static_cast<UINT32>(gif->SHeight);
      out->pixels.assign(size_t{out->width} * out->height * 3, 0xFF);
      const GifImageDesc& d = frame.ImageDesc;
      // A frame may claim to reach past the screen: only what lies on it is drawn.
      for (int y = 0; y < d.Height; ++y) {
        for (int x = 0; x < d.Width; ++x) {
          const int sx = d.Left + x, sy = d.Top + y;
          if (sx < 0 || sy < 0 || sx >= gif->SWidth || sy >= gif->SHeight) continue;
          const int index = frame.RasterBits[size_t(y) * d.Width + x];
          if (index == gcb.TransparentColor || index >= map->ColorCount) continue;
          UINT8* p = &out->pixels[(size_t(sy) * out->width + sx) * 3];
          p[0] = map->Colors[index].Red;
          p[1] = map->Colors[index].Green;
          p[2] = map->Colors[index].Blue;
        }
      }
      ok = true;
    }
  }
  DGifCloseFile(gif, &error);
  return ok;
}

// ---- BMP: uncompressed Windows bitmaps of 1, 4, 8, 16, 24 and 32 bits ----

// One channel of a 16- or 32-bit pixel by its mask, widened to 8 bits.
UINT8 Channel(UINT32 pixel, UINT32 mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  const UINT32 max = mask >> shift;
  return static_cast<UINT8>(((pixel & mask) >> shift) * 255 / max);
}

bool DecodeBmp(const UINT8* b, UINT32 size, Rgb* out) {
  if (size < 54) return false;
  const UINT32 data_at = Le32(b + 10);
  const UINT32 header = Le32(b + 14);
  if (header < 40 || 14 + header > size) return false;
  const INT32 w = static_cast<INT32>(Le32(b + 18));
  const INT32 raw_h = static_cast<INT32>(Le32(b + 22));
  const UINT32 bits = Le16(b + 28);
  const UINT32 compression = Le32(b + 30);
  const bool top_down = raw_h < 0;
  const INT64 h = top_down ? -INT64{raw_h} : raw_h;
  if (w <= 0 || h <= 0 || !SizeAllowed(static_cast<UINT32>(w), static_cast<UINT32>(h))) {
    return false;
  }
  UINT32 masks[3] = {0x7C00, 0x03E0, 0x001F};
  if (bits == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  if (compression == 3 && (bits == 16 || bits == 32)) {  // BI_BITFIELDS
    if (14 + 40 + 12 > size) return false;
    for (int i = 0; i < 3; ++i) masks[i] = Le32(b + 54 + 4 * i);
  } else if (compression != 0) {
    return false;  // run-length coded bitmaps are not shown
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  const UINT32 palette_at = 14 + header;
  const UINT32 colours = bits <= 8 ? (Le32(b + 46) != 0 ? Le32(b + 46) : 1u << bits) : 0;
  if (colours > 256 || palette_at + UINT64{colours} * 4 > size) return false;
  const UINT64 stride = (UINT64{static_cast<UINT32>(w)} * bits + 31) / 32 * 4;
  if (data_at >= size || data_at + stride * static_cast<UINT64>(h) > size) return false;

  out->width = static_cast<UINT32>(w);
  out->height = static_cast<UINT32>(h);
  out->pixels.resize(size_t{out->width} * out->height * 3);
  for (UINT32 y = 0; y < out->height; ++y) {
    const UINT8* row = b + data_at + stride * (top_down ? y : out->height - 1 - y);
    UINT8* dst = &out->pixels[size_t{y} * out->width * 3];
    for (UINT32 x = 0; x < out->width; ++x, dst += 3) {
      if (bits <= 8) {
        const UINT32 per_byte = 8 / bits;
        const UINT32 shift = (per_byte - 1 - x % per_byte) * bits;
        const UINT32 index = (row[x / per_byte] >> shift) & ((1u << bits) - 1);
        const UINT8* entry = b + palette_at + 4 * std::min(index, colours - 1);
        dst[0] = entry[2], dst[1] = entry[1], dst[2] = entry[0];
      } else if (bits == 24) {
        dst[0] = row[3 * x + 2], dst[1] = row[3 * x + 1], dst[2] = row[3 * x];
      } else {
        const UINT32 pixel = bits == 16 ? Le16(row + 2 * x) : Le32(row + 4 * x);
        for (int i = 0; i < 3; ++i) dst[i] = Channel(pixel, masks[i]);
      }
    }
  }
  return true;
}

// ---- Scaling ----

// The size that fits w x h within max_w x max_h keeping the aspect; never larger than w x h.
void FitSize(UINT32 w, UINT32 h, UINT32 max_w, UINT32 max_h, UINT32* fw, UINT32* fh) {
  *fw = w, *fh = h;
  if (w <= max_w && h <= max_h) return;
  if (UINT64{w} * max_h >= UINT64{h} * max_w) {
    *fw = max_w;
    *fh = std::max<UINT32>(1, static_cast<UINT32>((UINT64{h} * max_w + w / 2) / w));
  } else {
    *fh = max_h;
    *fw = std::max<UINT32>(1, static_cast<UINT32>((UINT64{w} * max_h + h / 2) / h));
  }
}

UINT16 To565(UINT32 r, UINT32 g, UINT32 b) {
  // Rounded, not truncated, so that greys stay grey.
  r = std::min<UINT32>(31, (r * 31 + 127) / 255);
  g = std::min<UINT32>(63, (g * 63 + 127) / 255);
  b = std::min<UINT32>(31, (b * 31 + 127) / 255);
  return static_cast<UINT16>(r << 11 | g << 5 | b);
}

// Each target pixel is the mean of the source pixels its area covers.
image* Scale(const Rgb& src, UINT32 max_w, UINT32 max_h) {
  UINT32 w = 0, h = 0;
  FitSize(src.width, src.height, std::max<UINT32>(max_w, 1), std::max<UINT32>(max_h, 1), &w, &h);
  const size_t bytes = sizeof(image) + size_t{w} * h * 2;
  auto* block = new (std::nothrow) UINT8[bytes];
  if (block == nullptr) return nullptr;
  auto* picture = reinterpret_cast<image*>(block);
  std::memset(picture, 0, sizeof(image));
  picture->imWidth = static_cast<int32_t>(w);
  picture->imHeight = static_cast<int32_t>(h);
  picture->imBytes = static_cast<int32_t>(w * 2);
  picture->imBits = 16;
  picture->imPlanes = 1;
  auto* pixels = reinterpret_cast<UINT16*>(block + sizeof(image));
  for (UINT32 y = 0; y < h; ++y) {
    const UINT32 y0 = static_cast<UINT32>(UINT64{y} * src.height / h);
    const UINT32 y1 = std::max(y0 + 1, static_cast<UINT32>(UINT64{y + 1} * src.height / h));
    for (UINT32 x = 0; x < w; ++x) {
      const UINT32 x0 = static_cast<UINT32>(UINT64{x} * src.width / w);
      const UINT32 x1 = std::max(x0 + 1, static_cast<UINT32>(UINT64{x + 1} * src.width / w));
      UINT64 sum[3] = {0, 0, 0};
      for (UINT32 sy = y0; sy < y1; ++sy) {
        const UINT8* p = &src.pixels[(size_t{sy} * src.width + x0) * 3];
        for (UINT32 sx = x0; sx < x1; ++sx, p += 3) {
          sum[0] += p[0], sum[1] += p[1], sum[2] += p[2];
        }
      }
      const UINT64 n = UINT64{y1 - y0} * (x1 - x0);
      pixels[size_t{y} * w + x] = To565(static_cast<UINT32>((sum[0] + n / 2) / n),
                                        static_cast<UINT32>((sum[1] + n / 2) / n),
                                        static_cast<UINT32>((sum[2] + n / 2) / n));
    }
  }
  return picture;
}

}  // namespace

image* TS_DecodeThumbnail(const UINT8* bytes, UINT32 size, UINT32 max_w, UINT32 max_h,
                          UINT32* full_w, UINT32* full_h) {
  if (bytes == nullptr || size < 8) return nullptr;
  Rgb rgb;
  bool ok = false;
  if (bytes[0] == 0xFF && bytes[1] == 0xD8) {
    ok = DecodeJpeg(bytes, size, &rgb);
  } else if (std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8) == 0) {
    ok = DecodePng(bytes, size, &rgb);
  } else if (std::memcmp(bytes, "GIF8", 4) == 0) {
    ok = DecodeGif(bytes, size, &rgb);
  } else if (bytes[0] == 'B' && bytes[1] == 'M') {
    ok = DecodeBmp(bytes, size, &rgb);
  }
  if (!ok) return nullptr;
  if (full_w != nullptr) *full_w = rgb.width;
  if (full_h != nullptr) *full_h = rgb.height;
  return Scale(rgb, max_w, max_h);
}

void TS_FreeThumbnail(image* picture) { delete[] reinterpret_cast<UINT8*>(picture); }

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

INT32 TS_DecodeWBMP(const UINT8* p, UINT32 n, UINT16 max_w, UINT16 max_h, UINT16* out, UINT16* width,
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
