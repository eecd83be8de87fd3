#include "platform/dsp/pictures.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <gif_lib.h>
#include <png.h>
#include <tiffio.h>

extern "C" {
#include <libswscale/swscale.h>

#include "platform/port/byte_io.h"
}

#include "platform/dsp/jpeg_errors.h"

namespace dsp::pictures {
namespace {


bool size_ok(int64_t w, int64_t h) {
  return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels;
}

uint8_t clamp8(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// ---- JPEG ----

// The SOF markers' sizes without decoding: the header read of libjpeg wants the tables too,
// which a size query does not need. Bounded by `avail`.
bool jpeg_size(const uint8_t* d, size_t avail, int* w, int* h) {
  if (avail < 4 || d[0] != 0xFF || d[1] != 0xD8) return false;
  size_t at = 2;
  while (at + 4 <= avail) {
    if (d[at] != 0xFF) return false;
    const uint8_t m = d[at + 1];
    if (m == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (m == 0xD8 || (m >= 0xD0 && m <= 0xD7) || m == 0x01) {
      at += 2;
      continue;
    }
    const size_t len = byteio::be16(d + at + 2);
    if (len < 2) return false;
    const bool sof = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
    if (sof) {
      if (at + 9 > avail) return false;
      *h = byteio::be16(d + at + 5);
      *w = byteio::be16(d + at + 7);
      return *w > 0 && *h > 0;
    }
    if (m == 0xD9 || m == 0xDA) return false;  // image data before any frame header
    at += 2 + len;
  }
  return false;
}

uint16_t decode_jpeg(const uint8_t* data, size_t avail, int want_w, int want_h, Rgb* out) {
  if (avail < 2 || data[0] != 0xFF || data[1] != 0xD8) return kJpegNoSoi;
  jpeg_decompress_struct cinfo;
  JpegError err;
  jpeg_catch_errors(&cinfo, &err);
  // Allocated before the jump point, so that a jump back never skips a destructor.
  out->px.clear();
  std::vector<uint8_t>& px = out->px;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return kError;
  }
  jpeg_open_memory(&cinfo, data, avail);
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  if (cmyk || !size_ok(cinfo.image_width, cinfo.image_height)) {
    jpeg_destroy_decompress(&cinfo);
    return cmyk ? kError : kMemOverflow;
  }
  cinfo.out_color_space = JCS_RGB;
  // The largest reduction that still leaves at least the shown size: a 1600 x 1200 photo
  // shown at 320 x 240 is decoded at 400 x 300.
  int fw = 0, fh = 0;
  fit(static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height), want_w, want_h,
      &fw, &fh);
  unsigned denom = 1;
  while (denom < 8 && cinfo.image_width / (denom * 2) >= static_cast<unsigned>(fw) &&
         cinfo.image_height / (denom * 2) >= static_cast<unsigned>(fh)) {
    denom *= 2;
  }
  cinfo.scale_num = 1;
  cinfo.scale_denom = denom;
  jpeg_start_decompress(&cinfo);
  out->w = static_cast<int>(cinfo.output_width);
  out->h = static_cast<int>(cinfo.output_height);
  px.resize(size_t(out->w) * out->h * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = px.data() + size_t(cinfo.output_scanline) * out->w * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return kOk;
}

// ---- PNG ----

bool png_size(const uint8_t* d, size_t avail, int* w, int* h) {
  static const uint8_t kSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (avail < 24 || std::memcmp(d, kSig, 8) != 0 || std::memcmp(d + 12, "IHDR", 4) != 0) {
    return false;
  }
  const uint32_t pw = byteio::be32(d + 16);
  const uint32_t ph = byteio::be32(d + 20);
  if (pw == 0 || ph == 0 || pw > 0xFFFF || ph > 0xFFFF) return false;
  *w = static_cast<int>(pw);
  *h = static_cast<int>(ph);
  return true;
}

uint16_t decode_png(const uint8_t* data, size_t avail, Rgb* out) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, avail)) return kError;
  if (!size_ok(image.width, image.height)) {
    png_image_free(&image);
    return kMemOverflow;
  }
  image.format = PNG_FORMAT_RGB;
  out->w = static_cast<int>(image.width);
  out->h = static_cast<int>(image.height);
  out->px.assign(size_t(out->w) * out->h * 3, 0);
  png_color black{0, 0, 0};
  if (!png_image_finish_read(&image, &black, out->px.data(), 0, nullptr)) {
    png_image_free(&image);
    return kError;
  }
  return kOk;
}

