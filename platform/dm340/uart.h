// One of the two UARTs: a 32-character transmit FIFO feeding a shift register, a 32-character
// receive FIFO filled at line speed from the host side, and one interrupt request.
//
// Register map (16-bit, from the base: UART0 0x00030300, UART1 0x00030380):
//   0x0  data       write: a character into the transmit FIFO (dropped when it is full);
//                   read: the oldest received character in bits 7..0 with its flags
//                   (0x100 parity error, 0x200 overrun, 0x400 framing error), 0 when empty
//   0x2  bit rate   divisor: 27 MHz / (16 x (divisor + 1)) baud
//   0x4  mode       bits 4..0 frame format (kept, not used); 0x8000 receive interrupt enable,
//                   0x4000 transmit interrupt enable, 0x0400 receive time-out interrupt enable
//   0x6  rx FIFO    0x8000 clears the FIFO (reads 0); bits 9..8 trigger level 1, 4, 8, 16
//   0x8  tx FIFO    0x8000 clears the FIFO (reads 0); bits 9..8 trigger level 0, 4, 8, 16
//   0xA  line ctl   kept, no effect
//   0xC  status     read-only, see the k-bits below
//
// A character takes 10 bit times on the wire, whatever the frame format (the firmware uses
// 8N1 only). The module clock gate in the clock controller does not stop the UART.
//
// The interrupt request is a level: it is held while an enabled condition lasts (receive
// trigger, receive time-out, transmitter empty) and dropped when the driver removes it by
// reading characters, writing one, or clearing an enable.

#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <span>

#include "platform/dm340/bus.h"
#include "platform/dm340/intc.h"
#include "platform/port/simtime.h"

namespace dm340 {

class Uart : public BusDevice {
 public:
  static constexpr uint32_t kUart0Base = 0x00030300;
  static constexpr uint32_t kUart1Base = 0x00030380;
  static constexpr uint32_t kSize = 0x10;
  static constexpr unsigned kFifoDepth = 32;
  static constexpr unsigned kBitsPerChar = 10;
  static constexpr unsigned kTimeoutChars = 3;

  // Status register.
  static constexpr uint16_t kTxEmpty = 0x0001;    // transmit FIFO and shift register empty
  static constexpr uint16_t kRxData = 0x0004;     // the receive FIFO holds data
  static constexpr uint16_t kRxTimeout = 0x0100;  // data waits and nothing moved for 3 chars
  static constexpr uint16_t kTxTrigger = 0x0400;  // transmit FIFO at or below its trigger
  static constexpr uint16_t kRxTrigger = 0x0800;  // receive FIFO at or above its trigger
  // Mode register.
  static constexpr uint16_t kRxIrqEnable = 0x8000;
  static constexpr uint16_t kTxIrqEnable = 0x4000;
  static constexpr uint16_t kTimeoutIrqEnable = 0x0400;
  // FIFO control registers.
  static constexpr uint16_t kFifoClear = 0x8000;
  // Flags of a received character.
  static constexpr uint16_t kParityError = 0x0100;
  static constexpr uint16_t kOverrun = 0x0200;
  static constexpr uint16_t kFramingError = 0x0400;

  Uart(const char* name, uint32_t base, unsigned source, sim::EventQueue& events, Intc& intc);
  ~Uart() override;
  Uart(const Uart&) = delete;
  Uart& operator=(const Uart&) = delete;

  void attach();
  void detach();

  const char* name() const override { return name_; }
  uint16_t read16(uint32_t addr) override;
  void write16(uint32_t addr, uint16_t value) override;

  // Host side. The callback gets each character when its stop bit ends. inject() puts bytes
  // on the receive wire: they arrive one character time apart from now, each with the given
  // flags (kParityError, kFramingError); call it from an event (post() from other threads).
  void on_transmit(std::function<void(uint8_t)> fn) { on_transmit_ = std::move(fn); }
  void inject(std::span<const uint8_t> bytes, uint16_t flags = 0);

  size_t rx_backlog() const { return rx_wire_.size(); }
  sim::Nanos char_time() const;
  uint16_t status() const;
  bool irq_requested() const { return request_; }
  uint64_t tx_dropped() const { return tx_dropped_; }

 private:
  // Characters back to back keep exact line timing: the n-th of a run ends at
  // start + n character times, computed without rounding each one.
  struct Run {
    sim::Nanos start = 0;
    uint64_t chars = 0;
    uint16_t divisor = 0;
  };
  sim::Nanos next_char_end(Run& run, bool continuing) const;

  void start_char(bool continuing);
  void char_sent();
  void char_arrived();
  void restart_timeout();
  unsigned rx_trigger() const;
  unsigned tx_trigger() const;
  void update_request();

  const char* name_;
  uint32_t base_;
  unsigned source_;
  sim::EventQueue& events_;
  Intc& intc_;
  std::function<void(uint8_t)> on_transmit_;

  uint16_t divisor_ = 0;
  uint16_t mode_ = 0;
  uint16_t rx_control_ = 0;
  uint16_t tx_control_ = 0;
  uint16_t line_control_ = 0;

  std::deque<uint8_t> tx_fifo_;
  bool shifting_ = false;
  uint8_t shift_ = 0;
  Run tx_run_;
  sim::EventId tx_event_ = 0;
  uint64_t tx_dropped_ = 0;

  std::deque<uint16_t> rx_wire_;   // injected, not yet arrived: character | flags
  std::deque<uint16_t> rx_fifo_;
  Run rx_run_;
  sim::EventId rx_event_ = 0;
  bool timed_out_ = false;
  sim::EventId timeout_event_ = 0;

  bool request_ = false;
};

}  // namespace dm340
