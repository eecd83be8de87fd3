// The image signal processor's memory path: the ISP interface reads a 4:2:2 picture (Cb Y0 Cr
// Y1) out of SDRAM, the resizer scales it and writes it back. Each job scales one rectangle:
// the firmware cuts strips and pads rows itself.
//
// Register map (16-bit; every register reads back what was written):
//   ISP interface, from 0x00031800:
//     0x00 ISPIFEN   1 enables the interface          0x02 ISPIFCFG  clock (kept)
//     0x04 ISPIPPLN  0x06 ISPILPFR  0x08 ISPILNH  0x0A ISPILNV   frame timing (kept)
//     0x0C ISIADU    0x0E ISIADL    source address - 0x900000, bits 36..21 and 20..5
//     0x10 ISIADOFS  source line offset in 32-byte units
//     0x12 ISIRSZ    32: the width registers count pixel pairs (sources of 1024 and more)
//   ISP, from 0x00031840:
//     0x00 EN        0x1A RZA_EN   1 enables the processor and the resizer
//     0x0E VPS 0x10 VSZ 0x12 HPS 0x14 HSZ    source window: size - 1
//     0x22 RZA_O_VSZ 0x26 RZA_O_HSZ          output size - 1
//     0x36 SDR_SAD_H 0x38 SDR_SAD_L          destination address - 0x900000 (high, low)
//     0x3A SDR_SJP                           destination line pitch in bytes
//     every other register (clocks, phases, steps, modes) is kept: the model takes the
//     scaling from the sizes, with a triangle filter as wide as the reduction
// A job starts when ISPIFEN, EN and RZA_EN are all 1; it ends after its processing time with
// the picture in memory and the three enables cleared, which is what the firmware polls.

#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/dm340/bus.h"
#include "platform/port/simtime.h"

namespace dm340 {

class Resizer : public BusDevice {
 public:
  static constexpr uint32_t kIspIfBase = 0x00031800;
  static constexpr uint32_t kIspBase = 0x00031840;
  static constexpr uint32_t kSize = 0xC0;  // both blocks
  enum IspIf : unsigned {
    kIspIfEn = 0x00, kIsIadU = 0x0C, kIsIadL = 0x0E, kIsIadOfs = 0x10, kIsIrSz = 0x12,
  };
  enum Isp : unsigned {
    kEn = 0x40, kVSz = 0x50, kHSz = 0x54, kRzaEn = 0x5A, kRzaOVSz = 0x62, kRzaOHSz = 0x66,
    kSdrSadH = 0x76, kSdrSadL = 0x78, kSdrSjp = 0x7A,
  };
  // Processing time: a fixed start-up and a cost per output pixel.
  static constexpr sim::Nanos kJobStart = 200 * sim::kMicro;
  static constexpr sim::Nanos kPerPixel = 5;

  explicit Resizer(sim::EventQueue& events) : events_(events) {}
  ~Resizer() override;

  void attach();
  void detach();

  const char* name() const override { return "isp"; }
  uint16_t read16(uint32_t addr) override;
  void write16(uint32_t addr, uint16_t value) override;

  uint64_t jobs() const { return jobs_; }
  bool busy() const { return pending_ != 0; }

  // The scaling itself, for tests and benchmarks: a packed 4:2:2 picture of sw x sh (rows of
  // spitch bytes) into dw x dh (rows of dpitch bytes). Widths are even.
  static void scale(const uint8_t* src, unsigned sw, unsigned sh, unsigned spitch, uint8_t* dst,
                    unsigned dw, unsigned dh, unsigned dpitch);

 private:
  uint16_t reg(unsigned offset) const { return regs_[offset / 2]; }
  void maybe_start();
  void run_job();

  sim::EventQueue& events_;
  std::array<uint16_t, kSize / 2> regs_{};
  sim::EventId pending_ = 0;
  uint64_t jobs_ = 0;
};

}  // namespace dm340
