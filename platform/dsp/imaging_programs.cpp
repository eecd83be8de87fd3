// The imaging library's programs: the JPEG decoder image "TIJPEG" (which also encodes and runs
// the effects), the image-processing image "TIAPI" and its conversion and rotation variant
// "TIAPINEAR". All three answer the whole command set below; the ARM picks the image, we do
// not hold it to one.
//
// Protocol: the command number is word 0x80, the parameter count 0x81, the parameters from
// 0x82. The answer's status (word 0xA0) is 0x4000 + the command, or 0x1000 / 0x2000 + the
// command for an unknown command or a bad parameter; the reply record starts at word 0xA2.
// Image-processing commands reply one word: 0x4000 done, 0xFFFF failed. The program announces
// its start with 0x0777 at word 0xC0.
//
// Addresses in the JPEG and resize records are DSP addresses; those of the image-processing
// records (ImageIN, conversion, rotation, overlay, 2-D copy, filters) are ARM addresses, as the
// ARM passes them through unchanged.

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>


#include "platform/dsp/dsp.h"
#include "platform/dsp/imaging_programs.h"
#include "platform/dsp/jpeg_errors.h"
#include "platform/dsp/pictures.h"
#include "platform/port/sdram.h"
#include "platform/port/byte_io.h"

namespace dsp {
namespace {

namespace pic = dsp::pictures;

constexpr uint16_t kStarted = 0x0777;
constexpr uint16_t kDone = 0x4000, kFailed = 0xFFFF;
constexpr sim::Nanos kSetup = 100 * sim::kMicro;
constexpr sim::Nanos kPerPixel = 20;

// JPEG decoder error codes of ours (each counts as failure on the ARM).
constexpr uint16_t kJpegNoSoi = 0xD8FF, kJpegBad = 0xC000, kJpegTooBig = 0xA000;
constexpr uint16_t kJpegTruncated = 0xFFF3;  // decoded, but the data ended early

uint32_t join(uint16_t hi, uint16_t lo) { return (uint32_t{hi} << 16) | lo; }

size_t reach(uint32_t dsp_addr) {
  const uint64_t arm = uint64_t{dsp_addr} + kSdramOffset;
  return arm >= dm340::kSdramEnd ? 0 : static_cast<size_t>(dm340::kSdramEnd - arm);
}

// An ARM address range in SDRAM, or null.
uint8_t* arm_bytes(Dsp& dsp, uint32_t arm, uint64_t bytes) {
  if (arm < kSdramOffset || bytes == 0 || bytes > UINT32_MAX) return nullptr;
  return dsp.sdram(arm - kSdramOffset, static_cast<uint32_t>(bytes));
}

// The bytes a picture of w x h 16-bit pixels with lines of `line` occupies from its start.
uint64_t span(int w, int h, int line) {
  return w <= 0 || h <= 0 ? 0 : (uint64_t(line) * (h - 1) + w) * 2;
}

// ---- JPEG with libjpeg, in the library's terms ----

struct JpegInfo {
  int width = 0, height = 0;
  bool progressive = false;
  uint16_t sampling = 0;  // 0 4:2:0, 1 4:2:2, 2 4:4:4, 3 grey
  int layer = 0;          // progressive layers decoded (of six)
  bool truncated = false;
};

// A decoded picture, RGB24 in lines of `w` pixels, in a buffer kept from call to call.
struct Decoded {
  int w = 0, h = 0;
  const uint8_t* px = nullptr;
};

// Room for `bytes` in work buffer `slot`, kept for the next decode and never cleared: a decode
// writes every byte it reads back.
enum Slot { kRgbSlot, kYuvSlot, kSlots };
uint8_t* kept(Slot slot, size_t bytes) {
  thread_local std::unique_ptr<uint8_t[]> buffer[kSlots];
  thread_local size_t size[kSlots] = {};
  if (bytes > size[slot]) {
    buffer[slot].reset(new uint8_t[bytes]);
    size[slot] = bytes;
  }
  return buffer[slot].get();
}

// Lines packed into YUV 4:2:2 while they are decoded: the top-left `line` x `rows` of the
// picture into an area of `line` pixels a line (`line` even, so that every line starts a pair).
struct Packing {
  int line = 0, rows = 0;
  uint8_t* area = nullptr;
};

// The number of scans, read from the markers alone (bounded by `avail`).
int count_scans(const uint8_t* d, size_t avail) {
  int scans = 0;
  size_t at = 2;
  while (at + 4 <= avail) {
    if (d[at] != 0xFF) {
      ++at;  // entropy-coded data
      continue;
    }
    const uint8_t m = d[at + 1];
    if (m == 0x00 || m == 0xFF || (m >= 0xD0 && m <= 0xD7)) {
      at += m == 0xFF ? 1 : 2;
      continue;
    }
    if (m == 0xD9) break;
    if (m == 0xDA) ++scans;
    at += 2 + size_t{byteio::be16(d + at + 2)};
  }
  return scans;
}

// Decodes at `scale`/8 of the full size; a progressive file stops after `layers` of six
// (0: all). Answers 0 or one of the library's error codes.
// With `packing`, each line is packed as it comes and `out` holds the size alone.
uint16_t jpeg_decode(const uint8_t* data, size_t avail, int scale, int layers, JpegInfo* info,
                     Decoded* out, const Packing* packing = nullptr) {
  if (avail < 2 || data[0] != 0xFF || data[1] != 0xD8) return kJpegNoSoi;
  jpeg_decompress_struct cinfo;
  JpegError err;
  jpeg_catch_errors(&cinfo, &err);
  *out = Decoded{};
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return kJpegBad;
  }
  jpeg_open_memory(&cinfo, data, avail);
  info->width = static_cast<int>(cinfo.image_width);
  info->height = static_cast<int>(cinfo.image_height);
  info->progressive = cinfo.progressive_mode != 0;
  info->sampling = jpeg_sampling(cinfo);
  if (cinfo.image_width > 4096 || cinfo.image_height > 4096 ||
      cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
    jpeg_destroy_decompress(&cinfo);
    return kJpegTooBig;
  }
  cinfo.out_color_space = JCS_RGB;
  cinfo.scale_num = static_cast<unsigned>(std::clamp(scale, 1, 8));
  cinfo.scale_denom = 8;
  const int scans = info->progressive ? count_scans(data, avail) : 0;
  const bool partial = info->progressive && layers > 0 && layers < 6 && scans > 1;
  cinfo.buffered_image = partial ? TRUE : FALSE;
  jpeg_start_decompress(&cinfo);
  const int w = static_cast<int>(cinfo.output_width), h = static_cast<int>(cinfo.output_height);
  uint8_t* px = kept(kRgbSlot, size_t(w) * (packing ? 1 : h) * 3);
  if (partial) jpeg_start_output(&cinfo, std::max(1, (scans * layers + 5) / 6));
  while (cinfo.output_scanline < cinfo.output_height) {
    const int y = static_cast<int>(cinfo.output_scanline);
    JSAMPROW row = packing ? px : px + size_t(y) * w * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
    if (packing && y < packing->rows) {
      pic::rgb_to_yuv422(row, w, std::min(w, packing->line), 1,
                         packing->area + size_t(y) * packing->line * 2, packing->line);
    }
  }
  if (partial) {
    jpeg_finish_output(&cinfo);
    jpeg_abort_decompress(&cinfo);
  } else {
    jpeg_finish_decompress(&cinfo);
  }
  info->layer = info->progressive ? (partial ? layers : 6) : 0;
  info->truncated = err.ended_early;
  jpeg_destroy_decompress(&cinfo);
  *out = Decoded{w, h, packing ? nullptr : px};
  return 0;
}

// ---- YUV pixels ----

struct Yuv {
  int y, cb, cr;
};

// Pixel (x, y) of a 4:2:2 picture of `line` pixels a line; pairs by even x.
Yuv get(const uint8_t* p, int line, int x, int y) {
  const uint8_t* q = p + (size_t(y) * line + (x & ~1)) * 2;
  return {q[1 + 2 * (x & 1)], q[0], q[2]};
}

void put_line(std::vector<Yuv>& px, int w, int h, uint8_t* out, int line) {
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x + 1 < w + 1; x += 2) {
      const Yuv& a = px[size_t(y) * w + x];
      const Yuv& b = x + 1 < w ? px[size_t(y) * w + x + 1] : a;
      uint8_t* q = out + (size_t(y) * line + x) * 2;
      auto c = [](int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
      q[0] = c((a.cb + b.cb + 1) / 2);
      q[1] = c(a.y);
      q[2] = c((a.cr + b.cr + 1) / 2);
      if (x + 1 < w) q[3] = c(b.y);
    }
  }
}

