// The UART model. One event per character on each side: the end of the character being
// shifted out, and the arrival of the next injected character. A third event marks the
// receive time-out.

#include "platform/dm340/uart.h"

namespace dm340 {

namespace {

constexpr uint32_t kData = 0x0;
constexpr uint32_t kBitRate = 0x2;
constexpr uint32_t kMode = 0x4;
constexpr uint32_t kRxFifo = 0x6;
constexpr uint32_t kTxFifo = 0x8;
constexpr uint32_t kLineControl = 0xA;
constexpr uint32_t kStatus = 0xC;

constexpr uint16_t kTriggerField = 0x0300;
constexpr unsigned kRxTriggers[4] = {1, 4, 8, 16};
constexpr unsigned kTxTriggers[4] = {0, 4, 8, 16};
constexpr uint16_t kErrorFlags = Uart::kParityError | Uart::kOverrun | Uart::kFramingError;

constexpr uint64_t kInputHz = 27'000'000;

using Wide = unsigned __int128;

// n characters at a divisor, in nanoseconds, rounded up.
sim::Nanos chars_ns(uint64_t n, uint16_t divisor) {
  const Wide cycles = Wide{n} * Uart::kBitsPerChar * 16 * (divisor + 1u);
  return static_cast<sim::Nanos>((cycles * 1'000'000'000 + kInputHz - 1) / kInputHz);
}

}  // namespace

Uart::Uart(const char* name, uint32_t base, unsigned source, sim::EventQueue& events,
           Intc& intc)
    : name_(name), base_(base), source_(source), events_(events), intc_(intc) {}

Uart::~Uart() {
  for (sim::EventId id : {tx_event_, rx_event_, timeout_event_})
    if (id) events_.cancel(id);
}

void Uart::attach() { bus_attach(base_, kSize, this); }
void Uart::detach() { bus_detach(this); }

sim::Nanos Uart::char_time() const { return chars_ns(1, divisor_); }

sim::Nanos Uart::next_char_end(Run& run, bool continuing) const {
  if (!continuing || run.divisor != divisor_) run = {events_.now(), 0, divisor_};
  ++run.chars;
  return run.start + chars_ns(run.chars, run.divisor);
}

unsigned Uart::rx_trigger() const { return kRxTriggers[(rx_control_ & kTriggerField) >> 8]; }
unsigned Uart::tx_trigger() const { return kTxTriggers[(tx_control_ & kTriggerField) >> 8]; }

uint16_t Uart::status() const {
  uint16_t s = 0;
  if (!shifting_ && tx_fifo_.empty()) s |= kTxEmpty;
  if (!rx_fifo_.empty()) s |= kRxData;
  if (timed_out_) s |= kRxTimeout;
  if (tx_fifo_.size() <= tx_trigger()) s |= kTxTrigger;
  if (rx_fifo_.size() >= rx_trigger()) s |= kRxTrigger;
  return s;
}

// The transmit request follows "transmitter empty", not the FIFO trigger: the driver answers
// a transmit interrupt with one character and only when a status bit other than the trigger
// is set, so a request raised while the last character is still shifting would be ignored
// and, being a level, would come straight back until the shift register empties.
void Uart::update_request() {
  const uint16_t s = status();
  const bool request = ((mode_ & kRxIrqEnable) && (s & kRxTrigger)) ||
                       ((mode_ & kTimeoutIrqEnable) && (s & kRxTimeout)) ||
                       ((mode_ & kTxIrqEnable) && (s & kTxEmpty));
  if (request == request_) return;
  request_ = request;
  if (request) intc_.raise(source_);
  else intc_.lower(source_);
}

uint16_t Uart::read16(uint32_t addr) {
  switch (addr - base_) {
    case kData: {
      if (rx_fifo_.empty()) return 0;
      const uint16_t c = rx_fifo_.front();
      rx_fifo_.pop_front();
      restart_timeout();
      update_request();
      return c;
    }
    case kBitRate: return divisor_;
    case kMode: return mode_;
    case kRxFifo: return rx_control_;
    case kTxFifo: return tx_control_;
    case kLineControl: return line_control_;
    case kStatus: return status();
    default: return 0;
  }
}

void Uart::write16(uint32_t addr, uint16_t value) {
  switch (addr - base_) {
    case kData:
      if (tx_fifo_.size() >= kFifoDepth) {
        ++tx_dropped_;
        return;
      }
      tx_fifo_.push_back(static_cast<uint8_t>(value));
      if (!shifting_) start_char(false);
      break;
    case kBitRate:
      divisor_ = value;
      break;
    case kMode:
      mode_ = value;
      break;
    case kRxFifo:
      if (value & kFifoClear) {
        rx_fifo_.clear();
        restart_timeout();
      }
      rx_control_ = value & static_cast<uint16_t>(~kFifoClear);
      break;
    case kTxFifo:
      if (value & kFifoClear) tx_fifo_.clear();  // a character already shifting goes on
      tx_control_ = value & static_cast<uint16_t>(~kFifoClear);
      break;
    case kLineControl:
      line_control_ = value;
      break;
    default:
      return;
  }
  update_request();
}

void Uart::start_char(bool continuing) {
  shift_ = tx_fifo_.front();
  tx_fifo_.pop_front();
  shifting_ = true;
  tx_event_ = events_.schedule_at(next_char_end(tx_run_, continuing), [this] { char_sent(); });
}

void Uart::char_sent() {
  tx_event_ = 0;
  shifting_ = false;
  const uint8_t c = shift_;
  if (!tx_fifo_.empty()) start_char(true);
  update_request();
  if (on_transmit_) on_transmit_(c);
}

void Uart::inject(std::span<const uint8_t> bytes, uint16_t flags) {
  const bool idle = rx_wire_.empty();
  for (uint8_t b : bytes) rx_wire_.push_back(static_cast<uint16_t>(b | (flags & kErrorFlags)));
  if (idle && !rx_wire_.empty())
    rx_event_ = events_.schedule_at(next_char_end(rx_run_, false), [this] { char_arrived(); });
}

// A character arriving at a full FIFO is lost; the one before it carries the overrun flag.
void Uart::char_arrived() {
  rx_event_ = 0;
  const uint16_t c = rx_wire_.front();
  rx_wire_.pop_front();
  if (rx_fifo_.size() < kFifoDepth) rx_fifo_.push_back(c);
  else rx_fifo_.back() |= kOverrun;
  if (!rx_wire_.empty())
    rx_event_ = events_.schedule_at(next_char_end(rx_run_, true), [this] { char_arrived(); });
  restart_timeout();
  update_request();
}

// The time-out counts from the last character that arrived or was read.
void Uart::restart_timeout() {
  timed_out_ = false;
  if (timeout_event_) events_.cancel(timeout_event_);
  timeout_event_ = 0;
  if (rx_fifo_.empty()) return;
  timeout_event_ = events_.schedule_in(chars_ns(kTimeoutChars, divisor_), [this] {
    timeout_event_ = 0;
    timed_out_ = true;
    update_request();
  });
}

}  // namespace dm340