// ---- GIF ----

struct MemReader {
  const uint8_t* data;
  size_t avail, at;
};

int gif_read(GifFileType* gif, GifByteType* buf, int n) {
  auto* r = static_cast<MemReader*>(gif->UserData);
  const size_t take = std::min<size_t>(static_cast<size_t>(std::max(n, 0)), r->avail - r->at);
  std::memcpy(buf, r->data + r->at, take);
  r->at += take;
  return static_cast<int>(take);
}

bool gif_size(const uint8_t* d, size_t avail, int* w, int* h) {
  if (avail < 10 || (std::memcmp(d, "GIF87a", 6) != 0 && std::memcmp(d, "GIF89a", 6) != 0)) {
    return false;
  }
  *w = byteio::le16(d + 6);
  *h = byteio::le16(d + 8);
  return *w > 0 && *h > 0;
}

// The first image, drawn at its place on the logical screen; what it leaves uncovered and its
// transparent pixels are black.
uint16_t decode_gif(const uint8_t* data, size_t avail, Rgb* out) {
  MemReader reader{data, avail, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, gif_read, &error);
  if (!gif) return kError;
  uint16_t rc = kError;
  int transparent = -1;
  const int sw = gif->SWidth, sh = gif->SHeight;
  std::vector<GifPixelType> line;
  bool done = false;
  if (!size_ok(sw, sh)) {
    DGifCloseFile(gif, &error);
    return kMemOverflow;
  }
  out->w = sw;
  out->h = sh;
  out->px.assign(size_t(sw) * sh * 3, 0);
  while (!done) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) break;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) break;
      if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
        transparent = (ext[1] & 1) ? ext[4] : -1;
      }
      bool bad = false;
      while (ext) {
        if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) {
          bad = true;
          break;
        }
      }
      if (bad) break;
    } else if (type == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif) == GIF_ERROR) break;
      const GifImageDesc& d = gif->Image;
      const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
      if (!size_ok(d.Width, d.Height) || !map) break;
      line.assign(size_t(d.Width), 0);
      static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
      const int passes = d.Interlace ? 4 : 1;
      bool ok = true;
      for (int p = 0; p < passes && ok; ++p) {
        const int start = d.Interlace ? kStart[p] : 0, step = d.Interlace ? kStep[p] : 1;
        for (int y = start; y < d.Height; y += step) {
          if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) {
            ok = false;
            break;
          }
          const int sy = d.Top + y;
          if (sy >= sh) continue;
          for (int x = 0; x < d.Width; ++x) {
            const int sx = d.Left + x;
            if (sx >= sw || line[size_t(x)] == transparent) continue;
            const int i = line[size_t(x)];
            if (i >= map->ColorCount) continue;
            uint8_t* q = out->px.data() + (size_t(sy) * sw + sx) * 3;
            q[0] = map->Colors[i].Red;
            q[1] = map->Colors[i].Green;
            q[2] = map->Colors[i].Blue;
          }
        }
      }
      // A frame cut short keeps the lines that came, as a viewer shows them.
      rc = kOk;
      done = true;
    } else {
      break;  // the trailer before any image, or a damaged record
    }
  }
  DGifCloseFile(gif, &error);
  return rc;
}

// ---- TIFF ----

