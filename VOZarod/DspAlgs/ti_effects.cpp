// The imaging library's overlay, effects, filters, 2-D copy and resizer.

#include "VOZarod/DspAlgs/ti_effects.h"

#include <cstring>

#include "VOZarod/DspAlgs/hdi.h"
#include "VOZarod/DspAlgs/ig_codec.h"
#include "base/DBGUTL/debug.h"
#include "VOZarod/DspAlgs/dsplock.h"
#include "platform/nucleus/nucleus.h"
#include "platform/port/addr.h"

FrameOverlayIN FOIn;
RESIZE_IMAGE_CMD ResizeCmd;
RESIZE_IMAGE_REPLY ResizeReply;

const ZoomRatio zoom_in_ratios[21] = {
    {25, 25}, {25, 24}, {25, 23}, {25, 22}, {25, 21}, {25, 20}, {25, 19}, {25, 18}, {25, 17}, {25, 16}, {25, 15},
    {25, 14}, {25, 13}, {25, 12}, {25, 11}, {25, 10}, {25, 9},  {25, 8},  {25, 7},  {25, 6},  {25, 5}};

const UINT16 g_ppnErosion[5][2] = {{90, 46}, {96, 48}, {100, 50}, {104, 52}, {106, 54}};
const UINT16 g_ppnSharpen[5][2] = {{64, 4}, {68, 6}, {72, 8}, {74, 10}, {80, 12}};
const UINT16 g_pnBrightness[5] = {68, 72, 74, 80, 84};
const UINT16 g_ppnColor[6][2] = {{128, 128}, {120, 160}, {160, 120}, {90, 130}, {50, 155}, {145, 140}};
const UINT16 g_pnSketch[5] = {185, 180, 175, 170, 165};
const UINT16 g_ppnPastel[4][3] = {{1, 128, 128}, {1, 148, 115}, {1, 100, 160}, {0, 0, 0}};
const UINT16 g_pnRotate[4] = {0, 3, 4, 5};
const UINT16 g_pSharpenShiftCount[3] = {5, 5, 5};
const UINT16 g_pBlurShiftCount[3] = {5, 6, 7};
const UINT16 g_pSharpenFilter3x3[3][9] = {{1, 2, 1, 2, 20, 2, 1, 2, 1},
                                          {1, 2, 1, 2, 20, 2, 1, 2, 1},
                                          {1, 2, 1, 2, 20, 2, 1, 2, 1}};
const UINT16 g_pBlurFilter3x3[3][9] = {{1, 2, 1, 2, 20, 2, 1, 2, 1},
                                       {1, 2, 1, 2, 20, 2, 1, 2, 1},
                                       {1, 2, 1, 2, 20, 2, 1, 2, 1}};

namespace {

constexpr const char* kSource = "VOZarod\\DspAlgs\\TI\\ti_effects";
constexpr UINT32 kDspOffset = 0x900000;
constexpr UINT16 kFrameKey1 = 0x69D4, kFrameKey2 = 0x69EA;  // the original frames' key pair

using hdi::Hi;
using hdi::Lo;
void Split(UINT16 (&w)[2], UINT32 v) {
  w[0] = Hi(v);
  w[1] = Lo(v);
}

using hdi::WordCount;
using hdi::Words;

bool LockTypeIn(DSPLOCKTYPE lo, DSPLOCKTYPE hi) {
  const DSPLOCKTYPE t = dsplock_get_type();
  return t >= lo && t <= hi;
}

// A status word that says the command was carried out: its echo, the completion bit, and
// neither refusal bit.
bool CarriedOut(UINT16 status, UINT16 cmd) {
  return (status & DSP_CMD_MASK_TI) == cmd && (status & DSP_CMD_COMPLETE) != 0 &&
         (status & (DSP_CMD_INVALID_CMD | DSP_CMD_INVALID_PARAM)) == 0;
}

void BuildTables(UINT16* frame, UINT16* mask, UINT16* value, UINT32 pixels, UINT16 key1,
                 UINT16 key2) {
  std::memset(mask, 0x01, pixels * 2);
  std::memset(value, 0, pixels * 2);
  for (UINT32 i = 0; i < pixels; ++i) {
    const UINT16 key = (i & 1) == 0 ? key1 : key2;
    if (frame[i] != key) {
      mask[i] = 0;
      value[i] = frame[i];
    }
  }
}

// Sends `cmd` once the flag is clear and waits for the flag; the status word says whether the
// program carried it out.
STATUS SendAndWait(UINT16 cmd, const UINT16* params, UINT16 count, UNSIGNED ticks,
                   UINT16* reply, UINT16 replyCount) {
  gbDspIntrForTICodec = FALSE;
  ARMDSP_sendDspCmd(cmd, params, count);
  const BOOL flagged = TI_WaitFlag(ticks);
  UINT16 status = 0;
  UINT16 scratch[1];
  ARMDSP_getDspReply(&status, reply ? reply : scratch, reply ? replyCount : 0);
  return flagged && CarriedOut(status, cmd) ? 1 : 0;
}

}  // namespace

