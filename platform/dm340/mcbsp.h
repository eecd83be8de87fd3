// The ARM's own serial audio port (a McBSP at 0x60600) as the short-sound player drives it.
//
// Register map (32-bit, from 0x00060600; 16-bit accesses reach each half):
//   0x04  DXR   transmit data: the next 16-bit sample
//   0x08  SPCR  bit 0 RRST, 16 XRST, 17 XRDY (read only), 22 GRST, 23 FRST
//   0x0C  RCR, 0x10 XCR, 0x18 MCR   kept (one 16-bit word per frame is assumed)
//   0x14  SRGR  CLKGDV bits 7..0, FPER bits 27..16: a frame every
//               (CLKGDV + 1) x (FPER + 1) cycles of the port's input clock
//   0x24  PCR   bits 9 (CLKXM) and 11 (FSXM): the port drives bit clock and frame sync
// and AHB_MCBSPCTRL at 0x00060F10, the bus controller's word for the port, kept.
//
// The input clock is 4.096 MHz, so the player's SRGR 0x100F000F makes 16 kHz frames, the rate
// of the resource image's sounds. Frames run while the port's clock is enabled (clock
// controller module 46), PCR drives the frame sync and SPCR has GRST, FRST and XRST set. At a
// frame the sample written to DXR since the last one moves out, XRDY sets and interrupt 43
// (ARMCOMTX) is raised: one interrupt per frame while the firmware keeps writing, none once it
// stops (an empty DXR shifts out silence without a new XRDY edge), so an idle port costs no
// events.
//
// The samples that left go to a ring stamped with their frame; the codec's PCM input reads it
// (read()) a couple of frames behind the present, so that it never reads a frame before it
// has left.

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

#include "platform/dm340/bus.h"
#include "platform/dm340/intc.h"
#include "platform/port/simtime.h"

namespace dm340 {

class ArmMcBsp : public BusDevice {
 public:
  static constexpr uint32_t kBase = 0x00060600;
  static constexpr uint32_t kSize = 0x30;
  static constexpr uint32_t kAhbCtrl = 0x00060F10;
  static constexpr unsigned kIrq = 43;
  static constexpr unsigned kClockModule = 46;
  static constexpr uint32_t kInputClock = 4096000;
  static constexpr uint32_t kDxr = kBase + 0x04, kSpcr = kBase + 0x08, kRcr = kBase + 0x0C,
                            kXcr = kBase + 0x10, kSrgr = kBase + 0x14, kMcr = kBase + 0x18,
                            kPcr = kBase + 0x24;
  static constexpr uint32_t kRrst = 1u << 0, kXrst = 1u << 16, kXrdy = 1u << 17,
                            kGrst = 1u << 22, kFrst = 1u << 23;
  static constexpr uint32_t kClkxm = 1u << 9, kFsxm = 1u << 11;
  // How far behind the present read() ends, in frames: a frame due at the very moment of a
  // read may not have left yet.
  static constexpr uint64_t kReadLag = 2;

  ArmMcBsp(sim::EventQueue& events, Intc& intc);
  ~ArmMcBsp() override;
  ArmMcBsp(const ArmMcBsp&) = delete;
  ArmMcBsp& operator=(const ArmMcBsp&) = delete;

  void attach();
  void detach();
  // Whether the clock controller feeds the port (module 46); without it no frame runs.
  void set_clock(std::function<bool()> enabled) { clock_ = std::move(enabled); }

  // The frame rate while the port drives its frame sync, else 0.
  unsigned frame_rate() const;
  // The next `frames` samples of the output, in order, 0 where none left the port. Each call
  // goes on where the last ended; the first (or one far off the present) starts anew.
  void read(int16_t* mono, size_t frames);
  uint64_t samples_sent() const { return sent_; }
  // The last samples that left the port, oldest first (at most kTrace), for tests.
  const std::deque<int16_t>& trace() const { return trace_; }
  void clear_trace() { trace_.clear(); }

  const char* name() const override { return "mcbsp"; }
  uint16_t read16(uint32_t addr) override;
  void write16(uint32_t addr, uint16_t value) override;
  uint32_t read32(uint32_t addr) override;
  void write32(uint32_t addr, uint32_t value) override;

 private:
  static constexpr size_t kRing = 8192;
  static constexpr size_t kTrace = 65536;
  struct Slot {
    uint64_t frame = UINT64_MAX;
    int16_t sample = 0;
  };

  uint32_t reg(uint32_t addr) const;
  void set_reg(uint32_t addr, uint32_t value);
  bool running() const;
  double rate_exact() const;
  uint64_t frame_at(sim::Nanos t) const;
  void schedule_frame();
  void frame();

  sim::EventQueue& events_;
  Intc& intc_;
  std::function<bool()> clock_;
  uint32_t spcr_ = 0, rcr_ = 0, xcr_ = 0, srgr_ = 0, mcr_ = 0, pcr_ = 0, ahb_ = 0;
  uint16_t dxr_ = 0;
  bool dxr_full_ = false;
  sim::EventId next_ = 0;
  std::array<Slot, kRing> ring_{};
  uint64_t read_frame_ = 0;
  bool reading_ = false;
  uint64_t sent_ = 0;
  std::deque<int16_t> trace_;
};

}  // namespace dm340