tmsize_t tiff_read(thandle_t h, void* buf, tmsize_t n) {
  auto* r = static_cast<MemReader*>(h);
  if (n <= 0 || r->at >= r->avail) return 0;
  const size_t take = std::min<size_t>(static_cast<size_t>(n), r->avail - r->at);
  std::memcpy(buf, r->data + r->at, take);
  r->at += take;
  return static_cast<tmsize_t>(take);
}
tmsize_t tiff_write(thandle_t, void*, tmsize_t) { return 0; }
toff_t tiff_seek(thandle_t h, toff_t off, int whence) {
  auto* r = static_cast<MemReader*>(h);
  uint64_t base = whence == SEEK_CUR ? r->at : whence == SEEK_END ? r->avail : 0;
  const uint64_t to = base + off;
  if (to > r->avail) return static_cast<toff_t>(-1);
  r->at = static_cast<size_t>(to);
  return to;
}
int tiff_close(thandle_t) { return 0; }
toff_t tiff_size(thandle_t h) { return static_cast<MemReader*>(h)->avail; }
int tiff_map(thandle_t, void**, toff_t*) { return 0; }
void tiff_unmap(thandle_t, void*, toff_t) {}
void tiff_quiet(const char*, const char*, va_list) {}

bool tiff_sig(const uint8_t* d, size_t avail) {
  return avail >= 8 && ((d[0] == 'I' && d[1] == 'I' && d[2] == 42 && d[3] == 0) ||
                        (d[0] == 'M' && d[1] == 'M' && d[2] == 0 && d[3] == 42));
}

TIFF* tiff_open(MemReader* r) {
  static const bool quiet = [] {
    TIFFSetErrorHandler(tiff_quiet);
    TIFFSetWarningHandler(tiff_quiet);
    return true;
  }();
  (void)quiet;
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  // A damaged strip count or size must not make the DSP reserve the host's memory.
  TIFFOpenOptionsSetMaxSingleMemAlloc(opts, 128 << 20);
  TIFF* t = TIFFClientOpenExt("sdram", "rm", r, tiff_read, tiff_write, tiff_seek, tiff_close,
                              tiff_size, tiff_map, tiff_unmap, opts);
  TIFFOpenOptionsFree(opts);
  return t;
}

bool tiff_size_of(const uint8_t* d, size_t avail, int* w, int* h) {
  if (!tiff_sig(d, avail)) return false;
  MemReader r{d, avail, 0};
  TIFF* t = tiff_open(&r);
  if (!t) return false;
  uint32_t tw = 0, th = 0;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &tw);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &th);
  TIFFClose(t);
  if (tw == 0 || th == 0 || tw > 0xFFFF || th > 0xFFFF) return false;
  *w = static_cast<int>(tw);
  *h = static_cast<int>(th);
  return true;
}

uint16_t decode_tiff(const uint8_t* data, size_t avail, Rgb* out) {
  MemReader r{data, avail, 0};
  TIFF* t = tiff_open(&r);
  if (!t) return kError;
  uint32_t tw = 0, th = 0;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &tw);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &th);
  if (!size_ok(tw, th)) {
    TIFFClose(t);
    return tw && th ? kMemOverflow : kError;
  }
  std::vector<uint32_t> raster(size_t(tw) * th, 0);
  const int ok = TIFFReadRGBAImageOriented(t, tw, th, raster.data(), ORIENTATION_TOPLEFT, 0);
  TIFFClose(t);
  if (!ok) return kError;
  out->w = static_cast<int>(tw);
  out->h = static_cast<int>(th);
  out->px.resize(size_t(tw) * th * 3);
  for (size_t i = 0; i < raster.size(); ++i) {
    // Over black, as the other formats' transparency is.
    const uint32_t p = raster[i], a = TIFFGetA(p);
    out->px[3 * i] = static_cast<uint8_t>(TIFFGetR(p) * a / 255);
    out->px[3 * i + 1] = static_cast<uint8_t>(TIFFGetG(p) * a / 255);
    out->px[3 * i + 2] = static_cast<uint8_t>(TIFFGetB(p) * a / 255);
  }
  return kOk;
}

// ---- BMP ----

struct BmpHeader {
  uint32_t data_offset = 0, header_size = 0;
  int w = 0, h = 0;
  bool top_down = false;
  int bpp = 0;
  uint32_t compression = 0, colours = 0;
  uint32_t masks[3] = {0, 0, 0};
};

