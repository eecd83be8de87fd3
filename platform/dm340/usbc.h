// The USB device controller: a high-speed dual-role core used here in its function role, with
// control endpoint 0, four more endpoints (1 and 3 OUT, 2 and 4 IN), four DMA channels and the
// module's control word. One side is the register bus the firmware drives; the other is the
// host port a PC model drives transaction by transaction.
//
// Register map (from 0x00060000; byte registers unless marked 16):
//   0x00 FADDR      the address the device answers to
//   0x01 POWER      0x10 high-speed mode (read-only, set by a reset at high speed), 0x20
//                   high-speed enable, 0x40 soft connect (the device shows on the bus)
//   0x02 INTRTX 16  endpoint 0 and IN endpoints' flags; cleared by reading
//   0x04 INTRRX 16  OUT endpoints' flags; cleared by reading
//   0x06 INTRTXE 16, 0x08 INTRRXE 16   enables
//   0x0A INTRUSB    0x01 suspend, 0x02 resume, 0x04 reset, 0x08 start of frame, 0x20
//                   disconnect; cleared by reading.  0x0B INTRUSBE its enables
//   0x0C FRAME 16   0x0E INDEX (selects the endpoint of 0x10..0x1F and 0x62..0x67)
//   0x0F TESTMODE   0x01 J, 0x02 K, 0x04 SE0/NAK, 0x08 test packet (sends what FIFO0 holds)
//   0x10 TXMAXP 16, 0x12 CSR0 / TXCSR 16, 0x14 RXMAXP 16, 0x16 RXCSR 16,
//   0x18 COUNT0 / RXCOUNT 16 (read-only), 0x1A..0x1D types and intervals (kept)
//   0x20 + 4n FIFOn  pushes (write) or pops (read) 1, 2 or 4 bytes per access
//   0x60 DEVCTL, 0x62 TXFIFOSZ, 0x63 RXFIFOSZ, 0x64 TXFIFOADD 16, 0x66 RXFIFOADD 16
//   0x200 DMAINTR 32 (cleared by reading), channel k = 1..4 at 0x204 + 16 (k - 1):
//         CNTL 32 (bit 0 start, cleared when done; 0x2 IN; endpoint in bits 7..4; 0x100
//         bus error), ADDR 32 (advances), COUNT 32
//   0x300 USBCNTL 16  kept
//
// Endpoint 0 control and status (CSR0): 0x01 RxPktRdy, 0x02 TxPktRdy, 0x04 SentStall,
// 0x08 DataEnd, 0x10 SetupEnd, 0x20 SendStall, 0x40 ServicedRxPktRdy, 0x80 ServicedSetupEnd,
// 0x100 FlushFIFO. IN (TXCSR): 0x01 TxPktRdy, 0x08 FlushFIFO, 0x10 SendStall, 0x20 SentStall,
// 0x40 ClrDataTog. OUT (RXCSR): 0x01 RxPktRdy (written 0 releases the packet), 0x10
// FlushFIFO, 0x20 SendStall, 0x40 SentStall, 0x80 ClrDataTog. Status bits the hardware sets
// are cleared by writing them 0; the high bytes are kept as written.
//
// Endpoint 0's status stages: after DataEnd with a last IN packet the host's zero-length OUT
// completes the transfer; after DataEnd alone (a request without data or the end of a control
// write) the host's IN gets a zero-length packet. Either completion raises endpoint 0's flag,
// as does every packet that leaves or arrives, a stall sent, and a SETUP.
//
// The interrupt (source 14) pulses whenever an enabled flag is set, or an enable is written
// while its flag is pending. The cable's detection line is the board's (GIO 7), not ours.

#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/dm340/bus.h"
#include "platform/dm340/bus_run.h"
#include "platform/port/usb_bus.h"

namespace dm340 {

using UsbHandshake = usbbus::Handshake;

class UsbController : public BusDevice, public BusFifo, public usbbus::DevicePort {
 public:
  static constexpr uint32_t kBase = 0x00060000;
  static constexpr uint32_t kSize = 0x400;
  static constexpr unsigned kIrq = 14;
  static constexpr unsigned kEndpoints = 5;

