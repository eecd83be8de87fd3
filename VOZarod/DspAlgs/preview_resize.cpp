// The ISP resizer's entries: zoom crop, padding to multiples of 16, passes for large
// enlargements, strips for wide outputs, then the register set-up, start and wait.

#include "VOZarod/DspAlgs/preview_resize.h"

#include <cstring>

#include "base/DBGUTL/debug.h"
#include "base/base/memory_map.h"
#include "base/base/panic.h"
#include "base/dm340_regs.h"
#include "platform/dm340/bus.h"
#include "platform/nucleus/nucleus.h"

volatile UINT8 gPreviewResizeRunning = 0;

namespace {

constexpr UNSIGNED kStartTimeout = 500;   // ticks one strip may take
constexpr UNSIGNED kWaitTimeout = 2000;   // ticks a job left running may take
constexpr UINT16 kStripWidth = 1024;

UINT8* At(UINT32 address) { return U32_TO_PTR(UINT8*, address); }

struct Crop {
  UINT16 x = 0, y = 0, w = 0, h = 0;
};

// The zoomed centre of a picture; the whole picture without a zoom type.
Crop ZoomCrop(UINT16 in_w, UINT16 in_h, UINT8 zoom_type, UINT16 zoom_level) {
  if (!zoom_type) return {0, 0, in_w, in_h};
  UINT16 z = zoom_level;
  if (z > 20) z = 20;
  Crop c;
  c.w = static_cast<UINT16>(in_w * zoom_in_ratios[z].resample_d / zoom_in_ratios[z].resample_u & ~1u);
  c.h = static_cast<UINT16>(in_h * zoom_in_ratios[z].resample_d / zoom_in_ratios[z].resample_u);
  c.x = static_cast<UINT16>(((in_w - c.w) / 2 + 1) & ~1u);
  c.y = static_cast<UINT16>((in_h - c.h) / 2);
  return c;
}

// Equal sizes without a crop are a copy, not a job.
bool PlainCopy(UINT32 src, UINT32 dst, UINT16 in_w, UINT16 in_h, UINT16 out_w, UINT16 out_h,
               UINT8 zoom_type, UINT16 zoom_level) {
  if (in_w != out_w || in_h != out_h) return false;
  if (zoom_type != 0 && !(zoom_type == 1 && zoom_level == 0)) return false;
  // An empty picture has nothing to copy, and its buffers may not be set yet.
  const size_t bytes = size_t{out_w} * out_h * 2;
  if (bytes != 0) std::memmove(At(dst), At(src), bytes);
  return true;
}

bool IspRunning() { return (REG16(ISP_EN) & 1) || (REG16(ISP_RZA_EN) & 1); }

void IspDisable() {
  REG16(ISP_RZA_EN) = 0;
  REG16(ISP_EN) = 0;
  REG16(ISPIF_ISPIFEN) = 0;
}

void IspStart() {
  if (IspRunning()) IspDisable();
  REG16(ISPIF_ISPIFEN) = 1;
  REG16(ISP_EN) = 1;
  REG16(ISP_RZA_EN) = 1;
  const UNSIGNED start = NU_Retrieve_Clock();
  while (IspRunning()) {
    if (NU_Retrieve_Clock() - start > kStartTimeout) {
      IspDisable();
      break;
    }
    NU_Sleep(3);
  }
}

// The ISP clock divider and bus select from the area ratio of the job (x100).
void ClockSet(UINT16 crop_w, UINT16 crop_h, UINT16 out_w, UINT16 out_h, bool tvout) {
  const UINT32 rx = UINT32{out_w} * 100 / crop_w, ry = UINT32{out_h} * 100 / crop_h;
  const UINT32 ratio = rx * ry / 100;
  UINT16 clkd = 3, bsel = 0;
  if (tvout) {
    if (ratio >= 100) {
      clkd = 7;
    } else {
      bsel = 3;
    }
  } else {
    clkd = ratio >= 600 ? 7 : ratio >= 300 ? 6 : ratio >= 100 ? 5 : 3;
    bsel = ratio >= 12 && ratio < 100 ? 3 : 0;
  }
  REG16(ISPIF_ISPIFCFG) = static_cast<UINT16>(0x040F | clkd * 16 | bsel * 16384);
}

void IspSetting(UINT16 sbw, UINT16 sw, UINT16 sh, UINT16 dbw, UINT16 dw, UINT16 dh) {
  REG16(ISPIF_ISPIFEN) = 0;
  REG16(ISP_EN) = 0;
  REG16(ISP_RZA_EN) = 0;
  const UINT16 h_dif = static_cast<UINT16>(UINT32{sw} * 256 / dw);
  const UINT16 v_dif = static_cast<UINT16>(dh > 1 ? UINT32{sh} * 256 / (dh - 1u) : 256);
  if (sw >= 1024) {
    REG16(ISPIF_ISIRSZ) = 32;
    sw = static_cast<UINT16>(sw / 2);
  } else {
    REG16(ISPIF_ISIRSZ) = 16;
  }
  REG16(ISPIF_ISPIPPLN) = static_cast<UINT16>(sw + 16);
  REG16(ISPIF_ISPILPFR) = static_cast<UINT16>(sh + 16);
  REG16(ISPIF_ISPILNH) = sw;
  REG16(ISPIF_ISPILNV) = sh;
  REG16(ISPIF_ISIADOFS) = static_cast<UINT16>(sbw / 16);
  REG16(ISP_GCK_MODE) = 0;
  REG16(ISP_GCK_ARM) = 1;
  REG16(ISP_GCK_CCD) = 0;
  REG16(ISP_GCK_SDR) = 1;
  REG16(ISP_MODE) = 1;
  REG16(ISP_SRC0) = 3;
  REG16(ISP_VPS) = 1;
  REG16(ISP_VSZ) = static_cast<UINT16>(sh - 1);
  REG16(ISP_HPS) = 0;
  REG16(ISP_HSZ) = static_cast<UINT16>(sw - 1);
  REG16(ISP_RSZ_SEQ) = 0;
  REG16(ISP_RSZ_AAL) = 1;
  REG16(ISP_RZA_MODE) = 1;
  REG16(ISP_RZA_I_VPS) = 0;
  REG16(ISP_RZA_I_HPS) = 0;
  REG16(ISP_RZA_O_VSZ) = static_cast<UINT16>(dh - 1);
  REG16(ISP_RZA_O_HPS) = 0;
  REG16(ISP_RZA_O_HSZ) = static_cast<UINT16>(dw - 1);
  REG16(ISP_RZA_V_PHS) = 0;
  REG16(ISP_RZA_V_DIF) = v_dif;
  REG16(ISP_RZA_H_PHS) = 0;
  REG16(ISP_RZA_H_DIF) = h_dif;
  REG16(ISP_RZA_H_TYP) = 0;
  REG16(ISP_SDR_SJP) = static_cast<UINT16>(dbw * 2);
}

void IspAddresses(UINT32 src, UINT32 dst) {
  const UINT32 s = src - kSdramBase, d = dst - kSdramBase;
  REG16(ISPIF_ISIADU) = static_cast<UINT16>(s >> 21);
  REG16(ISPIF_ISIADL) = static_cast<UINT16>(s >> 5);
  REG16(ISP_SDR_BAD_H) = static_cast<UINT16>(d >> 16);
  REG16(ISP_SDR_BAD_L) = static_cast<UINT16>(d);
  REG16(ISP_SDR_SAD_H) = static_cast<UINT16>(d >> 16);
  REG16(ISP_SDR_SAD_L) = static_cast<UINT16>(d);
}

int Resize16(BOOL clock_flag, UINT32 src, UINT32 dst, UINT16 src_bw, UINT16 src_bh,
             UINT16 crop_x, UINT16 crop_y, UINT16 crop_w, UINT16 crop_h, UINT16 dst_bw,
             UINT16 out_w, UINT16 out_h, bool tvout) {
  (void)src_bh;
  gPreviewResizeRunning = 1;
  const UINT16 sel1 = REG16(CLKC_SEL1);
  if (!(sel1 & 0x18)) {
    DBG_LINE(KCOMMON, "[CAM] need modify PM => CLKC_SEL1 ERROR .. (CLKC_SEL1:0x%x)", sel1);
    ASSERT(FALSE);
  }
  REG16(CLKC_SEL1) = static_cast<UINT16>((sel1 & ~0x300u) | (clock_flag ? 0x200u : 0u));
  ClockSet(crop_w, crop_h, out_w, out_h, tvout);

  UINT16 strips = static_cast<UINT16>((out_w - 1) / kStripWidth);
  if (strips > 0) {
    const UINT16 by_crop = static_cast<UINT16>((crop_w - 1) / kStripWidth);
    if (by_crop > strips) strips = by_crop;
    crop_w = static_cast<UINT16>(crop_w / (strips + 1));
    out_w = static_cast<UINT16>(out_w / (strips + 1));
  }
  const UINT16 rows = tvout ? static_cast<UINT16>(out_h + 4) : out_h;
  IspSetting(src_bw, crop_w, crop_h, dst_bw, out_w, rows);
  // The TV-out frame carries two spare lines above its picture.
  const UINT32 first = tvout ? dst - UINT32{dst_bw} * 4 : dst;
  for (UINT16 k = 0; k <= strips; ++k) {
    const UINT32 from = src + 2u * (crop_x + UINT32{k} * crop_w) + 2u * src_bw * crop_y;
    IspAddresses(from, first + 2u * k * out_w);
    IspStart();
    NU_Sleep(2);
  }
  IspDisable();
  gPreviewResizeRunning = 0;
  return 0;
}

void ResizeCommon(BOOL clock_flag, UINT32 src, UINT32 dst, UINT16 in_w, UINT16 in_h,
                  UINT16 out_w, UINT16 out_h, UINT8 zoom_type, UINT16 zoom_level, bool tvout) {
  if (PlainCopy(src, dst, in_w, in_h, out_w, out_h, zoom_type, zoom_level)) return;
  WaitForPreviewEnCheck();
  const Crop c = ZoomCrop(in_w, in_h, zoom_type, zoom_level);
  if (!c.w || !c.h || !out_w || !out_h) return;
  Resize16(clock_flag, src, dst, in_w, in_h, c.x, c.y, c.w, c.h, out_w, out_w, out_h, tvout);
}

}  // namespace