bool bmp_header(const uint8_t* d, size_t avail, BmpHeader* b) {
  if (avail < 26 || d[0] != 'B' || d[1] != 'M') return false;
  b->data_offset = byteio::le32(d + 10);
  b->header_size = byteio::le32(d + 14);
  if (b->header_size == 12) {
    b->w = byteio::le16(d + 18);
    b->h = byteio::le16(d + 20);
    b->bpp = byteio::le16(d + 24);
  } else if (b->header_size >= 40 && avail >= 54) {
    const int32_t w = static_cast<int32_t>(byteio::le32(d + 18)), h = static_cast<int32_t>(byteio::le32(d + 22));
    if (w <= 0 || h == 0 || h == INT32_MIN) return false;
    b->w = w;
    b->top_down = h < 0;
    b->h = h < 0 ? -h : h;
    b->bpp = byteio::le16(d + 28);
    b->compression = byteio::le32(d + 30);
    b->colours = byteio::le32(d + 46);
    if (b->compression == 3) {
      // BITFIELDS: the masks follow a 40-byte header, or are part of a larger one.
      if (avail < 66) return false;
      for (int i = 0; i < 3; ++i) b->masks[i] = byteio::le32(d + 54 + 4 * i);
    }
  } else {
    return false;
  }
  return b->w > 0 && b->h > 0;
}