// ---- Frame overlay ----

STATUS Frame_Overlay_Init(UINT32 YUV_buff, UINT32 Table_buff1, UINT32 Table_buff2, UINT16 width,
                          UINT16 height, UINT32 colorKey, BOOL isFirstSlice,
                          UINT32 FirstFrame_buff) {
  const UINT16 key1 = Lo(colorKey), key2 = Hi(colorKey);
  UINT16* frame = U32_TO_PTR(UINT16*, YUV_buff);
  const UINT32 pixels = UINT32{width} * height;
  if (!isFirstSlice) {
    // Only what was transparent in the first slice stays transparent.
    const UINT16* first = U32_TO_PTR(const UINT16*, FirstFrame_buff);
    for (UINT32 i = 0; i < pixels; ++i) {
      if (frame[i] == key1 && first[i] != key1) {
        frame[i] = key1 == 0xFFFF ? 0xFFFE : static_cast<UINT16>(key1 + 1);
      } else if (frame[i] == key2 && first[i] != key2) {
        frame[i] = key2 == 0xFFFF ? 0xFFFE : static_cast<UINT16>(key2 + 1);
      }
    }
  }
  BuildTables(frame, U32_TO_PTR(UINT16*, Table_buff1), U32_TO_PTR(UINT16*, Table_buff2), pixels,
              key1, key2);
  return 0;
}

STATUS Frame_Overlay_Init_ori(UINT32, UINT32 YUV_buff, UINT32 Table_buff1, UINT32 Table_buff2,
                              UINT16 width, UINT16 height) {
  BuildTables(U32_TO_PTR(UINT16*, YUV_buff), U32_TO_PTR(UINT16*, Table_buff1),
              U32_TO_PTR(UINT16*, Table_buff2), UINT32{width} * height, kFrameKey1, kFrameKey2);
  return 0;
}

STATUS Frame_Overlay_Start(UINT32 srcAddr, UINT32 destAddr, UINT32 tableAddr1, UINT32 tableAddr2,
                           UINT16 nRGBWidth, UINT16 nRGBHeight, UINT16 nImageOriginWidth,
                           UINT16 nImageInputWidth) {
  std::memset(&FOIn, 0, sizeof FOIn);
  Split(FOIn.src_addr_CCD, srcAddr);
  Split(FOIn.dst_addr, destAddr);
  Split(FOIn.src_addr_Table1, tableAddr1);
  Split(FOIn.src_addr_Table2, tableAddr2);
  FOIn.CCDScreenSize = nImageOriginWidth;
  FOIn.SrcScreenSize = FOIn.img_width = nRGBWidth;
  FOIn.img_height = nRGBHeight;
  FOIn.BlockSize = 16;
  FOIn.DstScreenSize = nImageInputWidth;
  return 0;
}

STATUS Frame_Overlay_Run() {
  if (!TI_Own(CODE_TI_API)) return 0;
  const STATUS r = TI_RunPolled(TI_CMD_FRAME_OVERLAY, Words(FOIn), WordCount<FrameOverlayIN>(),
                                "[CAM] ERROR : DSP Frame Overlay Time OUT ... !!!");
  return r == 1 ? 1 : 0;
}

