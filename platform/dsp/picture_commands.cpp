#include "platform/dsp/picture_commands.h"

#include <algorithm>
#include <cstring>

#include "platform/dsp/pictures.h"
#include "platform/port/sdram.h"

namespace dsp {
namespace {

namespace pic = dsp::pictures;

constexpr uint16_t kVersion[3] = {1, 0, 0};

// What the work costs on the DSP, so that a decode takes simulated time in proportion to the
// picture, not the host's speed.
constexpr sim::Nanos kPictureSetup = 200 * sim::kMicro;
constexpr sim::Nanos kPerSourcePixel = 25;
constexpr sim::Nanos kPerOutputPixel = 5;

uint32_t field32(const Message& m, size_t at) { return (uint32_t{m[at]} << 16) | m[at + 1]; }
uint16_t hi(uint32_t v) { return static_cast<uint16_t>(v >> 16); }
uint16_t lo(uint32_t v) { return static_cast<uint16_t>(v); }

// The bytes from `dsp_addr` to SDRAM's end: the reach of a read whose length nobody gave.
size_t reach(uint32_t dsp_addr) {
  const uint64_t arm = uint64_t{dsp_addr} + kSdramOffset;
  return arm >= dm340::kSdramEnd ? 0 : static_cast<size_t>(dm340::kSdramEnd - arm);
}

Program::Answer complete(const Message& cmd, std::vector<uint16_t> words, sim::Nanos cost) {
  Program::Answer a;
  a.words.push_back(static_cast<uint16_t>(kCmdComplete | (cmd[0] & kCmdMask)));
  a.words.insert(a.words.end(), words.begin(), words.end());
  a.cost = cost;
  return a;
}

Program::Answer decode(Dsp& dsp, const Message& cmd) {
  const uint32_t in = field32(cmd, 2), out = field32(cmd, 4);
  const int box_w = cmd[6], box_h = cmd[7];
  const bool paint = cmd[8] != 0;
  auto reply = [&](uint16_t rc, int w, int h, sim::Nanos cost) {
    return complete(cmd, {0, static_cast<uint16_t>(w), static_cast<uint16_t>(h), kVersion[0],
                          kVersion[1], kVersion[2], rc},
                    cost);
  };
  const size_t avail = reach(in);
  const uint32_t box_bytes = uint32_t(box_w) * box_h * 2;
  uint8_t* dst = box_bytes ? dsp.sdram(out, box_bytes) : nullptr;
  if (avail == 0 || !dst) return reply(pic::kMemOverflow, 0, 0, kPictureSetup);
  pic::Rgb rgb;
  const uint16_t rc = pic::decode(dsp.sdram(in, static_cast<uint32_t>(avail)), avail, box_w,
                                  box_h, &rgb);
  if (rc != pic::kOk) return reply(rc, 0, 0, kPictureSetup);
  const sim::Nanos cost =
      kPictureSetup + kPerSourcePixel * rgb.w * rgb.h + kPerOutputPixel * box_w * box_h;
  int w = 0, h = 0;
  pic::fit(rgb.w, rgb.h, box_w, box_h, &w, &h);
  if (paint) {
    for (uint32_t i = 0; i + 1 < box_bytes; i += 2) {
      dst[i] = 0x80;  // Cb or Cr
      dst[i + 1] = 0x00;
    }
  }
  if (w == rgb.w && h == rgb.h) {
    pic::rgb_to_yuv422(rgb, dst, box_w);
  } else {
    pic::rgb_to_yuv422(pic::scale(rgb, w, h), dst, box_w);
  }
  return reply(pic::kOk, w, h, cost);
}

Program::Answer header(Dsp& dsp, const Message& cmd) {
  const uint32_t in = field32(cmd, 2);
  const size_t avail = reach(in);
  int w = 0, h = 0;
  if (avail == 0 ||
      !pic::header_size(dsp.sdram(in, static_cast<uint32_t>(avail)), avail, &w, &h)) {
    w = h = 0;
  }
  return complete(cmd, {0, static_cast<uint16_t>(w), static_cast<uint16_t>(h)}, kPictureSetup);
}

// Q 1 (finest) .. 16 (coarsest) onto libjpeg's scale, five steps apart.
int jpeg_quality(uint16_t q) {
  const int clamped = std::clamp<int>(q, 1, 16);
  return 95 - (clamped - 1) * 5;
}

Program::Answer encode(Dsp& dsp, const Message& cmd) {
  const uint32_t in = field32(cmd, 2), out = field32(cmd, 4), out_size = field32(cmd, 6);
  const int w = cmd[8], h = cmd[9];
  const int line = cmd[10] ? cmd[10] : w;
  auto reply = [&](uint32_t size, uint16_t rc, sim::Nanos cost) {
    return complete(cmd, {0, hi(size), lo(size), kVersion[0], kVersion[1], kVersion[2], rc}, cost);
  };
  const uint8_t* src =
      w && h && line >= w ? dsp.sdram(in, uint32_t(line) * (h - 1) * 2 + uint32_t(w) * 2) : nullptr;
  uint8_t* dst = out_size ? dsp.sdram(out, out_size) : nullptr;
  if (!src || !dst) return reply(0, pic::kMemOverflow, kPictureSetup);
  const std::vector<uint8_t> file = pic::encode_jpeg(src, w, h, line, jpeg_quality(cmd[12]));
  const sim::Nanos cost = kPictureSetup + kPerSourcePixel * w * h;
  if (file.empty()) return reply(0, pic::kError, cost);
  if (file.size() > out_size) return reply(0, pic::kEncodeOverflow, cost);
  std::memcpy(dst, file.data(), file.size());
  return reply(static_cast<uint32_t>(file.size()), pic::kOk, cost);
}

Program::Answer transform(Dsp& dsp, const Message& cmd) {
  const uint32_t in = field32(cmd, 2), out = field32(cmd, 4);
  const int w = cmd[6], h = cmd[7];
  const int in_line = cmd[8] ? cmd[8] : w;
  const int angle = cmd[12];
  const bool rotate = cmd[0] == kCmdPictureRotate;
  auto reply = [&](uint16_t rc, int ow, int oh) {
    return complete(cmd, {0, rc, static_cast<uint16_t>(ow), static_cast<uint16_t>(oh)},
                    kPictureSetup + kPerSourcePixel * w * h);
  };
  int ow = w, oh = h;
  if (rotate) {
    if (angle == 90 || angle == 270) std::swap(ow, oh);
  } else {
    // Decimation: a factor of 0 or 1 keeps the side.
    ow = cmd[14] > 1 ? w / cmd[14] : w;
    oh = cmd[15] > 1 ? h / cmd[15] : h;
  }
  const int out_line = cmd[11] ? cmd[11] : ow;
  const bool even = w % 2 == 0 && ow % 2 == 0 && in_line % 2 == 0 && out_line % 2 == 0;
  if (w == 0 || h == 0 || ow == 0 || oh == 0 || in_line < w || out_line < ow || !even) {
    return reply(pic::kError, 0, 0);
  }
  const uint8_t* src = dsp.sdram(in, uint32_t(in_line) * (h - 1) * 2 + uint32_t(w) * 2);
  uint8_t* dst = dsp.sdram(out, uint32_t(out_line) * (oh - 1) * 2 + uint32_t(ow) * 2);
  if (!src || !dst) return reply(pic::kMemOverflow, 0, 0);
  // Through a copy: a turn in place would read what it has already written.
  const std::vector<uint8_t> copy(src, src + size_t(in_line) * (h - 1) * 2 + size_t(w) * 2);
  if (rotate) {
    if (!pic::rotate_yuv422(copy.data(), w, h, in_line, angle, dst, out_line)) {
      return reply(pic::kError, 0, 0);
    }
  } else {
    pic::scale_yuv422(copy.data(), w, h, in_line, dst, ow, oh, out_line);
  }
  return reply(pic::kOk, ow, oh);
}

}  // namespace

bool is_picture_command(uint16_t cmd) {
  return cmd == kCmdJpegEncode ||
         (cmd >= kCmdPictureDecodeFirst && cmd <= kCmdPictureDecodeLast) ||
         (cmd >= kCmdPictureHeaderFirst && cmd <= kCmdPictureHeaderLast) ||
         cmd == kCmdPictureResize || cmd == kCmdPictureRotate;
}

Program::Answer picture_command(Dsp& dsp, const Message& cmd) {
  if (cmd[0] == kCmdJpegEncode) return encode(dsp, cmd);
  if (cmd[0] >= kCmdPictureDecodeFirst && cmd[0] <= kCmdPictureDecodeLast) return decode(dsp, cmd);
  if (cmd[0] >= kCmdPictureHeaderFirst && cmd[0] <= kCmdPictureHeaderLast) return header(dsp, cmd);
  return transform(dsp, cmd);
}

}  // namespace dsp