// A channel of a BITFIELDS pixel scaled to 8 bits.
uint8_t bmp_channel(uint32_t pixel, uint32_t mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (!(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  int bits = 0;
  while (mask & 1) {
    mask >>= 1;
    ++bits;
  }
  const uint32_t ones = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
  const uint32_t v = (pixel >> shift) & ones;
  return static_cast<uint8_t>(bits >= 8 ? v >> (bits - 8) : v * 255 / ones);
}

uint16_t decode_bmp(const uint8_t* d, size_t avail, Rgb* out) {
  BmpHeader b;
  if (!bmp_header(d, avail, &b)) return kError;
  if (!size_ok(b.w, b.h)) return kMemOverflow;
  const bool paletted = b.bpp == 1 || b.bpp == 4 || b.bpp == 8;
  const bool fields = b.compression == 3 && (b.bpp == 16 || b.bpp == 32);
  if (!(paletted || b.bpp == 24 || b.bpp == 16 || b.bpp == 32)) return kError;
  if (b.compression != 0 && !fields) return kError;  // run-length files are not read
  if (b.bpp == 16 && !fields) {
    b.masks[0] = 0x7C00;
    b.masks[1] = 0x03E0;
    b.masks[2] = 0x001F;
  }
  if (b.bpp == 32 && !fields) {
    b.masks[0] = 0xFF0000;
    b.masks[1] = 0x00FF00;
    b.masks[2] = 0x0000FF;
  }
  // The palette, bounded by the file's bytes.
  std::vector<uint8_t> pal;
  if (paletted) {
    const size_t entry = b.header_size == 12 ? 3 : 4;
    const uint32_t count = b.colours && b.colours <= (1u << b.bpp) ? b.colours : 1u << b.bpp;
    const size_t at = 14 + size_t(b.header_size);
    if (at + count * entry > avail) return kError;
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* e = d + at + i * entry;
      pal.insert(pal.end(), {e[2], e[1], e[0]});
    }
  }
  const size_t stride = ((size_t(b.w) * b.bpp + 31) / 32) * 4;
  if (b.data_offset > avail || stride * b.h > avail - b.data_offset) return kError;
  out->w = b.w;
  out->h = b.h;
  out->px.assign(size_t(b.w) * b.h * 3, 0);
  for (int y = 0; y < b.h; ++y) {
    const uint8_t* row = d + b.data_offset + stride * size_t(b.top_down ? y : b.h - 1 - y);
    uint8_t* q = out->px.data() + size_t(y) * b.w * 3;
    for (int x = 0; x < b.w; ++x, q += 3) {
      if (paletted) {
        const int bit = x * b.bpp;
        const int idx = (row[bit / 8] >> (8 - b.bpp - bit % 8)) & ((1 << b.bpp) - 1);
        if (size_t(idx) * 3 + 2 < pal.size()) std::memcpy(q, &pal[size_t(idx) * 3], 3);
      } else if (b.bpp == 24) {
        q[0] = row[3 * x + 2];
        q[1] = row[3 * x + 1];
        q[2] = row[3 * x];
      } else {
        const uint32_t p = b.bpp == 16 ? byteio::le16(row + 2 * x) : byteio::le32(row + 4 * x);
        for (int c = 0; c < 3; ++c) q[c] = bmp_channel(p, b.masks[c]);
      }
    }
  }
  return kOk;
}

struct YuvPixel {
  int y, cb, cr;
};

// JFIF's full-range BT.601, 16-bit fixed point with rounding.
inline void yuv_of(int r, int g, int b, int* y, int* cb, int* cr) {
  *y = (19595 * r + 38470 * g + 7471 * b + 32768) >> 16;
  *cb = ((-11059 * r - 21709 * g + 32768 * b + 32768) >> 16) + 128;
  *cr = ((32768 * r - 27439 * g - 5329 * b + 32768) >> 16) + 128;
}

YuvPixel yuv_at(const uint8_t* in, int line, int x, int y) {
  const size_t pixel = size_t(y) * line + x;
  const uint8_t* p = in + (pixel & ~size_t{1}) * 2;
  return {p[1 + 2 * (pixel & 1)], p[0], p[2]};
}

// One line of `w` pixels into line `y` of the output area. Pairs along the output area's
// pixels; a pixel whose partner lies outside the picture keeps its own chroma.
void put_pair_line(const YuvPixel* px, int w, int y, uint8_t* out, int line) {
  for (int x = 0; x < w; ++x) {
    const size_t pixel = size_t(y) * line + x;
    uint8_t* p = out + (pixel & ~size_t{1}) * 2;
    const YuvPixel& v = px[x];
    p[1 + 2 * (pixel & 1)] = clamp8(v.y);
    const bool first = (pixel & 1) == 0;
    const int px2 = first ? x + 1 : x - 1;
    const bool partner_inside = px2 >= 0 && px2 < w;
    const YuvPixel& o = partner_inside ? px[px2] : v;
    p[0] = clamp8((v.cb + o.cb + 1) / 2);
    p[2] = clamp8((v.cr + o.cr + 1) / 2);
  }
}

void put_pairs(const std::vector<YuvPixel>& px, int w, int h, uint8_t* out, int line) {
  for (int y = 0; y < h; ++y) put_pair_line(px.data() + size_t(y) * w, w, y, out, line);
}

// A scaling context kept for the next call of the same sizes and formats (the DSP's programs
// run one at a time, on one thread each).
SwsContext* kept_context(int w, int h, AVPixelFormat from, int out_w, int out_h,
                         AVPixelFormat to, int flags) {
  thread_local struct Kept {
    SwsContext* sws = nullptr;
    ~Kept() { sws_freeContext(sws); }
  } kept;
  kept.sws = sws_getCachedContext(kept.sws, w, h, from, out_w, out_h, to, flags, nullptr,
                                  nullptr, nullptr);
  return kept.sws;
}

}  // namespace

Format sniff(const uint8_t* d, size_t avail) {
  if (avail >= 2 && d[0] == 0xFF && d[1] == 0xD8) return Format::kJpeg;
  if (avail >= 8 && d[0] == 0x89 && d[1] == 'P' && d[2] == 'N' && d[3] == 'G') return Format::kPng;
  if (avail >= 6 && std::memcmp(d, "GIF8", 4) == 0) return Format::kGif;
  if (tiff_sig(d, avail)) return Format::kTiff;
  if (avail >= 2 && d[0] == 'B' && d[1] == 'M') return Format::kBmp;
  return Format::kUnknown;
}

bool header_size(const uint8_t* data, size_t avail, int* w, int* h) {
  BmpHeader b;
  switch (sniff(data, avail)) {
    case Format::kJpeg: return jpeg_size(data, avail, w, h);
    case Format::kPng: return png_size(data, avail, w, h);
    case Format::kGif: return gif_size(data, avail, w, h);
    case Format::kTiff: return tiff_size_of(data, avail, w, h);
    case Format::kBmp:
      if (!bmp_header(data, avail, &b) || b.w > 0xFFFF || b.h > 0xFFFF) return false;
      *w = b.w;
      *h = b.h;
      return true;
    case Format::kUnknown: break;
  }
  return false;
}