// ---- Effects ----

STATUS Image_Effect_Run() {
  if (!LockTypeIn(TIJPGDEC, SLEEP)) return 0;
  if (cmdlock_obtain(kSource, 200) != 0) return 0;
  UINT16 reply[1];
  const STATUS r = SendAndWait(TI_CMD_IMAGE_EFFECT, Words(IEIn), WordCount<ImageIN>(), 500, reply, 1);
  cmdlock_release(kSource, 204);
  return r;
}

STATUS TI_Effect_Run(UINT16 command, const UINT16* params, UINT16 count, UINT16* reply,
                     UINT16 replyCount) {
  if (dsplock_get_type() != TIJPGDEC) return 0;
  if (cmdlock_obtain(kSource, 210) != 0) return 0;
  const STATUS r = SendAndWait(command, params, count, 500, reply, replyCount);
  cmdlock_release(kSource, 214);
  return r;
}

namespace {
void EffectRecord(UINT32 source, UINT16 width, UINT16 height, UINT16 lineWidth,
                  UINT32 destination) {
  std::memset(&IEIn, 0, sizeof IEIn);
  IEIn.InputAddrHigh = Hi(source);
  IEIn.InputAddrLow = Lo(source);
  IEIn.InputScreenSize = IEIn.OutputScreenSize = lineWidth;
  IEIn.ImageWidth = width;
  IEIn.ImageHeight = height;
  IEIn.BlockSize = 16;
  IEIn.OutputAddrHigh = Hi(destination);
  IEIn.OutputAddrLow = Lo(destination);
}

UINT16 Level(UINT16 level, UINT16 count) { return level < count ? level : count - 1; }
}  // namespace

STATUS TI_Effect_Pixel(UINT32 source, UINT16 width, UINT16 height, UINT16 lineWidth,
                       UINT16 nMode, UINT16 nLevel, UINT32 destination) {
  if (source != destination) {
    std::memmove(U32_TO_PTR(void*, destination), U32_TO_PTR(const void*, source),
                 UINT32{width} * height * 2);
  }
  EffectRecord(source, width, height, lineWidth, destination);
  ImageIN& e = IEIn;
  switch (nMode) {
    case 1: {
      const UINT16 l = Level(nLevel, 5);
      e.EffectClass = 3, e.TI_EffectBright = g_ppnErosion[l][0], e.TI_EffectOffset = g_ppnErosion[l][1];
      e.EdgeEffectClass = 4;
      break;
    }
    case 2: {
      const UINT16 l = Level(nLevel, 5);
      e.EffectClass = 3, e.TI_EffectBright = g_ppnSharpen[l][0], e.TI_EffectOffset = g_ppnSharpen[l][1];
      e.EdgeEffectClass = 5;
      break;
    }
    case 3:
      e.EffectClass = 1, e.TI_Effect = 1, e.TI_EffectBright = g_pnBrightness[Level(nLevel, 5)];
      break;
    case 4:
      e.EffectClass = 1;
      if (nLevel == 6) {
        e.CbCrFix = 1, e.Cb = 128, e.Cr = 128, e.BW = 1, e.BW_OFFSET = 100;
      } else if (nLevel == 7) {
        e.Negative = 1;
      } else {
        const UINT16 l = Level(nLevel, 6);
        e.CbCrFix = 1, e.Cb = g_ppnColor[l][0], e.Cr = g_ppnColor[l][1];
      }
      break;
    case 5:
      e.EffectClass = 3, e.TI_EffectBright = 16, e.TI_EffectOffset = g_pnSketch[Level(nLevel, 5)];
      e.CbCrFix = 1, e.Cb = 128, e.Cr = 128, e.EdgeEffectClass = 3;
      break;
    case 6: {
      const UINT16 l = Level(nLevel, 4);
      e.EffectClass = 3, e.TI_EffectOffset = 50;
      e.CbCrFix = g_ppnPastel[l][0], e.Cb = g_ppnPastel[l][1], e.Cr = g_ppnPastel[l][2];
      e.EdgeEffectClass = 1;
      break;
    }
    case 7: e.EffectClass = 3, e.TI_Effect = 1, e.EdgeEffectClass = 6; break;
    case 8:
      e.EffectClass = 3, e.TI_EffectOffset = 40, e.CbCrFix = 1, e.Cb = 128, e.Cr = 128;
      e.EdgeEffectClass = 2;
      break;
    default: e.EffectClass = 1; break;
  }
  if (!TI_Own(CODE_JPEG_DECODE)) return 0;
  UINT16 reply[1];
  return TI_Effect_Run(TI_CMD_IMAGE_EFFECT, Words(IEIn), WordCount<ImageIN>(), reply, 1);
}

