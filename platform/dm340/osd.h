// The on-screen-display block: five windows mixed into the raster the video encoder scans.
//
// Register map (64 x 16 bits, from 0x00030680; index = (address - base) / 2):
//   0 OSDMODE   7..0 background colour (lookup-table index), 15 CbCr order of the video
//               windows (1: Cr before Cb); the expansion and filter bits are kept, not applied
//   1 VIDWINMD  0/8 video window 0/1 active, 1/9 frame display, 3..2/11..10 vertical zoom,
//               5..4/13..12 horizontal zoom
//   2, 3 BMPWIN0MD, BMPWIN1MD   0 active, 1 frame display, 2 transparency, 5..3 blend level,
//               7..6 bits per pixel (1, 2, 4, 8), 9..8 vertical zoom, 11..10 horizontal zoom,
//               12 RAM lookup table, 13 RGB565 input
//   4 RECTCUR, 5 reserved
//   6..9        line offsets of video 0, video 1, bitmap 0, bitmap 1, in 32-byte units (9 bits)
//   10 VIDWINADH, 13 BMPWINADH   high address bits: low byte window 0, high byte window 1
//   11, 12 / 14, 15              low address bits of video 0, 1 / bitmap 0, 1
//               A window's buffer is ((high & 0x7F) << 16 | low) x 32 + 0x900000.
//   16, 17 BASEX, BASEY          where the windows' origin lies on the output (see Raster)
//   18..37      x position, y position, x length, y length of video 0, video 1, bitmap 0,
//               bitmap 1 and the cursor
//   38..63      kept (lookup-table access, attenuation, transparency index...), no effect
//
// Composition, bottom to top: the background colour, video window 0, video window 1, bitmap
// window 0, bitmap window 1. The cursor is not drawn (nothing in the system shows it).
// Horizontal positions and lengths count encoder clocks; a window pixel lasts as many clocks
// as its horizontal zoom (x1, x2, x4). Vertical ones count lines of one field; with frame
// display on an interlaced output the window's buffer lines alternate between the fields.
// Video windows hold packed 4:2:2 (Cb Y0 Cr Y1, BT.601 ranges); bitmap windows hold RGB565
// little-endian or colour indexes. Colour indexes go through a grey ramp (index i is grey i at
// 8 bits): the lookup tables are not modelled, and the system uses RGB565 only. With
// transparency on, a bitmap pixel of value 0 shows what lies below; a blend level b lets the
// layers below show through with weight b/8.
//
// The block runs on the OSD clock: while the clock controller has it off (LCD standby), reads
// answer 0 and writes are lost, as the driver's clock scope expects.

#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "platform/dm340/bus.h"
#include "platform/dm340/picture.h"

namespace dm340 {

class Osd : public BusDevice {
 public:
  static constexpr uint32_t kBase = 0x00030680;
  static constexpr uint32_t kSize = 0x80;
  static constexpr unsigned kRegisters = kSize / 2;

  // Register indexes used by the model and its tests.
  enum Reg : unsigned {
    kOsdMode = 0, kVidWinMd = 1, kBmpWin0Md = 2, kBmpWin1Md = 3,
    kVidWin0Ofst = 6, kBmpWin0Ofst = 8,
    kVidWinAdh = 10, kVidWin0Adl = 11, kBmpWinAdh = 13, kBmpWin0Adl = 14,
    kBaseX = 16, kBaseY = 17, kVidWin0Xp = 18, kBmpWin0Xp = 26, kCursorXp = 34,
  };

  // The windows in their hardware order (the firmware's OSD_WIN_ID).
  enum Window : unsigned { kVideo0 = 0, kVideo1 = 1, kBitmap0 = 2, kBitmap1 = 3, kWindows = 4 };

  // How the encoder scans the windows: output pixel x of output line y shows OSD clock
  // x0 + x * clocks_per_pixel of OSD line y0 + y (progressive), or of field line
  // y0 + y / 2 in field y % 2 (interlaced). OSD coordinates start at the base position.
  struct Raster {
    int width = 0;
    int height = 0;
    int clocks_per_pixel = 1;
    bool interlaced = false;
    int x0 = 0;
    int y0 = 0;
  };

  Osd();  // registers as the boot loader leaves them: the LCD layout, every window off

  void attach();
  void detach();

  // The clock gate (the clock controller's OSD clock); without one the clock is always on.
  void set_clock(std::function<bool()> running) { clock_ = std::move(running); }
  bool clock_running() const { return !clock_ || clock_(); }
  uint64_t gated_accesses() const { return gated_; }

  const char* name() const override { return "osd"; }
  uint16_t read16(uint32_t addr) override;
  void write16(uint32_t addr, uint16_t value) override;

  uint16_t reg(unsigned index) const { return regs_[index]; }
  uint32_t buffer_address(Window w) const;
  bool active(Window w) const;

  // Reads the windows' buffers from SDRAM as they are now.
  void compose(const Raster& raster, Picture& out) const;

 private:
  struct Layout;
  Layout layout(Window w) const;
  void draw(const Layout& l, const Raster& r, Picture& out) const;

  std::array<uint16_t, kRegisters> regs_{};
  std::function<bool()> clock_;
  uint64_t gated_ = 0;
};

}  // namespace dm340