uint16_t decode(const uint8_t* data, size_t avail, int want_w, int want_h, Rgb* out) {
  *out = Rgb{};
  switch (sniff(data, avail)) {
    case Format::kJpeg: return decode_jpeg(data, avail, want_w, want_h, out);
    case Format::kPng: return decode_png(data, avail, out);
    case Format::kGif: return decode_gif(data, avail, out);
    case Format::kTiff: return decode_tiff(data, avail, out);
    case Format::kBmp: return decode_bmp(data, avail, out);
    case Format::kUnknown: break;
  }
  return kError;
}

void fit(int w, int h, int box_w, int box_h, int* out_w, int* out_h) {
  if (w <= box_w && h <= box_h) {
    *out_w = w;
    *out_h = h;
    return;
  }
  // Whichever side limits; integer arithmetic so that every run agrees.
  if (int64_t{w} * box_h >= int64_t{h} * box_w) {
    *out_w = box_w;
    *out_h = static_cast<int>((int64_t{h} * box_w + w / 2) / w);
  } else {
    *out_h = box_h;
    *out_w = static_cast<int>((int64_t{w} * box_h + h / 2) / h);
  }
  *out_w = std::max(*out_w, 1);
  *out_h = std::max(*out_h, 1);
}

Rgb scale(const Rgb& in, int w, int h) {
  if (in.w == w && in.h == h) return in;
  Rgb out;
  out.w = w;
  out.h = h;
  out.px.resize(size_t(w) * h * 3);
  SwsContext* sws =
      kept_context(in.w, in.h, AV_PIX_FMT_RGB24, w, h, AV_PIX_FMT_RGB24, SWS_AREA);
  const uint8_t* src[1] = {in.px.data()};
  const int src_stride[1] = {in.w * 3};
  uint8_t* dst[1] = {out.px.data()};
  const int dst_stride[1] = {w * 3};
  sws_scale(sws, src, src_stride, 0, in.h, dst, dst_stride);
  return out;
}

void rgb_to_yuv(int r, int g, int b, int* y, int* cb, int* cr) { yuv_of(r, g, b, y, cb, cr); }

void rgb_to_yuv422(const Rgb& in, uint8_t* out, int line) {
  rgb_to_yuv422(in.px.data(), in.w, in.w, in.h, out, line);
}

void rgb_to_yuv422(const uint8_t* rgb, int stride, int w, int h, uint8_t* out, int line) {
  // A line at a time, in a line buffer kept from call to call, for lines whose first pixel
  // ends a pair; lines that start a pair go pair by pair.
  thread_local std::vector<YuvPixel> px;
  px.resize(size_t(std::max(w, 0)));
  auto c8 = [](int v) { return static_cast<uint8_t>(v > 255 ? 255 : v); };  // never below 0
  for (int y = 0; y < h; ++y) {
    const uint8_t* from = rgb + size_t(y) * stride * 3;
    const size_t first = size_t(y) * line;
    if (first % 2 == 0) {
      uint8_t* p = out + first * 2;
      int x = 0;
      for (; x + 1 < w; x += 2, from += 6, p += 4) {
        int y0, cb0, cr0, y1, cb1, cr1;
        yuv_of(from[0], from[1], from[2], &y0, &cb0, &cr0);
        yuv_of(from[3], from[4], from[5], &y1, &cb1, &cr1);
        p[0] = c8((cb0 + cb1 + 1) >> 1);
        p[1] = c8(y0);
        p[2] = c8((cr0 + cr1 + 1) >> 1);
        p[3] = c8(y1);
      }
      if (x < w) {  // the last pixel without its partner keeps its own chroma
        int y0, cb0, cr0;
        yuv_of(from[0], from[1], from[2], &y0, &cb0, &cr0);
        p[0] = c8(cb0);
        p[1] = c8(y0);
        p[2] = c8(cr0);
      }
      continue;
    }
    for (int x = 0; x < w; ++x, from += 3) {
      YuvPixel& v = px[size_t(x)];
      yuv_of(from[0], from[1], from[2], &v.y, &v.cb, &v.cr);
    }
    put_pair_line(px.data(), w, y, out, line);
  }
}