STATUS TI_Effect_Geometric(UINT32 source, UINT16 width, UINT16 height, UINT16 lineWidth,
                           UINT16 nLevel, UINT32 destination) {
  EffectRecord(source, width, height, lineWidth, destination);
  IEIn.EffectClass = 2;
  IEIn.GeometricType = g_pnRotate[Level(nLevel, 4)];
  if (!TI_Own(CODE_JPEG_DECODE)) return 0;
  UINT16 reply[1];
  return TI_Effect_Run(TI_CMD_IMAGE_EFFECT, Words(IEIn), WordCount<ImageIN>(), reply, 1);
}

STATUS TI_Effect_GenericMask(UINT32 source, UINT16 width, UINT16 height, UINT16 lineWidth,
                             UINT16 nMode, UINT16 nLevel, UINT32 destination) {
  GenericMaskIN g{};
  g.InputAddrHigh = Hi(source);
  g.InputAddrLow = Lo(source);
  g.InputScreenSize = g.OutputScreenSize = lineWidth;
  g.ImageWidth = width;
  g.ImageHeight = height;
  g.OutputAddrHigh = Hi(destination);
  g.OutputAddrLow = Lo(destination);
  g.MaskDimension = 3;
  const UINT16 l = Level(nLevel, 3);
  const UINT32 weights = nMode ? PTR_TO_U32(g_pBlurFilter3x3[l]) : PTR_TO_U32(g_pSharpenFilter3x3[l]);
  g.WeightAddrHigh = Hi(weights);
  g.WeightAddrLow = Lo(weights);
  g.BoundCondHigh = 200;
  g.BoundCondLow = 50;
  g.RoundShift = nMode ? g_pBlurShiftCount[l] : g_pSharpenShiftCount[l];
  if (!TI_Own(CODE_JPEG_DECODE)) return 0;
  UINT16 reply[1];
  return TI_Effect_Run(TI_CMD_GENERIC_MASK, Words(g), WordCount<GenericMaskIN>(), reply, 1);
}

STATUS geometric_rotation_rk_run(UINT32 src, UINT16 src_xpos, UINT16 src_ypos, UINT16 src_width,
                                 UINT16 src_height, UINT16 src_stride, UINT32 dst,
                                 UINT16 dst_xpos, UINT16 dst_ypos, UINT16 dst_stride,
                                 UINT16 index_of_rotated_angle) {
  EffectRecord(src, src_width, src_height, src_stride, dst);
  IEIn.OutputScreenSize = dst_stride;
  const UINT32 in_start = 2u * (src_xpos + UINT32{src_stride} * src_ypos);
  const UINT32 out_start = 2u * (dst_xpos + UINT32{dst_stride} * dst_ypos);
  IEIn.InputStartHigh = Hi(in_start);
  IEIn.InputStartLow = Lo(in_start);
  IEIn.OutputStartHigh = Hi(out_start);
  IEIn.OutputStartLow = Lo(out_start);
  IEIn.EffectClass = 2;
  IEIn.GeometricType = g_pnRotate[Level(index_of_rotated_angle, 4)];
  return Image_Effect_Run();
}

