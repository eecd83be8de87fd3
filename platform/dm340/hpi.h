// The host port (HPI): the ARM's way into the DSP.
//
//   0x40000..0x5FFFF  window onto the DSP's 64K words of memory: DSP word w at 0x40000 + 2 w
//   0x30600           HPIB_CTRL, the control word: INT0N (0x0080) is the interrupt line into the
//                     DSP, active low, so a falling edge interrupts it; DRST (0x0100) is the
//                     DSP's reset, active low, and its rising edge lets the DSP run
//   0x30602           HPIB_STAT, reads 0
//   0x9E53C           AXLRST, the accelerators' reset; kept and otherwise ignored
//
// The DSP answers on interrupt 11 (an edge source). What sits behind the window is a HpiPeer
// (platform/dsp); without one the window reads 0 and the DSP never answers, as a board whose
// DSP does not run.

#pragma once

#include <cstdint>

#include "platform/dm340/bus.h"
#include "platform/dm340/intc.h"

namespace dm340 {

// The DSP as the port sees it. Calls come between firmware instructions; none may call the
// kernel.
class HpiPeer {
 public:
  virtual ~HpiPeer() = default;
  virtual uint16_t host_read(uint16_t word) = 0;
  virtual void host_write(uint16_t word, uint16_t value) = 0;
  virtual void reset_line(bool released) = 0;  // DRST changed
  virtual void interrupt() = 0;                // INT0N fell
};

class Hpi : public BusDevice {
 public:
  static constexpr uint32_t kWindowBase = 0x00040000;
  static constexpr uint32_t kWindowSize = 0x00020000;
  static constexpr uint32_t kCtrl = 0x00030600;  // HPIB_CTRL; HPIB_STAT follows
  static constexpr uint32_t kAxlrst = 0x0009E53C;
  static constexpr unsigned kIrq = 11;
  static constexpr uint16_t kInt0n = 0x0080, kDrst = 0x0100;
  static constexpr uint16_t kResetCtrl = 0x0789;  // every line inactive, the DSP running

  explicit Hpi(Intc& intc) : intc_(intc) {}
  ~Hpi() override;
  Hpi(const Hpi&) = delete;
  Hpi& operator=(const Hpi&) = delete;

  void attach();
  void detach();
  void connect(HpiPeer* peer) { peer_ = peer; }

  // The DSP's interrupt line into the ARM (the peer raises it through here).
  void interrupt_arm() { intc_.pulse(kIrq); }

  uint16_t control() const { return ctrl_; }
  uint16_t axlrst() const { return axlrst_; }

  const char* name() const override { return "hpi"; }
  uint16_t read16(uint32_t addr) override;
  void write16(uint32_t addr, uint16_t value) override;

 private:
  Intc& intc_;
  HpiPeer* peer_ = nullptr;
  uint16_t ctrl_ = kResetCtrl;
  uint16_t axlrst_ = 0;
};

}  // namespace dm340