std::vector<uint8_t> encode_jpeg(const uint8_t* yuv, int w, int h, int line, int quality) {
  std::vector<uint8_t> file;
  if (w <= 0 || h <= 0) return file;
  jpeg_compress_struct cinfo;
  JpegError err;
  jpeg_catch_errors(&cinfo, &err);
  unsigned char* mem = nullptr;
  unsigned long mem_size = 0;
  // The planes of one band of eight lines, each line as wide as the band's blocks reach (the
  // 16-pixel units of 4:2:2), kept from call to call.
  const size_t y_width = (size_t(w) + 15) / 16 * 16, c_width = y_width / 2;
  thread_local std::vector<uint8_t> planes;
  planes.resize(8 * (y_width + 2 * c_width));
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(mem);
    return {};
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &mem, &mem_size);
  cinfo.image_width = static_cast<JDIMENSION>(w);
  cinfo.image_height = static_cast<JDIMENSION>(h);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_YCbCr;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  // 4:2:2, as the camera's pictures are. The planes go in as they are sampled: the chroma of
  // two columns is what libjpeg's own reduction of a widened line would give, the rounded
  // mean of the two columns' pairs with its alternating bias (the pair's own chroma when
  // pairs and columns line up), and the edges repeat the last column and line.
  cinfo.comp_info[0].h_samp_factor = 2;
  cinfo.comp_info[0].v_samp_factor = 1;
  cinfo.comp_info[1].h_samp_factor = cinfo.comp_info[1].v_samp_factor = 1;
  cinfo.comp_info[2].h_samp_factor = cinfo.comp_info[2].v_samp_factor = 1;
  cinfo.raw_data_in = TRUE;
  jpeg_start_compress(&cinfo, TRUE);
  uint8_t* const y_plane = planes.data();
  uint8_t* const cb_plane = y_plane + 8 * y_width;
  uint8_t* const cr_plane = cb_plane + 8 * c_width;
  JSAMPROW y_rows[8], cb_rows[8], cr_rows[8];
  JSAMPARRAY bands[3] = {y_rows, cb_rows, cr_rows};
  const size_t chroma = (size_t(w) + 1) / 2;
  while (cinfo.next_scanline < cinfo.image_height) {
    const int top = static_cast<int>(cinfo.next_scanline);
    const int lines = std::min(8, h - top);
    for (int r = 0; r < lines; ++r) {
      const size_t first = size_t(top + r) * line;
      uint8_t* yl = y_plane + r * y_width;
      uint8_t* cbl = cb_plane + r * c_width;
      uint8_t* crl = cr_plane + r * c_width;
      if (first % 2 == 0) {
        // Pairs start at even columns: the pair's bytes are the planes' samples.
        const uint8_t* p = yuv + first * 2;
        for (size_t k = 0; k < size_t(w) / 2; ++k, p += 4) {
          cbl[k] = p[0];
          yl[2 * k] = p[1];
          crl[k] = p[2];
          yl[2 * k + 1] = p[3];
        }
        if (w % 2) {
          cbl[chroma - 1] = p[0];
          yl[w - 1] = p[1];
          crl[chroma - 1] = p[2];
        }
      } else {
        for (int x = 0; x < w; ++x) yl[x] = static_cast<uint8_t>(yuv_at(yuv, line, x, top + r).y);
        for (size_t k = 0; k < chroma; ++k) {
          const int x0 = static_cast<int>(2 * k), x1 = std::min(x0 + 1, w - 1);
          const YuvPixel a = yuv_at(yuv, line, x0, top + r), b = yuv_at(yuv, line, x1, top + r);
          const int bias = static_cast<int>(k & 1);
          cbl[k] = static_cast<uint8_t>((a.cb + b.cb + bias) >> 1);
          crl[k] = static_cast<uint8_t>((a.cr + b.cr + bias) >> 1);
        }
      }
      // Past the picture, libjpeg's widened line repeats its last pixel, whose chroma is
      // then the mean of two equal samples.
      const YuvPixel last = yuv_at(yuv, line, w - 1, top + r);
      std::memset(yl + w, yl[w - 1], y_width - size_t(w));
      std::memset(cbl + chroma, last.cb, c_width - chroma);
      std::memset(crl + chroma, last.cr, c_width - chroma);
    }
    for (int r = 0; r < 8; ++r) {
      const int from = std::min(r, lines - 1);
      y_rows[r] = y_plane + from * y_width;
      cb_rows[r] = cb_plane + from * c_width;
      cr_rows[r] = cr_plane + from * c_width;
    }
    jpeg_write_raw_data(&cinfo, bands, 8);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  file.assign(mem, mem + mem_size);
  std::free(mem);
  return file;
}