void Geometric_Effect_Init(UINT32 input, UINT32 output, UINT16 nEffectMode, UINT16 width,
                           UINT16 height, UINT16 inBufSize) {
  EffectRecord(input, width, height, inBufSize, output);
  IEIn.EffectClass = 2;
  IEIn.GeometricType = g_pnRotate[Level(nEffectMode, 4)];
}

void Geometric_Effect_Addr_Init(UINT32 input, UINT32 output) {
  IEIn.InputAddrHigh = Hi(input);
  IEIn.InputAddrLow = Lo(input);
  IEIn.OutputAddrHigh = Hi(output);
  IEIn.OutputAddrLow = Lo(output);
}

void MedianFilter3x3Run(UINT32 srcAddr, UINT32 destAddr, UINT16 width, UINT16 height) {
  MedianFilterIN m{};
  m.InputAddrHigh = Hi(srcAddr);
  m.InputAddrLow = Lo(srcAddr);
  m.InputScreenSize = m.OutputScreenSize = width;
  m.ImageWidth = width;
  m.ImageHeight = height;
  m.OutputAddrHigh = Hi(destAddr);
  m.OutputAddrLow = Lo(destAddr);
  if (dsplock_get_type() != TIJPGENC) return;
  if (cmdlock_obtain(kSource, 330) != 0) return;
  SendAndWait(TI_CMD_MEDIAN, Words(m), WordCount<MedianFilterIN>(), 500, nullptr, 0);
  cmdlock_release(kSource, 333);
}

// ---- 2-D copy and resizer ----

namespace {
STATUS Dma2d(UINT32 src, UINT32 offset, UINT16 w, UINT16 h, UINT16 in_line, UINT32 dst,
             UINT16 out_line, UINT16 block, UNSIGNED ticks) {
  DMA2D_IN d{};
  Split(d.src_addr, src);
  Split(d.dst_addr, dst);
  d.SrcScreenSize = in_line;
  d.img_width = w;
  d.img_height = h;
  d.BlockSize = block;
  Split(d.SrcStart, offset);
  d.DstScreenSize = out_line;
  if (cmdlock_obtain(kSource, 350) != 0) return 0;
  ClearInterrupt(INT_DSP);
  const STATUS r = SendAndWait(TI_CMD_DMA2D, Words(d), WordCount<DMA2D_IN>(), ticks, nullptr, 0);
  cmdlock_release(kSource, 354);
  return r;
}

STATUS Resize(UINT32 src, UINT32 dst, UINT16 w, UINT16 h, UINT16 u, UINT16 d, UINT16 bw,
              UINT16 bh) {
  const UINT32 s = src - kDspOffset, t = dst - kDspOffset;
  ResizeCmd = RESIZE_IMAGE_CMD{Hi(s), Lo(s), Hi(t), Lo(t), w, h, u, d, bw, bh};
  return TI_Resize_Run();
}
}  // namespace

STATUS DMA2D_RUN(UINT32 src_addr, UINT32 nOffset, UINT16 nInWidth, UINT16 nInHeight,
                 UINT16 nInBufWidth, UINT32 dst_addr, UINT16 nOutWidth) {
  if (!LockTypeIn(TIJPGDEC, TIDSPAPI)) return 0;
  // The copy's bound: the conversions' 4000 ticks.
  return Dma2d(src_addr, nOffset, nInWidth, nInHeight, nInBufWidth, dst_addr, nOutWidth, 32,
               TI_STATUS_TIMEOUT);
}

STATUS TI_Resize_Run() {
  if (!LockTypeIn(TIJPGDEC, SLEEP)) return 0;
  if (cmdlock_obtain(kSource, 380) != 0) return 0;
  std::memset(&ResizeReply, 0, sizeof ResizeReply);
  const STATUS sent = SendAndWait(TI_CMD_RESIZE, Words(ResizeCmd), WordCount<RESIZE_IMAGE_CMD>(),
                                  500, reinterpret_cast<UINT16*>(&ResizeReply),
                                  WordCount<RESIZE_IMAGE_REPLY>());
  cmdlock_release(kSource, 386);
  return sent == 1 && ResizeReply.Status == 0 ? 1 : 0;
}