void WaitForPreviewEnCheck() {
  const UNSIGNED start = NU_Retrieve_Clock();
  while (IspRunning()) {
    if (NU_Retrieve_Clock() - start > kWaitTimeout) {
      IspDisable();
      return;
    }
  }
}

int ISP_Resize_16Multiple(BOOL clock_flag, UINT32 src, UINT32 dst, UINT16 src_bw, UINT16 src_bh,
                          UINT16 crop_x, UINT16 crop_y, UINT16 crop_w, UINT16 crop_h,
                          UINT16 dst_bw, UINT16 out_w, UINT16 out_h) {
  return Resize16(clock_flag, src, dst, src_bw, src_bh, crop_x, crop_y, crop_w, crop_h, dst_bw,
                  out_w, out_h, false);
}

int ISP_Resize_16Multiple_TVout(BOOL clock_flag, UINT32 src, UINT32 dst, UINT16 src_bw,
                                UINT16 src_bh, UINT16 crop_x, UINT16 crop_y, UINT16 crop_w,
                                UINT16 crop_h, UINT16 dst_bw, UINT16 out_w, UINT16 out_h) {
  return Resize16(clock_flag, src, dst, src_bw, src_bh, crop_x, crop_y, crop_w, crop_h, dst_bw,
                  out_w, out_h, true);
}