bool rotate_yuv422(const uint8_t* in, int w, int h, int in_line, int angle, uint8_t* out,
                   int out_line) {
  if (angle != 0 && angle != 90 && angle != 180 && angle != 270) return false;
  const bool quarter = angle == 90 || angle == 270;
  const int ow = quarter ? h : w, oh = quarter ? w : h;
  std::vector<YuvPixel> turned(size_t(ow) * oh);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int ox = x, oy = y;
      if (angle == 90) ox = h - 1 - y, oy = x;
      if (angle == 180) ox = w - 1 - x, oy = h - 1 - y;
      if (angle == 270) ox = y, oy = w - 1 - x;
      turned[size_t(oy) * ow + ox] = yuv_at(in, in_line, x, y);
    }
  }
  put_pairs(turned, ow, oh, out, out_line);
  return true;
}

void scale_yuv422(const uint8_t* in, int w, int h, int in_line, uint8_t* out, int out_w,
                  int out_h, int out_line) {
  SwsContext* sws =
      kept_context(w, h, AV_PIX_FMT_UYVY422, out_w, out_h, AV_PIX_FMT_UYVY422, SWS_BILINEAR);
  const uint8_t* src[1] = {in};
  const int src_stride[1] = {in_line * 2};
  uint8_t* dst[1] = {out};
  const int dst_stride[1] = {out_line * 2};
  sws_scale(sws, src, src_stride, 0, h, dst, dst_stride);
}

Yuv420Packer::~Yuv420Packer() { sws_freeContext(sws_); }

bool Yuv420Packer::pack(const uint8_t* const planes[3], const int strides[3], int w, int h,
                        uint8_t* out, int out_stride) {
  const int cw = w / 2, ch = h / 2;
  // Accurate rounding keeps the vector filter to the bytes of the plain one.
  sws_ = sws_getCachedContext(sws_, cw, ch, AV_PIX_FMT_GRAY8, cw, h, AV_PIX_FMT_GRAY8,
                              SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
  if (!sws_) return false;
  cb_.resize(size_t(cw) * h);
  cr_.resize(size_t(cw) * h);
  uint8_t* full[2] = {cb_.data(), cr_.data()};
  for (int p = 0; p < 2; ++p) {
    uint8_t* dst[1] = {full[p]};
    const int dst_stride[1] = {cw};
    sws_scale(sws_, &planes[p + 1], &strides[p + 1], 0, ch, dst, dst_stride);
  }
  for (int y = 0; y < h; ++y) {
    const uint8_t* luma = planes[0] + size_t(y) * strides[0];
    const uint8_t* cb = cb_.data() + size_t(y) * cw;
    const uint8_t* cr = cr_.data() + size_t(y) * cw;
    uint8_t* o = out + size_t(y) * out_stride;
    for (int x = 0; x < cw; ++x) {
      o[4 * x] = cb[x];
      o[4 * x + 1] = luma[2 * x];
      o[4 * x + 2] = cr[x];
      o[4 * x + 3] = luma[2 * x + 1];
    }
  }
  return true;
}

}  // namespace dsp::pictures