class ImagingProgram : public Program {
 public:
  using Program::Program;
  uint16_t ready_word() const override { return kStarted; }

  Answer handle(Dsp& dsp, const Message& m) override {
    const uint16_t cmd = m[0] & kCmdMask;
    const uint16_t* p = &m[2];
    const uint16_t n = m[1];
    switch (cmd) {
      case 0x310: return jpeg_header(dsp, p, n, cmd);
      case 0x300: return n >= 19 ? jpeg_decode_layers(dsp, p, cmd) : jpeg_decode_box(dsp, p, cmd);
      case 0x280: return jpeg_encode(dsp, p, cmd);
      case 0x373: return image_effect(dsp, p, cmd);
      case 0x375: return frame_overlay(dsp, p, cmd);
      case 0x376: return dma2d(dsp, p, cmd);
      case 0x377: return convert(dsp, p, cmd);
      case 0x378: return rotation(dsp, p, cmd);
      case 0x760: return resize(dsp, p, cmd);
      case 0x220: return generic_mask(dsp, p, cmd);
      case 0x221: return median(dsp, p, cmd);
      default: break;
    }
    return status(kCmdInvalid | cmd, {}, kSetup);
  }

 private:
  static Answer status(uint16_t word, std::vector<uint16_t> reply, sim::Nanos cost) {
    Answer a;
    a.words.push_back(word);
    a.words.push_back(0);
    a.words.insert(a.words.end(), reply.begin(), reply.end());
    a.cost = cost;
    return a;
  }
  // A refused record says so in the status too: 0x2000 + the command.
  static Answer one_word(uint16_t cmd, bool ok, sim::Nanos cost) {
    return status((ok ? kCmdComplete : kCmdInvalidParam) | cmd, {ok ? kDone : kFailed}, cost);
  }