void preview_resize(BOOL clock_flag, UINT32 src, UINT32 dst, UINT16 in_w, UINT16 in_h,
                    UINT16 out_w, UINT16 out_h, UINT8 zoom_type, UINT16 zoom_level) {
  ResizeCommon(clock_flag, src, dst, in_w, in_h, out_w, out_h, zoom_type, zoom_level, false);
}

void preview_resize_tvout(BOOL clock_flag, UINT32 src, UINT32 dst, UINT16 in_w, UINT16 in_h,
                          UINT16 out_w, UINT16 out_h, UINT8 zoom_type, UINT16 zoom_level) {
  ResizeCommon(clock_flag, src, dst, in_w, in_h, out_w, out_h, zoom_type, zoom_level, true);
}

void Copy_realwidth(UINT32 src, UINT32 dst, UINT16 padding, UINT16 width, UINT16 height) {
  const size_t in = (size_t{width} + padding) * 2, out = size_t{width} * 2;
  for (UINT16 y = 0; y < height; ++y) std::memmove(At(dst) + y * out, At(src) + y * in, out);
}

void Copy_multi16buff(UINT32 src, UINT32 dst, UINT16 padding, UINT16 width, UINT16 height) {
  const size_t in = size_t{width} * 2, out = (size_t{width} + padding) * 2;
  // Backwards, so that a copy into the same buffer never overwrites rows not yet moved.
  for (UINT16 y = height; y-- > 0;) {
    std::memmove(At(dst) + y * out, At(src) + y * in, in);
    std::memset(At(dst) + y * out + in, 0, out - in);
  }
}