  explicit UsbController(std::function<void()> pulse_irq);
  UsbController(const UsbController&) = delete;
  UsbController& operator=(const UsbController&) = delete;

  void attach();
  void detach();

  const char* name() const override { return "usb"; }
  uint8_t read8(uint32_t addr) override;
  void write8(uint32_t addr, uint8_t value) override;
  uint16_t read16(uint32_t addr) override;
  void write16(uint32_t addr, uint16_t value) override;
  uint32_t read32(uint32_t addr) override;
  void write32(uint32_t addr, uint32_t value) override;

  // Host side. The device is on the bus while the cable is in and soft connect is set;
  // on_attach hears every change of that. Tokens to another address, or to a device that is
  // not on the bus, get no answer.
  void set_cable(bool present) override;
  bool cable() const { return cable_; }
  bool attached() const override;
  void on_attach(std::function<void(bool attached)> fn) override { on_attach_ = std::move(fn); }
  // It says when the firmware has changed what an endpoint answers (a packet loaded or
  // released, a stall set or cleared) or a DMA channel has run: a token refused with NAK may be
  // taken then, and not before.
  bool tells_endpoint_changes() const override { return true; }
  void on_endpoint_change(std::function<void()> fn) override { on_endpoint_change_ = std::move(fn); }
  // A bus reset; a high-speed host and the device's high-speed enable make it high speed.
  // Answers whether the device now runs at high speed.
  bool bus_reset(bool high_speed_host) override;
  bool high_speed() const { return power_ & kPowerHsMode; }
  void suspend();
  void resume();
  UsbHandshake setup(uint8_t address, std::span<const uint8_t> packet) override;
  UsbHandshake in(uint8_t address, uint8_t endpoint, std::vector<uint8_t>* data) override;
  UsbHandshake out(uint8_t address, uint8_t endpoint, std::span<const uint8_t> data) override;

  // For tests: the recent transactions, one line each ("SETUP 0.0 8006000100001200 ACK"), the bytes
  // waiting in endpoint 0's transmit FIFO, and TESTMODE.
  // The lines are made here, from the records each transaction keeps.
  std::vector<std::string> trace() const;
  // The transactions the device has taken or given (answered ACK), ever.
  uint64_t acknowledged() const { return acknowledged_; }
  void clear_trace() { trace_.clear(); }
  // The endpoint FIFOs' word runs: each word only moves bytes, so every run may go at once.
  bool can_run16(uint32_t, uint32_t, bool) const override { return false; }
  void read16_run(uint32_t, uint16_t*, uint32_t) override {}
  void write16_run(uint32_t, const uint16_t*, uint32_t) override {}
  bool can_run32(uint32_t, uint32_t, bool) const override { return true; }
  void read32_run(uint32_t addr, uint32_t* out, uint32_t count) override;
  void write32_run(uint32_t addr, const uint32_t* in, uint32_t count) override;
  const std::vector<uint8_t>& fifo0_tx() const { return ep_[0].tx; }
  uint8_t testmode() const { return testmode_; }
  uint8_t address() const { return faddr_; }
  uint16_t usbcntl() const { return usbcntl_; }

  static constexpr std::size_t kTraceLimit = 8192;
  static constexpr uint8_t kPowerHsMode = 0x10;
  static constexpr uint8_t kPowerHsEnable = 0x20;
  static constexpr uint8_t kPowerSoftConnect = 0x40;

