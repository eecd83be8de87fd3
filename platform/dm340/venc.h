// The video encoder: scans the OSD's windows out to the LCD interface or to the TV, and
// raises its interrupt at every frame (every field on the TV).
//
// Register map (16-bit, from 0x00031400; every register reads back what was written):
//   0x00 VMOD    0 encoder enable, 4 progressive scan (the LCD interface; clear: the
//                interlaced TV raster), 7..6 TV standard (0 NTSC, 1 PAL), 13..12 digital
//                output mode (0: the LCD interface outputs are off)
//   0x02 VIOCTL  0x04 VDPRO  0x06 SYNCCTL  ...  kept; the picture does not depend on them
//   0x62 DACTST  12 the DAC (the analogue TV output) powered down; set at reset
//
// Outputs:
//   LCD: the panel's raster, 240 pixels of four clocks by 320 lines, progressive, beginning
//        at the OSD's base position; a frame every 15 ms (about 66 Hz), so that a driver
//        that polls once a tick for 16 ticks always sees one.
//   Modem side's camera input: chosen by digital output mode 1 (VMOD 13..12 = 01) with VIOCTL
//        bit 14 on a progressive raster; each frame sends video window 0, HVALID / 2 pixels
//        by VVALID lines in 4:2:2, and the modem side keeps the last one. The LCD gets nothing.
//   TV:  720 pixels of one clock by 480 (NTSC) or 576 (PAL) lines, interlaced, a field every
//        1001/60 ms (NTSC) or 20 ms (PAL). The active picture begins 122 clocks and 18 field
//        lines after the sync for NTSC (131 and 21 for PAL); the OSD's base position is
//        counted from the sync, so the firmware's TV layouts centre the 640-clock windows.
// Nothing is scanned and no interrupt comes while the encoder is disabled or its clock (the
// clock controller's VENC gate) is off. The TV raster leaves the chip as an analogue signal
// only while the DAC is powered and its clock (the clock controller's DAC gate) runs.

#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/dm340/bus.h"
#include "platform/dm340/osd.h"
#include "platform/dm340/picture.h"
#include "platform/port/simtime.h"

namespace dm340 {

class Venc : public BusDevice {
 public:
  static constexpr uint32_t kBase = 0x00031400;
  static constexpr uint32_t kSize = 0x80;
  static constexpr uint32_t kVmod = kBase + 0x00;
  static constexpr uint32_t kDacTst = kBase + 0x62;
  static constexpr uint16_t kDacPowerDown = 0x1000;
  static constexpr unsigned kIrqSource = 7;  // irq::kVenc on the interrupt controller

  static constexpr sim::Nanos kLcdFrame = 15 * sim::kMilli;
  static constexpr sim::Nanos kNtscField = 1001 * sim::kMilli / 60;
  static constexpr sim::Nanos kPalField = 20 * sim::kMilli;
  static constexpr int kLcdWidth = 240;   // the panel's own (portrait) raster
  static constexpr int kLcdHeight = 320;

  enum class Output { kOff, kLcd, kTv, kModemCamera };

  // frame_irq pulses the encoder's source on the interrupt controller.
  Venc(sim::EventQueue& events, const Osd& osd, std::function<void()> frame_irq);
  ~Venc() override;

  void attach();  // on the bus; the frame clock starts if the encoder is enabled
  void detach();

  void set_clock(std::function<bool()> running) { clock_ = std::move(running); }
  void set_dac_clock(std::function<bool()> running) { dac_clock_ = std::move(running); }

  // Called at every frame, on the simulated clock, after the interrupt (phonesim's display).
  void on_frame(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }

  const char* name() const override { return "venc"; }
  uint16_t read16(uint32_t addr) override;
  void write16(uint32_t addr, uint16_t value) override;

  Output output() const;
  // The TV raster reaches the analogue output (a TV set on the board's TV line sees it).
  bool analog_out() const;
  bool tv_pal() const { return (regs_[0] >> 6 & 3) == 1; }
  uint64_t frames() const { return frames_; }

  // The picture of the current output as the encoder scans it now: the panel's portrait
  // raster for the LCD, the TV frame for the TV, an empty picture when off.
  Picture picture() const;
  Osd::Raster raster() const;

  // The last frame sent to the modem side's camera input (4:2:2, Cb Y0 Cr Y1); empty before
  // the first.
  const std::vector<uint8_t>& camera_frame(unsigned* width, unsigned* height) const {
    *width = camera_width_;
    *height = camera_height_;
    return camera_frame_;
  }

 private:
  bool enabled() const { return regs_[0] & 1; }
  sim::Nanos period() const;
  void schedule();
  void frame();

  sim::EventQueue& events_;
  const Osd& osd_;
  std::function<void()> frame_irq_;
  std::function<bool()> clock_;
  std::function<bool()> dac_clock_;
  std::vector<std::function<void()>> listeners_;
  std::array<uint16_t, kSize / 2> regs_{};
  sim::EventId next_ = 0;
  uint64_t frames_ = 0;
  std::vector<uint8_t> camera_frame_;
  unsigned camera_width_ = 0, camera_height_ = 0;

  void send_camera_frame();
};

}  // namespace dm340