  // 0x310: the header, and the size a full decode gives.
  Answer jpeg_header(Dsp& dsp, const uint16_t* p, uint16_t, uint16_t cmd) {
    const uint32_t in = join(p[0], p[1]);
    std::vector<uint16_t> r(22, 0);
    const size_t avail = reach(in);
    int w = 0, h = 0;
    if (avail == 0 || !pic::header_size(dsp.sdram(in, uint32_t(avail)), avail, &w, &h) ||
        pic::sniff(dsp.sdram(in, uint32_t(avail)), avail) != pic::Format::kJpeg) {
      r[19] = kJpegNoSoi;
      return status(kCmdComplete | cmd, r, kSetup);
    }
    // The rest of the header comes from libjpeg's own reading, without decoding pixels.
    JpegInfo info;
    jpeg_peek(dsp.sdram(in, uint32_t(avail)), avail, &info);
    r[12] = static_cast<uint16_t>(w);
    r[13] = static_cast<uint16_t>(h);
    r[16] = info.sampling;
    r[20] = info.progressive ? 1 : 0;
    return status(kCmdComplete | cmd, r, kSetup);
  }

  static void jpeg_peek(const uint8_t* d, size_t avail, JpegInfo* info) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    jpeg_catch_errors(&cinfo, &err);
    if (setjmp(err.jump)) {
      jpeg_destroy_decompress(&cinfo);
      return;
    }
    jpeg_open_memory(&cinfo, d, avail);
    info->progressive = cinfo.progressive_mode != 0;
    info->sampling = jpeg_sampling(cinfo);
    jpeg_destroy_decompress(&cinfo);
  }

  // 0x300 with the 19-word record: full size (or ScaleFactor/8), progressive layers, into a
  // buffer of DisplayWidth pixels a line, at most DisplayWidth x DisplayHeight.
  Answer jpeg_decode_layers(Dsp& dsp, const uint16_t* p, uint16_t cmd) {
    const uint32_t in = join(p[0], p[1]), out = join(p[6], p[7]);
    const int scale = p[10] ? p[10] : 8, dw = p[12], dh = p[13], layers = p[18];
    std::vector<uint16_t> r(22, 0);
    const size_t avail = reach(in);
    uint8_t* dst = dw && dh ? dsp.sdram(out, uint32_t(dw) * dh * 2) : nullptr;
    if (avail == 0 || !dst) {
      r[19] = kJpegTooBig;
      return status(kCmdComplete | cmd, r, kSetup);
    }
    JpegInfo info;
    Decoded rgb;
    // Packed line by line while each is fresh, into a work area that reaches the display
    // buffer only once the whole decode has succeeded.
    Packing packing{dw, dh, nullptr};
    if (dw % 2 == 0) packing.area = kept(kYuvSlot, size_t(dw) * dh * 2);
    const uint16_t rc = jpeg_decode(dsp.sdram(in, uint32_t(avail)), avail, scale, layers, &info,
                                    &rgb, packing.area ? &packing : nullptr);
    r[12] = static_cast<uint16_t>(info.width);
    r[13] = static_cast<uint16_t>(info.height);
    r[16] = info.sampling;
    r[20] = info.progressive ? 1 : 0;
    if (rc != 0) {
      r[19] = rc;
      return status(kCmdComplete | cmd, r, kSetup);
    }
    // What does not fit the display area is cut, never written past it.
    const int w = std::min(rgb.w, dw), h = std::min(rgb.h, dh);
    const sim::Nanos cost = kSetup + kPerPixel * rgb.w * rgb.h;
    if (packing.area) {
      // The bytes the packing wrote: whole pairs, and a last pixel's own three bytes.
      const size_t bytes = size_t(w) * 2 + (w % 2);
      for (int y = 0; y < h; ++y) {
        const size_t at = size_t(y) * dw * 2;
        std::memcpy(dst + at, packing.area + at, bytes);
      }
    } else {
      pic::rgb_to_yuv422(rgb.px, rgb.w, w, h, dst, dw);
    }
    r[0] = 0;
    r[1] = 1;  // bits taken: never zero after a decode
    r[14] = static_cast<uint16_t>(w);
    r[15] = static_cast<uint16_t>(h);
    r[19] = info.truncated ? kJpegTruncated : 0;
    r[21] = static_cast<uint16_t>(info.layer);
    return status(kCmdComplete | cmd, r, cost);
  }

  // 0x300 with the 18-word record: into a box (AutoScale: shrunk to fit, aspect kept), or at
  // ScaleFactor/8 cut to the box.
  Answer jpeg_decode_box(Dsp& dsp, const uint16_t* p, uint16_t cmd) {
    const uint32_t in = join(p[0], p[1]), out = join(p[6], p[7]);
    const int scale = p[10] ? p[10] : 8, bw = p[12], bh = p[13];
    const bool autoscale = p[17] != 0;
    std::vector<uint16_t> r(20, 0);
    const size_t avail = reach(in);
    uint8_t* dst = bw && bh ? dsp.sdram(out, uint32_t(bw) * bh * 2) : nullptr;
    if (avail == 0 || !dst) {
      r[19] = kJpegTooBig;
      return status(kCmdComplete | cmd, r, kSetup);
    }
    const uint8_t* src = dsp.sdram(in, uint32_t(avail));
    pic::Rgb rgb;
    Decoded full;
    JpegInfo info;
    uint16_t rc;
    int w = 0, h = 0;
    if (autoscale) {
      rc = pic::decode(src, avail, bw, bh, &rgb);
      if (rc == 0) pic::fit(rgb.w, rgb.h, bw, bh, &w, &h);
      pic::header_size(src, avail, &info.width, &info.height);
      if (rc != 0) rc = rc == pic::kJpegNoSoi ? kJpegNoSoi : kJpegBad;
    } else {
      rc = jpeg_decode(src, avail, scale, 0, &info, &full);
      rgb.w = full.w;
      rgb.h = full.h;
      w = std::min(full.w, bw);
      h = std::min(full.h, bh);
    }
    r[12] = static_cast<uint16_t>(info.width);
    r[13] = static_cast<uint16_t>(info.height);
    if (rc != 0) {
      r[19] = rc;
      return status(kCmdComplete | cmd, r, kSetup);
    }
    if (autoscale && (w != rgb.w || h != rgb.h)) {
      pic::rgb_to_yuv422(pic::scale(rgb, w, h), dst, bw);
    } else if (autoscale) {
      pic::rgb_to_yuv422(rgb, dst, bw);
    } else {
      pic::rgb_to_yuv422(full.px, full.w, w, h, dst, bw);
    }
    const uint32_t bytes = static_cast<uint32_t>(std::min<size_t>(avail, 0xFFFFFFFF));
    r[2] = static_cast<uint16_t>(bytes >> 16);
    r[3] = static_cast<uint16_t>(bytes | 1);
    r[14] = static_cast<uint16_t>(w);
    r[15] = static_cast<uint16_t>(h);
    return status(kCmdComplete | cmd, r, kSetup + kPerPixel * rgb.w * rgb.h);
  }

  // 0x280: ImageWidth x ImageHeight buffer, ValidImage size encoded.
  Answer jpeg_encode(Dsp& dsp, const uint16_t* p, uint16_t cmd) {
    const uint32_t out = join(p[0], p[1]), ring = join(p[2], p[3]), in = join(p[4], p[5]);
    const int bw = p[6], vw = p[12] ? p[12] : bw, vh = p[13] ? p[13] : p[7];
    std::vector<uint16_t> r(7, 0);
    const uint8_t* src = vw <= bw ? dsp.sdram(in, uint32_t(span(vw, vh, bw))) : nullptr;
    uint8_t* dst = ring ? dsp.sdram(out, ring) : nullptr;
    if (!src || !dst) {
      r[6] = kFailed;
      return status(kCmdComplete | cmd, r, kSetup);
    }
    // QFactor 48 (coarse) .. 128 (fine) onto libjpeg's scale.
    const int quality = std::clamp(p[11] * 95 / 128, 10, 95);
    const std::vector<uint8_t> file = pic::encode_jpeg(src, vw, vh, bw, quality);
    if (file.empty() || file.size() > ring) {
      r[6] = kFailed;
      return status(kCmdComplete | cmd, r, kSetup);
    }
    std::memcpy(dst, file.data(), file.size());
    r[0] = static_cast<uint16_t>(file.size() >> 16);
    r[1] = static_cast<uint16_t>(file.size());
    return status(kCmdComplete | cmd, r, kSetup + kPerPixel * vw * vh);
  }

  // 0x373, ImageIN: geometric operations (class 2) and our own pixel and edge effects.
  Answer image_effect(Dsp& dsp, const uint16_t* p, uint16_t cmd) {
    const uint32_t in = join(p[0], p[1]), out = join(p[8], p[9]);
    const int in_line = p[2], w = p[5], h = p[6], out_line = p[10];
    const uint32_t in_start = join(p[3], p[4]), out_start = join(p[11], p[12]);
    const uint16_t effect_class = p[13], geometric = p[14];
    const sim::Nanos cost = kSetup + kPerPixel * w * h;
    const bool quarter = effect_class == 2 && (geometric == 3 || geometric == 5);
    const int ow = quarter ? h : w, oh = quarter ? w : h;
    if (w <= 0 || h <= 0 || in_line < w || out_line < ow) return one_word(cmd, false, cost);
    const uint8_t* src = arm_bytes(dsp, in + in_start, span(w, h, in_line));
    uint8_t* dst = arm_bytes(dsp, out + out_start, span(ow, oh, out_line));
    if (!src || !dst) return one_word(cmd, false, cost);
    // The work buffers are kept from frame to frame: the preview sends one a frame.
    std::vector<Yuv>& px = effect_px_;
    px.resize(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) px[size_t(y) * w + x] = get(src, in_line, x, y);
    }
    std::vector<Yuv>& res = effect_res_;
    if (effect_class == 2) {
      res.resize(size_t(ow) * oh);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          int tx = x, ty = y;
          if (geometric == 3) tx = h - 1 - y, ty = x;
          if (geometric == 4) tx = w - 1 - x, ty = h - 1 - y;
          if (geometric == 5) tx = y, ty = w - 1 - x;
          res[size_t(ty) * ow + tx] = px[size_t(y) * w + x];
        }
      }
    } else {
      res = pixel_effect(std::move(px), w, h, p);
    }
    put_line(res, ow, oh, dst, out_line);
    if (effect_class != 2) px.swap(res);  // the buffer moved into `res` goes back for the next frame
    return one_word(cmd, true, cost);
  }

  // Our own maths for the library's pixel (class 1) and edge (class 3) effects.
  static std::vector<Yuv> pixel_effect(std::vector<Yuv> px, int w, int h, const uint16_t* p) {
    const uint16_t cls = p[13], effect = p[15], bright = p[16], offset = p[17];
    const uint16_t cb = p[18], cr = p[19], fix = p[20], bw = p[21], neg = p[23], edge = p[24];
    if (cls == 3 && edge != 0) {
      // Edge classes: the luma's gradient, drawn dark on light for the sketches and added back
      // for sharpening.
      std::vector<Yuv> src = px;
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          auto at = [&](int xx, int yy) {
            return src[size_t(std::clamp(yy, 0, h - 1)) * w + std::clamp(xx, 0, w - 1)].y;
          };
          const int g = std::abs(at(x + 1, y) - at(x - 1, y)) + std::abs(at(x, y + 1) - at(x, y - 1));
          int& v = px[size_t(y) * w + x].y;
          if (edge == 5) {
            v = v + (4 * v - at(x + 1, y) - at(x - 1, y) - at(x, y + 1) - at(x, y - 1)) * offset / 16;
          } else if (edge == 4) {
            v = std::min({v, at(x + 1, y), at(x - 1, y), at(x, y + 1), at(x, y - 1)});
          } else {
            v = std::clamp(int(offset ? offset : 255) - g, 0, 255);
          }
        }
      }
    }
    for (Yuv& v : px) {
      if (effect == 1 && cls == 1) v.y = v.y * bright / 64;
      if (fix) v.cb = cb, v.cr = cr;
      if (bw) v.cb = v.cr = 128;
      if (neg) v.y = 255 - v.y, v.cb = 255 - v.cb, v.cr = 255 - v.cr;
    }
    return px;
  }

  // 0x375: the camera picture where the mask table says transparent, the frame elsewhere.
  Answer frame_overlay(Dsp& dsp, const uint16_t* p, uint16_t cmd) {
    const uint32_t ccd = join(p[0], p[1]), mask = join(p[2], p[3]), value = join(p[4], p[5]);
    const uint32_t dst_addr = join(p[6], p[7]);
    const int ccd_line = p[8], src_line = p[9], w = p[10], h = p[11], dst_line = p[13];
    const uint32_t src_start = join(p[14], p[15]), dst_start = join(p[16], p[17]);
    const sim::Nanos cost = kSetup + kPerPixel * w * h;
    if (w <= 0 || h <= 0 || ccd_line < w || src_line < w || dst_line < w) {
      return one_word(cmd, false, cost);
    }
    const uint8_t* c = arm_bytes(dsp, ccd + src_start, span(w, h, ccd_line));
    const uint8_t* m = arm_bytes(dsp, mask, span(w, h, src_line));
    const uint8_t* v = arm_bytes(dsp, value, span(w, h, src_line));
    uint8_t* d = arm_bytes(dsp, dst_addr + dst_start, span(w, h, dst_line));
    if (!c || !m || !v || !d) return one_word(cmd, false, cost);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const size_t s = (size_t(y) * src_line + x) * 2;
        const uint8_t* from = (m[s] | m[s + 1]) ? c + (size_t(y) * ccd_line + x) * 2 : v + s;
        std::memcpy(d + (size_t(y) * dst_line + x) * 2, from, 2);
      }
    }
    return one_word(cmd, true, cost);
  }

  // 0x376: a 2-D copy of 16-bit pixels.
  Answer dma2d(Dsp& dsp, const uint16_t* p, uint16_t cmd) {
    const uint32_t src = join(p[0], p[1]), dst = join(p[2], p[3]);
    const int src_line = p[4], w = p[5], h = p[6], dst_line = p[11];
    const uint32_t src_start = join(p[8], p[9]), dst_start = join(p[12], p[13]);
    const sim::Nanos cost = kSetup + kPerPixel * w * h / 4;
    if (w <= 0 || h <= 0 || src_line < w || dst_line < w) return one_word(cmd, false, cost);
    const uint8_t* s = arm_bytes(dsp, src + src_start, span(w, h, src_line));
    uint8_t* d = arm_bytes(dsp, dst + dst_start, span(w, h, dst_line));
    if (!s || !d) return one_word(cmd, false, cost);
    std::vector<uint8_t> copy(size_t(w) * h * 2);
    for (int y = 0; y < h; ++y) std::memcpy(&copy[size_t(y) * w * 2], s + size_t(y) * src_line * 2, size_t(w) * 2);
    for (int y = 0; y < h; ++y) std::memcpy(d + size_t(y) * dst_line * 2, &copy[size_t(y) * w * 2], size_t(w) * 2);
    return one_word(cmd, true, cost);
  }

  // 0x377: 1 RGB565 -> YUV 4:2:2, 2 RGB444 -> YUV 4:2:2, 3 YUV 4:2:2 -> RGB565.
  Answer convert(Dsp& dsp, const uint16_t* p, uint16_t cmd) {
    const uint32_t src = join(p[0], p[1]), dst = join(p[2], p[3]);
    const int w = p[4], h = p[5], format = p[6];
    const sim::Nanos cost = kSetup + kPerPixel * w * h;
    const uint64_t bytes = uint64_t(w) * h * 2;
    const uint8_t* s = arm_bytes(dsp, src, bytes);
    uint8_t* d = arm_bytes(dsp, dst, bytes);
    if (!s || !d || format < 1 || format > 3) return one_word(cmd, false, cost);
    std::vector<uint8_t> in(s, s + bytes);
    if (format == 3) {
      for (size_t i = 0; i < size_t(w) * h; ++i) {
        const uint8_t* q = &in[(i & ~size_t{1}) * 2];
        const int y = q[1 + 2 * (i & 1)], u = q[0] - 128, v = q[2] - 128;
        const int r = std::clamp(y + ((11485 * v) >> 13), 0, 255);
        const int g = std::clamp(y + ((-2819 * u - 5850 * v) >> 13), 0, 255);
        const int b = std::clamp(y + ((14516 * u) >> 13), 0, 255);
        const uint16_t px = static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
        std::memcpy(d + i * 2, &px, 2);
      }
    } else {
      pic::Rgb rgb;
      rgb.w = w * h;
      rgb.h = 1;
      rgb.px.resize(size_t(w) * h * 3);
      for (size_t i = 0; i < size_t(w) * h; ++i) {
        const uint16_t v = byteio::le16(&in[2 * i]);
        int r, g, b;
        if (format == 1) {
          r = (v >> 11) & 0x1F, g = (v >> 5) & 0x3F, b = v & 0x1F;
          r = r << 3 | r >> 2, g = g << 2 | g >> 4, b = b << 3 | b >> 2;
        } else {
          r = ((v >> 8) & 0xF) * 17, g = ((v >> 4) & 0xF) * 17, b = (v & 0xF) * 17;
        }
        rgb.px[3 * i] = static_cast<uint8_t>(r);
        rgb.px[3 * i + 1] = static_cast<uint8_t>(g);
        rgb.px[3 * i + 2] = static_cast<uint8_t>(b);
      }
      pic::rgb_to_yuv422(rgb, d, w * h);
    }
    return one_word(cmd, true, cost);
  }

  // 0x378: 90, 180 or 270 degrees clockwise into lines of ImageOutWidth.
  Answer rotation(Dsp& dsp, const uint16_t* p, uint16_t cmd) {
    const uint32_t src = join(p[0], p[1]), dst = join(p[2], p[3]);
    const int w = p[4], h = p[5], out_line = p[6], angle = p[8];
    const sim::Nanos cost = kSetup + kPerPixel * w * h;
    const bool quarter = angle == 90 || angle == 270;
    const int ow = quarter ? h : w, oh = quarter ? w : h;
    if (w <= 0 || h <= 0 || out_line < ow || (angle != 90 && angle != 180 && angle != 270)) {
      return one_word(cmd, false, cost);
    }
    const uint8_t* s = arm_bytes(dsp, src, span(w, h, w));
    uint8_t* d = arm_bytes(dsp, dst, span(ow, oh, out_line));
    if (!s || !d) return one_word(cmd, false, cost);
    const std::vector<uint8_t> copy(s, s + span(w, h, w));
    return one_word(cmd, pic::rotate_yuv422(copy.data(), w, h, w, angle, d, out_line), cost);
  }

  // 0x760: the resizer, by U/D, into a buffer of DstBuffWidth pixels a line.
  Answer resize(Dsp& dsp, const uint16_t* p, uint16_t cmd) {
    const uint32_t src = join(p[0], p[1]), dst = join(p[2], p[3]);
    const int w = p[4], h = p[5], u = p[6], d = p[7], bw = p[8], bh = p[9];
    std::vector<uint16_t> r(5, 0);
    const int ow = d ? int(int64_t(w) * u / d) & ~1 : 0, oh = d ? int(int64_t(h) * u / d) : 0;
    const int cw = std::min(ow, bw & ~1), ch = std::min(oh, bh);
    const sim::Nanos cost = kSetup + kPerPixel * (w * h + cw * ch);
    const uint8_t* s = w > 0 && h > 0 && w % 2 == 0 ? dsp.sdram(src, uint32_t(span(w, h, w))) : nullptr;
    uint8_t* t = cw > 0 && ch > 0 ? dsp.sdram(dst, uint32_t(span(cw, ch, bw))) : nullptr;
    if (!s || !t) {
      r[4] = 1;
      return status(kCmdComplete | cmd, r, cost);
    }
    const std::vector<uint8_t> copy(s, s + span(w, h, w));
    std::vector<uint8_t> scaled(size_t(ow) * oh * 2);
    pic::scale_yuv422(copy.data(), w, h, w, scaled.data(), ow, oh, ow);
    for (int y = 0; y < ch; ++y) std::memcpy(t + size_t(y) * bw * 2, &scaled[size_t(y) * ow * 2], size_t(cw) * 2);
    r = {static_cast<uint16_t>(ow), static_cast<uint16_t>(oh), static_cast<uint16_t>(cw),
         static_cast<uint16_t>(ch), 0};
    return status(kCmdComplete | cmd, r, cost);
  }

  // 0x220: a 3 x 3 mask over the luma, weights from the ARM, shifted and bounded.
  Answer generic_mask(Dsp& dsp, const uint16_t* p, uint16_t cmd) {
    return filter(dsp, p, cmd, false);
  }
  // 0x221: the 3 x 3 median of the luma.
  Answer median(Dsp& dsp, const uint16_t* p, uint16_t cmd) { return filter(dsp, p, cmd, true); }

  Answer filter(Dsp& dsp, const uint16_t* p, uint16_t cmd, bool is_median) {
    const uint32_t in = join(p[0], p[1]), out = join(p[8], p[9]);
    const int in_line = p[2], w = p[5], h = p[6], out_line = p[10];
    const uint32_t in_start = join(p[3], p[4]), out_start = join(p[11], p[12]);
    const sim::Nanos cost = kSetup + kPerPixel * w * h;
    if (w <= 0 || h <= 0 || in_line < w || out_line < w) return one_word(cmd, false, cost);
    const uint8_t* src = arm_bytes(dsp, in + in_start, span(w, h, in_line));
    uint8_t* dst = arm_bytes(dsp, out + out_start, span(w, h, out_line));
    const uint8_t* weights = is_median ? nullptr : arm_bytes(dsp, join(p[14], p[15]), 18);
    if (!src || !dst || (!is_median && !weights)) return one_word(cmd, false, cost);
    std::vector<Yuv> px(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) px[size_t(y) * w + x] = get(src, in_line, x, y);
    }
    std::vector<Yuv> res = px;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        int vals[9], k = 0, sum = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx, ++k) {
            vals[k] = px[size_t(std::clamp(y + dy, 0, h - 1)) * w + std::clamp(x + dx, 0, w - 1)].y;
            if (!is_median) sum += vals[k] * byteio::le16(weights + 2 * k);
          }
        }
        int& v = res[size_t(y) * w + x].y;
        if (is_median) {
          std::nth_element(vals, vals + 4, vals + 9);
          v = vals[4];
        } else {
          v = std::clamp(sum >> std::min<int>(p[18], 15), 0, 255);
        }
      }
    }
    put_line(res, w, h, dst, out_line);
    return one_word(cmd, true, cost);
  }

  std::vector<Yuv> effect_px_, effect_res_;
};

}  // namespace

void register_imaging_programs() {
  for (const char* name : {"TIJPEG", "TIAPI", "TIAPINEAR"}) {
    register_program(name, [](const IdRecord& id) { return std::make_unique<ImagingProgram>(id); });
  }
}

}  // namespace dsp
