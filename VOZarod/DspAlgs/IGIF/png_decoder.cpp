// PNG on the ARM over libpng.

#include "VOZarod/DspAlgs/IGIF/png_decoder.h"

#include <csetjmp>
#include <cstring>

#include <png.h>

#include "platform/port/addr.h"

namespace {

// A bump allocator over the caller's work area; nothing is freed before the call ends.
struct PngWorkArea {
  UINT8* base;
  UINT32 size;
  UINT8* end;
  UINT8* cur;
  UINT16 status;  // 1 the last allocation succeeded, 5 the area ran out
};

struct PngDecodeContext {
  png_structp png;
  png_infop info;
  PngWorkArea area;
  const UINT8* input;
  UINT32 length;
  UINT32 offset;
  UINT16 width, height, displayWidth, alpha, colorType, bitDepth, channels, rowBytes;
  UINT16 invertAlpha, outputColorSpace;
  colorSpaceStrct bkg;
};

constexpr INT16 ycoeffs[3] = {77, 150, 29};
constexpr INT16 cbcoeffs[3] = {-44, -87, 128};
constexpr INT16 crcoeffs[3] = {128, -110, -21};

void* Take(PngWorkArea* a, png_alloc_size_t n) {
  // Eight-byte steps: libpng keeps pointers and doubles in what it asks for.
  const png_alloc_size_t rounded = (n + 7) & ~png_alloc_size_t{7};
  if (rounded < n || rounded >= static_cast<png_alloc_size_t>(a->end - a->cur)) {
    a->status = PNG_OUTOFMEMORY;
    return nullptr;
  }
  void* p = a->cur;
  a->cur += rounded;
  a->status = 1;
  return p;
}

png_voidp malloc_fn(png_structp png, png_alloc_size_t n) {
  return Take(static_cast<PngWorkArea*>(png_get_mem_ptr(png)), n);
}
void free_fn(png_structp, png_voidp) {}

// Reads stop at the input's end: a cut file is a libpng error, not a read past it.
void user_read_fn(png_structp png, png_bytep out, png_size_t n) {
  auto* c = static_cast<PngDecodeContext*>(png_get_io_ptr(png));
  if (n > c->length - c->offset) png_error(png, "read past the input");
  std::memcpy(out, c->input + c->offset, n);
  c->offset += static_cast<UINT32>(n);
}

void error_fn(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void warning_fn(png_structp, png_const_charp) {}

void initPNGStruct(PngDecodeContext* c, const PNGINTERFACE* p) {
  std::memset(c, 0, sizeof *c);
  c->input = U32_TO_PTR(const UINT8*, p->inputAddr);
  c->length = p->inputLength;
}

void initPNGStack(PngDecodeContext* c, const PNGINTERFACE* p) {
  c->area.base = U32_TO_PTR(UINT8*, p->stackBaseAddr);
  c->area.size = p->stackSize;
  c->area.end = c->area.base + p->stackSize;
  c->area.cur = c->area.base;
  c->area.status = 1;
}

void destroyPngStruct(PngDecodeContext* c) {
  if (c->png && c->info) png_destroy_read_struct(&c->png, &c->info, nullptr);
  c->png = nullptr;
  c->info = nullptr;
  c->area.cur = c->area.base;
}

UINT16 isPngFormat(PngDecodeContext* c) {
  if (c->length < 8) return PNG_NOT_A_PNG;
  png_byte sig[8];
  std::memcpy(sig, c->input, 8);
  c->offset = 8;
  return png_sig_cmp(sig, 0, 8) == 0 ? PNG_NOERROR : PNG_NOT_A_PNG;
}

UINT16 pngInit(PngDecodeContext* c) {
  c->png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, error_fn, warning_fn,
                                    &c->area, malloc_fn, free_fn);
  if (!c->png) return PNG_STRUCT_ERROR;
  c->info = png_create_info_struct(c->png);
  if (!c->info) return PNG_STRUCT_ERROR;
  if (setjmp(png_jmpbuf(c->png))) return PNG_STRUCT_ERROR;
  png_set_read_fn(c->png, c, user_read_fn);
  png_set_sig_bytes(c->png, 8);
  png_read_info(c->png, c->info);
  const png_uint_32 w = png_get_image_width(c->png, c->info), h = png_get_image_height(c->png, c->info);
  if (w == 0 || h == 0 || w > 0xFFFF || h > 0xFFFF) return PNG_STRUCT_ERROR;
  c->width = static_cast<UINT16>(w);
  c->height = static_cast<UINT16>(h);
  c->bitDepth = png_get_bit_depth(c->png, c->info);
  c->colorType = png_get_color_type(c->png, c->info);
  return PNG_NOERROR;
}

UINT16 parsePngHeader(PngDecodeContext* c) {
  c->offset = 0;
  const UINT16 r = isPngFormat(c);
  if (r != PNG_NOERROR) return r;
  return pngInit(c);
}

void pngGetBkgColor(PngDecodeContext* c, UINT8 rgb[3], bool* has) {
  png_color_16p b = nullptr;
  *has = png_get_bKGD(c->png, c->info, &b) != 0 && b != nullptr;
  if (!*has) return;
  if (c->colorType == PNG_COLOR_TYPE_PALETTE) {
    png_colorp pal = nullptr;
    int n = 0;
    if (png_get_PLTE(c->png, c->info, &pal, &n) && b->index < n) {
      rgb[0] = pal[b->index].red, rgb[1] = pal[b->index].green, rgb[2] = pal[b->index].blue;
    } else {
      *has = false;
    }
    return;
  }
  if ((c->colorType & PNG_COLOR_MASK_COLOR) == 0) {
    int g = b->gray;
    if (c->bitDepth == 16) g >>= 8;
    else if (c->bitDepth == 1) g = g ? 255 : 0;
    else if (c->bitDepth == 2) g *= 85;
    else if (c->bitDepth == 4) g *= 17;
    rgb[0] = rgb[1] = rgb[2] = static_cast<UINT8>(g);
    return;
  }
  const int shift = c->bitDepth == 16 ? 8 : 0;
  rgb[0] = static_cast<UINT8>(b->red >> shift);
  rgb[1] = static_cast<UINT8>(b->green >> shift);
  rgb[2] = static_cast<UINT8>(b->blue >> shift);
}

// Rounded to the nearest value, not cut: within one unit of the truncated transform, and a
// picture keeps its colours more closely.
UINT8 Chroma(const INT16 k[3], int r, int g, int b) {
  const int v = ((k[0] * r + k[1] * g + k[2] * b + 128) >> 8) + 128;
  return static_cast<UINT8>(v < 0 ? 0 : v > 255 ? 255 : v);
}

UINT16 convRGB2YCbCr(int r, int g, int b, bool odd) {
  const int y = (ycoeffs[0] * r + ycoeffs[1] * g + ycoeffs[2] * b + 128) >> 8;
  return static_cast<UINT16>(y << 8 | Chroma(odd ? crcoeffs : cbcoeffs, r, g, b));
}

UINT16 convRGB24RGB16(int r, int g, int b) {
  return static_cast<UINT16>(((r << 8) & 0xF800) | ((g << 3) & 0x07E0) | (b >> 3));
}

UINT16 decodePNG(PngDecodeContext* c, UINT8* rows_buf, UINT8 bkg[3], bool* has_bkg) {
  if (!c->png || !c->info) return PNG_ERROR;
  c->alpha = 0;
  if (setjmp(png_jmpbuf(c->png))) return PNG_ERROR;
  if (c->bitDepth == 16) png_set_strip_16(c->png);
  if (c->colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(c->png);
  if (c->colorType == PNG_COLOR_TYPE_GRAY) {
    if (c->bitDepth < 8) png_set_expand_gray_1_2_4_to_8(c->png);
    png_set_gray_to_rgb(c->png);
  }
  if (c->colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(c->png);
  if (png_get_valid(c->png, c->info, PNG_INFO_tRNS)) {
    png_set_tRNS_to_alpha(c->png);
    c->alpha = 1;
  }
  if (c->colorType == PNG_COLOR_TYPE_GRAY_ALPHA || c->colorType == PNG_COLOR_TYPE_RGB_ALPHA) c->alpha = 1;
  pngGetBkgColor(c, bkg, has_bkg);
  if (c->invertAlpha == 1) png_set_invert_alpha(c->png);
  // The samples stay as stored: no gamma correction on this display path.
  png_set_interlace_handling(c->png);
  png_read_update_info(c->png, c->info);
  c->rowBytes = static_cast<UINT16>(png_get_rowbytes(c->png, c->info));
  c->channels = png_get_channels(c->png, c->info);
  if ((c->channels != 3 && c->channels != 4) || c->rowBytes < UINT32{c->width} * c->channels) {
    return PNG_ERROR;
  }
  auto* rows = static_cast<png_bytep*>(Take(&c->area, sizeof(png_bytep) * c->height));
  if (!rows) return PNG_OUTOFMEMORY;
  for (UINT32 i = 0; i < c->height; ++i) rows[i] = rows_buf + i * c->rowBytes;
  png_read_image(c->png, rows);
  png_read_end(c->png, nullptr);
  return PNG_NOERROR;
}

UINT16 decodeTransferPNG(PngDecodeContext* c, UINT16* out, UINT16 sep_alpha, UINT8* alpha_plane) {
  const UINT32 pixels = UINT32{c->width} * c->height;
  auto* decoded = static_cast<UINT8*>(Take(&c->area, UINT64{pixels} * 4));
  if (!decoded) return PNG_OUTOFMEMORY;
  UINT8 bkg[3] = {0, 0, 0};
  bool has_bkg = false;
  const UINT16 r = decodePNG(c, decoded, bkg, &has_bkg);
  if (r != PNG_NOERROR) return r;
  const UINT8* rgb = decoded;
  UINT32 stride = c->rowBytes;
  if (c->alpha && c->channels == 4) {
    auto* copy = static_cast<UINT8*>(Take(&c->area, UINT64{pixels} * 3));
    if (!copy) return PNG_OUTOFMEMORY;
    if (sep_alpha == 1 && alpha_plane == nullptr) return PNG_ERROR;
    for (UINT32 y = 0; y < c->height; ++y) {
      for (UINT32 x = 0; x < c->width; ++x) {
        const UINT8* s = decoded + y * c->rowBytes + 4 * x;
        UINT8* d = copy + (y * c->width + x) * 3;
        if (sep_alpha == 1) {
          std::memcpy(d, s, 3);
          alpha_plane[y * c->width + x] = s[3];
        } else {
          for (int k = 0; k < 3; ++k) d[k] = static_cast<UINT8>((s[k] * s[3] + (255 - s[3]) * bkg[k]) >> 8);
        }
      }
    }
    rgb = copy;
    stride = UINT32{c->width} * 3;
  }
  std::memset(&c->bkg, 0, sizeof c->bkg);
  for (UINT32 y = 0; y < c->height; ++y) {
    const UINT8* s = rgb + y * stride;
    UINT16* d = out + y * c->displayWidth;
    for (UINT32 x = 0; x < c->width; ++x, s += 3) {
      d[x] = c->outputColorSpace == 1 ? convRGB24RGB16(s[0], s[1], s[2])
                                      : convRGB2YCbCr(s[0], s[1], s[2], (x & 1) != 0);
    }
  }
  if (has_bkg) {
    c->bkg.valid = 1;
    if (c->outputColorSpace == 1) {
      c->bkg.colorSpace = 1;
      c->bkg.RGBc = {1, bkg[0], bkg[1], bkg[2], convRGB24RGB16(bkg[0], bkg[1], bkg[2])};
    } else {
      const UINT16 even = convRGB2YCbCr(bkg[0], bkg[1], bkg[2], false);
      const UINT16 odd = convRGB2YCbCr(bkg[0], bkg[1], bkg[2], true);
      c->bkg.colorSpace = 0;
      c->bkg.YCbCr422c = {1, static_cast<UINT8>(even >> 8), static_cast<UINT8>(even & 0xFF),
                          static_cast<UINT8>(odd & 0xFF)};
    }
  }
  return PNG_NOERROR;
}

void Stamp(PNGINTERFACE* p) {
  p->majorVer = 2;
  p->minorVer = 6;
  p->pointVer = 7;
}

}  // namespace

void IntPngInterfaceStruct(PNGINTERFACE* png) {
  std::memset(png, 0, sizeof *png);
  Stamp(png);
}

void PNG_ImgGetHeaderInfo(PNGINTERFACE* p) {
  Stamp(p);
  PngDecodeContext c;
  initPNGStruct(&c, p);
  initPNGStack(&c, p);
  if (parsePngHeader(&c) == PNG_NOERROR) {
    p->imgWidth = c.width;
    p->imgHeight = c.height;
  } else {
    p->imgWidth = p->imgHeight = 0;
    p->response = PNG_ERROR;
  }
  destroyPngStruct(&c);
}

UINT16 PNG_ImgDec(PNGINTERFACE* p) {
  Stamp(p);
  PngDecodeContext c;
  initPNGStruct(&c, p);
  initPNGStack(&c, p);
  c.invertAlpha = p->invertAlpha;
  c.outputColorSpace = p->outputColorSpace;
  c.displayWidth = p->displayWidth;
  UINT16 r = parsePngHeader(&c);
  if (r != PNG_NOERROR) {
    destroyPngStruct(&c);
    return r;
  }
  UINT16* out = U32_TO_PTR(UINT16*, p->displayBufAddr);
  if (p->paintBlackBackground) {
    const UINT16 black = p->outputColorSpace == 1 ? 0 : 0x1080;
    for (UINT32 i = 0; i < UINT32{p->displayWidth} * p->displayHeight; ++i) out[i] = black;
  }
  // A picture larger than the buffer would be written past it.
  if (c.width > p->displayWidth || c.height > p->displayHeight) {
    r = PNG_ERROR;
  } else {
    r = decodeTransferPNG(&c, out, p->sepAlphaChannel,
                          p->alphaAddr ? U32_TO_PTR(UINT8*, p->alphaAddr) : nullptr);
  }
  p->backGndColor = c.bkg;
  p->imgWidth = r == PNG_NOERROR ? c.width : 0;
  p->imgHeight = r == PNG_NOERROR ? c.height : 0;
  p->response = r;
  destroyPngStruct(&c);
  return r;
}
