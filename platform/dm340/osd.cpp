#include "platform/dm340/osd.h"

#include <algorithm>

#include "platform/port/sdram.h"

namespace dm340 {
namespace {

constexpr int kZoom[4] = {1, 2, 4, 1};  // code 3 is reserved; the block treats it as x1

uint8_t clamp8(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// BT.601 with video ranges (Y 16..235, Cb/Cr 16..240), in fixed point.
uint32_t rgb_from_ycbcr(int y, int cb, int cr) {
  const int c = 298 * (y - 16);
  const int d = cb - 128, e = cr - 128;
  return rgb(clamp8((c + 409 * e + 128) >> 8), clamp8((c - 100 * d - 208 * e + 128) >> 8),
             clamp8((c + 516 * d + 128) >> 8));
}

uint32_t mix(uint32_t top, uint32_t below, int below_eighths) {
  auto ch = [&](int shift) {
    const int t = (top >> shift) & 0xFF, b = (below >> shift) & 0xFF;
    return static_cast<uint32_t>((t * (8 - below_eighths) + b * below_eighths) / 8) << shift;
  };
  return ch(16) | ch(8) | ch(0);
}

uint32_t grey(uint32_t index) { return rgb(index, index, index); }

}  // namespace

struct Osd::Layout {
  bool video = false;
  bool rgb565 = false;
  int bits = 16;        // per pixel
  bool transparent = false;
  int blend = 0;        // eighths of the layers below that show through
  bool frame = false;
  bool cr_first = false;
  int xp = 0, yp = 0, xl = 0, yl = 0;
  int zoom_h = 1, zoom_v = 1;
  uint32_t stride = 0;  // bytes a buffer line
  uint32_t address = 0;
};

Osd::Osd() {
  // The boot loader leaves the LCD layout of the panel: 240 pixels of four clocks by 320
  // lines, every window there with 240-pixel lines, bitmap windows taking RGB565.
  regs_[kVidWinMd] = (2u << 4) | (2u << 12);
  regs_[kBmpWin0Md] = (1u << 13) | (2u << 10);
  regs_[kBmpWin1Md] = (1u << 13) | (2u << 10);
  for (unsigned w = 0; w < kWindows; ++w) {
    regs_[kVidWin0Ofst + w] = 15;
    regs_[kVidWin0Xp + 4 * w + 2] = 960;
    regs_[kVidWin0Xp + 4 * w + 3] = 320;
  }
  regs_[kBaseX] = 20;
  regs_[kBaseY] = 1;
}

void Osd::attach() { bus_attach(kBase, kSize, this); }
void Osd::detach() { bus_detach(this); }

uint16_t Osd::read16(uint32_t addr) {
  if (!clock_running()) {
    ++gated_;
    return 0;
  }
  return regs_[((addr - kBase) / 2) % kRegisters];
}

void Osd::write16(uint32_t addr, uint16_t value) {
  if (!clock_running()) {
    ++gated_;
    return;
  }
  regs_[((addr - kBase) / 2) % kRegisters] = value;
}

uint32_t Osd::buffer_address(Window w) const {
  const bool video = w == kVideo0 || w == kVideo1;
  const unsigned one = video ? w : w - kBitmap0;  // 0 or 1 within its pair
  const uint16_t high = regs_[video ? kVidWinAdh : kBmpWinAdh];
  const uint32_t hi = (one ? high >> 8 : high) & 0x7F;
  const uint32_t lo = regs_[(video ? kVidWin0Adl : kBmpWin0Adl) + one];
  return ((hi << 16) | lo) * 32 + kSdramBase;
}

bool Osd::active(Window w) const {
  switch (w) {
    case kVideo0: return regs_[kVidWinMd] & 0x0001;
    case kVideo1: return regs_[kVidWinMd] & 0x0100;
    case kBitmap0: return regs_[kBmpWin0Md] & 1;
    case kBitmap1: return regs_[kBmpWin1Md] & 1;
    default: return false;
  }
}

Osd::Layout Osd::layout(Window w) const {
  Layout l;
  const unsigned pos = kVidWin0Xp + 4 * w;
  l.xp = regs_[pos] & 0x3FF;
  l.yp = regs_[pos + 1] & 0x1FF;
  l.xl = regs_[pos + 2] & 0xFFF;
  l.yl = regs_[pos + 3] & 0x7FF;
  l.stride = (regs_[kVidWin0Ofst + static_cast<unsigned>(w)] & 0x1FF) * 32u;
  l.address = buffer_address(w);
  if (w == kVideo0 || w == kVideo1) {
    const unsigned md = regs_[kVidWinMd] >> (w == kVideo1 ? 8 : 0);
    l.video = true;
    l.frame = md & 0x2;
    l.zoom_v = kZoom[(md >> 2) & 3];
    l.zoom_h = kZoom[(md >> 4) & 3];
    l.cr_first = regs_[kOsdMode] & 0x8000;
  } else {
    const unsigned md = regs_[w == kBitmap0 ? kBmpWin0Md : kBmpWin1Md];
    l.frame = md & 0x2;
    l.transparent = md & 0x4;
    l.blend = (md >> 3) & 7;
    l.bits = 1 << ((md >> 6) & 3);
    l.zoom_v = kZoom[(md >> 8) & 3];
    l.zoom_h = kZoom[(md >> 10) & 3];
    l.rgb565 = md & 0x2000;
    if (l.rgb565) l.bits = 16;
  }
  return l;
}

void Osd::draw(const Layout& l, const Raster& r, Picture& out) const {
  for (int y = 0; y < r.height; ++y) {
    const int field = r.interlaced ? y & 1 : 0;
    const int wl = (r.interlaced ? y / 2 : y) + r.y0 - l.yp;
    if (wl < 0 || wl >= l.yl) continue;
    const int frame_line = (l.frame && r.interlaced) ? 2 * wl + field : wl;
    const uint32_t line = l.address + static_cast<uint32_t>(frame_line / l.zoom_v) * l.stride;
    for (int x = 0; x < r.width; ++x) {
      const int wx = r.x0 + x * r.clocks_per_pixel - l.xp;
      if (wx < 0 || wx >= l.xl) continue;
      const uint32_t px = static_cast<uint32_t>(wx / l.zoom_h);
      uint32_t& dst = out.pixels[size_t(y) * r.width + x];
      if (l.video) {
        const uint8_t* p = sdram_ptr(line + (px / 2) * 4, 4);
        if (!p) continue;
        const int cb = l.cr_first ? p[2] : p[0], cr = l.cr_first ? p[0] : p[2];
        dst = rgb_from_ycbcr(p[1 + 2 * (px & 1)], cb, cr);
        continue;
      }
      uint32_t value;
      if (l.bits == 16) {
        const uint8_t* p = sdram_ptr(line + px * 2, 2);
        if (!p) continue;
        value = p[0] | (p[1] << 8);
      } else {
        const uint32_t bit = px * l.bits;
        const uint8_t* p = sdram_ptr(line + bit / 8, 1);
        if (!p) continue;
        value = (*p >> (8 - l.bits - bit % 8)) & ((1u << l.bits) - 1);  // leftmost pixel high
      }
      if (l.transparent && value == 0) continue;
      const uint32_t colour = l.rgb565 ? rgb_from_565(static_cast<uint16_t>(value))
                                       : grey(value << (8 - l.bits));
      dst = l.blend ? mix(colour, dst, l.blend) : colour;
    }
  }
}

void Osd::compose(const Raster& r, Picture& out) const {
  out = Picture(r.width, r.height, grey(regs_[kOsdMode] & 0xFF));
  for (unsigned w = 0; w < kWindows; ++w) {
    if (active(static_cast<Window>(w))) draw(layout(static_cast<Window>(w)), r, out);
  }
}

}  // namespace dm340
