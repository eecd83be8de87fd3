// The USB controller model. Register side effects happen in place; the host port's
// transactions run from the PC model's events and answer at once, so the time a packet takes
// on the wire is the host's to spend.

#include "platform/dm340/usbc.h"

#include <algorithm>
#include <bit>
#include <cstdio>

namespace dm340 {

namespace {

constexpr uint32_t kFaddr = 0x00, kPower = 0x01, kIntrTx = 0x02, kIntrRx = 0x04;
constexpr uint32_t kIntrTxE = 0x06, kIntrRxE = 0x08, kIntrUsb = 0x0A, kIntrUsbE = 0x0B;
constexpr uint32_t kFrame = 0x0C, kIndex = 0x0E, kTestMode = 0x0F;
constexpr uint32_t kFifo0 = 0x20, kFifoEnd = 0x20 + 4 * UsbController::kEndpoints;
constexpr uint32_t kDevCtl = 0x60;
constexpr uint32_t kDmaIntr = 0x200, kDmaFirst = 0x204, kDmaEnd = 0x204 + 4 * 16;
constexpr uint32_t kUsbCntl = 0x300;

constexpr uint8_t kRxPktRdy = 0x01, kTxPktRdy = 0x02, kSentStall0 = 0x04, kDataEnd = 0x08;
constexpr uint8_t kSetupEnd = 0x10, kSendStall0 = 0x20, kServicedRx = 0x40,
                  kServicedSetupEnd = 0x80;
constexpr uint8_t kTxFlush = 0x08, kTxSendStall = 0x10, kTxSentStall = 0x20;
constexpr uint8_t kRxFlush = 0x10, kRxSendStall = 0x20, kRxSentStall = 0x40;

constexpr uint8_t kUsbSuspend = 0x01, kUsbResume = 0x02, kUsbReset = 0x04,
                  kUsbDisconnect = 0x20;

constexpr uint32_t kDmaStart = 0x1, kDmaIn = 0x2, kDmaBusError = 0x100;

const char* handshake_name(UsbHandshake h) {
  switch (h) {
    case UsbHandshake::kAck: return "ACK";
    case UsbHandshake::kNak: return "NAK";
    case UsbHandshake::kStall: return "STALL";
    case UsbHandshake::kNoAnswer: return "none";
  }
  return "?";
}

}  // namespace

UsbController::UsbController(std::function<void()> pulse_irq)
    : pulse_irq_(std::move(pulse_irq)) {}

void UsbController::attach() {
  bus_attach(kBase, kSize, this);
  for (unsigned ep = 0; ep < kEndpoints; ++ep) bus_attach_fifo(kBase + kFifo0 + 4 * ep, this, this);
}
void UsbController::detach() {
  bus_detach_fifo(this);
  bus_detach(this);
}

void UsbController::read32_run(uint32_t addr, uint32_t* out, uint32_t count) {
  // The words are the FIFO's bytes in order, lowest first, as a little-endian host lays them
  // out; past its end they read as 0.
  static_assert(std::endian::native == std::endian::little);
  auto* bytes = reinterpret_cast<uint8_t*>(out);
  const std::size_t n = ep_[(addr - kBase - kFifo0) / 4].rx.take(bytes, std::size_t{count} * 4);
  std::fill(bytes + n, bytes + std::size_t{count} * 4, uint8_t{0});
}

void UsbController::write32_run(uint32_t addr, const uint32_t* in, uint32_t count) {
  std::vector<uint8_t>& tx = ep_[(addr - kBase - kFifo0) / 4].tx;
  const std::size_t at = tx.size();
  tx.resize(at + std::size_t{count} * 4);
  uint8_t* p = tx.data() + at;
  for (uint32_t i = 0; i < count; ++i, p += 4) {
    p[0] = static_cast<uint8_t>(in[i]);
    p[1] = static_cast<uint8_t>(in[i] >> 8);
    p[2] = static_cast<uint8_t>(in[i] >> 16);
    p[3] = static_cast<uint8_t>(in[i] >> 24);
  }
}

// ---- The register side -------------------------------------------------------------------

uint8_t UsbController::read8(uint32_t addr) {
  const uint32_t off = addr - kBase;
  if (off >= kFifo0 && off < kFifoEnd) return static_cast<uint8_t>(fifo_pop((off - kFifo0) / 4, 1));
  if ((off >= 0x10 && off < 0x20) || (off >= 0x62 && off < 0x68)) return read_indexed(off);
  if (off >= kDmaIntr && off < kDmaEnd) {
    const uint32_t word = read32(kBase + (off & ~3u));
    return static_cast<uint8_t>(word >> (8 * (off & 3)));
  }
  switch (off) {
    case kFaddr: return faddr_;
    case kPower: return power_;
    case kIntrTx: {
      const uint8_t v = intrtx_ & 0xFF;
      intrtx_ &= 0xFF00;
      return v;
    }
    case kIntrTx + 1: {
      const uint8_t v = intrtx_ >> 8;
      intrtx_ &= 0x00FF;
      return v;
    }
    case kIntrRx: {
      const uint8_t v = intrrx_ & 0xFF;
      intrrx_ &= 0xFF00;
      return v;
    }
    case kIntrRx + 1: {
      const uint8_t v = intrrx_ >> 8;
      intrrx_ &= 0x00FF;
      return v;
    }
    case kIntrTxE: return intrtxe_ & 0xFF;
    case kIntrTxE + 1: return intrtxe_ >> 8;
    case kIntrRxE: return intrrxe_ & 0xFF;
    case kIntrRxE + 1: return intrrxe_ >> 8;
    case kIntrUsb: {
      const uint8_t v = intrusb_;
      intrusb_ = 0;
      return v;
    }
    case kIntrUsbE: return intrusbe_;
    case kFrame: return frame_ & 0xFF;
    case kFrame + 1: return frame_ >> 8;
    case kIndex: return index_;
    case kTestMode: return testmode_;
    case kDevCtl: return devctl_;
    case kUsbCntl: return usbcntl_ & 0xFF;
    case kUsbCntl + 1: return usbcntl_ >> 8;
    default: return 0;
  }
}

void UsbController::write8(uint32_t addr, uint8_t v) {
  const uint32_t off = addr - kBase;
  if (off >= kFifo0 && off < kFifoEnd) return fifo_push((off - kFifo0) / 4, v, 1);
  if ((off >= 0x10 && off < 0x20) || (off >= 0x62 && off < 0x68)) return write_indexed(off, v);
  if (off >= kDmaIntr && off < kDmaEnd) {
    const unsigned shift = 8 * (off & 3);
    return dma_write(off & ~3u, uint32_t{v} << shift, 0xFFu << shift);
  }
  const bool was_attached = attached();
  switch (off) {
    case kFaddr: faddr_ = v & 0x7F; break;
    case kPower:
      power_ = static_cast<uint8_t>((power_ & kPowerHsMode) | (v & ~kPowerHsMode));
      attach_changed(was_attached);
      break;
    case kIntrTxE: intrtxe_ = (intrtxe_ & 0xFF00) | v; update_irq(); break;
    case kIntrTxE + 1: intrtxe_ = static_cast<uint16_t>((intrtxe_ & 0xFF) | v << 8); update_irq(); break;
    case kIntrRxE: intrrxe_ = (intrrxe_ & 0xFF00) | v; update_irq(); break;
    case kIntrRxE + 1: intrrxe_ = static_cast<uint16_t>((intrrxe_ & 0xFF) | v << 8); update_irq(); break;
    case kIntrUsbE: intrusbe_ = v; update_irq(); break;
    case kIndex: index_ = v & 0x0F; break;
    case kTestMode:
      testmode_ = v;
      // The test packet goes out again and again from what FIFO0 holds; the host sees no
      // transactions any more.
      break;
    case kDevCtl: devctl_ = v; break;
    case kUsbCntl: usbcntl_ = (usbcntl_ & 0xFF00) | v; break;
    case kUsbCntl + 1: usbcntl_ = static_cast<uint16_t>((usbcntl_ & 0xFF) | v << 8); break;
    default: break;
  }
}

uint16_t UsbController::read16(uint32_t addr) {
  const uint32_t off = addr - kBase;
  if (off >= kFifo0 && off < kFifoEnd) return static_cast<uint16_t>(fifo_pop((off - kFifo0) / 4, 2));
  const uint8_t lo = read8(addr);
  const uint8_t hi = read8(addr + 1);
  return static_cast<uint16_t>(lo | hi << 8);
}

void UsbController::write16(uint32_t addr, uint16_t value) {
  const uint32_t off = addr - kBase;
  if (off >= kFifo0 && off < kFifoEnd) return fifo_push((off - kFifo0) / 4, value, 2);
  write8(addr, value & 0xFF);
  write8(addr + 1, value >> 8);
}

uint32_t UsbController::read32(uint32_t addr) {
  const uint32_t off = addr - kBase;
  if (off >= kFifo0 && off < kFifoEnd) return fifo_pop((off - kFifo0) / 4, 4);
  if (off == kDmaIntr) {
    const uint32_t v = dmaintr_;
    dmaintr_ = 0;
    return v;
  }
  if (off >= kDmaFirst && off < kDmaEnd) {
    const DmaChannel& c = dma_[(off - kDmaFirst) / 16];
    switch ((off - kDmaFirst) % 16) {
      case 0: return c.cntl;
      case 4: return c.addr;
      case 8: return c.count;
      default: return 0;
    }
  }
  return read16(addr) | uint32_t{read16(addr + 2)} << 16;
}

void UsbController::write32(uint32_t addr, uint32_t value) {
  const uint32_t off = addr - kBase;
  if (off >= kFifo0 && off < kFifoEnd) return fifo_push((off - kFifo0) / 4, value, 4);
  if (off >= kDmaIntr && off < kDmaEnd) return dma_write(off, value, 0xFFFFFFFFu);
  write16(addr, value & 0xFFFF);
  write16(addr + 2, value >> 16);
}

uint8_t UsbController::csr0_low() const {
  const Endpoint& e = ep_[0];
  uint8_t v = 0;
  if (e.rx_ready) v |= kRxPktRdy;
  if (e.tx_ready) v |= kTxPktRdy;
  if (ep0_sent_stall_) v |= kSentStall0;
  if (ep0_data_end_) v |= kDataEnd;
  if (ep0_setup_end_) v |= kSetupEnd;
  if (ep0_send_stall_) v |= kSendStall0;
  return v;
}

uint8_t UsbController::read_indexed(uint32_t off) {
  Endpoint& e = selected();
  const bool ep0 = index_ == 0;
  switch (off) {
    case 0x10: return e.txmaxp & 0xFF;
    case 0x11: return e.txmaxp >> 8;
    case 0x12:
      if (ep0) return csr0_low();
      return static_cast<uint8_t>((e.tx_ready ? 0x01 : 0) | (!e.tx.empty() ? 0x02 : 0) |
                                  (e.tx_send_stall ? kTxSendStall : 0) |
                                  (e.tx_sent_stall ? kTxSentStall : 0));
    case 0x13: return ep0 ? 0 : e.txcsr_hi;
    case 0x14: return e.rxmaxp & 0xFF;
    case 0x15: return e.rxmaxp >> 8;
    case 0x16:
      if (ep0) return 0;
      return static_cast<uint8_t>((e.rx_ready ? 0x01 : 0) | (e.rx_send_stall ? kRxSendStall : 0) |
                                  (e.rx_sent_stall ? kRxSentStall : 0));
    case 0x17: return ep0 ? 0 : e.rxcsr_hi;
    case 0x18: return e.rx_ready ? e.rx_count & 0xFF : 0;
    case 0x19: return e.rx_ready ? e.rx_count >> 8 : 0;
    case 0x1A: case 0x1B: case 0x1C: case 0x1D: return e.types[off - 0x1A];
    case 0x62: return e.txfifosz;
    case 0x63: return e.rxfifosz;
    case 0x64: return e.txfifoadd & 0xFF;
    case 0x65: return e.txfifoadd >> 8;
    case 0x66: return e.rxfifoadd & 0xFF;
    case 0x67: return e.rxfifoadd >> 8;
    default: return 0;
  }
}

void UsbController::write_indexed(uint32_t off, uint8_t v) {
  Endpoint& e = selected();
  const bool ep0 = index_ == 0;
  const uint32_t before = on_endpoint_change_ ? host_view() : 0;
  switch (off) {
    case 0x10: e.txmaxp = (e.txmaxp & 0xFF00) | v; break;
    case 0x11: e.txmaxp = static_cast<uint16_t>((e.txmaxp & 0xFF) | v << 8); break;
    case 0x12:
      if (ep0) write_csr0_low(v);
      else write_txcsr_low(e, v);
      break;
    case 0x13:
      if (ep0) {
        if (v & 0x01) {  // FlushFIFO: what was loaded for the host is dropped
          e.tx.clear();
          e.tx_ready = false;
          ep0_last_in_ = false;
        }
      } else {
        e.txcsr_hi = v;
      }
      break;
    case 0x14: e.rxmaxp = (e.rxmaxp & 0xFF00) | v; break;
    case 0x15: e.rxmaxp = static_cast<uint16_t>((e.rxmaxp & 0xFF) | v << 8); break;
    case 0x16:
      if (!ep0) write_rxcsr_low(e, v);
      break;
    case 0x17:
      if (!ep0) e.rxcsr_hi = v;
      break;
    case 0x1A: case 0x1B: case 0x1C: case 0x1D: e.types[off - 0x1A] = v; break;
    case 0x62: e.txfifosz = v; break;
    case 0x63: e.rxfifosz = v; break;
    case 0x64: e.txfifoadd = (e.txfifoadd & 0xFF00) | v; break;
    case 0x65: e.txfifoadd = static_cast<uint16_t>((e.txfifoadd & 0xFF) | v << 8); break;
    case 0x66: e.rxfifoadd = (e.rxfifoadd & 0xFF00) | v; break;
    case 0x67: e.rxfifoadd = static_cast<uint16_t>((e.rxfifoadd & 0xFF) | v << 8); break;
    default: break;
  }
  if (on_endpoint_change_ && (off == 0x12 || off == 0x13 || off == 0x16) &&
      host_view() != before) {
    on_endpoint_change_();
  }
}

// What the answer to the host's next token on any endpoint depends on, a bit each: a write
// that leaves all of it as it was (a mode bit, a DMA request enable, a packet released that
// was not there) changes no answer, and the host is not told of it.
uint32_t UsbController::host_view() const {
  uint32_t v = 0;
  for (const Endpoint& e : ep_) {
    v = v << 4 | (e.tx_ready ? 1u : 0u) | (e.rx_ready ? 2u : 0u) | (e.tx_send_stall ? 4u : 0u) |
        (e.rx_send_stall ? 8u : 0u);
  }
  v = v << 1 | (ep0_data_end_ ? 1u : 0u);
  v = v << 1 | (ep0_send_stall_ ? 1u : 0u);
  v = v << 1 | (ep0_last_in_ ? 1u : 0u);
  v = v << 1 | (ep0_phase_ == Ep0Phase::kStatusOut ? 1u : 0u);
  return v;
}

void UsbController::write_csr0_low(uint8_t v) {
  Endpoint& e = ep_[0];
  if (!(v & kSentStall0)) ep0_sent_stall_ = false;
  if (v & kServicedSetupEnd) ep0_setup_end_ = false;
  if (v & kServicedRx) {
    e.rx.clear();
    e.rx_ready = false;
  }
  ep0_send_stall_ = v & kSendStall0;
  if (v & kTxPktRdy) {
    e.tx_ready = true;
    ep0_last_in_ = v & kDataEnd;
  } else if (v & kDataEnd) {
    ep0_data_end_ = true;  // a status stage IN follows
  }
}

void UsbController::write_txcsr_low(Endpoint& e, uint8_t v) {
  if (v & kTxFlush) {
    e.tx.clear();
    e.tx_ready = false;
  } else if (v & 0x01) {
    e.tx_ready = true;
  }
  e.tx_send_stall = v & kTxSendStall;
  if (!(v & kTxSentStall)) e.tx_sent_stall = false;
}

void UsbController::write_rxcsr_low(Endpoint& e, uint8_t v) {
  if ((v & kRxFlush) || !(v & 0x01)) {
    e.rx.clear();
    e.rx_ready = false;
    e.rx_count = 0;
  }
  e.rx_send_stall = v & kRxSendStall;
  if (!(v & kRxSentStall)) e.rx_sent_stall = false;
}

void UsbController::fifo_push(unsigned ep, uint32_t value, unsigned bytes) {
  std::vector<uint8_t>& tx = ep_[ep].tx;
  const std::size_t at = tx.size();
  tx.resize(at + bytes);
  for (unsigned i = 0; i < bytes; ++i) tx[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t UsbController::fifo_pop(unsigned ep, unsigned bytes) {
  uint8_t b[4] = {};
  ep_[ep].rx.take(b, bytes);
  return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}

// ---- DMA: a started channel finishes before the write that started it returns ------------

void UsbController::dma_write(uint32_t off, uint32_t value, uint32_t mask) {
  if (off == kDmaIntr) return;
  if (off < kDmaFirst || off >= kDmaEnd) return;
  const unsigned ch = (off - kDmaFirst) / 16;
  DmaChannel& c = dma_[ch];
  uint32_t* reg = nullptr;
  switch ((off - kDmaFirst) % 16) {
    case 0: reg = &c.cntl; break;
    case 4: reg = &c.addr; break;
    case 8: reg = &c.count; break;
    default: return;
  }
  *reg = (*reg & ~mask) | (value & mask);
  if (reg == &c.cntl && (c.cntl & kDmaStart)) dma_run(ch);
}

void UsbController::dma_run(unsigned ch) {
  dma_copy(ch);
  if (on_endpoint_change_) on_endpoint_change_();
}

void UsbController::dma_copy(unsigned ch) {
  DmaChannel& c = dma_[ch];
  const unsigned ep = (c.cntl >> 4) & 0xF;
  c.cntl &= ~(kDmaStart | kDmaBusError);
  // Below the first page lies nothing a transfer may use: a bad address is a bus error.
  if (ep == 0 || ep >= kEndpoints || c.addr < 0x1000) {
    c.cntl |= kDmaBusError;
    dmaintr_ |= 1u << ch;
    return;
  }
  Endpoint& e = ep_[ep];
  auto* mem = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(c.addr));
  if (c.cntl & kDmaIn) {
    e.tx.insert(e.tx.end(), mem, mem + c.count);
    c.addr += c.count;
    c.count = 0;
    e.tx_ready = true;
  } else {
    if (!e.rx_ready) {
      c.cntl |= kDmaBusError;
      dmaintr_ |= 1u << ch;
      return;
    }
    const auto n = static_cast<uint32_t>(e.rx.take(mem, c.count));
    c.addr += n;
    c.count -= n;
    // The packet is released as the copy ends, and the endpoint's flag says so.
    e.rx.clear();
    e.rx_ready = false;
    e.rx_count = 0;
    flag_rx(ep);
  }
  dmaintr_ |= 1u << ch;
}

// ---- Interrupts ---------------------------------------------------------------------------

void UsbController::flag_tx(unsigned ep) {
  intrtx_ |= static_cast<uint16_t>(1u << ep);
  if (intrtxe_ & (1u << ep)) pulse_irq_();
}

void UsbController::flag_rx(unsigned ep) {
  intrrx_ |= static_cast<uint16_t>(1u << ep);
  if (intrrxe_ & (1u << ep)) pulse_irq_();
}

void UsbController::flag_usb(uint8_t bits) {
  intrusb_ |= bits;
  if (intrusbe_ & bits) pulse_irq_();
}

void UsbController::update_irq() {
  if ((intrtx_ & intrtxe_) || (intrrx_ & intrrxe_) || (intrusb_ & intrusbe_)) pulse_irq_();
}

// ---- The host side ------------------------------------------------------------------------

bool UsbController::attached() const { return cable_ && (power_ & kPowerSoftConnect); }

void UsbController::attach_changed(bool before) {
  const bool now = attached();
  if (now == before) return;
  if (!now) {
    power_ &= static_cast<uint8_t>(~kPowerHsMode);
    flag_usb(kUsbDisconnect);
  }
  if (on_attach_) on_attach_(now);
}

void UsbController::set_cable(bool present) {
  const bool before = attached();
  cable_ = present;
  attach_changed(before);
}

bool UsbController::bus_reset(bool high_speed_host) {
  if (!attached()) return false;
  faddr_ = 0;
  testmode_ = 0;
  for (Endpoint& e : ep_) {
    e.tx.clear();
    e.rx.clear();
    e.tx_ready = e.rx_ready = false;
    e.tx_send_stall = e.tx_sent_stall = e.rx_send_stall = e.rx_sent_stall = false;
  }
  ep0_data_end_ = ep0_setup_end_ = ep0_send_stall_ = ep0_sent_stall_ = ep0_last_in_ = false;
  ep0_phase_ = Ep0Phase::kIdle;
  if (high_speed_host && (power_ & kPowerHsEnable)) power_ |= kPowerHsMode;
  else power_ &= static_cast<uint8_t>(~kPowerHsMode);
  TraceRecord r;
  r.kind = high_speed() ? "RESET high" : "RESET full";
  r.reset = true;
  trace_.push_back(r);
  flag_usb(kUsbReset);
  return high_speed();
}

void UsbController::suspend() {
  if (attached()) flag_usb(kUsbSuspend);
}

void UsbController::resume() {
  if (attached()) flag_usb(kUsbResume);
}

bool UsbController::answers(uint8_t address) const {
  return attached() && address == faddr_ && testmode_ == 0;
}

// Every transaction is kept as a record; its line is only made when a test reads the trace.
void UsbController::log(const char* kind, uint8_t address, uint8_t ep,
                        std::span<const uint8_t> data, UsbHandshake h) {
  if (h == UsbHandshake::kAck) ++acknowledged_;
  TraceRecord r;
  r.kind = kind;
  r.address = address;
  r.endpoint = ep;
  r.kept = static_cast<uint8_t>(std::min<std::size_t>(data.size(), sizeof r.bytes));
  std::copy_n(data.begin(), r.kept, r.bytes);
  r.size = static_cast<uint32_t>(data.size());
  r.handshake = h;
  // A host polling a NAKing endpoint for long would fill memory: the older half goes.
  if (trace_.size() >= kTraceLimit) trace_.erase(trace_.begin(), trace_.begin() + kTraceLimit / 2);
  trace_.push_back(r);
}

std::vector<std::string> UsbController::trace() const {
  std::vector<std::string> lines;
  lines.reserve(trace_.size());
  for (const TraceRecord& r : trace_) {
    if (r.reset) {
      lines.emplace_back(r.kind);
      continue;
    }
    std::string line = std::string(r.kind) + " " + std::to_string(r.address) + "." + std::to_string(r.endpoint);
    if (r.size != 0) {
      line += " ";
      char hex[3];
      for (std::size_t i = 0; i < r.kept; ++i) {
        std::snprintf(hex, sizeof hex, "%02x", r.bytes[i]);
        line += hex;
      }
      if (r.size > 16) line += "..(" + std::to_string(r.size) + ")";
    }
    line += " ";
    line += handshake_name(r.handshake);
    lines.push_back(std::move(line));
  }
  return lines;
}

// A SETUP is always taken, even over one not yet served: the older transfer is over and
// SetupEnd tells the firmware so.
UsbHandshake UsbController::setup(uint8_t address, std::span<const uint8_t> packet) {
  if (!answers(address) || packet.size() != 8) {
    log("SETUP", address, 0, packet, UsbHandshake::kNoAnswer);
    return UsbHandshake::kNoAnswer;
  }
  Endpoint& e = ep_[0];
  if (e.rx_ready || e.tx_ready || ep0_data_end_ || ep0_phase_ != Ep0Phase::kIdle) {
    ep0_setup_end_ = true;
  }
  e.tx.clear();
  e.tx_ready = false;
  ep0_last_in_ = false;
  ep0_data_end_ = false;
  ep0_send_stall_ = false;
  ep0_phase_ = Ep0Phase::kIdle;
  e.rx.assign(packet);
  e.rx_count = 8;
  e.rx_ready = true;
  log("SETUP", address, 0, packet, UsbHandshake::kAck);
  flag_tx(0);
  return UsbHandshake::kAck;
}

// A stall the firmware asked for on endpoint 0 answers one token and is then reported sent.
bool UsbController::ep0_take_stall() {
  if (!ep0_send_stall_) return false;
  ep0_send_stall_ = false;
  ep0_sent_stall_ = true;
  flag_tx(0);
  return true;
}

void UsbController::take_tx(Endpoint& e, std::vector<uint8_t>* data) {
  data->swap(e.tx);
  e.tx.clear();
  e.tx_ready = false;
}

void UsbController::fill_rx(Endpoint& e, std::span<const uint8_t> data) {
  e.rx.assign(data);
  e.rx_count = static_cast<uint16_t>(data.size());
  e.rx_ready = true;
}

UsbHandshake UsbController::in(uint8_t address, uint8_t ep, std::vector<uint8_t>* data) {
  data->clear();
  UsbHandshake h = UsbHandshake::kNak;
  // Endpoint 3 is an OUT endpoint unless the driver gave it an IN FIFO too.
  if (!answers(address) || ep >= kEndpoints || ep == 1 || (ep == 3 && ep_[3].txfifosz == 0)) {
    h = UsbHandshake::kNoAnswer;
  } else if (ep == 0) {
    Endpoint& e = ep_[0];
    if (ep0_take_stall()) {
      h = UsbHandshake::kStall;
    } else if (e.tx_ready) {
      take_tx(e, data);
      h = UsbHandshake::kAck;
      if (ep0_last_in_) {
        ep0_last_in_ = false;
        ep0_phase_ = Ep0Phase::kStatusOut;  // the host's zero-length OUT completes it
      } else {
        flag_tx(0);
      }
    } else if (ep0_data_end_ && !e.rx_ready) {
      ep0_data_end_ = false;  // the status stage of a request without data or of a write
      h = UsbHandshake::kAck;
      flag_tx(0);
    }
  } else {
    Endpoint& e = ep_[ep];
    if (e.tx_send_stall) {
      e.tx_sent_stall = true;
      h = UsbHandshake::kStall;
      flag_tx(ep);
    } else if (e.tx_ready) {
      take_tx(e, data);
      h = UsbHandshake::kAck;
      flag_tx(ep);
    }
  }
  log("IN", address, ep, *data, h);
  return h;
}

UsbHandshake UsbController::out(uint8_t address, uint8_t ep, std::span<const uint8_t> data) {
  UsbHandshake h = UsbHandshake::kNak;
  if (!answers(address) || ep >= kEndpoints || ep == 2 || ep == 4) {
    h = UsbHandshake::kNoAnswer;
  } else if (ep == 0) {
    Endpoint& e = ep_[0];
    if (ep0_take_stall()) {
      h = UsbHandshake::kStall;
    } else if (ep0_phase_ == Ep0Phase::kStatusOut) {
      ep0_phase_ = Ep0Phase::kIdle;
      h = UsbHandshake::kAck;
      flag_tx(0);
    } else if (!e.rx_ready) {
      fill_rx(e, data);
      h = UsbHandshake::kAck;
      flag_tx(0);
    }
  } else {
    Endpoint& e = ep_[ep];
    if (e.rx_send_stall) {
      e.rx_sent_stall = true;
      h = UsbHandshake::kStall;
      flag_rx(ep);
    } else if (!e.rx_ready) {
      fill_rx(e, data);
      h = UsbHandshake::kAck;
      flag_rx(ep);
    }
  }
  log("OUT", address, ep, data, h);
  return h;
}

}  // namespace dm340