STATUS TI_Resize_Image(UINT32 srcAddr, UINT32 tmpAddr, UINT32 dstAddr, UINT16 inWidth,
                       UINT16 inHeight, UINT16 nMode) {
  static const UINT16 kU[4] = {9, 4, 18, 4}, kD[4] = {10, 5, 25, 8};
  if (nMode > 3) return 0;
  const UINT16 line = static_cast<UINT16>((inWidth + 32) & 0xFFF0);
  if (LockTypeIn(TIJPGDEC, TIDSPAPI)) {
    if (Dma2d(srcAddr, 0, inWidth, inHeight, inWidth, tmpAddr, line, 32, 1000) == 0) return 0;
  }
  const UINT16 u = kU[nMode], d = kD[nMode];
  return Resize(tmpAddr, dstAddr, line, static_cast<UINT16>((inHeight + 16) & 0xFFF0), u, d,
                static_cast<UINT16>(UINT32{inWidth} * u / d),
                static_cast<UINT16>(UINT32{inHeight} * u / d));
}

STATUS TI_Zoom_Image(UINT32 srcAddr, UINT32 dstAddr, UINT16 inWidth, UINT16 inHeight,
                     UINT16 zoom_level) {
  if (zoom_level > 20) zoom_level = 20;
  const UINT32 u = zoom_in_ratios[zoom_level].resample_u, d = zoom_in_ratios[zoom_level].resample_d;
  const UINT32 w = inWidth, h = inHeight;
  const UINT16 cw = static_cast<UINT16>((w * d / u + 31) & 0xFFF0);
  const UINT16 ch = static_cast<UINT16>((h * d / u + 31) & 0xFFF0);
  if (cw > w || ch > h) return 0;
  const UINT32 start = (w * (h - ch) + w - ((w * d / u + 15) & ~15u)) & ~3u;
  if (Dma2d(srcAddr, start, cw, ch, inWidth, dstAddr, cw, 32, 50) == 0) return 0;
  const UINT16 bw = static_cast<UINT16>((cw * u / d + 32) & 0xFFE0);
  const UINT16 bh = static_cast<UINT16>((ch * u / d + 32) & 0xFFE0);
  // A failed resize leaves the picture unzoomed: the last copy is skipped, so the caller's
  // destination keeps the crop rather than a half-written scale.
  if (Resize(dstAddr, srcAddr, cw, ch, static_cast<UINT16>(u), static_cast<UINT16>(d), bw, bh) == 0) {
    return 0;
  }
  return Dma2d(srcAddr, 0, inWidth, inHeight, bw, dstAddr, inWidth, 32, TI_STATUS_TIMEOUT) ? 1 : 0;
}

// ---- Rotation with the image-processing program ----

STATUS RGB_RotateRun(UINT32 input, UINT32 output, UINT16 inLineWidth, UINT16 width,
                     UINT16 height, UINT16 outLineWidth, UINT16 Rotation) {
  if (IG_Lock) {
    g_codecStatus.bLoadCode = FALSE;
    g_codecStatus.nCodecType = CODE_NONE;
    return 0;
  }
  EffectRecord(input, width, height, inLineWidth, output);
  IEIn.OutputScreenSize = outLineWidth;
  IEIn.EffectClass = 2;
  IEIn.GeometricType = Rotation;
  if (!TI_Own(CODE_TI_API)) return 0;
  return TI_RunPolled(TI_CMD_IMAGE_EFFECT, Words(IEIn), WordCount<ImageIN>(),
                      "[CAM] ERROR : DSP Image Rotation Time OUT ... !!!") == 1
             ? 1
             : 0;
}

STATUS RGB_RotateRun2(UINT32 input, UINT32, UINT32 output, UINT16 inLineWidth, UINT16 width,
                      UINT16 height, UINT16 outLineWidth, UINT16 Rotation) {
  return RGB_RotateRun(input, output, inLineWidth, width, height, outLineWidth, Rotation);
}
