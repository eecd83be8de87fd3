// The camera input (CCD controller): takes the image sensor's 4:2:2 frames, cuts its window out
// of each, writes it into SDRAM and raises its frame interrupt (VD0) at every frame boundary.
//
// Register map (16-bit, from 0x00030700; every register reads back what was written):
//   0x00 SYNCEN  bit 0 sync: frames are seen and VD0 comes; bit 1 memory writes
//   0x02 MODESET kept (the power-down code saves and restores it)
//   0x0C SPH     first pixel of the window      0x0E NPH   window width in bytes - 1
//   0x10 SLV0    0x12 SLV1   first line (fields 0 and 1; frames use SLV0)
//   0x14 NLV     window height - 1
//   0x16 HSIZE   line offset in memory, 32-byte units (0: the window's own width)
//   0x18 STADRH  0x1A STADRL   frame address - 0x900000 in 32-byte units (high, low 16 bits)
// A window reaching past the frame is cut at its edge.
//
// The address and the write enable are double-buffered as on the chip: what the registers hold
// at a frame boundary is where, and whether, the frame starting then is written. So a frame
// handler that moves the address at VD n moves the frame that ends at VD n + 2, and one that
// turns writes off at VD n still gets the frame being written now.

#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/dm340/bus.h"

namespace dm340 {

class CameraInput : public BusDevice {
 public:
  static constexpr uint32_t kBase = 0x00030700;
  static constexpr uint32_t kSize = 0x40;
  static constexpr unsigned kIrqVd0 = 4;
  enum Reg : unsigned {
    kSyncEn = 0x00, kModeSet = 0x02, kSph = 0x0C, kNph = 0x0E, kSlv0 = 0x10, kSlv1 = 0x12,
    kNlv = 0x14, kHSize = 0x16, kStAdrH = 0x18, kStAdrL = 0x1A,
  };
  static constexpr uint16_t kSync = 0x1, kWrite = 0x2;

  explicit CameraInput(std::function<void()> vd0) : vd0_(std::move(vd0)) {}

  void attach();
  void detach();

  // A frame from the sensor has ended (4:2:2 Cb Y0 Cr Y1, width x height).
  void frame(const std::vector<uint8_t>& cbycry, unsigned width, unsigned height);

  const char* name() const override { return "ccdc"; }
  uint16_t read16(uint32_t addr) override;
  void write16(uint32_t addr, uint16_t value) override;

  uint64_t frames_written() const { return written_; }
  uint64_t vd0_count() const { return vd0_count_; }

 private:
  uint16_t reg(unsigned offset) const { return regs_[offset / 2]; }
  uint32_t address_register() const;
  void latch();

  std::function<void()> vd0_;
  std::array<uint16_t, kSize / 2> regs_{};
  bool writing_ = false;   // latched at the last boundary
  uint32_t address_ = 0;   // latched at the last boundary
  uint64_t written_ = 0;
  uint64_t vd0_count_ = 0;
};

}  // namespace dm340