void ISP_Resize(BOOL clock_flag, UINT32 src, UINT32 dst, UINT32 src_tmp, UINT32 dst_tmp,
                UINT16 src_bw, UINT16 src_bh, UINT16 crop_x, UINT16 crop_y, UINT16 crop_w,
                UINT16 crop_h, UINT16 out_w, UINT16 out_h) {
  const UINT16 p = src_bw % 16 ? static_cast<UINT16>(16 - src_bw % 16) : 0;
  const UINT16 q = out_w % 16 ? static_cast<UINT16>(16 - out_w % 16) : 0;
  UINT32 from = src;
  if (p) {
    Copy_multi16buff(src, src_tmp, p, src_bw, src_bh);
    from = src_tmp;
  }
  const UINT16 sbw = static_cast<UINT16>(src_bw + p);
  if (q) {
    ISP_Resize_16Multiple(clock_flag, from, dst_tmp, sbw, src_bh, crop_x, crop_y, crop_w, crop_h,
                          static_cast<UINT16>(out_w + q), out_w, out_h);
    Copy_realwidth(dst_tmp, dst, q, out_w, out_h);
  } else {
    ISP_Resize_16Multiple(clock_flag, from, dst, sbw, src_bh, crop_x, crop_y, crop_w, crop_h,
                          out_w, out_w, out_h);
  }
}

void preview_resize_nolimit(BOOL clock_flag, UINT32 src, UINT32 dst, UINT32 src_tmp,
                            UINT32 dst_tmp, UINT16 in_w, UINT16 in_h, UINT16 out_w,
                            UINT16 out_h, UINT8 zoom_type, UINT16 zoom_level) {
  if (PlainCopy(src, dst, in_w, in_h, out_w, out_h, zoom_type, zoom_level)) return;
  WaitForPreviewEnCheck();
  const Crop c = ZoomCrop(in_w, in_h, zoom_type, zoom_level);
  if (!c.w || !c.h || !out_w || !out_h) {
    DBG_LINE(KCOMMON,
             "[resize] resize err:inWidth:%d,inHeight:%d,cropWidth:%d,cropHeight:%d,"
             "outWidth:%d,outHeight:%d",
             in_w, in_h, c.w, c.h, out_w, out_h);
    return;
  }
  auto ratio = [](UINT16 out, UINT16 in) { return static_cast<UINT16>(out / in); };
  auto larger = [&](UINT16 w, UINT16 h) {
    const UINT16 a = ratio(out_w, w), b = ratio(out_h, h);
    return a > b ? a : b;
  };
  if (larger(c.w, c.h) < 4) {
    ISP_Resize(clock_flag, src, dst, src_tmp, dst_tmp, in_w, in_h, c.x, c.y, c.w, c.h, out_w,
               out_h);
    return;
  }
  // Enlarge by four at a time through a scratch picture the size of the output, in SDRAM
  // where the ISP reaches it.
  const UINT32 tmp = PREVIEWENGINE_RESIZE_PASS_ADDR;
  if ((size_t{out_w} * out_h + 16) * 2 > size_t{1600} * 1210 * 2) return;
  auto cap = [](UINT32 v, UINT16 limit) { return static_cast<UINT16>(v < limit ? v : limit); };
  UINT16 w = cap(UINT32{c.w} * 4 & ~1u, out_w), h = cap(UINT32{c.h} * 4, out_h);
  ISP_Resize(clock_flag, src, tmp, src_tmp, dst_tmp, in_w, in_h, c.x, c.y, c.w, c.h, w, h);
  DBG_LINE(KCOMMON, "[resize] tmp resize:%dx%d=>%dx%d", c.w, c.h, w, h);
  while (larger(w, h) >= 4) {
    const UINT16 nw = cap(UINT32{w} * 4 & ~1u, out_w), nh = cap(UINT32{h} * 4, out_h);
    ISP_Resize(clock_flag, tmp, dst, src_tmp, dst_tmp, w, h, 0, 0, w, h, nw, nh);
    std::memcpy(At(tmp), At(dst), size_t{nw} * nh * 2);
    DBG_LINE(KCOMMON, "[resize] tmp resize:%dx%d=>%dx%d", w, h, nw, nh);
    w = nw;
    h = nh;
  }
  ISP_Resize(clock_flag, tmp, dst, src_tmp, dst_tmp, w, h, 0, 0, w, h, out_w, out_h);
}