 private:
  // A received packet, read from its front.
  struct RxFifo {
    std::vector<uint8_t> bytes;
    std::size_t at = 0;
    bool empty() const { return at == bytes.size(); }
    void clear() {
      bytes.clear();
      at = 0;
    }
    void assign(std::span<const uint8_t> d) {
      bytes.assign(d.begin(), d.end());
      at = 0;
    }
    // Up to `n` bytes into `out`; how many there were.
    std::size_t take(uint8_t* out, std::size_t n) {
      n = std::min(n, bytes.size() - at);
      std::copy_n(bytes.data() + at, n, out);
      at += n;
      return n;
    }
  };
  struct Endpoint {
    std::vector<uint8_t> tx;     // IN data (endpoint 0: both directions use tx and rx)
    RxFifo rx;
    bool tx_ready = false;
    bool rx_ready = false;
    bool tx_send_stall = false, tx_sent_stall = false;
    bool rx_send_stall = false, rx_sent_stall = false;
    uint8_t txcsr_hi = 0, rxcsr_hi = 0;
    uint16_t txmaxp = 0, rxmaxp = 0;
    uint16_t rx_count = 0;
    std::array<uint8_t, 4> types{};  // 0x1A..0x1D
    uint8_t txfifosz = 0, rxfifosz = 0;
    uint16_t txfifoadd = 0, rxfifoadd = 0;
  };
  struct DmaChannel {
    uint32_t cntl = 0, addr = 0, count = 0;
  };
  enum class Ep0Phase { kIdle, kStatusOut };

  Endpoint& selected() { return ep_[index_ < kEndpoints ? index_ : 0]; }
  uint8_t read_indexed(uint32_t off);
  void write_indexed(uint32_t off, uint8_t v);
  uint8_t csr0_low() const;
  void write_csr0_low(uint8_t v);
  void write_txcsr_low(Endpoint& e, uint8_t v);
  void write_rxcsr_low(Endpoint& e, uint8_t v);
  void fifo_push(unsigned ep, uint32_t value, unsigned bytes);
  uint32_t fifo_pop(unsigned ep, unsigned bytes);
  void dma_write(uint32_t off, uint32_t value, uint32_t mask);
  void dma_run(unsigned ch);
  void dma_copy(unsigned ch);
  void flag_tx(unsigned ep);
  bool ep0_take_stall();
  static void take_tx(Endpoint& e, std::vector<uint8_t>* data);
  static void fill_rx(Endpoint& e, std::span<const uint8_t> data);
  void flag_rx(unsigned ep);
  void flag_usb(uint8_t bits);
  void update_irq();  // an enable written while its flag waits
  uint32_t host_view() const;
  void attach_changed(bool before);
  bool answers(uint8_t address) const;
  void log(const char* kind, uint8_t address, uint8_t ep, std::span<const uint8_t> data,
           UsbHandshake h);

  std::function<void()> pulse_irq_;
  std::function<void(bool)> on_attach_;
  std::function<void()> on_endpoint_change_;
  bool cable_ = false;
  uint8_t faddr_ = 0;
  uint8_t power_ = kPowerHsEnable;
  uint16_t intrtx_ = 0, intrrx_ = 0, intrtxe_ = 0, intrrxe_ = 0;
  uint8_t intrusb_ = 0, intrusbe_ = 0;
  uint16_t frame_ = 0;
  uint8_t index_ = 0;
  uint8_t testmode_ = 0;
  uint8_t devctl_ = 0;
  uint16_t usbcntl_ = 0;
  uint32_t dmaintr_ = 0;
  std::array<DmaChannel, 4> dma_{};
  std::array<Endpoint, kEndpoints> ep_{};
  // Endpoint 0 beyond its FIFO: SETUP received and not serviced is rx_ready; these are the
  // rest of CSR0.
  bool ep0_data_end_ = false;
  bool ep0_setup_end_ = false;
  bool ep0_send_stall_ = false;
  bool ep0_sent_stall_ = false;
  bool ep0_last_in_ = false;  // the packet waiting in FIFO0 carries DataEnd
  Ep0Phase ep0_phase_ = Ep0Phase::kIdle;
  // One transaction as the trace keeps it (a bus reset has no address: kind says which).
  struct TraceRecord {
    const char* kind = "";
    bool reset = false;
    uint8_t address = 0;
    uint8_t endpoint = 0;
    uint8_t kept = 0;  // of bytes, the first ones of the packet
    uint8_t bytes[16] = {};
    uint32_t size = 0;
    UsbHandshake handshake = UsbHandshake::kNoAnswer;
  };
  std::vector<TraceRecord> trace_;
  uint64_t acknowledged_ = 0;
};

}  // namespace dm340
